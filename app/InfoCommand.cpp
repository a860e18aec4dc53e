#include "app/InfoCommand.h"

#include <cerrno>
#include <string>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"
#include "segments/MarkerRows.h"

namespace k7 {
namespace {

// The source's cue points and regions after its header lines, one a line, with their labels.
void LogMarkers(Toolkit& toolkit, FileHandle& file, const WaveHeader& header) {
  const std::int64_t dataStart = file.Tell();
  if (dataStart < 0) return;
  const WaveMetadata metadata = ReadWaveMetadata(file, static_cast<std::uint64_t>(dataStart), header.DataPresent);
  if (metadata.Markers.empty()) return;
  Log(toolkit, MarkersSummary(metadata.Markers));
  for (const CuePoint& point : metadata.Markers) Log(toolkit, MarkerLine(point, header.SampleRate));
}

}  // namespace

int InfoCommand(int argc, char** argv) {
  const auto files = ParseProgramOptions(argc, argv, {}, [](int, const char*) {});
  if (!files) return ReportProgramUsageError("unknown option");
  if (files->empty()) return ReportProgramUsageError("info needs at least one FILE");
  CliToolkit toolkit;
  WaveHeader header;
  for (const std::string& path : *files) {
    Log(toolkit, "+File Open");
    FileHandle file = FileHandle::OpenForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      continue;
    }
    if (ParseWaveHeader(file, header, toolkit)) LogMarkers(toolkit, file, header);
  }
  toolkit.CheckStandardOutput();
  return toolkit.ExitStatus();
}

}  // namespace k7
