#include "app/JoinCommand.h"

#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "join/JoinWriter.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "session/Joining.h"

namespace k7 {

int JoinCommand(int argc, char** argv) {
  JoinOptions options;
  bool overwrite = false;
  const auto operands = ParseProgramOptions(argc, argv,
                                            {{"sine", no_argument, nullptr, 's'},
                                             {"zero", no_argument, nullptr, 'z'},
                                             {"ch1-zero", no_argument, nullptr, '1'},
                                             {"ch2-zero", no_argument, nullptr, '2'},
                                             {"abs", no_argument, nullptr, 'a'},
                                             {"square", no_argument, nullptr, 'q'},
                                             {"freq", required_argument, nullptr, 'f'},
                                             {"level", required_argument, nullptr, 'l'},
                                             {"phase", required_argument, nullptr, 'p'},
                                             {"lr-phase", required_argument, nullptr, 'd'},
                                             {"overwrite", no_argument, nullptr, 'w'},
                                             {"markers", no_argument, nullptr, 'm'}},
                                            [&](int code, const char* value) {
                                              switch (code) {
                                                case 's': options.SineWave = true; break;
                                                case 'z': options.AllZero = true; break;
                                                case '1': options.Channel1Zero = true; break;
                                                case '2': options.Channel2Zero = true; break;
                                                case 'a': options.AbsoluteValue = true; break;
                                                case 'q': options.SquareValue = true; break;
                                                case 'f': options.FrequencyText = value; break;
                                                case 'l': options.LevelText = value; break;
                                                case 'p': options.StartPhaseText = value; break;
                                                case 'd': options.PhaseDifferenceText = value; break;
                                                case 'w': overwrite = true; break;
                                                case 'm': options.InputMarkers = true; break;
                                              }
                                            });
  if (!operands) return ReportProgramUsageError("unknown option or missing value");
  if (operands->size() < 2) return ReportProgramUsageError("join needs an OUTPUT and at least one INPUT");

  CliToolkit toolkit;
  EditorState state;
  state.ExtendedMode = overwrite;
  state.GridWidth = toolkit.GridWidth() / toolkit.ColCount() * toolkit.ColCount();
  options.OutputPath = operands->front();
  for (std::size_t i = 1; i < operands->size() && !toolkit.boxShown(); ++i) {
    Log(toolkit, "+File Open");
    AddJoinFile(state, toolkit, (*operands)[i]);
  }
  if (toolkit.boxShown()) return 1;  // a list the user did not ask for is not written
  toolkit.Progress("writing " + options.OutputPath + "...");
  RunGuarded(toolkit, [&] { WriteJoinedFile(state, toolkit, options); });
  toolkit.EndProgress();
  return toolkit.ExitStatus();
}

}  // namespace k7
