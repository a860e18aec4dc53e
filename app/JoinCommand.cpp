/*
 * Collects the inputs into an editor state one by one, then has them written as a single file with
 * the sample changes the options ask for. The first operand is the output and the rest are inputs
 * in joining order. All inputs must be added without a box before writing starts, so a bad input
 * means the output is never begun. The toolkit's record of shown boxes links the steps and gives
 * the exit status.
 */
#include "app/JoinCommand.h"

#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/TerminalProgress.h"
#include "join/JoinWriter.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "session/Joining.h"

namespace k7 {

int JoinCommand(int argc, char** argv) {
  JoinOptions options;
  bool overwrite = false;
  const CommandLine line = ParseProgramOptions(argc, argv,
                                            {{"sine", no_argument, nullptr, 's'},
                                             {"zero", no_argument, nullptr, 'z'},
                                             {"ch1-zero", no_argument, nullptr, '1'},
                                             {"ch2-zero", no_argument, nullptr, '2'},
                                             {"abs", no_argument, nullptr, 'a'},
                                             {"square", no_argument, nullptr, 'S'},
                                             {"freq", required_argument, nullptr, 'f'},
                                             {"level", required_argument, nullptr, 'l'},
                                             {"phase", required_argument, nullptr, 'p'},
                                             {"lr-phase", required_argument, nullptr, 'd'},
                                             {"overwrite", no_argument, nullptr, 'w'},
                                             {"markers", no_argument, nullptr, 'm'}},
                                            [&](int code, const char* value) {
                                              // The codes are case-sensitive: 's' is --sine and
                                              // 'S' is --square. Each flag sets its own field and
                                              // clears no other, so --zero with --abs passes both
                                              // on to the writer.
                                              switch (code) {
                                                case 's': options.SineWave = true; break;
                                                case 'z': options.AllZero = true; break;
                                                case '1': options.Channel1Zero = true; break;
                                                case '2': options.Channel2Zero = true; break;
                                                case 'a': options.AbsoluteValue = true; break;
                                                case 'S': options.SquareValue = true; break;
                                                // Checked here, whether or not --sine uses them.
                                                case 'f': options.FrequencyText = NumberText(value); break;
                                                case 'l': options.LevelText = NumberText(value); break;
                                                case 'p': options.StartPhaseText = NumberText(value); break;
                                                case 'd': options.PhaseDifferenceText = NumberText(value); break;
                                                case 'w': overwrite = true; break;
                                                case 'm': options.InputMarkers = true; break;
                                              }
                                            });
  if (!line.problem.empty()) return ReportProgramUsageError(line.problem);
  // One operand alone would be an output with nothing to put in it, so "join out.wav" is refused
  // here before any file is touched.
  if (line.operands.size() < 2) return ReportProgramUsageError("join needs an OUTPUT and at least one INPUT");
  const std::vector<std::string>& operands = line.operands;

  CliToolkit toolkit;
  if (line.quiet) toolkit.Quiet();
  EditorState state;
  // --overwrite travels in the state, not in JoinOptions, so it must be set before the state
  // reaches WriteJoinedFile.
  state.ExtendedMode = overwrite;
  // Integer division rounds the width down to a whole multiple of the column count: 100 with 3
  // columns gives 99.
  state.GridWidth = toolkit.GridWidth() / toolkit.ColCount() * toolkit.ColCount();
  options.OutputPath = operands.front();
  // Stops at the first input that shows a box, so later inputs are not opened.
  for (std::size_t i = 1; i < operands.size() && !toolkit.boxShown(); ++i) {
    Log(toolkit, "+File Open");
    AddJoinFile(state, toolkit, operands[i]);
  }
  if (toolkit.boxShown()) return 1;  // a list the user did not ask for is not written
  TerminalProgress progress(toolkit, "writing " + options.OutputPath);
  RunGuarded(toolkit, [&] { WriteJoinedFile(state, toolkit, options, &progress); });
  // Stands outside the guarded call so that the progress display is ended after a failed write as
  // well.
  toolkit.EndProgress();
  return toolkit.ExitStatus();
}

}  // namespace k7
