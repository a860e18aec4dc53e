#pragma once
// Silence detection over a wave file: its header read as a split reads it (nothing logged), its
// samples streamed through the block peaks. Runs on any thread; touches no window.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/SilenceDetector.h"
#include "core/BackgroundJob.h"

namespace k7 {

enum class SilenceScanStatus { Done, CannotOpen, NotAWave, HeaderRefused, NotIntegerPcm, TooLong, Cancelled, ReadError };

// Shared with the thread that asks: it may cancel, and follows the frames scanned (Total is
// set once the header is read).
using SilenceScanProgress = JobProgress;

struct SilenceScanResult {
  SilenceScanStatus Status = SilenceScanStatus::CannotOpen;
  std::string Path;  // the file scanned, which some failure texts name
  std::uint32_t SampleRate = 0;
  int ReadError = 0;  // the system's reason, when Status is ReadError or CannotOpen
  std::string Refusal;  // the header's refusal, when Status is NotAWave or HeaderRefused
  SilenceReport Report;  // complete only when Status is Done
};

// The box text for a scan that ended in neither Done nor Cancelled; a read that failed names
// the file and the system's reason on a second line.
std::string SilenceScanFailureText(const SilenceScanResult& result);

// A source shorter than its header says is scanned as far as it goes; one longer than the
// table's millisecond cells can hold (2^31 - 1 ms) is not scanned.
SilenceScanResult ScanForSilence(const std::string& path, const SilenceParameters& parameters,
                                 SilenceScanProgress* progress = nullptr);

}  // namespace k7
