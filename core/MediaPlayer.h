#pragma once
// What the handlers rely on of the media player. Positions and lengths are whole milliseconds.
// Every command marked "needs a device" throws PlatformError "MCI デバイスがありません" when no
// file is open. All calls happen on the user-interface thread, and OnNotify is raised there.
// No call waits for the sound: Position(), Mode() and Length() are cheap enough to read many
// times a second, and a command neither blocks nor runs the event loop.

#include <cstdint>
#include <functional>
#include <string>

namespace k7 {

struct WaveHeader;

enum class PlayerMode : int {
  NotReady = 0,
  Stopped = 1,
  Playing = 2,
  Recording = 3,
  Seeking = 4,
  Paused = 5,
  Open = 6,
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  // The file that the next Open opens.
  virtual void SetFileName(const std::string& path) = 0;
  // A one-shot setting for the next Open: its file's first sample lies at byte `dataStart` and
  // its header reads `header`, as the caller's reading of it found, so the player plays the
  // bytes the split copies. Without it Open reads the header itself.
  virtual void SetOpenedSource(std::int64_t dataStart, const WaveHeader& header) = 0;
  // Closes any open file, then opens FileName; throws PlatformError with the decoder's error
  // text when it cannot.
  virtual void Open() = 0;
  virtual void Close() = 0;  // nothing when not open

  // Plays from StartPos if set, else from the position (from the start after a play to the
  // end), up to EndPos if set, else to the end; unsets both. Returns at once. Needs a device.
  virtual void Play() = 0;
  virtual void Pause() = 0;        // needs a device
  virtual void TogglePause() = 0;  // Playing: Pause; Paused: Resume; otherwise nothing
  virtual void Resume() = 0;       // needs a device
  virtual void Stop() = 0;         // needs a device
  virtual void Seek(std::int32_t ms) = 0;  // ends playback, a pause stays one; needs a device
  virtual void SeekToStart() = 0;  // never notifies; needs a device
  virtual void SeekToEnd() = 0;    // needs a device

  virtual void SetTimeFormatMilliseconds() = 0;
  virtual std::int32_t Length() = 0;  // needs a device
  virtual std::int32_t Position() = 0;
  virtual PlayerMode Mode() = 0;
  virtual bool IsOpen() const = 0;

  // One-shot settings, used and unset by the next command that honours them.
  virtual void SetStartPos(std::int32_t ms) = 0;
  virtual void SetEndPos(std::int32_t ms) = 0;
  virtual void SetNotify(bool on) = 0;

  // Whether the play under way (playing or paused) reaches no sound output: no sound server
  // took it, or the server went away, and a silent clock plays it instead.
  virtual bool PlaysSilently() { return false; }

  // Raised on the user-interface thread when a command that asked for a notification has
  // ended: completed, superseded, aborted or failed.
  std::function<void()> OnNotify;
  // Raised on the user-interface thread once when the sound goes missing (a play finds no sound
  // server, or it goes away mid-play), with the reason in words; again only after a play has
  // been heard since.
  std::function<void(const std::string& reason)> OnSoundMissing;
};

}  // namespace k7
