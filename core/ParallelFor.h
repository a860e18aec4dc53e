#pragma once
// Runs independent pieces of work on every core the process may use. Used where each piece
// depends on its index alone (the sine generator's batches).

#include <cstddef>
#include <functional>

namespace k7 {

// Calls body(i) for every i in [0, count), on the calling thread and on worker threads kept
// for the life of the program (one per core the process's affinity allows, less the caller);
// returns when every call has returned. When a call throws, no further index is started and
// the first exception is rethrown here once every worker has let go of `body`. A call from
// inside a body, or while another thread is using the workers, runs on the calling thread alone.
// The process's exit does not wait for the workers: it ends them wherever they are.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace k7
