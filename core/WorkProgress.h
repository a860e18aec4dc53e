#pragma once
// How long work (a split, a join) tells its watcher how many bytes it has written, and learns
// that the user wants it stopped. The writers take it as an optional pointer: without one they
// run as they always have.

#include <cstdint>
#include <string>
#include <string_view>

namespace k7 {

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // The bytes the whole run means to write, once the work knows them.
  virtual void Begin(std::int64_t totalBytes) = 0;
  // `bytes` more have been written.
  virtual void Advance(std::int64_t bytes) = 0;
  // True once the user asked to stop: the file in hand is dropped and no further one started.
  virtual bool StopRequested() const = 0;
};

inline bool StopRequested(const WorkProgress* progress) {
  return progress != nullptr && progress->StopRequested();
}

// Reports `bytes` written; false when the work is to stop.
inline bool ReportAndGoOn(WorkProgress* progress, std::int64_t bytes) {
  if (progress == nullptr) return true;
  progress->Advance(bytes);
  return !progress->StopRequested();
}

// The log lines of a stopped run: the file that was being written (and is not), or the row
// that was about to be, named by the number its number cell shows ("row 7").
inline std::string CancelledWhileWriting(std::string_view path) {
  return "+Cancelled while writing " + std::string(path);
}
inline std::string CancelledBeforeRow(const std::string& rowName) { return "+Cancelled before " + rowName; }

}  // namespace k7
