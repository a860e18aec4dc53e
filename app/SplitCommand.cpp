#include "app/SplitCommand.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/MarksCommand.h"
#include "app/TerminalProgress.h"
#include "segments/ListFile.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"

namespace k7 {

int SplitCommand(int argc, char** argv) {
  MarksInput marks;
  std::string directory;
  SplitOptions options;
  bool overwrite = false;
  const CommandLine line = ParseProgramOptions(argc, argv,
                                            {{"list", required_argument, nullptr, 'l'},
                                             {"out", required_argument, nullptr, 'o'},
                                             {"raw", no_argument, nullptr, 'r'},
                                             {"swap", no_argument, nullptr, 's'},
                                             {"overwrite", no_argument, nullptr, 'w'},
                                             {"labels", required_argument, nullptr, 'b'},
                                             {"cue", required_argument, nullptr, 'c'}},
                                            [&](int code, const char* value) {
                                              if (code == 'l') marks = NextMarksInput(marks, value, MarksFormat::List);
                                              if (code == 'b') marks = NextMarksInput(marks, value, MarksFormat::Labels);
                                              if (code == 'c') marks = NextMarksInput(marks, value, MarksFormat::Cue);
                                              if (code == 'o') directory = FileValue(value);
                                              if (code == 'r') options.RawData = true;
                                              if (code == 's') options.SwapBytes = true;
                                              if (code == 'w') overwrite = true;
                                            });
  if (!line.problem.empty()) return ReportProgramUsageError(line.problem);
  if (line.operands.size() != 1) return ReportProgramUsageError("split needs exactly one SOURCE");

  CliToolkit toolkit;
  if (line.quiet) toolkit.Quiet();
  TerminalProgress progress(toolkit, "writing");
  toolkit.progress = &progress;
  toolkit.openFileName = line.operands.front();
  toolkit.directory = directory.empty() ? std::filesystem::current_path().string() : directory;
  EditorState state;
  state.ExtendedMode = overwrite;
  NumberSegmentRows(toolkit);
  bool everyRowWritten = false;
  RunGuarded(toolkit, [&] {
    LoadMarksInput(state, toolkit, marks);
    if (!toolkit.boxShown()) everyRowWritten = RunSplit(state, toolkit, options, &progress);
  });
  toolkit.EndProgress();
  // A row passed over without a box of its own still fails the run a script relies on.
  if (!everyRowWritten && !toolkit.boxShown()) {
    std::cerr << "kolbrane7-cli: not every WRITE row was written (the log names each one and why)\n";
    return 1;
  }
  return everyRowWritten ? toolkit.ExitStatus() : 1;
}

}  // namespace k7
