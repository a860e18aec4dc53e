#include "media/Player.h"

#include <algorithm>
#include <utility>

#include "core/Messages.h"
#include "core/PlatformError.h"
#include "media/PlaybackOutput.h"

namespace k7 {

Player::Player(PlaybackOutput& output, std::function<void()> postNotification)
    : output_(output), postNotification_(std::move(postNotification)) {}

void Player::RequireDevice() const {
  if (!file_.isOpen()) throw PlatformError(std::string(msg::kNoDevice));
}

bool Player::TakeNotify(bool askWhenUnset) {
  const NotifyRequest request = std::exchange(notify_, NotifyRequest::Unset);
  return request == NotifyRequest::On || (request == NotifyRequest::Unset && askWhenUnset);
}

void Player::Post(bool asked) {
  if (asked && postNotification_) postNotification_();
}

void Player::EndPendingNotification() { Post(std::exchange(playNotificationPending_, false)); }

std::int64_t Player::CurrentFrame() const {
  if (mode_ != PlayerMode::Playing && mode_ != PlayerMode::Paused) return frame_;
  const std::int64_t played = output_.PlayedMicros() * file_.sampleRate() / 1'000'000;
  return std::min(rangeFrom_ + played, rangeTo_);
}

void Player::Halt() {
  frame_ = CurrentFrame();
  if (mode_ == PlayerMode::Playing || mode_ == PlayerMode::Paused) output_.Stop();
  mode_ = PlayerMode::Stopped;
}

void Player::StartOutput(std::int64_t fromFrame, std::int64_t toFrame) {
  rangeFrom_ = fromFrame;
  rangeTo_ = toFrame;
  frame_ = fromFrame;
  output_.Start(file_, fromFrame, toFrame);
  mode_ = PlayerMode::Playing;
}

void Player::Open() {
  const bool asked = TakeNotify(false);
  Close();
  if (!file_.Open(fileName_)) throw PlatformError(file_.error());
  mode_ = PlayerMode::Stopped;
  frame_ = 0;
  Post(asked);
}

void Player::Close() {
  const bool asked = TakeNotify(false);
  if (!file_.isOpen()) return;
  Halt();
  EndPendingNotification();
  file_.Close();
  mode_ = PlayerMode::NotReady;
  frame_ = 0;
  Post(asked);
}

void Player::Play() {
  RequireDevice();
  const bool asked = TakeNotify(true);
  const auto startPos = std::exchange(startPos_, std::nullopt);
  const auto endPos = std::exchange(endPos_, std::nullopt);
  const std::int64_t length = file_.frames();
  Halt();
  EndPendingNotification();
  if (!startPos && !endPos && frame_ >= length) frame_ = 0;  // rewinds after playing to the end
  const std::int64_t from = startPos ? file_.MsToFrame(*startPos) : frame_;
  const std::int64_t to = endPos ? file_.MsToFrame(*endPos) : length;
  // The device refuses a range outside the media, or one that ends before it starts.
  if (from < 0 || to > length || from > to) return;
  StartOutput(from, to);
  playNotificationPending_ = asked;
}

void Player::Pause() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  if (mode_ != PlayerMode::Playing) return;  // refused by the device: nothing to pause
  frame_ = CurrentFrame();
  output_.Pause();
  mode_ = PlayerMode::Paused;
  EndPendingNotification();
  Post(asked);
}

void Player::TogglePause() {
  RequireDevice();
  if (mode_ == PlayerMode::Playing) {
    Pause();
  } else if (mode_ == PlayerMode::Paused) {
    Resume();
  }
}

void Player::Resume() {
  RequireDevice();
  if (mode_ != PlayerMode::Paused) {
    Play();
    return;
  }
  const bool asked = TakeNotify(true);
  output_.Resume();
  mode_ = PlayerMode::Playing;
  playNotificationPending_ = asked;
}

void Player::Stop() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  Halt();
  EndPendingNotification();
  Post(asked);
}

void Player::Seek(std::int32_t ms) {
  RequireDevice();
  const bool asked = TakeNotify(false);
  Halt();
  EndPendingNotification();
  const std::int64_t frame = file_.MsToFrame(ms);
  if (frame < 0 || frame > file_.frames()) return;  // refused: out of range
  frame_ = frame;
  Post(asked);
}

void Player::SeekToStart() {
  RequireDevice();
  Halt();
  EndPendingNotification();
  frame_ = 0;
}

void Player::SeekToEnd() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  Halt();
  EndPendingNotification();
  frame_ = file_.frames();
  Post(asked);
}

std::int32_t Player::Length() {
  RequireDevice();
  return static_cast<std::int32_t>(file_.FrameToMs(file_.frames()));
}

std::int32_t Player::Position() { return static_cast<std::int32_t>(file_.FrameToMs(CurrentFrame())); }

PlayerMode Player::Mode() { return mode_; }

void Player::Tick() {
  if (mode_ != PlayerMode::Playing || !output_.Finished()) return;
  output_.Stop();
  frame_ = rangeTo_;
  mode_ = PlayerMode::Stopped;
  EndPendingNotification();
}

}  // namespace k7
