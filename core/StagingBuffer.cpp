#include "core/StagingBuffer.h"

#include <cstdlib>
#include <memory>

namespace k7 {
namespace {

constexpr std::size_t kBufferAlignment = 4096;  // a page, as direct and aligned copies want

struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};

}  // namespace

std::uint8_t* ThreadStagingBuffer() {
  thread_local const std::unique_ptr<std::uint8_t, FreeDeleter> buffer(
      static_cast<std::uint8_t*>(std::aligned_alloc(kBufferAlignment, kStagingBytes)));
  return buffer.get();
}

}  // namespace k7
