// kolbrane7-cli: the window's split, join and header log for scripts.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/CliOptions.h"
#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/DemoCommand.h"
#include "app/DetectCommand.h"
#include "app/MarksCommand.h"
#include "session/EditorState.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/PlatformError.h"
#include "core/ProcessSetup.h"
#include "core/SystemReason.h"
#include "join/JoinList.h"
#include "join/JoinWriter.h"
#include "segments/ListFile.h"
#include "split/SegmentWriter.h"
#include "split/SplitRun.h"

namespace {

using namespace k7;

constexpr const char* kUsage =
    "Usage: kolbrane7-cli info FILE...\n"
    "       kolbrane7-cli split [--list LISTFILE] [--out DIR] [--raw] [--swap] [--overwrite] SOURCE\n"
    "       kolbrane7-cli split [--labels FILE | --cue FILE] [--out DIR] [--raw] [--swap] [--overwrite] SOURCE\n"
    "       kolbrane7-cli marks --to labels|cue|list [--list FILE | --labels FILE | --cue FILE] SOURCE\n"
    "       kolbrane7-cli join [--sine] [--zero] [--ch1-zero] [--ch2-zero] [--abs] [--square]\n"
    "                          [--freq HZ] [--level DB] [--phase DEG] [--lr-phase DEG] [--overwrite]\n"
    "                          OUTPUT INPUT...\n"
    "       kolbrane7-cli detect [--threshold auto|DB] [--min-silence MS] [--min-length MS] [--pad MS]\n"
    "                            [--tracks N] [--to list|labels|cue] [--write-list] [--overwrite] SOURCE\n"
    "       kolbrane7-cli demo [--overwrite] FILE\n";

constexpr const char* kHelp =
    "Splits and joins PCM wave files as the Kolbrane7 window does.\n"
    "\n"
    "  info     logs each file's header as the window does when it opens it\n"
    "  split    writes every WRITE row of the list file (SOURCE.txt unless --list)\n"
    "           as <title>.wav in DIR (the working directory unless --out);\n"
    "           --raw writes sample data only, --swap exchanges the bytes of 16-bit samples;\n"
    "           --labels and --cue take the rows from a label file or a CUE sheet instead\n"
    "  marks    prints the table split would use as a label file, a CUE sheet or a list file\n"
    "  join     writes the INPUTs, in order, as one file OUTPUT; --sine and --zero replace\n"
    "           the samples by a sine wave (--freq, default 1000 Hz; --level, 0.0 dB;\n"
    "           --phase, 0 degrees; --lr-phase, 0 degrees) or by silence, --ch1-zero and\n"
    "           --ch2-zero silence one channel of it, --abs and --square transform the samples\n"
    "  detect   proposes segments from the silences of SOURCE (kolbrane7-cli detect --help)\n"
    "  demo     writes a short source to try, FILE, with its list file FILE.txt\n"
    "  --overwrite  writes over existing output files instead of refusing them\n"
    "\n"
    "Log lines go to standard output, message boxes to standard error as \"TITLE: TEXT\".\n"
    "Exit status: 0 when no box was shown, 1 when one was or a WRITE row was not written,\n"
    "2 for a usage error.\n";

int UsageError(const std::string& problem) { return ReportUsageError(problem, kUsage); }

int Finish(const CliToolkit& toolkit) { return toolkit.boxShown() ? 1 : 0; }

// Runs a handler as the window would: an error it raises is shown as the event loop shows it.
void Guarded(CliToolkit& toolkit, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const PlatformError& error) {
    toolkit.ShowMessage(std::string(error.what()) + ".", "", BoxIcon::Error);
  }
}

// The program's own options and text for a command.
std::optional<std::vector<std::string>> ParseOptions(int argc, char** argv, std::vector<option> options,
                                                     const std::function<void(int, const char*)>& handle) {
  return ParseCommandOptions(argc, argv, std::move(options), std::string(kUsage) + "\n" + kHelp, handle);
}

int Info(int argc, char** argv) {
  const auto files = ParseOptions(argc, argv, {}, [](int, const char*) {});
  if (!files) return UsageError("unknown option");
  if (files->empty()) return UsageError("info needs at least one FILE");
  CliToolkit toolkit;
  WaveHeader header;
  for (const std::string& path : *files) {
    Log(toolkit, "+File Open");
    FileHandle file = FileHandle::OpenForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      continue;
    }
    ParseWaveHeader(file, header, toolkit);
  }
  toolkit.CheckStandardOutput();
  return Finish(toolkit);
}

int Split(int argc, char** argv) {
  MarksInput marks;
  std::string directory;
  SplitOptions options;
  bool overwrite = false;
  const auto operands = ParseOptions(argc, argv,
                                     {{"list", required_argument, nullptr, 'l'},
                                      {"out", required_argument, nullptr, 'o'},
                                      {"raw", no_argument, nullptr, 'r'},
                                      {"swap", no_argument, nullptr, 's'},
                                      {"overwrite", no_argument, nullptr, 'w'},
                                      {"labels", required_argument, nullptr, 'b'},
                                      {"cue", required_argument, nullptr, 'c'}},
                                     [&](int code, const char* value) {
                                       if (code == 'l') marks = {value, MarksFormat::List};
                                       if (code == 'b') marks = {value, MarksFormat::Labels};
                                       if (code == 'c') marks = {value, MarksFormat::Cue};
                                       if (code == 'o') directory = value;
                                       if (code == 'r') options.RawData = true;
                                       if (code == 's') options.SwapBytes = true;
                                       if (code == 'w') overwrite = true;
                                     });
  if (!operands) return UsageError("unknown option or missing value");
  if (operands->size() != 1) return UsageError("split needs exactly one SOURCE");

  CliToolkit toolkit;
  toolkit.openFileName = operands->front();
  toolkit.directory = directory.empty() ? std::filesystem::current_path().string() : directory;
  EditorState state;
  state.ExtendedMode = overwrite;
  NumberSegmentRows(toolkit);
  bool everyRowWritten = false;
  Guarded(toolkit, [&] {
    LoadMarksInput(state, toolkit, marks);
    if (!toolkit.boxShown()) everyRowWritten = RunSplit(state, toolkit, options);
  });
  toolkit.EndProgress();
  // A row passed over without a box of its own still fails the run a script relies on.
  if (!everyRowWritten && !toolkit.boxShown()) {
    std::cerr << "kolbrane7-cli: not every WRITE row was written (the log names each one and why)\n";
    return 1;
  }
  return everyRowWritten ? Finish(toolkit) : 1;
}

int Join(int argc, char** argv) {
  JoinOptions options;
  bool overwrite = false;
  const auto operands = ParseOptions(argc, argv,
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
                                      {"overwrite", no_argument, nullptr, 'w'}},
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
                                       }
                                     });
  if (!operands) return UsageError("unknown option or missing value");
  if (operands->size() < 2) return UsageError("join needs an OUTPUT and at least one INPUT");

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
  Guarded(toolkit, [&] { WriteJoinedFile(state, toolkit, options); });
  toolkit.EndProgress();
  return Finish(toolkit);
}

}  // namespace

int main(int argc, char** argv) {
  k7::PrepareProcess();
  if (argc < 2) return UsageError("a command is needed");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::cout << kUsage << "\n" << kHelp;
    return 0;
  }
  if (command == "--version") {
    std::cout << "kolbrane7-cli " << KOLBRANE7_VERSION << "\n";
    return 0;
  }
  if (command == "info") return Info(argc - 1, argv + 1);
  if (command == "split") return Split(argc - 1, argv + 1);
  if (command == "join") return Join(argc - 1, argv + 1);
  if (command == "marks") return MarksCommand(argc - 1, argv + 1);
  if (command == "detect") return DetectCommand(argc - 1, argv + 1);
  if (command == "demo") return DemoCommand(argc - 1, argv + 1);
  return UsageError("unknown command '" + command + "'");
}
