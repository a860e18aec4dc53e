#include "app/InfoCommand.h"

#include <cerrno>
#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/WaveHeader.h"

namespace k7 {

int InfoCommand(int argc, char** argv) {
  const auto files = ParseProgramOptions(argc, argv, {}, [](int, const char*) {});
  if (!files) return ReportProgramUsageError("unknown option");
  if (files->empty()) return ReportProgramUsageError("info needs at least one FILE");
  CliToolkit toolkit;
  WaveHeader header;
  for (const std::string& path : *files) {
    Log(toolkit, "+File Open");
    // As every other command, a FIFO or a device is refused at once, not waited on.
    FileHandle file = FileHandle::OpenRegularForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      continue;
    }
    ParseWaveHeader(file, header, toolkit);
  }
  toolkit.CheckStandardOutput();
  return toolkit.ExitStatus();
}

}  // namespace k7
