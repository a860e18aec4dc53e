#include "app/SplitCommand.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/MarksCommand.h"
#include "app/TagOption.h"
#include "core/ControlCharacters.h"
#include "segments/ListFile.h"
#include "segments/SegmentTable.h"
#include "session/EditorState.h"
#include "session/EventGuard.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"

namespace k7 {
namespace {

// What the command line asks of every source's split.
struct SplitRequest {
  MarksInput Marks;
  SplitOptions Options;
  SplitOutputs Outputs;
  bool Overwrite = false;
};

// One source's split into `directory`: the exit status.
int SplitSource(const std::string& source, const std::string& directory, const SplitRequest& request) {
  CliToolkit toolkit;
  toolkit.openFileName = source;
  toolkit.directory = directory;
  EditorState state;
  state.ExtendedMode = request.Overwrite;
  NumberSegmentRows(toolkit);
  bool everyRowWritten = false;
  RunGuarded(toolkit, [&] {
    LoadMarksInput(state, toolkit, request.Marks);
    if (!toolkit.boxShown()) everyRowWritten = RunSplit(state, toolkit, request.Options, nullptr, request.Outputs);
  });
  toolkit.EndProgress();
  // A row passed over without a box of its own still fails the run a script relies on.
  if (!everyRowWritten && !toolkit.boxShown()) {
    std::cerr << "kolbrane7-cli: not every WRITE row was written (the log names each one and why)\n";
    return 1;
  }
  return everyRowWritten ? toolkit.ExitStatus() : 1;
}

// Several sources: each one's files in a folder of its own named after it (unless the name
// template names the source), one failing stopping none of the others, and a closing count.
int SplitSources(const std::vector<std::string>& sources, const std::string& directory, const SplitRequest& request) {
  const bool templateNamesSource = request.Outputs.NameTemplate.find("%s") != std::string::npos;
  int failed = 0;
  for (const std::string& source : sources) {
    std::string into = directory;
    if (!templateNamesSource) {
      into = (std::filesystem::path(directory) / std::filesystem::path(source).stem()).string();
      std::error_code error;
      std::filesystem::create_directory(into, error);
      if (error) {
        std::cerr << "kolbrane7-cli: " << EscapeControlCharacters(into) << ": " << error.message() << "\n";
        ++failed;
        continue;
      }
    }
    if (SplitSource(source, into, request) != 0) ++failed;
  }
  std::cout << "+Split " << sources.size() << " sources: " << sources.size() - static_cast<std::size_t>(failed)
            << " written, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace

int SplitCommand(int argc, char** argv) {
  MarksInput marks;
  std::string directory;
  SplitOptions options;
  SplitOutputs outputs;
  std::optional<std::string> badTag;
  bool overwrite = false;
  const auto operands = ParseProgramOptions(argc, argv,
                                            {{"list", required_argument, nullptr, 'l'},
                                             {"out", required_argument, nullptr, 'o'},
                                             {"raw", no_argument, nullptr, 'r'},
                                             {"swap", no_argument, nullptr, 's'},
                                             {"overwrite", no_argument, nullptr, 'w'},
                                             {"labels", required_argument, nullptr, 'b'},
                                             {"cue", required_argument, nullptr, 'c'},
                                             {"markers", no_argument, nullptr, 'm'},
                                             {"tag", required_argument, nullptr, 'g'},
                                             {"tags", no_argument, nullptr, 'T'},
                                             {"name", required_argument, nullptr, 'n'},
                                             {"id3", no_argument, nullptr, '3'}},
                                            [&](int code, const char* value) {
                                              if (code == 'l') marks = {value, MarksFormat::List};
                                              if (code == 'b') marks = {value, MarksFormat::Labels};
                                              if (code == 'c') marks = {value, MarksFormat::Cue};
                                              if (code == 'm') marks = {{}, MarksFormat::List, true};
                                              if (code == 'T') outputs.TitleTags = true;
                                              if (code == 'n') outputs.NameTemplate = value;
                                              if (code == '3') outputs.Id3 = true;
                                              if (code == 'g') {
                                                if (const auto tag = ParseTagOption(value)) {
                                                  outputs.Tags.push_back(*tag);
                                                } else {
                                                  badTag = value;
                                                }
                                              }
                                              if (code == 'o') directory = value;
                                              if (code == 'r') options.RawData = true;
                                              if (code == 's') options.SwapBytes = true;
                                              if (code == 'w') overwrite = true;
                                            });
  if (!operands) return ReportProgramUsageError("unknown option or missing value");
  if (operands->empty()) return ReportProgramUsageError("split needs a SOURCE");
  if (badTag) return ReportProgramUsageError("--tag: '" + *badTag + "' is not " + kTagOptionForm);
  if (!outputs.Tags.empty() || outputs.TitleTags || outputs.Id3) outputs.Tags.push_back(SoftwareTag());

  const std::string outDirectory = directory.empty() ? std::filesystem::current_path().string() : directory;
  if (operands->size() == 1) return SplitSource(operands->front(), outDirectory, {marks, options, outputs, overwrite});
  return SplitSources(*operands, outDirectory, {marks, options, outputs, overwrite});
}

}  // namespace k7
