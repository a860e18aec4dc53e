#include "app/MarksCommand.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "core/FileHandle.h"
#include "core/ListedTemporaries.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/SystemReason.h"
#include "core/WaveMetadata.h"
#include "segments/ListFile.h"
#include "segments/MarksOutput.h"
#include "segments/TitleCharacters.h"
#include "segments/ToolkitCells.h"
#include "session/TableFills.h"

namespace k7 {
namespace {

constexpr const char* kMarksUsage =
    "Usage: kolbrane7-cli marks --to labels|cue|list [--list FILE | --labels FILE | --cue FILE | --from markers] SOURCE\n"
    "Prints the table split would use for SOURCE (from SOURCE.txt unless a file is given, or from\n"
    "SOURCE's own cue points and regions with --from markers) as a label file, a CUE sheet or our\n"
    "list file.\n";

int MarksUsageError(const std::string& problem) { return ReportUsageError(problem, kMarksUsage); }

const char* OptionOf(MarksFormat format) {
  switch (format) {
    case MarksFormat::List: return "--list";
    case MarksFormat::Labels: return "--labels";
    case MarksFormat::Cue: return "--cue";
  }
  return "";
}

// Parses the source's header into state.Header with the log muted, and with `metadata` reads
// what it carries besides its sound; false after a box.
bool ReadSourceHeader(EditorState& state, CliToolkit& toolkit, WaveMetadata* metadata = nullptr) {
  const bool muted = toolkit.muteLog;
  toolkit.muteLog = true;
  // Only a regular file can be a source: a FIFO is refused, not waited on.
  FileHandle file = FileHandle::OpenRegularForReading(toolkit.openFileName);
  bool read = file.valid();
  if (!read) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, toolkit.openFileName, errno), msg::kErrorTitle);
  } else {
    read = ParseWaveHeader(file, state.Header, toolkit);
  }
  if (read && metadata != nullptr) {
    *metadata = ReadWaveMetadata(file, static_cast<std::uint64_t>(std::max<std::int64_t>(0, file.Tell())),
                                 state.Header.DataPresent);
  }
  toolkit.muteLog = muted;
  return read;
}

// Our list file's own bytes, as Save_List_File writes them, through a file of its own. They are
// printed once that file is gone, so that a reader that went away (SIGPIPE) leaves nothing behind.
void PrintListFile(CliToolkit& toolkit) {
  // The list's bytes pass through a file of their own in the temporary directory, listed as a
  // temporary output is, so that a fatal signal removes it at any moment (the list file is
  // renamed onto it).
  // An empty TMPDIR names no directory: the system's own is meant, as for an unset one.
  const char* named = std::getenv("TMPDIR");
  const std::string temporary = named != nullptr && *named != '\0' ? named : "/tmp";
  std::string path;
  int slot = -1;
  if (!CreateListedTemporary(temporary, "kolbrane7-marks.txt", S_IRUSR | S_IWUSR, slot, path).valid()) {
    ShowError(toolkit,
              std::string(msg::kCannotOpenList) + "\nthe temporary directory " + EscapeControlCharacters(temporary) +
                  ": " + std::strerror(errno),
              msg::kErrorTitle);
    return;
  }
  const auto removeScratch = [&] {
    ::unlink(path.c_str());
    Unlist(slot);
  };
  try {
    SaveListFile(toolkit, path);
  } catch (...) {
    removeScratch();
    throw;
  }
  std::ostringstream bytes;
  if (!toolkit.boxShown()) bytes << std::ifstream(path, std::ios::binary).rdbuf();
  removeScratch();
  std::cout << bytes.str();
}

// The flag and title cells of the rows marks prints, their control characters escaped, so
// that a title carrying a terminal's escape sequence prints as text.
void EscapeTableText(CliToolkit& toolkit) {
  for (int row = 0; row < toolkit.RowCount() && !toolkit.CellText(kEndColumn, row).empty(); ++row) {
    for (const int col : {kFlagColumn, kTitleColumn}) {
      toolkit.SetCellText(col, row, EscapeControlCharacters(toolkit.CellText(col, row)));
    }
  }
}

void PrintMarks(CliToolkit& toolkit, const std::string& format) {
  if (format == "list") {
    EscapeTableText(toolkit);
    PrintListFile(toolkit);
    return;
  }
  const MarksOutput output =
      FormatMarksOutput(SegmentTableRows(toolkit), format == "labels" ? MarksFormat::Labels : MarksFormat::Cue,
                        std::filesystem::path(toolkit.openFileName).filename().string());
  if (!output.Refusal.empty()) {
    ShowError(toolkit, output.Refusal, msg::kErrorTitle);
    return;
  }
  for (const std::string& line : output.LeftOut) std::cerr << "kolbrane7-cli: " << EscapeForTerminal(line) << '\n';
  std::cout << output.Text;
}

}  // namespace

MarksInput NextMarksInput(const MarksInput& taken, const char* value, MarksFormat format) {
  const bool markers = value == nullptr;
  const bool chosen = taken.SourceMarkers || !taken.Path.empty();
  if (chosen && (taken.SourceMarkers != markers || (!markers && taken.Format != format))) {
    throw OptionValueProblem(std::string("cannot be given with ") +
                             (taken.SourceMarkers ? "the source's markers" : OptionOf(taken.Format)));
  }
  if (markers) return {{}, MarksFormat::List, true};
  return {FileValue(value), format};
}

void LoadMarksInput(EditorState& state, CliToolkit& toolkit, const MarksInput& input) {
  ToolkitCells table{toolkit};  // the command line's table is its toolkit's own
  if (input.SourceMarkers) {
    WaveMetadata metadata;
    if (ReadSourceHeader(state, toolkit, &metadata)) {
      LoadMarkerRows(state, toolkit, table, toolkit.openFileName, metadata.Markers);
    }
    return;
  }
  if (input.Format == MarksFormat::List) {
    LoadListFile(state.MarkRow, toolkit, input.Path.empty() ? ListFilePath(toolkit) : input.Path);
    if (!input.Path.empty() && !toolkit.boxShown() && toolkit.CellText(kEndColumn, 0).empty()) {
      ShowError(toolkit, FillPattern(msg::kListFileEmpty, EscapeControlCharacters(input.Path)), msg::kErrorTitle);
    }
    return;
  }
  if (ReadSourceHeader(state, toolkit)) LoadMarksFile(state, toolkit, table, input.Path, input.Format);
}

int MarksCommand(int argc, char** argv) {
  std::string format;
  MarksInput input;
  const CommandLine line = ParseCommandOptions(argc, argv,
                                            {{"to", required_argument, nullptr, 't'},
                                             {"list", required_argument, nullptr, 'l'},
                                             {"labels", required_argument, nullptr, 'b'},
                                             {"cue", required_argument, nullptr, 'c'},
                                             {"from", required_argument, nullptr, 'f'}},
                                            std::string(kMarksUsage) + "\n" + kEveryCommandHelp,
                                            [&](int code, const char* value) {
                                              switch (code) {
                                                case 't': format = ChoiceValue(value, {"labels", "cue", "list"}); break;
                                                case 'l': input = NextMarksInput(input, value, MarksFormat::List); break;
                                                case 'b': input = NextMarksInput(input, value, MarksFormat::Labels); break;
                                                case 'c': input = NextMarksInput(input, value, MarksFormat::Cue); break;
                                                case 'f':
                                                  ChoiceValue(value, {"markers"});
                                                  input = NextMarksInput(input, nullptr, MarksFormat::List);
                                                  break;
                                              }
                                            });
  if (!line.problem.empty()) return MarksUsageError(line.problem);
  if (format.empty()) return MarksUsageError("--to labels, cue or list is needed");
  if (line.operands.size() != 1) return MarksUsageError("marks needs exactly one SOURCE");

  CliToolkit toolkit;
  toolkit.openFileName = line.operands.front();
  toolkit.muteLog = true;  // standard output is the marks file alone
  EditorState state;
  NumberSegmentRows(toolkit);
  RunGuarded(toolkit, [&] {
    // The rows are the source's: a source that is missing or no wave file has none to print.
    if (input.Format == MarksFormat::List && !ReadSourceHeader(state, toolkit)) return;
    LoadMarksInput(state, toolkit, input);
    if (!toolkit.boxShown()) {
      PrintMarks(toolkit, format);
      toolkit.CheckStandardOutput();
    }
  });
  return toolkit.ExitStatus();
}

}  // namespace k7
