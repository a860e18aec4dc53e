#pragma once
// Whether a reader of a FIFO waits for its writer, found without leaving a test stuck in it.

#include <functional>
#include <string>

namespace k7::test {

// Runs `read` on a thread of its own; false when it waited for something to write to `fifo`.
// A writer then comes, after a while, to let it go.
bool EndsWithoutAWriter(const std::string& fifo, const std::function<void()>& read);

}  // namespace k7::test
