/*
 * Takes a wave file from its path to a silence report: opens it, reads the header, derives the
 * sample layout, streams block moments into a SilenceDetector and closes that with Finish. Before
 * most checks the status is set to the failure the check would mean, so an early return already
 * carries its reason, and Done is set only at the very end. The progress object carries the cancel
 * flag in and the frame counts out.
 */
#include "analysis/SilenceScan.h"

#include <cerrno>
#include <limits>

#include "analysis/BlockPeaks.h"
#include "analysis/PcmLayout.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/Timing.h"
#include "core/WaveHeader.h"

namespace k7 {

std::string SilenceScanFailureText(const SilenceScanResult& result) {
  switch (result.Status) {
    case SilenceScanStatus::CannotOpen: return WithSystemReason(msg::kCannotOpenWave, result.Path, result.ReadError);
    case SilenceScanStatus::NotAWave:
    case SilenceScanStatus::HeaderRefused: return result.Refusal;
    case SilenceScanStatus::NotIntegerPcm: return std::string(msg::kSilenceNotPcm);
    case SilenceScanStatus::TooLong: return std::string(msg::kSilenceTooLong);
    default: return WithSystemReason(msg::kSilenceReadFailed, result.Path, result.ReadError);
  }
}

SilenceScanResult ScanForSilence(const std::string& path, const SilenceParameters& parameters,
                                 SilenceScanProgress* progress) {
  SilenceScanProgress ownProgress;
  SilenceScanProgress& shared = progress != nullptr ? *progress : ownProgress;
  SilenceScanResult result;
  result.Path = path;

  // Read at offsets, which only a regular file allows; a FIFO would hold the scan in its open,
  // where no cancel reaches it.
  FileHandle file = FileHandle::OpenRegularForReading(path);
  if (!file.valid()) {
    // The status is still CannotOpen, its initial value; errno is taken at once, before another
    // call can change it.
    result.ReadError = errno;
    return result;
  }
  // The header's fields are wanted, not its log lines.
  const WaveReading reading = ReadWaveHeader(file);
  const WaveHeader& header = reading.Header;
  result.Status = SilenceScanStatus::HeaderRefused;
  if (!reading.Accepted) {
    // A failed read is tested before the form, so that a disk error is not told as a file of the
    // wrong kind.
    if (file.readError() != 0) {
      result.Status = SilenceScanStatus::ReadError;
      result.ReadError = file.readError();
    } else if (reading.Form == WaveForm::NotAWave) {
      result.Status = SilenceScanStatus::NotAWave;
    }
    if (reading.Box) result.Refusal = reading.Box->Text;
    return result;
  }
  const std::optional<PcmLayout> layout = PcmLayoutOf(header);
  result.Status = SilenceScanStatus::NotIntegerPcm;
  if (!layout || header.SampleRate == 0) return result;

  result.SampleRate = header.SampleRate;
  // The division drops a trailing partial frame: 1003 bytes in frames of 4 bytes give 250.
  const auto frames = static_cast<std::int64_t>(header.DataPresent / static_cast<std::uint32_t>(layout->BlockAlign));
  // At 48000 Hz the limit of 2147483647 ms comes to 103079215056 frames.
  const std::uint64_t mostFrames = static_cast<std::uint64_t>(MsToFramesDown(std::numeric_limits<std::int32_t>::max(), header.SampleRate));
  result.Status = SilenceScanStatus::TooLong;
  if (static_cast<std::uint64_t>(frames) > mostFrames) return result;
  shared.Total.store(frames, std::memory_order_relaxed);
  const PeakScan scan{file.fd(), header.DataOffset, 0, frames, *layout, FramesPerDetectionBlock(header.SampleRate)};
  // The detector is given the scan's own block size, so both count time in the same blocks.
  SilenceDetector detector(parameters, header.SampleRate, layout->Channels, scan.FramesPerBlock);
  const ScanResult scanned = ScanBlockMoments(
      scan,
      [&](std::int64_t, std::span<const SamplePeak> peaks, std::span<const float> power,
          std::span<const SampleMoments> moments) { detector.Feed(peaks, power, moments); },
      &shared.Cancel, &shared.Done);
  switch (scanned) {
    case ScanResult::Cancelled: result.Status = SilenceScanStatus::Cancelled; return result;
    case ScanResult::ReadError:
      result.Status = SilenceScanStatus::ReadError;
      result.ReadError = errno;
      return result;
    case ScanResult::Done:
    case ScanResult::EndOfFile: break;
  }
  // A file that ended early arrives here too, so Finish gets the frames counted during the scan,
  // not the number the header led to expect.
  result.Report = detector.Finish(shared.Done.load(std::memory_order_relaxed));
  result.Status = SilenceScanStatus::Done;
  return result;
}

}  // namespace k7
