#pragma once
// Long work's progress on the terminal: what is being done (the segment being written, the join's
// output, the source being scanned), the percent of its bytes done, the bytes, and the time left,
// on one line of standard error drawn through CliToolkit::Progress (which draws only while
// standard error is a terminal and the command is not quiet). The line is redrawn at most ten
// times a second, and always at the start and when the whole is done.
// Threads: one thread calls every member function.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/WorkProgress.h"

namespace k7 {

class CliToolkit;

// What a label is followed by: "42% 430.1 MiB of 1.0 GiB, 0:03 left", the time left once a second
// of work or a hundredth of the whole gives a rate to measure it by; empty while `total` is below
// 0 (not yet known).
std::string ProgressCounts(std::int64_t done, std::int64_t total, double elapsedSeconds);

// "LABEL: COUNTS" narrower than a terminal of `columns` columns, since "\r" rewrites only the
// last row of a wrapped line: the label gives way from its start ("..."), then the counts from
// their end. Columns as the user's locale reads the text, UTF-8 it cannot read kept whole (and
// counted at its widest); a control character or a stray byte becomes "?". `columns` 0 or less:
// not known, nothing cut.
std::string FitProgressLine(std::string_view label, std::string_view counts, int columns);

class TerminalProgress : public WorkProgress {
 public:
  TerminalProgress(CliToolkit& toolkit, std::string label);

  void Begin(std::int64_t totalBytes) override;
  void Advance(std::int64_t bytes) override;
  bool StopRequested() const override { return false; }

  // What is being done from now on; the counts go on.
  void SetLabel(std::string label);
  // Sets the counts outright, for work that counts them itself (a scan's frames as bytes).
  void Show(std::int64_t done, std::int64_t total);

 private:
  void Draw(bool always);

  CliToolkit& toolkit_;
  std::string label_;
  std::int64_t done_ = 0;
  std::int64_t total_ = -1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace k7
