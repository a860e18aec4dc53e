// Random sequences of commands with random timing, against the output the window uses, with and
// without a sound server: no crash, no notice where none may arrive, and mode and position always
// as the callers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "core/PlatformError.h"
#include "core/Timing.h"
#include "media/Player.h"
#include "media/PulseOutput.h"
#include "media/SoundTrace.h"
#include "support/SoundServer.h"

namespace k7 {
namespace {

// 600 ms and a little: the length is not a whole number of milliseconds.
constexpr std::int32_t kFrames = 26482;
constexpr std::int32_t kLengthMs = 600;

// How far a position may go back: a server's answer replaces the estimate carried past the one
// before, which runs at the sound's own rate between answers that come every few milliseconds.
constexpr std::int32_t kCorrectionMs = 50;

// What the player must show, as far as it can be known from outside.
struct Expected {
  bool open = false;
  PlayerMode mode = PlayerMode::NotReady;
  std::int32_t heldMs = 0;  // the position while not playing
  // Paused with the output holding the play: its word on where the sound stopped may still move
  // the position from the last reading, by up to a correction.
  bool pauseMaySettle = false;
  std::int32_t fromMs = 0;  // the range of the current play
  std::int32_t toMs = 0;
  std::int32_t seenMs = 0;  // the position last read while playing: it never goes back
  std::int32_t otherToMs = -1;  // where the play may end instead, when a new end was set too late to tell
  std::optional<std::int32_t> startPos;
  std::optional<std::int32_t> endPos;
};

class RandomSequence {
 public:
  RandomSequence(const std::string& path, std::uint32_t seed) : random_(seed), path_(path) {}

  // One sequence: a new output and player, commands, then the player destroyed in whatever state.
  void Run(int commands) {
    {
      PulseOutput output(clock_);
      auto player = std::make_unique<Player>(output, [this](std::function<void()> task) {
        queued_.push_back({std::move(task), false});
      });
      player_ = player.get();
      player->OnNotify = [this] {
        EXPECT_FALSE(deliveringClosed_) << "a notice reached a closed device";
        EXPECT_TRUE(player_ != nullptr && player_->IsOpen()) << "a notice reached a player without a device";
      };
      player->OnSoundMissing = [this](const std::string&) {
        EXPECT_FALSE(deliveringClosed_) << "a missing sound was told of by a closed device";
      };
      player->SetFileName(path_);
      expected_ = {};
      history_.clear();
      for (int i = 0; i < commands && !testing::Test::HasFailure(); ++i) {
        Step();
        Check();
        if (Pick(0, 3) == 0) std::this_thread::sleep_for(std::chrono::microseconds(Pick(0, 1000)));
      }
      player_ = nullptr;
      player.reset();
      if (Pick(0, 1) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(Pick(0, 5)));
    }
    deliveringClosed_ = true;  // nothing may reach a destroyed player
    Deliver();
    deliveringClosed_ = false;
  }

 private:
  struct Queued {
    std::function<void()> task;
    bool closed;  // posted before a Close
  };

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void Deliver() {
    for (auto& queued : std::exchange(queued_, {})) {
      deliveringClosed_ = deliveringClosed_ || queued.closed;
      queued.task();
      deliveringClosed_ = false;
    }
  }

  // A command that needs a device raises the device error when there is none, and changes nothing.
  template <typename Command>
  bool Guard(Command command) {
    if (expected_.open) {
      command();
      return true;
    }
    EXPECT_THROW(command(), PlatformError);
    return false;
  }

  void Played(std::int32_t fromMs, std::int32_t toMs) {
    expected_.mode = PlayerMode::Playing;
    expected_.fromMs = expected_.seenMs = fromMs;
    expected_.toMs = toMs;
    expected_.otherToMs = -1;
  }

  void Held(std::int32_t ms) {
    expected_.mode = PlayerMode::Stopped;
    expected_.heldMs = ms;
  }

  // How far a paused position may be from the last reading.
  std::int32_t PauseTolerance() const { return expected_.pauseMaySettle ? kCorrectionMs : 0; }

  // Where a stopped pause stands: where the pause stood at the command.
  std::int32_t Unpaused() {
    const std::int32_t ms = player_->Position();
    EXPECT_NEAR(ms, expected_.heldMs, PauseTolerance());
    return ms;
  }

  // Where playing stood when it was stopped or paused: somewhere ahead of the last reading.
  std::int32_t Halted() {
    const std::int32_t ms = player_->Position();
    EXPECT_GE(ms, expected_.seenMs - kCorrectionMs);
    EXPECT_LE(ms, expected_.toMs);
    return ms;
  }

  // Play, or Resume standing in for it.
  void Play(bool viaResume = false) {
    Expected& e = expected_;
    // Without a device the command fails before it takes the one-shot range.
    if (!Guard([this, viaResume] { viaResume ? player_->Resume() : player_->Play(); })) return;
    const auto startPos = std::exchange(e.startPos, std::nullopt);
    const auto endPos = std::exchange(e.endPos, std::nullopt);
    const auto outside = [](const std::optional<std::int32_t>& ms) { return ms && (*ms < 0 || *ms > kLengthMs); };
    if (outside(startPos) || outside(endPos) || (startPos && endPos && *startPos >= *endPos)) return;
    const std::int32_t toMs = endPos.value_or(kLengthMs);
    if (startPos) {
      const std::int64_t toFrame = endPos ? MsToFrameTruncated(*endPos, 44100) : kFrames;
      if (MsToFrameTruncated(*startPos, 44100) < toFrame) Played(*startPos, toMs);
      return;
    }
    if (e.mode == PlayerMode::Playing) {
      // Where it plays on from was not read: from where it was, or after the end from the start.
      if (!endPos) {
        Played(0, kLengthMs);
        return;
      }
      const std::int32_t after = player_->Position();
      if (*endPos <= e.seenMs) return;  // refused: it had played past that end already
      if (*endPos > after) {
        e.toMs = *endPos;  // taken: it had not reached that end even now
      } else {
        const std::int32_t before = e.toMs;
        e.toMs = std::max(before, *endPos);
        e.otherToMs = std::min(before, *endPos);
      }
      return;
    }
    if (e.mode == PlayerMode::Paused) {
      PlayedFromPause(endPos, toMs);
      return;
    }
    const bool rewind = !endPos && e.heldMs >= kLengthMs;
    const std::int32_t fromMs = rewind ? 0 : e.heldMs;
    if (!endPos || *endPos > fromMs) Played(fromMs, toMs);
  }

  // A play from a pause starts where the pause stood at the command: the player's mode tells
  // whether it took a new end, and where it starts is known as far as the pause is.
  void PlayedFromPause(const std::optional<std::int32_t>& endPos, std::int32_t toMs) {
    const Expected& e = expected_;
    const std::int32_t low = e.heldMs - PauseTolerance();
    const std::int32_t high = e.heldMs + PauseTolerance();
    if (player_->Mode() == PlayerMode::Paused) {
      EXPECT_TRUE(endPos && *endPos <= high) << "a play to " << toMs << " was refused, paused at " << e.heldMs;
      return;
    }
    EXPECT_TRUE(!endPos || *endPos > low) << "a play to " << toMs << " was taken, paused at " << e.heldMs;
    // After a pause at the end a plain play starts over.
    const bool mayRewind = !endPos && high >= kLengthMs;
    Played(mayRewind ? 0 : std::max(0, low), toMs);
  }

  void Pause() {
    if (!Guard([this] { player_->Pause(); })) return;
    if (expected_.mode != PlayerMode::Playing) return;
    expected_.heldMs = Halted();
    expected_.mode = PlayerMode::Paused;
    expected_.pauseMaySettle = true;
  }

  void Resume() {
    if (expected_.mode != PlayerMode::Paused) {
      Play(true);
      return;
    }
    player_->Resume();
    if (expected_.heldMs >= kLengthMs) {  // moved to the end while paused: it starts over
      Played(0, kLengthMs);
      return;
    }
    expected_.mode = PlayerMode::Playing;
    expected_.seenMs = expected_.heldMs;
  }

  void Step() {
    Expected& e = expected_;
    const int command = Pick(0, 16);
    history_ += " " + std::to_string(command);
    switch (command) {
      case 0:
        player_->Open();
        e.open = true;
        Held(0);
        break;
      case 1:
        player_->Close();
        for (Queued& queued : queued_) queued.closed = true;
        e.open = false;
        e.mode = PlayerMode::NotReady;
        e.heldMs = 0;
        break;
      case 2:
      case 3:
        Play();
        break;
      case 4:
        Pause();
        break;
      case 5:
        if (!e.open) {
          EXPECT_THROW(player_->TogglePause(), PlatformError);
        } else if (e.mode == PlayerMode::Playing) {
          Pause();
        } else if (e.mode == PlayerMode::Paused) {
          Resume();
        } else {
          player_->TogglePause();
        }
        break;
      case 6:
        if (e.open) {
          Resume();
        } else {
          EXPECT_THROW(player_->Resume(), PlatformError);
        }
        break;
      case 7:
        if (Guard([this] { player_->Stop(); }) && e.mode != PlayerMode::Stopped) {
          Held(e.mode == PlayerMode::Playing ? Halted() : Unpaused());
        }
        break;
      case 8: {
        const std::int32_t ms = Pick(-50, kLengthMs + 50);
        if (!Guard([&] { player_->Seek(ms); }) || ms < 0 || ms > kLengthMs) break;
        if (e.mode == PlayerMode::Paused) {
          // A pause stays one, now at the new position, and goes on from there to the end.
          e.heldMs = e.fromMs = ms;
          e.pauseMaySettle = false;
          e.toMs = kLengthMs;
          e.otherToMs = -1;
        } else {
          Held(ms);
        }
        break;
      }
      case 9:
        if (Guard([this] { player_->SeekToStart(); })) Held(0);
        break;
      case 10:
        if (Guard([this] { player_->SeekToEnd(); })) Held(kLengthMs);
        break;
      case 11:
        e.startPos = Pick(-20, kLengthMs + 20);
        player_->SetStartPos(*e.startPos);
        if (Pick(0, 2) > 0) break;
        [[fallthrough]];
      case 12:
        e.endPos = e.startPos.value_or(e.heldMs) + Pick(-20, 60);
        player_->SetEndPos(*e.endPos);
        break;
      case 13:
        player_->SetNotify(Pick(0, 1) == 1);
        break;
      case 14:
        std::this_thread::sleep_for(std::chrono::milliseconds(Pick(0, 10)));
        [[fallthrough]];
      default:
        player_->Tick();
        if (e.mode == PlayerMode::Playing && player_->Mode() == PlayerMode::Stopped) {
          const std::int32_t end = player_->Position();
          EXPECT_TRUE(end == e.toMs || end == e.otherToMs) << "a play ended at " << end << ", not at its end";
          Held(end);
        }
        Deliver();
        break;
    }
  }

  void Check() {
    Expected& e = expected_;
    ASSERT_EQ(player_->IsOpen(), e.open);
    ASSERT_EQ(player_->Mode(), e.mode) << "after commands" << history_;
    if (e.open) {
      ASSERT_EQ(player_->Length(), kLengthMs);
    }
    const std::int32_t position = player_->Position();
    if (e.mode == PlayerMode::Paused) {
      // The server's word on where the sound stopped may replace the estimate taken at the pause.
      ASSERT_NEAR(position, e.heldMs, PauseTolerance());
      e.heldMs = position;
      return;
    }
    if (e.mode != PlayerMode::Playing) {
      ASSERT_EQ(position, e.heldMs);
      return;
    }
    ASSERT_GE(position, e.seenMs - kCorrectionMs) << "the position went back beyond a correction";
    ASSERT_GE(position, e.fromMs);
    ASSERT_LE(position, e.toMs);
    e.seenMs = std::max(e.seenMs, position);
  }

  std::mt19937 random_;
  std::string path_;
  SteadyClock clock_;
  Player* player_ = nullptr;
  Expected expected_;
  std::vector<Queued> queued_;
  bool deliveringClosed_ = false;
  std::string history_;  // the commands of this sequence, for the failure message
};

void RunSequences(int sequences, std::uint32_t seed) {
  test::TempDir dir;
  test::WriteTracedSource(dir.File("source.wav"), kFrames);
  RandomSequence sequence(dir.File("source.wav"), seed);
  for (int i = 0; i < sequences && !testing::Test::HasFailure(); ++i) {
    SCOPED_TRACE("sequence " + std::to_string(i) + " of seed " + std::to_string(seed));
    sequence.Run(24);
  }
}

TEST(PlayerRandomCommands, WithNoSoundServer) {
  setenv("PULSE_SERVER", "unix:/nonexistent/k7-no-server", 1);
  RunSequences(2000, 1216);
  unsetenv("PULSE_SERVER");
}

TEST(PlayerRandomCommands, WithARealSoundServer) {
  test::SoundServer server;
  ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started";
  RunSequences(1000, 2026);
}

}  // namespace
}  // namespace k7
