#include "media/PulseOutput.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "media/FrameRing.h"
#include "media/PulseConnection.h"
#include "media/SoundFile.h"

namespace k7 {
namespace {
// How often a running play's position is read from the server; the clock carries it between.
constexpr auto kMeasureEvery = std::chrono::milliseconds(5);
// What the reader holds before the stream starts, so that a start is not a miss; and how long a
// slow disk may hold the start for it.
constexpr std::int64_t kPrefillMicros = 500'000;
constexpr auto kPrefillWait = std::chrono::seconds(1);
}  // namespace

PulseOutput::PulseOutput(const Clock& clock, ReadAhead::BlockHook beforeBlock)
    : clock_(clock), reader_(std::move(beforeBlock)), thread_([this] { Run(); }) {}

PulseOutput::~PulseOutput() {
  quitting_ = true;
  reader_.Quit();
  Queue({Command::Kind::Quit, 0, nullptr, 0, 0});
  thread_.join();
}

void PulseOutput::Start(std::uint64_t play, std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
                        std::int64_t toFrame) {
  Queue({Command::Kind::Start, play, std::move(file), fromFrame, toFrame});
}

void PulseOutput::Pause() { Queue({Command::Kind::Pause, 0, nullptr, 0, 0}); }

void PulseOutput::Resume() { Queue({Command::Kind::Resume, 0, nullptr, 0, 0}); }

void PulseOutput::Stop() { Queue({Command::Kind::Stop, 0, nullptr, 0, 0}); }

PlayProgress PulseOutput::Progress() const {
  std::lock_guard lock(mutex_);
  return timeline_.ProgressAt(clock_.NowMicros());
}

std::string PulseOutput::MissingReason() const {
  std::lock_guard lock(mutex_);
  return missingReason_;
}

void PulseOutput::Queue(Command command) {
  command.givenMicros = clock_.NowMicros();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
  }
  wake_.notify_one();
}

void PulseOutput::Wake() {
  {
    std::lock_guard lock(mutex_);
    measureNow_ = true;
  }
  wake_.notify_one();
}

bool PulseOutput::NextCommand(Command& command) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return !queue_.empty() || measureNow_; };
  if (playing_ && !paused_) {
    wake_.wait_for(lock, kMeasureEvery, ready);
  } else if (!playing_) {
    wake_.wait(lock, ready);
  } else {
    wake_.wait_for(lock, kMeasureEvery * 20, ready);
  }
  measureNow_ = false;
  while (!queue_.empty()) {
    command = std::move(queue_.front());
    queue_.pop_front();
    // A start that a later start or stop replaces would only be heard as a click: skip it.
    const bool replaced = command.kind == Command::Kind::Start &&
                          std::any_of(queue_.begin(), queue_.end(), [](const Command& later) {
                            return later.kind != Command::Kind::Pause && later.kind != Command::Kind::Resume;
                          });
    if (!replaced) return true;
  }
  return false;
}

void PulseOutput::Run() {
  for (;;) {
    Command command;
    if (NextCommand(command)) {
      if (command.kind == Command::Kind::Quit) break;
      Apply(command);
    }
    Measure();
  }
  connection_.reset();
}

void PulseOutput::Apply(Command& command) {
  const auto change = [this](auto&& update) {
    std::lock_guard lock(mutex_);
    update(timeline_);
  };
  const std::int64_t given = command.givenMicros;
  switch (command.kind) {
    case Command::Kind::Start:
      StartPlay(command);
      break;
    case Command::Kind::Pause:
      if (!playing_ || paused_) break;
      paused_ = true;
      if (connection_) settlingAnswer_ = connection_->SetPaused(true);
      change([given](PlayTimeline& timeline) { timeline.Hold(given); });
      break;
    case Command::Kind::Resume:
      if (!playing_ || !paused_) break;
      paused_ = false;
      if (connection_) connection_->SetPaused(false);
      // A silent play runs on the clock at once; a heard one runs when the server says so, and
      // its pause is no longer settled.
      change([given](PlayTimeline& timeline) {
        if (timeline.silent()) {
          timeline.Run(given);
        } else {
          timeline.Measure(timeline.FramesAt(given), given, false);
        }
      });
      break;
    case Command::Kind::Stop:
      if (!playing_) break;
      EndStream();
      playing_ = false;
      paused_ = false;
      change([given](PlayTimeline& timeline) { timeline.Hold(given); });
      break;
    case Command::Kind::Quit:
      break;
  }
}

void PulseOutput::EndStream() {
  if (connection_) connection_->Close();
  reader_.Cancel();
}

void PulseOutput::StartPlay(Command& command) {
  EndStream();
  const int rate = command.file->sampleRate();
  {
    std::lock_guard lock(mutex_);
    timeline_.Begin(command.play, rate, command.toFrame - command.fromFrame);
  }
  playing_ = true;
  paused_ = false;
  seenAnswer_ = 0;
  settlingAnswer_ = 0;
  std::shared_ptr<FrameRing> ring = reader_.Begin(std::move(command.file), command.fromFrame, command.toFrame);
  const std::int64_t prefill = std::min(command.toFrame - command.fromFrame, rate * kPrefillMicros / 1'000'000);
  ring->AwaitFill(std::min(prefill, ring->capacity()), std::chrono::steady_clock::now() + kPrefillWait);
  if (!connection_) connection_ = std::make_unique<PulseConnection>(clock_, quitting_, misses_, [this] { Wake(); });
  const bool abandoned = ring->abandoned();
  const bool heard = !abandoned && connection_->Open(std::move(ring), rate);
  if (!heard) EndStream();
  std::lock_guard lock(mutex_);
  timeline_.SetSilent(!heard);
  if (!heard) timeline_.Run(clock_.NowMicros());
  // A play replaced before it could start says nothing of the server.
  if (abandoned) return;
  timeline_.SetReach(heard ? SoundReach::Heard : SoundReach::Missing);
  if (!heard) missingReason_ = connection_->failure();
}

void PulseOutput::Measure() {
  if (!playing_) return;
  {
    std::lock_guard lock(mutex_);
    if (timeline_.silent()) {
      // The clock is the whole play: it ends when the clock reaches the end.
      playing_ = !timeline_.ProgressAt(clock_.NowMicros()).finished;
      return;
    }
  }
  const PulseConnection::Reading reading = connection_->Read();
  if (reading.drained || !reading.alive) EndStream();
  const std::int64_t now = clock_.NowMicros();
  std::lock_guard lock(mutex_);
  if (reading.drained) {
    timeline_.Finish();
    playing_ = false;
  } else if (!reading.alive) {
    // The server went away: the play goes on as a silent clock from what was heard.
    const std::int64_t heard = timeline_.FramesAt(now);
    timeline_.SetSilent(true);
    timeline_.SetReach(SoundReach::Missing);
    missingReason_ = connection_->failure();
    timeline_.Measure(heard, now, !paused_);
    if (paused_) timeline_.Settle();
  } else if (reading.answer > seenAnswer_) {
    seenAnswer_ = reading.answer;
    timeline_.Measure(reading.frames, reading.stampMicros, !paused_ && reading.sounding, reading.delivered);
    // An answer given after the cork is where the sound stopped.
    if (paused_ && reading.answer >= settlingAnswer_) timeline_.Settle();
  }
}

}  // namespace k7
