#include "app/CliToolkit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <limits>

#include "app/EnglishBoxLine.h"
#include "app/TerminalProgress.h"
#include "core/ControlCharacters.h"
#include "core/ListedTemporaries.h"
#include "core/Messages.h"
#include "app/StandardOutput.h"

namespace k7 {
namespace {
constexpr int kRows = 100;
constexpr int kCols = 5;
constexpr int kColWidth = 83;
// The split's log lines of a row passed over or of the run stopped: the reasons of its failing
// exit, which the closing line on standard error points at.
bool PassesOverRows(std::string_view line) { return line.starts_with("+Skipped ") || line.starts_with("+Stopped at "); }

// The line of metadata that no output carries, which is no failure and so has no closing line.
bool LeavesOutMetadata(std::string_view line) { return line.starts_with("+Not carried: "); }

}  // namespace

CliToolkit::CliToolkit()
    : grid_(kRows, kCols, kColWidth, GridGrowth::ToRowsWritten), terminal_(isatty(STDERR_FILENO) == 1) {}

void CliToolkit::AppendLine(Pane pane, std::string_view line) {
  if (pane == Pane::Log) {
    // A line saying why a row is left out reaches standard error in a quiet run too, and one
    // saying a chunk is left out however the log goes: a script still learns the reason.
    if (LeavesOutMetadata(line) || (muteLog && PassesOverRows(line))) ShowReason(line.substr(1));
    if (muteLog) return;
    // A log line goes above the progress line, which is then shown again.
    if (progressShown_) std::cerr << "\r\033[K" << std::flush;
    // Each line as it happens: a run that is stopped or killed keeps its log so far.
    *logStream << EscapeForTerminal(line) << '\n' << std::flush;
    if (progressShown_) {
      std::cerr << progressLine_ << std::flush;
    }
    return;
  }
  // The status pane's "+Now Writing..." and row number make the progress of a split.
  if (line.starts_with('+')) return;
  // The pane holds the row's index; the table and the boxes number rows from 1.
  int row = 0;
  const bool numbered = std::from_chars(line.data(), line.data() + line.size(), row).ec == std::errc{};
  const std::string label = "writing row " + (numbered ? std::to_string(row + 1) : std::string(line));
  if (progress != nullptr) {
    progress->SetLabel(label);
  } else {
    Progress(label + "...");
  }
}

void CliToolkit::ClearPane(Pane) {}

void CliToolkit::ShowReason(std::string_view line) {
  if (!muteLog && logStream == &std::cerr) return;  // the log itself shows it there
  if (progressShown_) std::cerr << "\r\033[K";
  std::cerr << "kolbrane7-cli: ";
  if (!reasonSource.empty()) std::cerr << EscapeForTerminal(reasonSource) << ": ";
  std::cerr << EscapeForTerminal(line) << '\n';
  if (progressShown_) std::cerr << progressLine_;
  std::cerr << std::flush;
}

void CliToolkit::ShowMessage(std::string_view text, std::string_view title, BoxIcon) {
  EndProgress();
  std::cout.flush();
  const std::size_t lineEnd = text.find('\n');
  std::cerr << EscapeForTerminal(title) << ": " << EscapeForTerminal(text.substr(0, lineEnd)) << '\n';
  if (const std::optional<std::string> english = EnglishBoxLine(text.substr(0, lineEnd), title)) {
    std::cerr << *english << '\n';
  }
  if (lineEnd != std::string_view::npos) std::cerr << EscapeForTerminal(text.substr(lineEnd + 1)) << '\n';
  std::cerr.flush();
  boxShown_ = true;
}

void CliToolkit::CheckStandardOutput() {
  if (const int error = StandardOutputError(); error != 0) {
    ShowError(*this, std::string(msg::kCannotWriteOutput) + "\n" + StandardOutputReasonLine(error), msg::kErrorTitle);
  }
}

int CliToolkit::RowLimit() const { return std::numeric_limits<int>::max(); }

int CliToolkit::GridWidth() const { return kCols * kColWidth + 1; }

bool CliToolkit::IsChecked(Control checkBox) const {
  const auto it = checked.find(checkBox);
  return it != checked.end() && it->second;
}

bool CliToolkit::FileExists(std::string_view path) const {
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void CliToolkit::Progress(const std::string& line) {
  if (!terminal_) return;
  progressLine_ = line;
  // Armed before the line is written: a signal that comes as soon as it is there erases it too.
  EraseLineOnFatalSignals(true);
  std::cerr << "\r\033[K" << line << std::flush;
  progressShown_ = true;
}

void CliToolkit::Quiet() {
  muteLog = true;
  terminal_ = false;
}

void CliToolkit::EndProgress() {
  if (!progressShown_) return;
  std::cerr << "\r\033[K" << std::flush;
  progressShown_ = false;
  EraseLineOnFatalSignals(false);
}

}  // namespace k7
