#pragma once
// Our media player: a file decoded by libsndfile, played through a PlaybackOutput, with the
// modes, one-shot range and one-shot notification request the handlers rely on.
// Positions are whole milliseconds. UI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/MediaPlayer.h"
#include "media/SoundFile.h"

namespace k7 {

class PlaybackOutput;

class Player : public MediaPlayer {
 public:
  // `postNotification` must call OnNotify later, from the event loop, never from inside the
  // command that caused it.
  Player(PlaybackOutput& output, std::function<void()> postNotification);

  void SetFileName(const std::string& path) override { fileName_ = path; }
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
  PlayerMode Mode() override;
  bool IsOpen() const override { return file_.isOpen(); }
  void SetStartPos(std::int32_t ms) override { startPos_ = ms; }
  void SetEndPos(std::int32_t ms) override { endPos_ = ms; }
  void SetNotify(bool on) override { notify_ = on ? NotifyRequest::On : NotifyRequest::Off; }

  // Ends a playback that has played out its range; call it often from the event loop.
  void Tick();

 private:
  enum class NotifyRequest { Unset, On, Off };

  void RequireDevice() const;
  // Takes the one-shot request: whether this command asks for a notification.
  bool TakeNotify(bool askWhenUnset);
  // A playing command's pending notification ends when it is superseded or aborted.
  void EndPendingNotification();
  void Post(bool asked);
  // Stops the output and freezes the position where playback is now.
  void Halt();
  std::int64_t CurrentFrame() const;
  void StartOutput(std::int64_t fromFrame, std::int64_t toFrame);

  PlaybackOutput& output_;
  std::function<void()> postNotification_;
  SoundFile file_;
  std::string fileName_;
  PlayerMode mode_ = PlayerMode::NotReady;
  std::int64_t frame_ = 0;  // position while not playing
  std::int64_t rangeFrom_ = 0;
  std::int64_t rangeTo_ = 0;
  std::optional<std::int32_t> startPos_;
  std::optional<std::int32_t> endPos_;
  NotifyRequest notify_ = NotifyRequest::Unset;
  bool playNotificationPending_ = false;
};

}  // namespace k7
