#include "session/SourceHeaderRead.h"

#include <cerrno>

#include "core/FileHandle.h"
#include "core/Messages.h"
#include "core/SystemReason.h"
#include "core/NullToolkit.h"
#include "segments/MarkerRows.h"

namespace k7 {
namespace {

// Keeps what the header reader shows instead of showing it.
class RecordingToolkit : public NullToolkit {
 public:
  explicit RecordingToolkit(std::vector<SourceHeaderRead::Shown>& calls) : calls_(calls) {}
  void AppendLine(Pane, std::string_view line) override { calls_.push_back({false, std::string(line), {}, {}}); }
  void ShowMessage(std::string_view text, std::string_view title, BoxIcon icon) override {
    calls_.push_back({true, std::string(text), std::string(title), icon});
  }

 private:
  std::vector<SourceHeaderRead::Shown>& calls_;
};

}  // namespace

SourceHeaderRead ReadSourceHeader(const std::string& path, WaveHeader start) {
  SourceHeaderRead read;
  read.Header = start;
  RecordingToolkit toolkit(read.Calls);
  // The source is read again by the player and for its picture: only a regular file reads the
  // same each time, and a FIFO would hold the read until something wrote to it.
  FileHandle file = FileHandle::OpenRegularForReading(path);
  if (!file.valid()) {
    ShowError(toolkit, WithSystemReason(msg::kCannotOpenWave, path, errno), msg::kErrorTitle);
    return read;
  }
  read.Parsed = ParseWaveHeader(file, read.Header, toolkit);
  if (!read.Parsed) return read;
  read.DataStart = read.Header.DataOffset;
  read.Markers = ReadWaveMetadata(file, static_cast<std::uint64_t>(read.DataStart), read.Header.DataPresent).Markers;
  if (!read.Markers.empty()) Log(toolkit, MarkersSummary(read.Markers));
  return read;
}

void ShowHeaderRead(const SourceHeaderRead& read, Toolkit& toolkit) {
  for (const SourceHeaderRead::Shown& shown : read.Calls) {
    if (shown.Box) {
      toolkit.ShowMessage(shown.Text, shown.Title, shown.Icon);
    } else {
      Log(toolkit, shown.Text);
    }
  }
}

std::optional<SourceHeaderRead> ReadHeaderAtOnce(const std::string& path, const WaveHeader& start) {
  return ReadSourceHeader(path, start);
}

}  // namespace k7
