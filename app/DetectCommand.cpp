/*
 * Turns one command line into silence parameters, scans the source with them, fills the toolkit's
 * segment table with the proposed rows, then prints that table and on request saves it as a list
 * file. Options are fully parsed and checked before a toolkit exists, so a usage error never opens
 * the source. From then on the toolkit is the shared state: it holds the source's name, the table
 * that both printing and saving read, and whether a box was shown. Printing comes before the
 * verdict on the result and saving after it, so doubtful proposals can be seen but are not saved.
 */
#include "app/DetectCommand.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <string>

#include "analysis/SilenceProposals.h"
#include "analysis/SilenceScan.h"
#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/TerminalProgress.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "core/ControlCharacters.h"
#include "core/Messages.h"
#include "core/PlatformError.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/ListFile.h"
#include "segments/MarksFile.h"
#include "segments/ProposedRows.h"
#include "segments/ToolkitCells.h"
#include "session/TableFills.h"

namespace k7 {
namespace {

// Also the status for a failed scan, a refused row count and a list file that already exists, not
// only for an empty result.
constexpr int kExitNothingFound = 1;
constexpr const char* kDetectUsage =
    "Usage: kolbrane7-cli detect [--threshold auto|DB] [--min-silence MS] [--min-length MS] [--pad MS]\n"
    "                            [--tracks N] [--to list|labels|cue] [--write-list] [--overwrite] [--gaps]\n"
    "                            SOURCE\n";

constexpr const char* kDetectHelp =
    "Finds the sounds of SOURCE between its silences and prints each as a list-file line.\n"
    "\n"
    "  --threshold DB    a stretch is silent where every channel's peak stays below DB dBFS;\n"
    "                    auto (the default) sets it 6 dB above the noise floor measured over the\n"
    "                    quiet blocks between the first and the last sound of SOURCE\n"
    "  --min-silence MS  a shorter silence does not cut (1000; at least 1)\n"
    "  --min-length MS   a shorter sound joins the nearer sound beside it, or is dropped when far\n"
    "                    from any other (300)\n"
    "  --pad MS          kept on each side of a sound, never past the middle of a silence (250)\n"
    "  --tracks N        cuts into N tracks at the N-1 longest silences of at least 1 s instead\n"
    "  --to FORMAT       prints the proposals as list-file lines (list, the default), as a label\n"
    "                    file (labels) or as a CUE sheet (cue)\n"
    "  --write-list      saves the proposals as SOURCE.txt (Shift-JIS, CR LF) for split\n"
    "  --overwrite       lets --write-list replace an existing SOURCE.txt\n"
    "  --gaps            also logs every candidate gap: start, length, level under the threshold,\n"
    "                    and whether it was cut or why not\n"
    "\n"
    "Loud stretches of at most 50 ms inside a silence (clicks, crackle), ticks and noise that\n"
    "drifts over the threshold do not break it; a quiet passage whose energy stands well above the\n"
    "noise floor's is no silence; a short sound far quieter than the sounds on both sides (a cough\n"
    "in a gap) is passed over.\n"
    "The proposals go to standard output, the detection's log to standard error.\n"
    "Exit status: 0 with proposals; 1 when nothing was found, when one segment covers nearly the\n"
    "whole file with the noise floor near the threshold, when fewer tracks than --tracks asks for\n"
    "were found, when there are more than the 100 rows of a list file for --to list or --write-list,\n"
    "or on an error; 2 for a usage error. Labels and CUE sheets take any number of proposals.\n";

int UsageError(const std::string& problem) { return ReportUsageError(problem, kDetectUsage); }

struct DetectOptions {
  SilenceParameters parameters;
  std::string format = "list";
  bool writeList = false;
  bool overwrite = false;
  bool gaps = false;
  std::string source;
  bool quiet = false;
};

// A parse failure is rethrown as the type CheckTaken throws, so both kinds of bad threshold leave
// the option callback in the same way.
std::optional<double> ThresholdValue(const char* value) {
  try {
    return ParseThreshold(value);
  } catch (const PlatformError&) {
    throw OptionValueProblem("'" + std::string(value) + "' is neither auto nor a number");
  }
}

// The parameters' problem once `value` is in them, named with it ("'0': the minimum silence must
// be at least 1 ms"). Every value before it was checked as it came, so the problem is its own.
void CheckTaken(const char* value, const SilenceParameters& parameters) {
  if (const std::optional<std::string> problem = SilenceParametersProblem(parameters)) {
    throw OptionValueProblem("'" + std::string(value) + "': " + *problem);
  }
}

// Numbers are read as the window reads its edits; a bad one is a usage error.
std::optional<DetectOptions> ParseDetectOptions(int argc, char** argv, std::string& problem) {
  DetectOptions options;
  // Remembers that --tracks was typed: --tracks 0 is then refused below, while leaving the option
  // out keeps the default in SilenceParameters without complaint.
  bool tracksGiven = false;
  const CommandLine line = ParseCommandOptions(argc, argv,
                                   {{"threshold", required_argument, nullptr, 't'},
                                    {"min-silence", required_argument, nullptr, 's'},
                                    {"min-length", required_argument, nullptr, 'l'},
                                    {"pad", required_argument, nullptr, 'p'},
                                    {"tracks", required_argument, nullptr, 'n'},
                                    {"to", required_argument, nullptr, 'f'},
                                    {"write-list", no_argument, nullptr, 'w'},
                                    {"overwrite", no_argument, nullptr, 'o'},
                                    {"gaps", no_argument, nullptr, 'g'}},
                                   std::string(kDetectUsage) + "\n" + kDetectHelp + "\n" + kEveryCommandHelp, [&](int code, const char* value) {
                                     // The codes are the last fields of the table above. A
                                     // repeated option replaces its earlier value, so --to cue
                                     // --to labels prints labels.
                                     switch (code) {
                                       case 't':
                                         // The value is stored before it is checked because
                                         // CheckTaken looks at the whole parameter set, not at the
                                         // value alone.
                                         options.parameters.ThresholdDb = ThresholdValue(value);
                                         CheckTaken(value, options.parameters);
                                         break;
                                       case 's':
                                         options.parameters.MinSilenceMs = WholeNumberValue(value);
                                         CheckTaken(value, options.parameters);
                                         break;
                                       // Only the number's form is checked here, as for --pad and
                                       // --tracks; their lower limits are tested after the parse,
                                       // where the message can name the option.
                                       case 'l': options.parameters.MinSegmentMs = WholeNumberValue(value); break;
                                       case 'p': options.parameters.PadMs = WholeNumberValue(value); break;
                                       case 'n':
                                         options.parameters.Tracks = WholeNumberValue(value);
                                         tracksGiven = true;
                                         break;
                                       case 'f': options.format = ChoiceValue(value, {"list", "labels", "cue"}); break;
                                       case 'w': options.writeList = true; break;
                                       case 'o': options.overwrite = true; break;
                                       case 'g': options.gaps = true; break;
                                     }
                                   });
  // The parser's own problem goes first, since the options may be only partly filled when there is
  // one.
  if (!line.problem.empty()) {
    problem = line.problem;
    return std::nullopt;
  }
  if (line.operands.size() != 1) {
    problem = "detect needs exactly one SOURCE";
    return std::nullopt;
  }
  // Zero is allowed for both. When both are negative only --pad is named, so --pad -1 --min-length
  // -1 gives "--pad needs 0 or more".
  if (options.parameters.PadMs < 0 || options.parameters.MinSegmentMs < 0) {
    problem = options.parameters.PadMs < 0 ? "--pad needs 0 or more" : "--min-length needs 0 or more";
    return std::nullopt;
  }
  if (tracksGiven && options.parameters.Tracks < 1) {
    problem = "--tracks needs 1 or more";
    return std::nullopt;
  }
  // The finished set is checked once more, because lengths, padding and track count did not go
  // through CheckTaken when they were stored.
  if (const std::optional<std::string> bad = SilenceParametersProblem(options.parameters)) {
    problem = *bad;
    return std::nullopt;
  }
  options.source = line.operands.front();
  options.quiet = line.quiet;
  return options;
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as taken. Any
// failure of the call, not just a missing file, reads as free.
bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Every cell of a proposed row is plain ASCII (numbers, "WRITE", the track number), so the line
// reads the same in whatever encoding the terminal uses.
std::string RowText(const Toolkit& toolkit, int row) {
  // The number comes first, then each column from the flag to the title after one space. This
  // relies on the column constants between those two being consecutive; an empty cell still leaves
  // its space.
  std::string line = toolkit.CellText(kNumberColumn, row);
  for (int col = kFlagColumn; col <= kTitleColumn; ++col) {
    line += ' ';
    line += toolkit.CellText(col, row);
  }
  return line;
}

void PrintProposals(const Toolkit& toolkit, int rows, const std::string& format) {
  // With no rows nothing at all is printed, not even the frame of an empty CUE sheet.
  if (rows == 0) return;
  if (format == "labels") {
    std::cout << FormatLabels(SegmentTableRows(toolkit));
  } else if (format == "cue") {
    // Only the last part of the path goes into the sheet: /music/side.wav becomes side.wav.
    std::cout << FormatCueSheet(SegmentTableRows(toolkit),
                                std::filesystem::path(toolkit.OpenDialogFileName()).filename().string());
  } else {
    for (int row = 0; row < rows; ++row) std::cout << RowText(toolkit, row) << '\n';
  }
}

// The scan runs on a thread of its own while this one draws its progress: they share only the
// scan's JobProgress, whose counts are atomic. The bytes shown are the scanned share of a regular
// file's size; a source of no size (a FIFO) shows no progress.
SilenceScanResult ScanShowingProgress(CliToolkit& toolkit, const DetectOptions& options) {
  // Must be declared before the future. The future of std::async waits for its thread when
  // destroyed, and locals are destroyed in reverse order, so the scan has ended before the counts
  // it writes to disappear, even if drawing the progress throws.
  JobProgress shared;
  std::future<SilenceScanResult> scan = std::async(std::launch::async, [&options, &shared] {
    return ScanForSilence(options.source, options.parameters, &shared);
  });
  struct stat source {};
  // stat, unlike the lstat above, follows a link, so a link to a regular file shows progress too.
  const bool sized = ::stat(options.source.c_str(), &source) == 0 && S_ISREG(source.st_mode) && source.st_size > 0;
  TerminalProgress progress(toolkit, "scanning " + options.source);
  const auto show = [&] {
    const std::int64_t total = shared.Total.load();
    // A total of 0 means there is nothing to measure against yet, and returning here also keeps
    // the division below from dividing by zero.
    if (!sized || total <= 0) return;
    // The scan's counts are scaled to the file's bytes: Done 50 of Total 200 in a file of 1000000
    // bytes is a share of 0.25 and shows 250000. Working in double avoids an integer product of
    // two large counts.
    const double share = static_cast<double>(shared.Done.load()) / static_cast<double>(total);
    progress.Show(static_cast<std::int64_t>(share * static_cast<double>(source.st_size)), source.st_size);
  };
  while (scan.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) show();
  // The loop draws only after a wait of 100 ms has run out, so this last call shows the final
  // count, and is the only one for a scan that ends sooner.
  show();
  toolkit.EndProgress();
  // get() rethrows here whatever the scan threw on its thread, after the progress display has been
  // ended.
  return scan.get();
}

// Scans the source, prints the proposals and writes the list file when asked; the exit status.
int Detect(CliToolkit& toolkit, const DetectOptions& options) {
  const SilenceScanResult result = ScanShowingProgress(toolkit, options);
  // A failed scan leaves before the table is filled, so nothing is printed or saved for it.
  if (result.Status != SilenceScanStatus::Done) {
    ShowError(toolkit, SilenceScanFailureText(result), msg::kErrorTitle);
    return kExitNothingFound;
  }
  EditorState state;
  ToolkitCells table{toolkit};  // the command line's table is its toolkit's own
  const int rows = FillProposedRows(state, toolkit, table, options.parameters, result.Report, result.SampleRate,
                                    WithoutCut::FillTheSegment);
  // List-file lines, printed or saved, are a list file's rows: as many as the table's.
  if ((options.format == "list" || options.writeList) && RefusedPastListFile(toolkit, rows)) return kExitNothingFound;
  // The row limit is tested before this, so a refused list prints no part of itself. For 101
  // proposals --to cue alone prints them all, but adding --write-list refuses the whole run.
  PrintProposals(toolkit, rows, options.format);
  toolkit.CheckStandardOutput();
  // Written even when no row was proposed, as the reasons for not cutting matter most then; it
  // therefore has to stand before the return below.
  if (options.gaps) {
    for (const GapCandidate& gap : result.Report.Gaps) std::cerr << GapLine(gap, result.Report, result.SampleRate) << '\n';
  }
  // Proposals already printed stay printed, but this return comes before the saving, so a result
  // that fails one of these tests never reaches the list file.
  if (rows == 0 || OneSegmentAtTheFloor(options.parameters, result.Report) ||
      FewerTracksThanAsked(options.parameters, result.Report)) {
    toolkit.ShowReason(SummaryLine(options.parameters, result.Report, result.SampleRate));
    return kExitNothingFound;
  }

  if (options.writeList) {
    const std::string listPath = ListFilePath(toolkit);
    // Without --overwrite the existing file is left untouched and the command fails, although the
    // proposals are already on standard output.
    if (!options.overwrite && PathTaken(listPath)) {
      ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
      return kExitNothingFound;
    }
    SaveListFile(toolkit, listPath);
  }
  // Checking standard output or saving the list may have shown a box without throwing, so success
  // is decided only here.
  return toolkit.boxShown() ? 1 : 0;
}

}  // namespace

int DetectCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<DetectOptions> options = ParseDetectOptions(argc, argv, problem);
  if (!options) return UsageError(problem);

  CliToolkit toolkit;
  // The log goes to standard error so that standard output holds the proposals alone.
  toolkit.logStream = &std::cerr;
  if (options->quiet) toolkit.Quiet();
  // The scan reads options->source, but the list file's path is worked out from the toolkit alone,
  // so the name has to be set before Detect runs.
  toolkit.openFileName = options->source;
  NumberSegmentRows(toolkit);
  // Starts as a failure so that the command still exits with 1 if Detect is left by an exception
  // and never assigns its result.
  int status = kExitNothingFound;
  RunGuarded(toolkit, [&] { status = Detect(toolkit, *options); });
  // A box shown at any point outweighs the status Detect returned.
  return toolkit.boxShown() ? 1 : status;
}

}  // namespace k7
