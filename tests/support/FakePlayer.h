/*
 * Stands in for the media player by logging commands as text and answering queries from public
 * fields a test sets. Most commands go through Need, which logs the call and then throws
 * PlatformError unless Open has succeeded since the last Close. Setting openError makes the next
 * Open fail the same way, so a test can drive both outcomes.
 */
#pragma once
// A media player that records the commands it is given and answers from plain fields.

#include <optional>
#include <string>
#include <vector>

#include "core/MediaPlayer.h"
#include "core/PlatformError.h"

namespace k7::test {

class FakePlayer : public MediaPlayer {
 public:
  std::optional<std::int64_t> openedDataStart;  // the data offset the last open was given
  void SetFileName(const std::string& path) override { fileName = path; }
  void SetOpenedSource(std::int64_t dataStart, const WaveHeader&) override { openedDataStart = dataStart; }
  // The attempt is logged before it can fail, and open is cleared first, so a failed reopen leaves
  // the player closed even if it was open before.
  void Open() override {
    calls.push_back("Open " + fileName);
    open = false;
    if (!openError.empty()) throw PlatformError(openError);
    open = true;
  }
  void Close() override { calls.push_back("Close"); open = false; }
  void Play() override { Need("Play"); }
  void Pause() override { Need("Pause"); }
  void TogglePause() override { Need("TogglePause"); }
  void Resume() override { Need("Resume"); }
  void Stop() override { Need("Stop"); }
  // Need throws first on a closed player, so position keeps its old value while the log still
  // shows the seek.
  void Seek(std::int32_t ms) override { Need("Seek " + std::to_string(ms)); position = ms; }
  void SeekToStart() override { Need("SeekToStart"); }
  void SeekToEnd() override { Need("SeekToEnd"); }
  void SetTimeFormatMilliseconds() override { calls.push_back("SetTimeFormat"); }
  std::int32_t Length() override { Need("Length"); return length; }
  // Unlike Length, this neither logs nor needs an open player, so polling it leaves calls
  // unchanged.
  std::int32_t Position() override { return position; }
  PlayerMode Mode() override { return mode; }
  bool PlaysSilently() override { return silent; }
  bool IsOpen() const override { return open; }
  void SetStartPos(std::int32_t ms) override { calls.push_back("StartPos " + std::to_string(ms)); }
  void SetEndPos(std::int32_t ms) override { calls.push_back("EndPos " + std::to_string(ms)); }
  void SetNotify(bool on) override { calls.push_back(on ? "Notify on" : "Notify off"); }

  std::string fileName;
  std::string openError;  // Open throws this when not empty
  bool open = false;
  std::int32_t length = 0;
  std::int32_t position = 0;
  PlayerMode mode = PlayerMode::NotReady;
  bool silent = false;  // the play reaches no sound output
  std::vector<std::string> calls;

 private:
  void Need(const std::string& call) {
    calls.push_back(call);
    if (!open) throw PlatformError("MCI デバイスがありません");
  }
};

}  // namespace k7::test
