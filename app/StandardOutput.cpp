#include "app/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "core/Messages.h"
#include "core/ProcessSetup.h"

namespace k7 {

int StandardOutputError() {
  // A stream that failed earlier fails again at once: errno still tells the first failure's reason.
  const bool delivered = static_cast<bool>(std::cout.flush());
  const int error = errno;
  // Closed at start, it was opened on /dev/null, where everything is lost unnoticed.
  if (delivered && !StandardDescriptorWasClosed(STDOUT_FILENO)) return 0;
  return delivered || error == 0 ? EBADF : error;
}

std::string StandardOutputReasonLine(int error) { return std::string("standard output: ") + std::strerror(error); }

int PrintToStandardOutput(std::string_view text) {
  std::cout << text;
  const int error = StandardOutputError();
  if (error == 0) return 0;
  std::cerr << msg::kErrorTitle << ": " << msg::kCannotWriteOutput << "\n" << StandardOutputReasonLine(error) << std::endl;
  return 1;
}

}  // namespace k7
