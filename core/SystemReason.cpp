#include "core/SystemReason.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/ControlCharacters.h"

namespace k7 {

std::string WithSystemReason(std::string_view text, const std::string& file, int error) {
  return std::string(text) + "\n" + SystemReasonLine(file, error);
}

std::string SystemReasonLine(const std::string& file, int error) {
  std::string reason = std::strerror(error);
  // A reader that refuses anything but a regular file has no errno of its own for it.
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
  }
  return EscapeControlCharacters(file) + ": " + reason;
}

}  // namespace k7
