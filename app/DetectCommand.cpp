#include "app/DetectCommand.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "analysis/SilenceProposals.h"
#include "analysis/SilenceScan.h"
#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "segments/CueSheet.h"
#include "segments/LabelFile.h"
#include "segments/ListFile.h"
#include "segments/MarksFile.h"
#include "segments/ProposedRows.h"
#include "session/TableFills.h"

namespace k7 {
namespace {

constexpr int kExitNothingFound = 1;
constexpr const char* kUsage =
    "Usage: kolbrane7-cli detect [--threshold auto|DB] [--min-silence MS] [--min-length MS] [--pad MS]\n"
    "                            [--tracks N] [--to list|labels|cue] [--write-list] [--overwrite] SOURCE\n";

constexpr const char* kHelp =
    "Finds the sounds of SOURCE between its silences and prints each as a list-file line.\n"
    "\n"
    "  --threshold DB    a stretch is silent where every channel's peak stays below DB dBFS;\n"
    "                    auto (the default) sets it 6 dB above the noise floor measured in SOURCE\n"
    "  --min-silence MS  a shorter silence does not cut (1500; at least 1)\n"
    "  --min-length MS   a shorter sound joins the nearer sound beside it, or is dropped when far\n"
    "                    from any other (300)\n"
    "  --pad MS          kept on each side of a sound, never past the middle of a silence (250)\n"
    "  --tracks N        cuts into N tracks at the N-1 longest silences instead\n"
    "  --to FORMAT       prints the proposals as list-file lines (list, the default), as a label\n"
    "                    file (labels) or as a CUE sheet (cue)\n"
    "  --write-list      saves the proposals as SOURCE.txt (Shift-JIS, CR LF) for split\n"
    "  --overwrite       lets --write-list replace an existing SOURCE.txt\n"
    "\n"
    "Loud stretches of at most 50 ms inside a silence (clicks, crackle) do not break it.\n"
    "The proposals go to standard output, the detection's log to standard error.\n"
    "Exit status: 0 with proposals; 1 when nothing was found, when one segment covers nearly the\n"
    "whole file with the noise floor near the threshold, when there are more than 100 proposals,\n"
    "or on an error; 2 for a usage error.\n";

// The log goes to standard error so that standard output holds the proposals alone.
class DetectToolkit : public CliToolkit {
 public:
  void AppendLine(Pane pane, std::string_view line) override {
    if (pane == Pane::Log) std::cerr << line << '\n';
  }
};

int UsageError(const std::string& problem) { return ReportUsageError(problem, kUsage); }

struct DetectOptions {
  SilenceParameters parameters;
  std::string format = "list";
  bool writeList = false;
  bool overwrite = false;
  std::string source;
};

// Numbers are read as the window reads its edits; a bad one is a usage error.
std::optional<DetectOptions> ParseDetectOptions(int argc, char** argv, std::string& problem) {
  DetectOptions options;
  bool tracksGiven = false;
  std::optional<std::vector<std::string>> operands;
  try {
    operands = ParseCommandOptions(argc, argv,
                                   {{"threshold", required_argument, nullptr, 't'},
                                    {"min-silence", required_argument, nullptr, 's'},
                                    {"min-length", required_argument, nullptr, 'l'},
                                    {"pad", required_argument, nullptr, 'p'},
                                    {"tracks", required_argument, nullptr, 'n'},
                                    {"to", required_argument, nullptr, 'f'},
                                    {"write-list", no_argument, nullptr, 'w'},
                                    {"overwrite", no_argument, nullptr, 'o'}},
                                   std::string(kUsage) + "\n" + kHelp, [&](int code, const char* value) {
                                     switch (code) {
                                       case 't': options.parameters.ThresholdDb = ParseThreshold(value); break;
                                       case 's': options.parameters.MinSilenceMs = StrToInt(value); break;
                                       case 'l': options.parameters.MinSegmentMs = StrToInt(value); break;
                                       case 'p': options.parameters.PadMs = StrToInt(value); break;
                                       case 'n': options.parameters.Tracks = StrToInt(value); tracksGiven = true; break;
                                       case 'f': options.format = value; break;
                                       case 'w': options.writeList = true; break;
                                       case 'o': options.overwrite = true; break;
                                     }
                                   });
  } catch (const PlatformError& error) {
    problem = error.what();
    return std::nullopt;
  }
  if (!operands) {
    problem = "unknown option or missing value";
    return std::nullopt;
  }
  if (operands->size() != 1) {
    problem = "detect needs exactly one SOURCE";
    return std::nullopt;
  }
  if (options.format != "list" && options.format != "labels" && options.format != "cue") {
    problem = "--to list, labels or cue";
    return std::nullopt;
  }
  if (tracksGiven && options.parameters.Tracks < 1) {
    problem = "--tracks needs 1 or more";
    return std::nullopt;
  }
  if (const std::optional<std::string> bad = SilenceParametersProblem(options.parameters)) {
    problem = *bad;
    return std::nullopt;
  }
  options.source = operands->front();
  return options;
}

bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Every cell of a proposed row is plain ASCII (numbers, "WRITE", the track number), so the line
// reads the same in whatever encoding the terminal uses.
std::string RowText(const Toolkit& toolkit, int row) {
  std::string line = toolkit.CellText(kNumberColumn, row);
  for (int col = kFlagColumn; col <= kTitleColumn; ++col) {
    line += ' ';
    line += toolkit.CellText(col, row);
  }
  return line;
}

void PrintProposals(const Toolkit& toolkit, int rows, const std::string& format) {
  if (rows == 0) return;
  if (format == "labels") {
    std::cout << FormatLabels(SegmentTableRows(toolkit));
  } else if (format == "cue") {
    std::cout << FormatCueSheet(SegmentTableRows(toolkit),
                                std::filesystem::path(toolkit.OpenDialogFileName()).filename().string());
  } else {
    for (int row = 0; row < rows; ++row) std::cout << RowText(toolkit, row) << '\n';
  }
}

// Scans the source, prints the proposals and writes the list file when asked; the exit status.
int Detect(DetectToolkit& toolkit, const DetectOptions& options) {
  const SilenceScanResult result = ScanForSilence(options.source, options.parameters);
  if (result.Status != SilenceScanStatus::Done) {
    ShowError(toolkit, SilenceScanFailureText(result), msg::kErrorTitle);
    return kExitNothingFound;
  }
  EditorState state;
  const int rows =
      FillProposedRows(state, toolkit, options.parameters, result.Report, result.SampleRate, WithoutCut::FillTheSegment);
  PrintProposals(toolkit, rows, options.format);
  toolkit.CheckStandardOutput();
  if (rows == 0 || OneSegmentAtTheFloor(options.parameters, result.Report)) return kExitNothingFound;

  if (options.writeList) {
    const std::string listPath = ListFilePath(toolkit);
    if (!options.overwrite && PathTaken(listPath)) {
      ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
      return kExitNothingFound;
    }
    SaveListFile(toolkit, listPath);
  }
  return toolkit.boxShown() ? 1 : 0;
}

}  // namespace

int DetectCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<DetectOptions> options = ParseDetectOptions(argc, argv, problem);
  if (!options) return UsageError(problem);

  DetectToolkit toolkit;
  toolkit.openFileName = options->source;
  NumberSegmentRows(toolkit);
  int status = kExitNothingFound;
  RunGuarded(toolkit, [&] { status = Detect(toolkit, *options); });
  return toolkit.boxShown() ? 1 : status;
}

}  // namespace k7
