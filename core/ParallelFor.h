#pragma once
// Runs independent pieces of work on every core the process may use. Used where each piece
// depends on its index alone (the sine generator's batches, the peaks of a file's parts).

#include <cstddef>
#include <functional>
#include <mutex>

namespace k7 {

// Calls body(i) for every i in [0, count), on the calling thread and on worker threads kept
// for the life of the program (one per core the process's affinity allows, less the caller);
// returns when every call has returned. When a call throws, no further index is started and
// the first exception is rethrown here once every worker has let go of `body`. A call from
// inside a body, or while another thread is using the workers, runs on the calling thread alone.
// The process's exit does not wait for the workers: it ends them wherever they are.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

// A ParallelFor whose caller goes on with other work meanwhile: the workers start on the
// indices when it is made, and Finish has the caller take what is left, so that the caller and
// the workers together never keep more threads busy than there are cores. Made, finished and
// destroyed on one thread, which meanwhile counts as inside a body (a ParallelFor it calls runs
// on it alone). Where the workers are taken (nested, another thread's run, one core) every
// call is made by Finish on the calling thread. The body is held by the run.
class ParallelRun {
 public:
  ParallelRun(std::size_t count, std::function<void(std::size_t)> body);
  ParallelRun(const ParallelRun&) = delete;
  ParallelRun& operator=(const ParallelRun&) = delete;
  // Unfinished: starts no further index and waits for the calls under way; drops their failure.
  ~ParallelRun();

  // Makes the calls not yet taken on this thread, waits for every call, and rethrows the first
  // exception as ParallelFor does. Once only.
  void Finish();

 private:
  std::function<void(std::size_t)> body_;
  std::size_t count_;
  std::unique_lock<std::mutex> pool_;  // owned while the workers serve this run
  bool finished_ = false;
};

}  // namespace k7
