/*
 * Gives the reader 20 seconds on its own thread before a writer is brought in.
 */
#include "support/FifoWait.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace k7::test {

bool EndsWithoutAWriter(const std::string& fifo, const std::function<void()>& read) {
  std::future<void> reading = std::async(std::launch::async, read);
  const bool atOnce = reading.wait_for(std::chrono::seconds(20)) != std::future_status::timeout;
  // Opening and closing the write end gives a blocked reader its end of file, so get() can return.
  if (!atOnce) ::close(::open(fifo.c_str(), O_WRONLY));
  reading.get();
  return atOnce;
}

}  // namespace k7::test
