#include "media/Player.h"

#include <algorithm>
#include <utility>

#include "core/Messages.h"
#include "core/PlatformError.h"
#include "core/Timing.h"
#include "core/WaveHeader.h"
#include "media/PlaybackOutput.h"
#include "media/SoundFile.h"

namespace k7 {

struct Player::OpenedSource {
  std::int64_t dataStart;
  WaveHeader header;
};

Player::Player(PlaybackOutput& output, PostTask post) : output_(output), post_(std::move(post)) {}

Player::~Player() {
  // The output may outlive us by a moment: it must not go on playing our file.
  if (mode_ == PlayerMode::Playing || mode_ == PlayerMode::Paused) output_.Stop();
}

void Player::RequireDevice() const {
  if (!IsOpen()) throw PlatformError(std::string(msg::kNoDevice));
}

bool Player::TakeNotify(bool askWhenUnset) {
  const NotifyRequest request = std::exchange(notify_, NotifyRequest::Unset);
  return request == NotifyRequest::On || (request == NotifyRequest::Unset && askWhenUnset);
}

void Player::Post(bool asked) {
  if (!asked || !post_) return;
  post_([self = std::weak_ptr<Player*>(self_), session = session_] {
    const std::shared_ptr<Player*> alive = self.lock();
    if (!alive) return;
    Player& player = **alive;
    if (player.session_ == session && player.IsOpen() && player.OnNotify) player.OnNotify();
  });
}

void Player::EndPendingNotification() { Post(std::exchange(playNotificationPending_, false)); }

std::int64_t Player::LengthFrames() const { return file_ ? file_->frames() : 0; }

std::int64_t Player::FramesOf(std::int64_t ms) const { return file_ ? MsToFrameTruncated(ms, file_->sampleRate()) : 0; }

std::int64_t Player::MsOf(std::int64_t frame) const { return file_ ? FrameToMsReached(frame, file_->sampleRate()) : 0; }

bool Player::Following() const {
  return mode_ == PlayerMode::Playing || (mode_ == PlayerMode::Paused && pausedPlay_);
}

std::int64_t Player::CurrentFrame() const {
  if (!Following()) return frame_;
  const PlayProgress progress = output_.Progress();
  // Until the output has taken up this play, it is where the play begins; once the output has
  // settled a pause, it is what was heard, which may differ from the guess taken at the pause.
  if (progress.play != play_ || (mode_ == PlayerMode::Paused && !progress.settled)) return frame_;
  return std::clamp(rangeFrom_ + progress.frames, rangeFrom_, rangeTo_);
}

void Player::Halt(std::int64_t frame) {
  if (mode_ == PlayerMode::Playing || (mode_ == PlayerMode::Paused && pausedPlay_)) output_.Stop();
  frame_ = frame;
  mode_ = PlayerMode::Stopped;
  pausedPlay_ = false;
}

void Player::Open() {
  const bool asked = TakeNotify(false);
  Close();
  auto file = std::make_shared<SoundFile>();
  const std::unique_ptr<OpenedSource> source = std::move(openedSource_);
  const bool opened = source ? file->Open(fileName_, source->dataStart, source->header) : file->Open(fileName_);
  if (!opened) throw PlatformError(file->error());
  file_ = std::move(file);
  mode_ = PlayerMode::Stopped;
  frame_ = 0;
  Post(asked);
}

void Player::SetOpenedSource(std::int64_t dataStart, const WaveHeader& header) {
  openedSource_ = std::make_unique<OpenedSource>(OpenedSource{dataStart, header});
}

void Player::Close() {
  // A closed device sends nothing: neither this command's notice nor any still queued.
  TakeNotify(false);
  if (!IsOpen()) return;
  Halt(0);
  playNotificationPending_ = false;
  ++session_;
  file_.reset();
  mode_ = PlayerMode::NotReady;
}

void Player::Play() {
  RequireDevice();
  const bool asked = TakeNotify(true);
  const auto startPos = std::exchange(startPos_, std::nullopt);
  const auto endPos = std::exchange(endPos_, std::nullopt);
  const std::int64_t lengthMs = Length();
  const std::int64_t now = CurrentFrame();
  // After playing to the end, a plain play starts over.
  const bool rewind = !startPos && !endPos && MsOf(now) >= lengthMs;
  const std::int64_t from = startPos ? FramesOf(*startPos) : (rewind ? 0 : now);
  const std::int64_t to = endPos ? FramesOf(*endPos) : LengthFrames();
  // The device refuses a range outside the media or one that does not end after it starts; the
  // player then stays exactly as it was.
  const auto outside = [lengthMs](const std::optional<std::int32_t>& ms) { return ms && (*ms < 0 || *ms > lengthMs); };
  if (outside(startPos) || outside(endPos) || (startPos && endPos && *startPos >= *endPos) || to <= from) return;
  StartOutput(from, to, asked);
}

void Player::StartOutput(std::int64_t from, std::int64_t to, bool asked) {
  Halt(from);
  EndPendingNotification();
  rangeFrom_ = from;
  rangeTo_ = to;
  output_.Start(++play_, file_, from, to);
  mode_ = PlayerMode::Playing;
  playNotificationPending_ = asked;
}

void Player::Pause() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  if (mode_ != PlayerMode::Playing) return;  // refused by the device: nothing to pause
  frame_ = CurrentFrame();
  output_.Pause();
  mode_ = PlayerMode::Paused;
  pausedPlay_ = true;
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
  // A pause moved by a seek has no play left to go on with: it plays on from where it was moved
  // to the end (from the start when moved to the end, as a play does).
  if (!pausedPlay_) {
    StartOutput(MsOf(frame_) >= Length() ? 0 : frame_, LengthFrames(), asked);
    return;
  }
  output_.Resume();
  mode_ = PlayerMode::Playing;
  playNotificationPending_ = asked;
}

void Player::Stop() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  Halt(CurrentFrame());
  EndPendingNotification();
  Post(asked);
}

void Player::Seek(std::int32_t ms) {
  RequireDevice();
  const bool asked = TakeNotify(false);
  if (ms < 0 || ms > Length()) return;  // refused: the player stays as it was
  // A paused player stays paused, now at the new position.
  const bool paused = mode_ == PlayerMode::Paused;
  Halt(FramesOf(ms));
  if (paused) mode_ = PlayerMode::Paused;
  EndPendingNotification();
  Post(asked);
}

void Player::SeekToStart() {
  RequireDevice();
  Halt(0);
  EndPendingNotification();
}

void Player::SeekToEnd() {
  RequireDevice();
  const bool asked = TakeNotify(false);
  Halt(LengthFrames());
  EndPendingNotification();
  Post(asked);
}

std::int32_t Player::Length() {
  RequireDevice();
  return static_cast<std::int32_t>(MsOf(LengthFrames()));
}

std::int32_t Player::Position() { return static_cast<std::int32_t>(MsOf(CurrentFrame())); }

void Player::Tick() {
  if (!Following()) return;
  const PlayProgress progress = output_.Progress();
  // A report about an earlier play is stale: that play was stopped, replaced or paused.
  if (progress.play != play_) return;
  NoticeReach(progress.reach);
  if (mode_ != PlayerMode::Playing || !progress.finished) return;
  Halt(rangeTo_);
  EndPendingNotification();
}

void Player::NoticeReach(SoundReach reach) {
  if (reach == SoundReach::Heard) soundMissing_ = false;
  if (reach != SoundReach::Missing || soundMissing_) return;
  soundMissing_ = true;
  if (!post_) return;
  post_([self = std::weak_ptr<Player*>(self_), session = session_, reason = output_.MissingReason()] {
    const std::shared_ptr<Player*> alive = self.lock();
    if (!alive) return;
    Player& player = **alive;
    if (player.session_ == session && player.IsOpen() && player.OnSoundMissing) player.OnSoundMissing(reason);
  });
}

}  // namespace k7
