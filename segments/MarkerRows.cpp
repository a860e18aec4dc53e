/*
 * Turns a source's cue points into time-ordered marks and, separately, into log text.
 * MarksOfMarkers sorts a copy of the markers and converts their times and labels; MarkersSummary
 * and MarkerLine only format what they are given. The two paths convert frames differently, so a
 * logged time can be a millisecond below the row's.
 */
#include "segments/MarkerRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/ControlCharacters.h"
#include "segments/TextEncoding.h"

namespace k7 {
namespace {

std::int32_t FramesToMs(std::uint64_t frames, std::uint32_t sampleRate) {
  // The rate must not be 0, which MarksOfMarkers rules out first. At 44100 Hz frame 1000 is 22.68
  // ms and gives 23, where MsOfFrame gives 22.
  const double ms = std::round(static_cast<double>(frames) * 1000.0 / sampleRate);
  // Capped while still a double, because casting a value past the 32-bit range is undefined.
  return static_cast<std::int32_t>(std::min(ms, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

std::string MsOfFrame(std::uint64_t frame, std::uint32_t sampleRate) {
  return std::to_string(sampleRate == 0 ? 0 : frame * 1000 / sampleRate);
}

// A label as the table's UTF-8: recorders and editors write their code page, here most often
// Shift-JIS; a label that is neither is taken as Latin-1, which every byte string decodes as.
std::string TitleOfLabel(const std::string& label) {
  // Tried first because many UTF-8 sequences also decode as Shift-JIS, to the wrong characters.
  if (IsWellFormedUtf8(label)) return label;
  if (std::optional<std::string> decoded = DecodeText(label, TextEncoding::Cp932)) return *decoded;
  std::string title;
  for (const char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      title += c;
    } else {
      // Two bytes cover 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
      title += static_cast<char>(0xC0 | byte >> 6);
      title += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return title;
}

}  // namespace

ParsedMarks MarksOfMarkers(const std::vector<CuePoint>& markers, std::uint32_t sampleRate) {
  if (markers.size() > kMostMarks) return {{}, MarksError{static_cast<int>(kMostMarks) + 1, MostMarksPassed()}};
  std::vector<CuePoint> ordered = markers;
  // Stable, so markers on one frame keep their given order, by which ResolveMarks picks the cut
  // point that gets length 0.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CuePoint& a, const CuePoint& b) { return a.Frame < b.Frame; });
  ParsedMarks parsed;
  std::vector<Mark>& marks = parsed.Marks;
  if (sampleRate == 0) return parsed;
  for (const CuePoint& point : ordered) {
    Mark mark;
    mark.StartMs = FramesToMs(point.Frame, sampleRate);
    if (point.IsRegion()) mark.EndMs = FramesToMs(point.Frame + point.Length, sampleRate);
    mark.Title = TitleOfLabel(point.Label);
    // The place in time order, not in `markers`.
    mark.Line = static_cast<int>(marks.size()) + 1;
    marks.push_back(std::move(mark));
  }
  return parsed;
}

std::string MarkersSummary(const std::vector<CuePoint>& markers) {
  const auto regions = std::count_if(markers.begin(), markers.end(), [](const CuePoint& p) { return p.IsRegion(); });
  const auto points = static_cast<std::ptrdiff_t>(markers.size()) - regions;
  return "+markers " + std::to_string(markers.size()) + ": " + std::to_string(regions) +
         (regions == 1 ? " region, " : " regions, ") + std::to_string(points) + (points == 1 ? " point" : " points");
}

std::string MarkerLine(const CuePoint& point, std::uint32_t sampleRate) {
  std::string line(1, ' ');
  line += std::to_string(point.Id);
  line += point.IsRegion() ? " region " : " point ";
  line += MsOfFrame(point.Frame, sampleRate);
  line += " ms";
  if (point.IsRegion()) {
    line += " to ";
    line += MsOfFrame(point.Frame + point.Length, sampleRate);
    line += " ms";
  }
  line += " (frame ";
  line += std::to_string(point.Frame);
  if (point.IsRegion()) {
    line += ", ";
    line += std::to_string(point.Length);
    line += " frames";
  }
  line += ')';
  if (!point.Label.empty()) {
    line += " \"";
    // The label goes in without TitleOfLabel's decoding, so it can differ from the row's title.
    line += EscapeControlCharacters(point.Label);
    line += '"';
  }
  return line;
}

}  // namespace k7
