#pragma once
// One page-aligned MiB per thread for data on its way into a file: the staged copy reads into
// it and writes out of it, a generated join fills it while the thread writes it. Made at the
// thread's first use and kept while the thread lives, since mapping and faulting in a fresh MiB
// for every piece costs about as much as filling it; one for both keeps a process that does
// both (a split, then a sine join) at one MiB. Only its thread, and a helper thread it lends
// the buffer to for the length of one call, may touch it; a thread uses it for one thing at a
// time.

#include <cstddef>
#include <cstdint>

namespace k7 {

inline constexpr std::size_t kStagingBytes = std::size_t{1} << 20;

// The calling thread's buffer of kStagingBytes, aligned to 4096; nullptr when it cannot be made.
std::uint8_t* ThreadStagingBuffer();

}  // namespace k7
