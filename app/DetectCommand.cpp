#include "app/DetectCommand.h"

#include <sys/stat.h>

#include <iostream>
#include <optional>
#include <string>

#include "analysis/SilenceProposals.h"
#include "analysis/SilenceScan.h"
#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "core/EditorState.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "segments/ListFile.h"

namespace k7 {
namespace {

constexpr int kExitNothingFound = 1;
constexpr const char* kUsage =
    "Usage: kolbrane7-cli detect [--threshold DB] [--min-silence MS] [--min-length MS] [--pad MS]\n"
    "                            [--write-list] [--overwrite] SOURCE\n";

constexpr const char* kHelp =
    "Finds the sounds of SOURCE between its silences and prints each as a list-file line.\n"
    "\n"
    "  --threshold DB    a stretch is silent where every channel's peak stays below DB dBFS (-48)\n"
    "  --min-silence MS  a shorter silence does not cut (1500)\n"
    "  --min-length MS   a shorter sound joins its neighbour, or is dropped standing alone (1000)\n"
    "  --pad MS          kept on each side of a sound, never past the middle of a silence (250)\n"
    "  --write-list      saves the lines as SOURCE.txt (Shift-JIS, CR LF) for split\n"
    "  --overwrite       lets --write-list replace an existing SOURCE.txt\n"
    "\n"
    "The proposals go to standard output, the detection's log to standard error.\n"
    "Exit status: 0 with proposals, 1 when nothing was found or on an error, 2 for a usage error.\n";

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
  bool writeList = false;
  bool overwrite = false;
  std::string source;
};

// Numbers are read as the window reads its edits; a bad one is a usage error.
std::optional<DetectOptions> ParseDetectOptions(int argc, char** argv, std::string& problem) {
  DetectOptions options;
  std::optional<std::vector<std::string>> operands;
  try {
    operands = ParseCommandOptions(argc, argv,
                                   {{"threshold", required_argument, nullptr, 't'},
                                    {"min-silence", required_argument, nullptr, 's'},
                                    {"min-length", required_argument, nullptr, 'l'},
                                    {"pad", required_argument, nullptr, 'p'},
                                    {"write-list", no_argument, nullptr, 'w'},
                                    {"overwrite", no_argument, nullptr, 'o'}},
                                   std::string(kUsage) + "\n" + kHelp, [&](int code, const char* value) {
                                     switch (code) {
                                       case 't': options.parameters.ThresholdDb = StrToFloat(value); break;
                                       case 's': options.parameters.MinSilenceMs = StrToInt(value); break;
                                       case 'l': options.parameters.MinSegmentMs = StrToInt(value); break;
                                       case 'p': options.parameters.PadMs = StrToInt(value); break;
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
  options.source = operands->front();
  return options;
}

bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Every cell of a proposed row is plain ASCII (numbers, "WRITE", the row index), so the line
// reads the same in whatever encoding the terminal uses.
std::string RowText(const Toolkit& toolkit, int row) {
  std::string line = toolkit.CellText(kNumberColumn, row);
  for (int col = kFlagColumn; col <= kTitleColumn; ++col) line += " " + toolkit.CellText(col, row);
  return line;
}

}  // namespace

int DetectCommand(int argc, char** argv) {
  std::string problem;
  const std::optional<DetectOptions> options = ParseDetectOptions(argc, argv, problem);
  if (!options) return UsageError(problem);

  DetectToolkit toolkit;
  toolkit.openFileName = options->source;
  NumberSegmentRows(toolkit);
  const SilenceScanResult result = ScanForSilence(options->source, options->parameters);
  if (result.Status != SilenceScanStatus::Done) {
    ShowError(toolkit, SilenceScanFailureText(result.Status), msg::kErrorTitle);
    return kExitNothingFound;
  }
  EditorState state;
  const int rows = FillProposedRows(state, toolkit, options->parameters, result.Report, result.SampleRate);
  for (int row = 0; row < rows; ++row) std::cout << RowText(toolkit, row) << '\n';
  toolkit.CheckStandardOutput();
  if (rows == 0) return kExitNothingFound;

  if (options->writeList) {
    const std::string listPath = ListFilePath(toolkit);
    if (!options->overwrite && PathTaken(listPath)) {
      ShowError(toolkit, msg::kOutputExists, msg::kJapaneseErrorTitle);
      return kExitNothingFound;
    }
    SaveListFile(toolkit, listPath);
  }
  return toolkit.boxShown() ? 1 : 0;
}

}  // namespace k7
