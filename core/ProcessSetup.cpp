#include "core/ProcessSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/ListedTemporaries.h"

namespace k7 {
namespace {

void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

void PrepareProcess() {
  OpenClosedStandardDescriptors();
  RemoveListedFilesOnFatalSignals();
}

}  // namespace k7
