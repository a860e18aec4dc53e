// kolbrane7-cli: the window's split, join and header log for scripts.
#include <string>

#include "app/CliUsage.h"
#include "app/DemoCommand.h"
#include "app/DetectCommand.h"
#include "app/InfoCommand.h"
#include "app/JoinCommand.h"
#include "app/MarksCommand.h"
#include "app/SplitCommand.h"
#include "app/StandardOutput.h"
#include "core/ProcessSetup.h"

namespace {

using namespace k7;

// For errors found before a command is chosen, hence the whole program's usage text.
int UsageError(const std::string& problem) { return ReportUsageError(problem, kProgramUsage); }

}  // namespace

int main(int argc, char** argv) {
  k7::PrepareProcess();
  if (argc < 2) return UsageError("a command is needed");
  const std::string command = argv[1];
  // PrintAndExit has to end the process: if it returned, control would run on to the unknown
  // command error below.
  if (command == "--help" || command == "-h") PrintAndExit(ProgramHelp());
  if (command == "--version" || command == "-V" || command == "-v") PrintAndExit(VersionText());
  // Each command gets the arguments shifted by one, so its argv[0] is its own name: "split a.wav"
  // arrives with argc 2.
  if (command == "info") return InfoCommand(argc - 1, argv + 1);
  if (command == "split") return SplitCommand(argc - 1, argv + 1);
  if (command == "join") return JoinCommand(argc - 1, argv + 1);
  if (command == "marks") return MarksCommand(argc - 1, argv + 1);
  if (command == "detect") return DetectCommand(argc - 1, argv + 1);
  if (command == "demo") return DemoCommand(argc - 1, argv + 1);
  return UsageError("unknown command '" + command + "'");
}
