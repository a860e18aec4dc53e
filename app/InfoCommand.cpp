#include "app/InfoCommand.h"

#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/InfoSummary.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/WaveHeader.h"

namespace k7 {

int InfoCommand(int argc, char** argv) {
  bool json = false;
  const CommandLine line =
      ParseProgramOptions(argc, argv, {{"json", no_argument, nullptr, 'j'}}, [&](int, const char*) { json = true; });
  if (!line.problem.empty()) return ReportProgramUsageError(line.problem);
  if (line.operands.empty()) return ReportProgramUsageError("info needs at least one FILE");
  CliToolkit toolkit;
  // With --json standard output is the JSON alone.
  if (line.quiet || json) toolkit.Quiet();
  nlohmann::json summaries = nlohmann::json::array();
  for (const std::string& path : line.operands) {
    // Each file's own: a file short of a chunk must not show the fields of the file before it.
    WaveHeader header;
    Log(toolkit, "+File Open");
    FileHandle file = FileHandle::OpenForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      continue;
    }
    if (!ParseWaveHeader(file, header, toolkit)) continue;
    struct stat status {};
    std::optional<std::uint64_t> fileBytes;
    if (::fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode)) fileBytes = static_cast<std::uint64_t>(status.st_size);
    const InfoSummary summary = SummarizeWave(path, header, fileBytes);
    if (json) {
      summaries.push_back(SummaryJson(summary));
    } else {
      Log(toolkit, SummaryLine(summary));
    }
  }
  // A name that is not UTF-8 text is printed with U+FFFD in place of its stray bytes.
  if (json) std::cout << summaries.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  toolkit.CheckStandardOutput();
  return toolkit.ExitStatus();
}

}  // namespace k7
