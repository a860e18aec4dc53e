#include "core/SourceHoles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/FileHandle.h"

namespace k7 {

SourceHoles::Run SourceHoles::At(std::int64_t at) {
  if (at < knownFrom_ || at >= known_.end) {
    const std::int64_t position = source_.Tell();
    known_ = LookUp(at);
    knownFrom_ = at;
    if (position >= 0) source_.Seek(position, SEEK_SET);
  }
  return known_;
}

SourceHoles::Run SourceHoles::LookUp(std::int64_t at) {
  ++lookups_;
  const std::int64_t data = ::lseek(source_.fd(), at, SEEK_DATA);
  if (data < 0) {
    struct stat info {};
    // ENXIO: only a hole stands between the position and the end (or the position is past it).
    if (errno == ENXIO && ::fstat(source_.fd(), &info) == 0 && info.st_size > at) return {true, info.st_size};
    return {};
  }
  if (data > at) return {true, data};
  ++lookups_;
  const std::int64_t hole = ::lseek(source_.fd(), at, SEEK_HOLE);
  return hole > at ? Run{false, hole} : Run{};
}

}  // namespace k7
