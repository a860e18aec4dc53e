#include "join/JoinWriter.h"

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

#include "core/AtomicOutputFile.h"
#include "core/ControlCharacters.h"
#include "core/FileHandle.h"
#include "core/FormatTags.h"
#include "core/MetadataChunks.h"
#include "core/Messages.h"
#include "core/OutputCommit.h"
#include "core/ReportedCopy.h"
#include "core/SampleFormat.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "core/WorkProgress.h"
#include "join/GeneratedBlocks.h"
#include "join/JoinList.h"
#include "join/SampleRewrite.h"

namespace k7 {
namespace {

// One sample format, whichever header form carries it: the coding by its tag, so that µ-law
// and A-law never mix with each other or with PCM, the valid bits, so that 20 bits in 24
// never pass for 24, and the speakers of an extensible input's channels, so that a 5.1 with
// side speakers never passes for one with back speakers (a classic fmt names none, and
// matches any).
struct JoinFormat {
  std::uint32_t SampleRate;
  std::uint16_t Channels;
  std::uint16_t BlockAlign;
  std::uint16_t Tag;
  std::uint16_t ValidBits;
  std::optional<std::uint32_t> ChannelMask;
  bool Matches(const JoinFormat& other) const {
    const bool speakersMatch = !ChannelMask || !other.ChannelMask || *ChannelMask == *other.ChannelMask;
    return SampleRate == other.SampleRate && Channels == other.Channels && BlockAlign == other.BlockAlign &&
           Tag == other.Tag && ValidBits == other.ValidBits && speakersMatch;
  }
};

JoinFormat FormatOf(const WaveHeader& header) {
  return {header.SampleRate, header.Channels, header.BlockAlign, SampleTagOf(header), ValidBitsPerSample(header),
          ChannelMaskOf(header)};
}

// A join keeps only the first input's bext and iXML of its metadata.
bool IsCarriedByJoin(const FourCc& id) {
  const std::string text(id.data(), id.size());
  return text == "bext" || text == "iXML";
}

// Decides between plain copy and block rewriting. The two channel-zero options do not count here:
// on their own they leave the join on the plain copy path.
bool Rewrites(const JoinOptions& options) {
  return options.SineWave || options.AllZero || options.AbsoluteValue || options.SquareValue;
}

// One join: the output, the block buffer and the rewrite state, for the length of one write.
class JoinWrite {
 public:
  JoinWrite(const JoinList& list, JoinState state, Toolkit& toolkit, const JoinOptions& options,
            AtomicOutputFile& output, WorkProgress* progress)
      : list_(list), state_(state), toolkit_(toolkit), options_(options), output_(output), progress_(progress) {}

  bool Run() {
    FileHandle first;
    if (!OpenSource(0, first)) return false;
    // The rewrite's checks and lines come between the fmt chunk's lines and the data chunk's.
    WaveReading reading = ReadWaveHeader(first);
    ShowFormatPart(reading, toolkit_);
    if (!reading.FormatAccepted) return false;
    state_.Header = reading.Header;
    JoinFormat format = FormatOf(state_.Header);
    const std::optional<SineWave> wave = PrepareRewrite(options_, state_.Header, toolkit_);
    if (!wave) return false;
    wave_ = *wave;
    ShowDataPart(reading, toolkit_);
    if (!reading.Accepted) return false;
    const std::vector<std::uint8_t> chunks = OutputChunks(first);

    std::uint64_t total = 0;
    for (int i = 0; i < list_.Count; ++i) total += JoinedBytes(list_.Entries[static_cast<std::size_t>(i)].DataSize);
    if (progress_ != nullptr) progress_->Begin(static_cast<std::int64_t>(total));
    // A total past what 32-bit sizes hold makes the output RF64.
    state_.Header.RiffSize = OutputRiffSize(state_.Header, total, chunks);
    const auto header = EncodeWaveHeader(state_.Header, total, chunks);
    output_.Write(header.data(), header.size());
    coding_ = SampleCodingOf(state_.Header);

    logPending_ = true;
    if (!CopyData(first, 0)) return false;
    // After a failed write the rest is not made: the commit reports the failure.
    for (int i = 1; i < list_.Count && !output_.failed(); ++i) {
      FileHandle source;
      if (!OpenSource(i, source)) return false;
      const WaveReading next = ReadWaveHeader(source);
      ShowFormatPart(next, toolkit_);
      if (!next.FormatAccepted) return false;
      if (!FormatOf(next.Header).Matches(format)) {
        ShowError(toolkit_, msg::kFormatNotSame, msg::kErrorTitle);
        return false;
      }
      // The speakers the first input to name them names hold for every later one.
      if (!format.ChannelMask) format.ChannelMask = ChannelMaskOf(next.Header);
      ShowDataPart(next, toolkit_);
      if (!next.Accepted) return false;
      state_.Header = next.Header;
      if (!CopyData(source, i)) return false;
    }
    if (DataPadSize(total) > 0) {
      const std::uint8_t pad = 0;
      output_.Write(&pad, 1);
    }
    return true;
  }

 private:
  // The first input's bext and iXML, and with InputMarkers a cue point at each input's start
  // named after its file.
  std::vector<std::uint8_t> OutputChunks(FileHandle& first) {
    const std::int64_t dataStart = first.Tell();
    if (dataStart < 0) return {};
    const WaveMetadata source = ReadWaveMetadata(first, static_cast<std::uint64_t>(dataStart), state_.Header.DataPresent);
    WaveMetadata joined;
    joined.Bext = source.Bext;
    joined.Ixml = source.Ixml;
    std::vector<OversizedChunk> notCarried;
    std::copy_if(source.Oversized.begin(), source.Oversized.end(), std::back_inserter(notCarried),
                 [](const OversizedChunk& chunk) { return IsCarriedByJoin(chunk.Id); });
    if (const std::optional<std::string> line = NotCarriedLine(notCarried)) Log(toolkit_, *line);
    if (options_.InputMarkers && state_.Header.BlockAlign > 0) {
      std::uint64_t frame = 0;
      for (int i = 0; i < list_.Count; ++i) {
        const JoinEntry& entry = list_.Entries[static_cast<std::size_t>(i)];
        CuePoint point;
        point.Id = static_cast<std::uint32_t>(i + 1);
        point.Frame = frame;
        point.Label = std::filesystem::path(entry.FileName).stem().string();
        joined.Markers.push_back(std::move(point));
        frame += JoinedBytes(entry.DataSize) / static_cast<std::uint64_t>(state_.Header.BlockAlign);
      }
    }
    return EncodeMetadataChunks(joined);
  }

  bool OpenSource(int index, FileHandle& source) {
    Log(toolkit_, "+File Open");
    const std::string& path = list_.Entries[static_cast<std::size_t>(index)].FileName;
    source = FileHandle::OpenRegularForReading(path);
    if (!source.valid()) ShowError(toolkit_, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
    return source.valid();
  }

  // The bytes of `dataBytes` an input gives: whole frames, since a part frame at an input's end
  // would shift every later input's channels, and the output holds whole frames only.
  std::uint64_t JoinedBytes(std::uint64_t dataBytes) const { return WholeFrameBytes(dataBytes, state_.Header.BlockAlign); }

  // The data of the input at `index` as read now, as far as the file holds it, in blocks; bytes
  // it loses while being copied are written as zeros. False when the user stopped the join or a
  // read of the input failed (after a box naming it).
  bool CopyData(FileHandle& source, int index) {
    const bool copied = CopyBlocks(source, index);
    // Looked at whatever CopyBlocks returned, since its loop also ends on a read error and then
    // returns true.
    if (source.readError() == 0) return copied;
    ShowError(toolkit_, WithSystemReason(msg::kCannotReadWave, source.path(), source.readError()), msg::kErrorTitle);
    return false;
  }

  bool CopyBlocks(FileHandle& source, int index) {
    const bool firstFile = index == 0;
    const std::uint64_t size = JoinedBytes(state_.Header.DataPresent);
    if (!Rewrites(options_)) {
      CopyUnchangedReported(source, output_, static_cast<std::int64_t>(size), progress_);
      return !StopRequested(progress_);
    }
    const std::size_t blockSize = RewriteBlockSize(coding_);
    buffer_.resize(blockSize);
    if (GeneratesData(options_)) return WriteGeneratedData(size, blockSize);
    for (std::uint64_t done = 0; done < size && !output_.failed() && source.readError() == 0; done += blockSize) {
      const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, size - done));
      RewriteBlock(buffer_.data(), block, source, options_, wave_, coding_, state_.SineSampleIndex,
                   firstFile && block == blockSize, logPending_, toolkit_);
      output_.Write(buffer_.data(), block);
      if (!ReportAndGoOn(progress_, static_cast<std::int64_t>(block))) return false;
    }
    return true;
  }

  // The whole blocks generated ahead of their writing, the last part block after them as the
  // block loop writes it (over what the buffer held of the block before). The generation runs
  // beside this thread's writing, on the workers, and reads only the wave and the options, which
  // stay.
  bool WriteGeneratedData(std::uint64_t size, std::size_t blockSize) {
    const std::uint64_t wholeBlocks = size / blockSize;
    const auto generate = [this](std::uint8_t* into, std::size_t bytes, std::int64_t& index) {
      GenerateBlock(into, bytes, options_, wave_, coding_, index);
    };
    const GeneratedFrames frames = GeneratedFramesOf(options_, wave_, coding_);
    if (!WriteGenerated(output_, wholeBlocks, blockSize, frames, generate, state_.SineSampleIndex, buffer_,
                        progress_)) {
      return false;
    }
    const auto tail = static_cast<std::size_t>(size - wholeBlocks * blockSize);
    if (tail == 0 || output_.failed()) return true;
    generate(buffer_.data(), tail, state_.SineSampleIndex);
    output_.Write(buffer_.data(), tail);
    return ReportAndGoOn(progress_, static_cast<std::int64_t>(tail));
  }

  const JoinList& list_;
  JoinState state_;
  Toolkit& toolkit_;
  const JoinOptions& options_;
  AtomicOutputFile& output_;
  WorkProgress* progress_;
  SineWave wave_;
  SampleCoding coding_;  // of the first file, which all share
  bool logPending_ = false;
  // Kept across inputs; the block size depends only on coding_, so the resize for later inputs
  // changes nothing.
  std::vector<std::uint8_t> buffer_;
};

}  // namespace

// Takes the control values once, before the write starts. The number fields stay as text here.
JoinOptions ReadJoinOptions(const Toolkit& toolkit, const std::string& outputPath) {
  JoinOptions options;
  options.OutputPath = outputPath;
  options.SineWave = toolkit.IsChecked(Control::SineWave);
  options.AllZero = toolkit.IsChecked(Control::AllZero);
  options.Channel1Zero = toolkit.IsChecked(Control::Channel1Zero);
  options.Channel2Zero = toolkit.IsChecked(Control::Channel2Zero);
  options.AbsoluteValue = toolkit.IsChecked(Control::AbsoluteValue);
  options.SquareValue = toolkit.IsChecked(Control::SquareValue);
  options.FrequencyText = toolkit.EditText(Control::Frequency);
  options.LevelText = toolkit.EditText(Control::Level);
  options.StartPhaseText = toolkit.EditText(Control::StartPhase);
  options.PhaseDifferenceText = toolkit.EditText(Control::PhaseDifference);
  return options;
}

void SaveJoinedFile(const JoinList& list, JoinState state, Toolkit& toolkit, WorkProgress* progress,
                    bool inputMarkers) {
  if (ChooseJoinOutput(list, toolkit)) WriteChosenJoin(list, state, toolkit, progress, inputMarkers);
}

bool ChooseJoinOutput(const JoinList& list, Toolkit& toolkit) {
  if (list.Count < 1) return false;
  if (toolkit.RunSaveDialog()) return true;
  Log(toolkit, toolkit.SaveDialogFileName());
  return false;
}

void WriteChosenJoin(const JoinList& list, JoinState state, Toolkit& toolkit, WorkProgress* progress,
                     bool inputMarkers) {
  JoinOptions options = ReadJoinOptions(toolkit, toolkit.SaveDialogFileName());
  options.InputMarkers = inputMarkers;
  WriteJoinedFile(list, state, toolkit, options, progress);
}

void WriteJoinedFile(const JoinList& list, JoinState state, Toolkit& toolkit, const JoinOptions& options,
                     WorkProgress* progress) {
  if (list.Count < 1) return;
  if (KeepsExistingFile(toolkit, options.OutputPath, state.ExtendedMode)) {
    ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
    return;
  }
  if (const std::optional<std::string> input = JoinInputAt(list, options.OutputPath)) {
    ShowError(toolkit, std::string(msg::kCannotOpenOutput) + "\n" + EscapeControlCharacters(options.OutputPath) + ": it is " +
                           EscapeControlCharacters(*input) + ", a file to join",
              msg::kJapaneseErrorTitle);
    return;
  }
  AtomicOutputFile output(options.OutputPath, {.mayReplace = state.ExtendedMode});
  if (!output.valid()) {
    ShowError(toolkit, std::string(msg::kCannotOpenOutput) + "\n" + output.OpenFailureLine(), msg::kJapaneseErrorTitle);
    return;
  }
  state.SineSampleIndex = 0;
  JoinWrite write(list, state, toolkit, options, output, progress);
  if (!write.Run()) {
    if (StopRequested(progress)) Log(toolkit, CancelledWhileWriting(options.OutputPath));
    return;
  }
  if (CommitOrShowError(output, options.OutputPath, toolkit) == AtomicOutputFile::CommitResult::Done) Log(toolkit, "^finished");
}

}  // namespace k7
