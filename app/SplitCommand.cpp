/*
 * Parses the split options into one SplitRequest and runs it over the sources given. A single
 * source goes straight from SplitCommand to SplitSource. Several go through SplitSources, which
 * checks that their names do not clash, settles each one's folder and calls SplitSource for each
 * in turn. The request is shared read-only, while toolkit, progress and table are made anew for
 * each source, so nothing one source shows or loads carries over to the next. Failures come back
 * as exit statuses, which SplitSources counts.
 */
#include "app/SplitCommand.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/MarksCommand.h"
#include "app/TagOption.h"
#include "app/TerminalProgress.h"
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
  // Also drops the closing count that several sources end with.
  bool Quiet = false;
};

// One source's split into `directory`: the exit status. One of several names itself on the
// reasons it gives, which would otherwise not say whose they are.
int SplitSource(const std::string& source, const std::string& directory, const SplitRequest& request, bool oneOfSeveral) {
  CliToolkit toolkit;
  if (request.Quiet) toolkit.Quiet();
  if (oneOfSeveral) toolkit.reasonSource = source;
  TerminalProgress progress(toolkit, "writing");
  toolkit.progress = &progress;
  toolkit.openFileName = source;
  toolkit.directory = directory;
  EditorState state;
  // --overwrite reaches the split as the state's ExtendedMode; it is not part of Options or
  // Outputs, so it has to be set before the guarded work starts.
  state.ExtendedMode = request.Overwrite;
  NumberSegmentRows(toolkit);
  // Starts as false so that work ending before RunSplit returns, through a box at loading or an
  // exception, counts as a failure.
  bool everyRowWritten = false;
  RunGuarded(toolkit, [&] {
    LoadMarksInput(state, toolkit, request.Marks);
    // Loading returns nothing and tells of a refusal by its box alone, so the box is what keeps
    // the split from running on a table that was not filled.
    if (!toolkit.boxShown()) everyRowWritten = RunSplit(state, toolkit, request.Options, &progress, request.Outputs);
  });
  toolkit.EndProgress();
  // A row passed over without a box of its own still fails the run a script relies on.
  if (!everyRowWritten && !toolkit.boxShown()) {
    toolkit.ShowReason("not every WRITE row was written (the log names each one and why)");
    return 1;
  }
  // A failure whose box was already shown gives 1 without a second reason. With every row written
  // the toolkit still decides, since a box may have come up on the way.
  return everyRowWritten ? toolkit.ExitStatus() : 1;
}

// Several sources: each one's files in a folder of its own named after it (unless the name
// template names the source), one failing stopping none of the others, and a closing count.
int SplitSources(const std::vector<std::string>& sources, const std::string& directory, const SplitRequest& request) {
  // With the source's name in each file name, the files of several sources can share one
  // directory, and no folders are made.
  const bool templateNamesSource = request.Outputs.NameTemplate.find("%s") != std::string::npos;
  int failed = 0;
  // A name taken by an earlier source: its folder, or its %s, would be this one's as well.
  std::map<std::string, std::string> sourceOfName;
  for (const std::string& source : sources) {
    // The stem drops the folder and the last extension, so "a/take.wav" and "b/take.wav" both
    // claim "take" and the second is refused, as is a source given twice. try_emplace leaves the
    // first entry in place, which lets the message name the earlier source. The name stays taken
    // even if that source failed.
    const auto [taken, isNew] = sourceOfName.try_emplace(std::filesystem::path(source).stem().string(), source);
    if (!isNew) {
      std::cerr << "kolbrane7-cli: " << EscapeControlCharacters(source) << ": the name of "
                << EscapeControlCharacters(taken->second) << ", whose files it would replace\n";
      ++failed;
      continue;
    }
    std::string into = directory;
    bool created = false;
    if (!templateNamesSource) {
      into = (std::filesystem::path(directory) / std::filesystem::path(source).stem()).string();
      std::error_code error;
      // Gives false without an error for a folder that already exists, so `created` marks only a
      // folder made in this run. It makes one level: a missing `directory` is an error here and
      // fails the source.
      created = std::filesystem::create_directory(into, error);
      if (error) {
        std::cerr << "kolbrane7-cli: " << EscapeControlCharacters(into) << ": " << error.message() << "\n";
        ++failed;
        continue;
      }
    }
    if (SplitSource(source, into, request, true) == 0) continue;
    ++failed;
    // A folder made for a source that wrote nothing goes again; one holding a file stays.
    std::error_code kept;
    // remove does not delete a folder that holds something; that expected error lands in `kept`
    // and is ignored. A folder that was there before the run is not touched, even when empty.
    if (created) std::filesystem::remove(into, kept);
  }
  if (!request.Quiet) {
    // A source adds at most one to `failed`, whether refused for its name, its folder or its
    // split, so the subtraction cannot go below zero: 5 sources with 2 failed print "3 written, 2
    // failed".
    std::cout << "+Split " << sources.size() << " sources: " << sources.size() - static_cast<std::size_t>(failed)
              << " written, " << failed << " failed\n";
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int SplitCommand(int argc, char** argv) {
  SplitRequest request;
  std::string directory;
  const CommandLine line = ParseProgramOptions(argc, argv,
                                               {{"list", required_argument, nullptr, 'l'},
                                                {"out", required_argument, nullptr, 'o'},
                                                {"raw", no_argument, nullptr, 'r'},
                                                {"swap", no_argument, nullptr, 's'},
                                                {"overwrite", no_argument, nullptr, 'w'},
                                                {"share", no_argument, nullptr, 'S'},
                                                {"labels", required_argument, nullptr, 'b'},
                                                {"cue", required_argument, nullptr, 'c'},
                                                {"markers", no_argument, nullptr, 'm'},
                                                {"tag", required_argument, nullptr, 'g'},
                                                {"tags", no_argument, nullptr, 'T'},
                                                {"name", required_argument, nullptr, 'n'},
                                                {"id3", no_argument, nullptr, '3'}},
                                               [&](int code, const char* value) {
                                                 // The marks options pass what was taken so far to
                                                 // NextMarksInput, which refuses a mix such as --list
                                                 // with --cue. --tag adds a tag each time it is
                                                 // given, while a repeated --out or --name keeps the
                                                 // last value.
                                                 switch (code) {
                                                   case 'l': request.Marks = NextMarksInput(request.Marks, value, MarksFormat::List); break;
                                                   case 'b': request.Marks = NextMarksInput(request.Marks, value, MarksFormat::Labels); break;
                                                   case 'c': request.Marks = NextMarksInput(request.Marks, value, MarksFormat::Cue); break;
                                                   // The nullptr is what selects the source's own
                                                   // markers.
                                                   case 'm': request.Marks = NextMarksInput(request.Marks, nullptr, MarksFormat::List); break;
                                                   case 'o': directory = FileValue(value); break;
                                                   case 'r': request.Options.RawData = true; break;
                                                   case 's': request.Options.SwapBytes = true; break;
                                                   case 'w': request.Overwrite = true; break;
                                                   case 'S': request.Options.ShareBlocks = true; break;
                                                   case 'g': request.Outputs.Tags.push_back(TagOptionValue(value)); break;
                                                   case 'T': request.Outputs.TitleTags = true; break;
                                                   case 'n': request.Outputs.NameTemplate = value; break;
                                                   case '3': request.Outputs.Id3 = true; break;
                                                 }
                                               });
  // Option problems come first, so a mistyped option is reported rather than a SOURCE missing
  // because of it.
  if (!line.problem.empty()) return ReportProgramUsageError(line.problem);
  if (line.operands.empty()) return ReportProgramUsageError("split needs a SOURCE");
  request.Outputs.Software = SoftwareTag();
  request.Quiet = line.quiet;

  // Without --out the files go to the current directory, not beside the source.
  const std::string into = directory.empty() ? std::filesystem::current_path().string() : directory;
  // A lone source writes straight into the directory, with no folder of its own, and its reasons
  // need not name it.
  if (line.operands.size() == 1) return SplitSource(line.operands.front(), into, request, false);
  return SplitSources(line.operands, into, request);
}

}  // namespace k7
