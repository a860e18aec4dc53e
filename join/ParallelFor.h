#pragma once
// Runs independent pieces of work on every core. Used where each piece depends on its index
// alone (the sine generator's batches).

#include <cstddef>
#include <functional>

namespace k7 {

// Calls body(i) for every i in [0, count), on the calling thread and on worker threads kept
// for the life of the program; returns when every call has returned. Calls from several
// threads at once are run one after the other.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace k7
