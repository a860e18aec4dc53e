#include "app/InfoCommand.h"

#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/CliToolkit.h"
#include "app/CliUsage.h"
#include "app/InfoSummary.h"
#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/WaveHeader.h"
#include "core/WaveMetadata.h"
#include "segments/MarkerRows.h"

namespace k7 {
namespace {

// The source's cue points and regions; `file` stands at its first sample byte.
std::vector<CuePoint> SourceMarkers(FileHandle& file, const WaveHeader& header) {
  const std::int64_t dataStart = file.Tell();
  if (dataStart < 0) return {};
  return ReadWaveMetadata(file, static_cast<std::uint64_t>(dataStart), header.DataPresent).Markers;
}

// The markers after the summary, one a line, with their labels.
void LogMarkers(Toolkit& toolkit, const std::vector<CuePoint>& markers, std::uint32_t sampleRate) {
  if (markers.empty()) return;
  Log(toolkit, MarkersSummary(markers));
  for (const CuePoint& point : markers) Log(toolkit, MarkerLine(point, sampleRate));
}

nlohmann::json MarkersJson(const std::vector<CuePoint>& markers, std::uint32_t sampleRate) {
  nlohmann::json list = nlohmann::json::array();
  for (const CuePoint& point : markers) {
    nlohmann::json marker = {{"id", point.Id}, {"frame", point.Frame}, {"ms", sampleRate == 0 ? 0 : point.Frame * 1000 / sampleRate}};
    if (point.IsRegion()) marker["frames"] = point.Length;
    marker["label"] = point.Label;
    list.push_back(std::move(marker));
  }
  return list;
}

}  // namespace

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
    // As every other command, a FIFO or a device is refused at once, not waited on.
    FileHandle file = FileHandle::OpenRegularForReading(path);
    if (!file.valid()) {
      ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
      continue;
    }
    if (!ParseWaveHeader(file, header, toolkit)) continue;
    struct stat status {};
    const std::uint64_t fileBytes = ::fstat(file.fd(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    const InfoSummary summary = SummarizeWave(path, header, fileBytes);
    const std::vector<CuePoint> markers = SourceMarkers(file, header);
    if (json) {
      summaries.push_back(SummaryJson(summary));
      if (!markers.empty()) summaries.back()["markers"] = MarkersJson(markers, header.SampleRate);
    } else {
      Log(toolkit, SummaryLine(summary));
      LogMarkers(toolkit, markers, header.SampleRate);
    }
  }
  // A name that is not UTF-8 text is printed with U+FFFD in place of its stray bytes.
  if (json) std::cout << summaries.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  toolkit.CheckStandardOutput();
  return toolkit.ExitStatus();
}

}  // namespace k7
