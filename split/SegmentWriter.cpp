#include "split/SegmentWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/AtomicOutputFile.h"
#include "core/Bytes.h"
#include "core/Id3Tag.h"
#include "core/MetadataChunks.h"
#include "core/DeferredCommits.h"
#include "core/Messages.h"
#include "core/OutputCommit.h"
#include "core/SampleFormat.h"
#include "core/ReportedCopy.h"
#include "core/SharedBlocks.h"
#include "core/SourceHoles.h"
#include "core/SystemReason.h"
#include "core/Timing.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "core/WorkProgress.h"
#include "split/SharedLayout.h"

namespace k7 {
namespace {

constexpr std::int64_t kLargeStep = 262144;        // 0x40000
constexpr std::size_t kRiffSizeFieldAt = 4;        // after "RIFF" (or "RF64", 0xFFFFFFFF there)
constexpr std::int64_t kLargeStepAbove = 524288;   // 0x80000 bytes remaining
constexpr std::int64_t kSmallStep = 1024;
constexpr std::int64_t kSmallStepAbove = 2048;

// The step for `remaining` bytes: large, then 1024, then one frame. A frame size of 0 (a
// broken header) moves the rest at once rather than never.
std::int64_t StepSize(std::int64_t remaining, std::uint16_t blockAlign) {
  if (remaining > kLargeStepAbove) return kLargeStep;
  if (remaining > kSmallStepAbove) return kSmallStep;
  if (blockAlign == 0) return remaining;
  return std::min<std::int64_t>(blockAlign, remaining);
}

// The copy in its steps, each read, its byte pairs exchanged, written and reported.
std::int64_t CopyInSteps(FileHandle& source, AtomicOutputFile& output, std::int64_t length,
                         std::uint16_t blockAlign, WorkProgress* progress) {
  std::vector<std::uint8_t> buffer(kLargeStep);
  std::int64_t written = 0;
  while (written < length && !output.failed() && source.readError() == 0) {
    const std::int64_t step = StepSize(length - written, blockAlign);
    ReadOrZero(source, buffer.data(), static_cast<std::size_t>(step));
    SwapBytePairs(buffer.data(), static_cast<std::size_t>(step));
    output.Write(buffer.data(), static_cast<std::size_t>(step));
    written += step;
    if (!ReportAndGoOn(progress, step)) break;
  }
  return written;
}

}  // namespace

std::int64_t MsToByteOffset(std::int32_t ms, std::uint32_t sampleRate, std::uint16_t blockAlign) {
  const std::int64_t frames = MsToFrameTruncated(ms, sampleRate);
  // A crafted rate and frame size can pass the 64-bit range; such an offset lies beyond any
  // file, and saturating keeps it there with its sign.
  std::int64_t offset = 0;
  if (__builtin_mul_overflow(frames, std::int64_t{blockAlign}, &offset)) {
    return frames < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return offset;
}

std::int64_t SegmentEndByte(std::int32_t endMs, const WaveHeader& header) {
  const std::uint64_t wholeFrames = WholeFrameBytes(header.DataPresent, header.BlockAlign);
  return std::min<std::int64_t>(MsToByteOffset(endMs, header.SampleRate, header.BlockAlign),
                                static_cast<std::int64_t>(wholeFrames));
}

std::optional<std::string> RangeRefusal(const SegmentRange& range, const WaveHeader& header) {
  if (range.StartMs < 0) return "its start is before the source";
  if (range.StartMs >= range.EndMs) return "its start is not before its end";
  // Such a segment holds no sound, and its length would go below zero; one starting at the
  // source's end would be a header alone. The offset of a start that is not before the source
  // is not below zero either.
  const auto start = static_cast<std::uint64_t>(MsToByteOffset(range.StartMs, header.SampleRate, header.BlockAlign));
  if (start > header.DataPresent) return "its start is past the source's end";
  if (start == header.DataPresent) return "its start is at the source's end";
  return std::nullopt;
}

std::size_t SwapBytePairs(std::uint8_t* buffer, std::size_t count) {
  for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(buffer[i], buffer[i + 1]);
  return count;
}

namespace {

// The metadata chunks of one segment's output: none for headerless data.
std::vector<std::uint8_t> SegmentChunks(const SegmentMetadataSource& from, std::uint64_t frameSize,
                                        std::int64_t startByte, std::int64_t length) {
  if (frameSize == 0) return {};
  WaveMetadata metadata;
  if (from.Source != nullptr) {
    metadata = SegmentMetadata(*from.Source, static_cast<std::uint64_t>(startByte) / frameSize,
                               static_cast<std::uint64_t>(std::max<std::int64_t>(0, length)) / frameSize);
  }
  TagSegment(metadata, from);
  if (from.Tagging != nullptr && from.Tagging->Id3) metadata.Id3 = EncodeId3Tag(metadata.Info);
  return EncodeMetadataChunks(metadata);
}

}  // namespace

InfoTag SoftwareTag() { return {{'I', 'S', 'F', 'T'}, "Kolbrane7 " KOLBRANE7_VERSION}; }

void TagSegment(WaveMetadata& metadata, const SegmentMetadataSource& from) {
  // A marks file's tags (a CUE sheet's performer, album, date) are written when tags are asked
  // for, as the title and track are: a split that asks for none keeps the source's own chunks only.
  const bool rowTags = from.Tagging != nullptr && from.Tagging->TitleTags;
  if (rowTags) ApplyRowTags(metadata, from.Row);
  if (from.Tagging != nullptr) {
    const SplitOutputs& split = *from.Tagging;
    for (const InfoTag& tag : split.Tags) SetInfoTag(metadata, tag.Id, tag.Text);
    const bool tagged = !split.Tags.empty() || split.TitleTags || split.Id3;
    if (tagged && split.Software.Id != FourCc{}) SetInfoTag(metadata, split.Software.Id, split.Software.Text);
  }
  if (rowTags) {
    SetInfoTag(metadata, *InfoTagOfName("title"), from.Title);
    SetInfoTag(metadata, *InfoTagOfName("track"), from.Track > 0 ? std::to_string(from.Track) : "");
  }
}

int WriteSegment(const SegmentRange& range, const std::string& outputPath, FileHandle& source,
                 const SplitOptions& options, SplitState state, Toolkit& toolkit,
                 WorkProgress* progress, const std::string& rowName, const SegmentMetadataSource& metadata,
                 SplitRunShared* run) {
  if (outputPath.empty()) return -1;
  Log(toolkit, outputPath);
  const WaveHeader& header = state.Header;
  if (RangeRefusal(range, header)) return -1;

  const std::int64_t startByte = MsToByteOffset(range.StartMs, header.SampleRate, header.BlockAlign);
  const std::int64_t endByte = SegmentEndByte(range.EndMs, header);
  Log(toolkit, " start=" + std::to_string(startByte) + "  end=" + std::to_string(endByte));

  const std::int64_t length = endByte - startByte;
  const std::uint64_t outputBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, length));
  const std::vector<std::uint8_t> chunks =
      options.RawData ? std::vector<std::uint8_t>{}
                      : SegmentChunks(metadata, static_cast<std::uint64_t>(header.BlockAlign), startByte, length);
  // The header as it is written: sharing blocks puts a JUNK chunk before the data, which the
  // RIFF size counts, and the size line says the file's own.
  const bool share = options.ShareBlocks && !options.SwapBytes;
  const std::vector<std::uint8_t> headerBytes =
      options.RawData ? std::vector<std::uint8_t>{}
      : share         ? AlignedWaveHeader(EncodeWaveHeader(header, outputBytes, chunks), state.DataStart + startByte)
                      : EncodeWaveHeader(header, outputBytes, chunks);
  const std::uint32_t riffSize =
      options.RawData ? OutputRiffSize(header, outputBytes, chunks) : DecodeLe32(headerBytes.data() + kRiffSizeFieldAt);
  Log(toolkit, " length=" + std::to_string(length));
  Log(toolkit, " size  =" + std::to_string(static_cast<std::int32_t>(riffSize)));

  // A page more than the data covers the header and a JUNK chunk.
  if (run != nullptr && state.ExtendedMode &&
      !run->Replacing.MakeRoom(outputPath, outputBytes + chunks.size() + kSharedPage, toolkit)) {
    return kSegmentWriteFailed;
  }
  auto output = std::make_unique<AtomicOutputFile>(
      outputPath, OutputRules{.mayReplace = state.ExtendedMode, .source = &source});
  if (!output->valid()) {
    const std::string named = rowName.empty() ? "" : rowName + ": ";
    ShowError(toolkit, std::string(msg::kSegmentCannotOpen) + "\n" + named + output->OpenFailureLine(),
              msg::kJapaneseErrorTitle);
    return -1;
  }
  if (options.RawData) {
    Log(toolkit, "Ignore header write");
  } else {
    output->Write(headerBytes.data(), headerBytes.size());
  }
  if (source.Seek(state.DataStart, SEEK_SET) < 0) {
    ShowError(toolkit, msg::kSeekToDataFailed, msg::kErrorTitle);
    return -1;
  }
  if (source.Seek(startByte, SEEK_CUR) < 0) {
    ShowError(toolkit, msg::kSeekToSegmentFailed, msg::kErrorTitle);
    return -1;
  }
  if (options.SwapBytes) Log(toolkit, "データの配列を入れ替え　ビッグ←→リトル");

  std::int64_t written = 0;
  if (length > 0 && options.SwapBytes) {
    written = CopyInSteps(source, *output, length, header.BlockAlign, progress);
  } else if (length > 0) {
    // Unchanged bytes need not pass through our memory: the steps only matter for the swap.
    SourceHoles ownHoles(source);
    SourceHoles& holes = run != nullptr ? run->Holes : ownHoles;
    written = options.ShareBlocks ? ShareOrCopyReported(holes, *output, length, progress)
                                  : CopyUnchangedReported(holes, *output, length, progress);
  }
  if (StopRequested(progress)) return -1;  // the temporary goes with `output`
  if (!options.RawData && DataPadSize(outputBytes) > 0) {
    const std::uint8_t pad = 0;
    output->Write(&pad, 1);
  }
  if (source.readError() != 0) {
    // The output holds zeros where the source failed: it goes with `output`. The fault is the
    // source's, so the box names it rather than the output.
    ShowError(toolkit, WithSystemReason(msg::kCannotReadWave, source.path(), source.readError()), msg::kErrorTitle);
    return kSegmentReadFailed;
  }
  Log(toolkit, "+check c0=" + std::to_string(written) + " = " + std::to_string(length));

  if (run != nullptr && state.ExtendedMode && !output->failed() && output->ReplacesFile()) {
    run->Replacing.Add(std::move(output), outputPath, rowName);
    return 0;
  }
  switch (CommitOrShowError(*output, outputPath, toolkit)) {
    case AtomicOutputFile::CommitResult::Done: return 0;
    case AtomicOutputFile::CommitResult::WriteFailed: return kSegmentWriteFailed;
    case AtomicOutputFile::CommitResult::ChmodFailed:
    case AtomicOutputFile::CommitResult::TargetExists: break;
  }
  return -1;
}

}  // namespace k7
