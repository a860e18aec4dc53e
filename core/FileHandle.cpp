#include "core/FileHandle.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace k7 {

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), readError_(std::exchange(other.readError_, 0)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    readError_ = std::exchange(other.readError_, 0);
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

FileHandle FileHandle::OpenForReading(const std::string& path) {
  // A terminal named here is read, never taken as the program's own.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  // A directory opens, but holds no bytes: to a reader of files it cannot be opened.
  struct stat info {};
  if (file.valid() && ::fstat(file.fd(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  file.path_ = path;
  return file;
}

FileHandle FileHandle::OpenRegularForReading(const std::string& path) {
  // Opening a device may act on it (a terminal becomes ours, a tape rewinds): look first.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // Not blocking, which changes nothing for a regular file; what replaced it meanwhile is
  // neither waited for nor taken as our terminal, and is refused below.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.valid() && (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode))) return {};
  file.path_ = path;
  return file;
}

ssize_t FileHandle::Read(void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      MarkReadFailed();
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool FileHandle::WriteAll(const void* buffer, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t FileHandle::Seek(std::int64_t offset, int whence) {
  return ::lseek(fd_, static_cast<off_t>(offset), whence);
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0;
}

void ReadOrZero(FileHandle& file, std::uint8_t* buffer, std::size_t size) {
  const ssize_t got = file.Read(buffer, size);
  const std::size_t filled = got > 0 ? static_cast<std::size_t>(got) : 0;
  std::memset(buffer + filled, 0, size - filled);
}

std::optional<std::int64_t> FileHandle::RegularFileSize() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_size;
}

}  // namespace k7
