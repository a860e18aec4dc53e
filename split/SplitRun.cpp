#include "split/SplitRun.h"

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "core/DeferredCommits.h"
#include "core/FileHandle.h"
#include "core/FileNameCase.h"
#include "core/Messages.h"
#include "core/OutputCommit.h"
#include "core/Numbers.h"
#include "core/SourceHoles.h"
#include "core/SystemReason.h"
#include "core/Toolkit.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"
#include "core/WorkProgress.h"
#include "segments/SegmentTable.h"
#include "segments/TitleCharacters.h"
#include "split/NameTemplate.h"
#include "split/SegmentWriter.h"
#include "split/OutputClashes.h"
#include "split/SplitPlan.h"

namespace k7 {
namespace {

// The split button is hidden while the run lasts, however it ends.
class HiddenWhileRunning {
 public:
  explicit HiddenWhileRunning(Toolkit& toolkit) : toolkit_(toolkit) { toolkit_.SetVisible(Control::Split, false); }
  ~HiddenWhileRunning() { toolkit_.SetVisible(Control::Split, true); }
  HiddenWhileRunning(const HiddenWhileRunning&) = delete;
  HiddenWhileRunning& operator=(const HiddenWhileRunning&) = delete;

 private:
  Toolkit& toolkit_;
};

enum class RowOutcome { Written, NotWritten, StopRun };

// What every row of one run reads besides the table: the source's metadata, how the outputs are
// named and tagged, the table's rows (counted once: a table may hold a million), and what the
// rows share (SplitRunShared).
struct RunContext {
  const std::string& SourcePath;
  const WaveMetadata& Metadata;
  const SplitOutputs& Outputs;
  int TrackCount;
  SplitRunShared& Shared;
};

int TableRowCount(const Toolkit& toolkit) {
  int rows = 0;
  while (rows < toolkit.RowCount() && !toolkit.CellText(kEndColumn, rows).empty()) ++rows;
  return rows;
}

// The row's number as its number cell shows it; 0 when that is no number.
int TrackNumber(const Toolkit& toolkit, int row) {
  const std::string number = TableRowNumber(toolkit, row);
  int track = 0;
  std::from_chars(number.data(), number.data() + number.size(), track);
  return track;
}

// What the output of `row` carries besides its sound, but for the source's share.
SegmentMetadataSource RowMetadata(const Toolkit& toolkit, int row, const WaveMetadata& sourceMetadata,
                                  const SplitOutputs& outputs) {
  return {.Source = &sourceMetadata, .Tagging = &outputs, .Title = toolkit.CellText(kTitleColumn, row),
          .Track = TrackNumber(toolkit, row), .Row = toolkit.RowTagsOf(row)};
}

// The row's title, or what the name template makes of it.
std::string OutputName(const Toolkit& toolkit, int row, const std::string& sourcePath, const WaveMetadata& sourceMetadata,
                       const SplitOutputs& outputs, int trackCount) {
  const std::string title = toolkit.CellText(kTitleColumn, row);
  if (outputs.NameTemplate.empty()) return title;
  // %a is the artist an output carries when tagged (--tag over the row's over the source's own),
  // whether or not this split writes tags.
  SplitOutputs asTagged = outputs;
  asTagged.TitleTags = true;
  WaveMetadata tagged;
  tagged.Info = sourceMetadata.Info;
  TagSegment(tagged, RowMetadata(toolkit, row, sourceMetadata, asTagged));
  const FourCc artist = *InfoTagOfName("artist");
  std::string performer;
  for (const InfoTag& tag : tagged.Info) {
    if (tag.Id == artist) performer = tag.Text;
  }
  return ExpandNameTemplate(outputs.NameTemplate,
                            {.Track = TrackNumber(toolkit, row),
                             .TrackCount = trackCount,
                             .Title = title,
                             .Performer = performer,
                             .SourceName = std::filesystem::path(sourcePath).stem().string()});
}

// Why a row names no file: its title, or what the name template made of it, which the row's
// title alone would not show.
std::string UnusableNameReason(const std::string& name, const SplitOutputs& outputs) {
  if (outputs.NameTemplate.empty()) return "the title cannot name a file in the output directory";
  return "the name template makes \"" + EscapeControlCharacters(name) + "\", which cannot name a file in the output directory";
}

std::string StoppedAt(const std::string& rowName) {
  return "+Stopped at " + rowName + ": it could not be written, and no later row is";
}

RowOutcome WriteRow(int row, SplitState state, Toolkit& toolkit, FileHandle& source, const SplitOptions& options,
                    WorkProgress* progress, const RunContext& run) {
  toolkit.ClearPane(Pane::Status);
  toolkit.AppendLine(Pane::Status, "+Now Writing...");
  toolkit.AppendLine(Pane::Status, std::to_string(row));
  const SegmentRange range{StrToInt(toolkit.CellText(kStartColumn, row)),
                           StrToInt(toolkit.CellText(kEndColumn, row))};
  const std::string rowName = TitledRowName(toolkit, row);
  const std::string name = OutputName(toolkit, row, run.SourcePath, run.Metadata, run.Outputs, run.TrackCount);
  const std::optional<std::string> path = SegmentPath(toolkit.ShownDirectory(), name);
  if (!path) {
    ShowError(toolkit, std::string(msg::kSegmentCannotOpen) + "\n" + rowName + ": " + UnusableNameReason(name, run.Outputs),
              msg::kJapaneseErrorTitle);
    return RowOutcome::NotWritten;
  }
  if (KeepsExistingFile(toolkit, *path, state.ExtendedMode)) {
    ShowError(toolkit, std::string(msg::kOutputExists) + "\n" + rowName + ": " + EscapeControlCharacters(*path),
              msg::kJapaneseErrorTitle);
    return RowOutcome::NotWritten;
  }
  const int written = WriteSegment(range, *path, source, options, state, toolkit, progress, rowName,
                                   RowMetadata(toolkit, row, run.Metadata, run.Outputs), &run.Shared);
  if (written == 0) return RowOutcome::Written;
  if (StopRequested(progress)) {
    Log(toolkit, CancelledWhileWriting(*path));
    return RowOutcome::StopRun;
  }
  if (written == kSegmentWriteFailed) {
    // What filled the disk fills it for the next row as well.
    Log(toolkit, StoppedAt(rowName));
    return RowOutcome::StopRun;
  }
  if (written == kSegmentReadFailed) {
    Log(toolkit, "+Stopped at " + rowName + ": the source could not be read, and no later row is");
    return RowOutcome::StopRun;
  }
  if (const std::optional<std::string> refusal = RangeRefusal(range, state.Header)) {
    Log(toolkit, "+Skipped " + rowName + ": " + *refusal);
  }
  return RowOutcome::NotWritten;
}

// The walk over the table from the first row. True when every "WRITE" row it reached was
// written (those that replace a file are in the shared Replacing, not yet committed).
bool WriteRows(SplitState state, Toolkit& toolkit, FileHandle& source, const SplitOptions& options,
               WorkProgress* progress, const RunContext& run) {
  bool everyRowWritten = true;
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    if (toolkit.CellText(kFlagColumn, row) != "WRITE") continue;
    if (StopRequested(progress)) {
      Log(toolkit, CancelledBeforeRow(TableRowName(toolkit, row)));
      return false;
    }
    const RowOutcome outcome = WriteRow(row, state, toolkit, source, options, progress, run);
    if (outcome == RowOutcome::StopRun) return false;
    everyRowWritten = everyRowWritten && outcome == RowOutcome::Written;
  }
  return everyRowWritten;
}

// Commits the outputs that replace files, written whole however the walk ended, as the walk
// would have committed each; true when each was.
bool CommitReplacing(DeferredCommits& replacing, Toolkit& toolkit) {
  const DeferredCommits::Outcome outcome = replacing.CommitAll(toolkit);
  if (outcome.failedWrite) Log(toolkit, StoppedAt(*outcome.failedWrite));
  return outcome.everyOneCommitted;
}

}  // namespace

std::optional<std::string> SegmentPath(const std::string& directory, const std::string& title) {
  if (title.empty() || title == "." || title == ".." || title.find('/') != std::string::npos ||
      HoldsControlCharacter(title)) {
    return std::nullopt;
  }
  return (std::filesystem::path(directory) / (title + ".wav")).string();
}

bool RunSplit(SplitState state, Toolkit& toolkit, const SplitOptions& options, WorkProgress* progress,
              const SplitOutputs& outputs) {
  return RunSplit(toolkit.OpenDialogFileName(), state, toolkit, options, progress, outputs);
}

bool RunSplit(const std::string& sourcePath, SplitState state, Toolkit& toolkit, const SplitOptions& options,
              WorkProgress* progress, const SplitOutputs& outputs) {
  HiddenWhileRunning hidden(toolkit);
  Log(toolkit, "+File Open");
  // Segments are sought in the source: only a regular file can be, and a FIFO would hold the run
  // in its open, where no cancel reaches it.
  FileHandle source = FileHandle::OpenRegularForReading(sourcePath);
  if (!source.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenOutput, sourcePath, errno),
              msg::kJapaneseErrorTitle);
    return false;
  }
  if (!ParseWaveHeader(source, state.Header, toolkit, {msg::kCannotOpenOutput, msg::kJapaneseErrorTitle})) return false;
  state.DataStart = state.Header.DataOffset;
  Log(toolkit, "data start point = " + std::to_string(state.DataStart));
  const WaveMetadata metadata = ReadWaveMetadata(source, static_cast<std::uint64_t>(state.DataStart),
                                                 state.Header.DataPresent);
  if (const std::optional<std::string> line = NotCarriedLine(metadata.Oversized); line && !options.RawData) {
    Log(toolkit, *line);
  }
  if (progress != nullptr) progress->Begin(PlannedSplitBytes(toolkit, state.Header));

  const int trackCount = TableRowCount(toolkit);
  const auto outputName = [&](int row) { return OutputName(toolkit, row, sourcePath, metadata, outputs, trackCount); };
  if (const std::optional<std::string> clash =
          SameOutputRows(toolkit, state.Header, IgnoresLetterCase(toolkit.ShownDirectory()), outputName)) {
    ShowError(toolkit, std::string(msg::kSegmentCannotOpen) + "\n" + *clash, msg::kJapaneseErrorTitle);
    return false;
  }
  // Files replaced are flushed together after the walk, not one by one (DeferredCommits); a
  // cell that ends the run with PlatformError leaves the rows before it written all the same.
  DeferredCommits replacing;
  SourceHoles holes(source);
  SplitRunShared shared{replacing, holes};
  const RunContext run{sourcePath, metadata, outputs, trackCount, shared};
  bool everyRowWritten = false;
  try {
    everyRowWritten = WriteRows(state, toolkit, source, options, progress, run);
  } catch (...) {
    CommitReplacing(replacing, toolkit);
    throw;
  }
  return CommitReplacing(replacing, toolkit) && everyRowWritten;
}

}  // namespace k7
