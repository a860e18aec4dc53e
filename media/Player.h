#pragma once
// Our media player: a SoundFile (the samples its header names) played through a PlaybackOutput,
// with the modes, one-shot range and one-shot notification request the handlers rely on.
// Positions are whole milliseconds.
//
// Threads: the user-interface thread only; the output does the playing elsewhere, so no command
// waits for sound and none runs the event loop. Notices are posted through PostTask.
// Ownership: the caller owns the output, which outlives the player; the player owns the open
// file and shares it with the output for each play.
// Locks: none; the output's calls take only the output's own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/MediaPlayer.h"
#include "media/PlaybackOutput.h"

namespace k7 {

class SoundFile;

class Player : public MediaPlayer {
 public:
  // Runs a task later, from the event loop, never from inside the command that posts it.
  using PostTask = std::function<void(std::function<void()>)>;

  Player(PlaybackOutput& output, PostTask post);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void SetFileName(const std::string& path) override { fileName_ = path; }
  void SetOpenedSource(std::int64_t dataStart, const WaveHeader& header) override;
  void Open() override;
  void Close() override;
  void Play() override;
  void Pause() override;
  void TogglePause() override;
  void Resume() override;
  void Stop() override;
  void Seek(std::int32_t ms) override;
  void SeekToStart() override;
  void SeekToEnd() override;
  void SetTimeFormatMilliseconds() override {}  // milliseconds are the only format
  std::int32_t Length() override;
  std::int32_t Position() override;
  PlayerMode Mode() override { return mode_; }
  bool IsOpen() const override { return file_ != nullptr; }
  void SetStartPos(std::int32_t ms) override { startPos_ = ms; }
  void SetEndPos(std::int32_t ms) override { endPos_ = ms; }
  void SetNotify(bool on) override { notify_ = on ? NotifyRequest::On : NotifyRequest::Off; }
  bool PlaysSilently() override { return Following() && soundMissing_; }

  // Ends a playback that the output has played out, and notices a sound output gone missing or
  // found again; call it often from the event loop.
  void Tick();

 private:
  enum class NotifyRequest { Unset, On, Off };

  void RequireDevice() const;
  // Takes the one-shot request: whether this command asks for a notification.
  bool TakeNotify(bool askWhenUnset);
  // A playing command's pending notification ends when it is superseded or aborted.
  void EndPendingNotification();
  // Posts a notification; it reaches OnNotify only if the device has not been closed by then.
  void Post(bool asked);
  // Starts the output on frames [from, to) as a new play.
  void StartOutput(std::int64_t from, std::int64_t to, bool asked);
  // Stops the output and holds the position at `frame`.
  void Halt(std::int64_t frame);
  // Playing, or paused with the output holding the play: the position is the output's.
  bool Following() const;
  // Takes the output's word on whether the current play is heard; posts OnSoundMissing when
  // the sound has just gone missing.
  void NoticeReach(SoundReach reach);
  std::int64_t CurrentFrame() const;
  std::int64_t LengthFrames() const;
  std::int64_t FramesOf(std::int64_t ms) const;
  std::int64_t MsOf(std::int64_t frame) const;

  PlaybackOutput& output_;
  PostTask post_;
  std::shared_ptr<SoundFile> file_;
  std::string fileName_;
  struct OpenedSource;
  std::unique_ptr<OpenedSource> openedSource_;  // for the next Open
  PlayerMode mode_ = PlayerMode::NotReady;
  std::int64_t frame_ = 0;  // the position while stopped or paused, until the output says better
  bool pausedPlay_ = false;  // paused, with the output holding the play (not moved by a seek)
  std::int64_t rangeFrom_ = 0;
  std::int64_t rangeTo_ = 0;
  std::uint64_t play_ = 0;     // the number of the latest play handed to the output
  std::uint64_t session_ = 0;  // counts closings: a notice from an earlier session is dropped
  std::optional<std::int32_t> startPos_;
  std::optional<std::int32_t> endPos_;
  NotifyRequest notify_ = NotifyRequest::Unset;
  bool playNotificationPending_ = false;
  bool soundMissing_ = false;  // the output's latest word: no server plays the sound
  // Queued notices hold a weak reference: none reaches a destroyed player.
  std::shared_ptr<Player*> self_ = std::make_shared<Player*>(this);
};

}  // namespace k7
