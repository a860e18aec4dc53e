#pragma once
// An owned, unbuffered POSIX file descriptor. Every reader and writer of wave and list files
// goes through it; nothing is cached between calls, so the file position is always the
// kernel's.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>

namespace k7 {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  ~FileHandle();

  // Opens an existing file read-only; the result is not valid() when that fails or when the
  // path names a directory.
  static FileHandle OpenForReading(const std::string& path);
  // The same for a regular file only: a FIFO, a device or a directory is not valid(), refused
  // at once without being opened, so neither waited on nor acted on.
  static FileHandle OpenRegularForReading(const std::string& path);

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The path it was opened by, for messages that name the file; empty for a bare descriptor.
  const std::string& path() const { return path_; }
  // The length of a regular file, or nothing for other files (a FIFO, a device: read as a
  // stream, never walked by offsets).
  std::optional<std::int64_t> RegularFileSize() const;

  // Reads up to `size` bytes, retrying after signals and short reads until end of file.
  // Returns the bytes delivered (less than `size` at end of file or before an error) or -1 on
  // an error before any byte; an error is remembered in readError() either way.
  ssize_t Read(void* buffer, std::size_t size);
  // The errno of the first read that failed (an I/O error, not the end of the file), 0 while
  // none has: the readers' lenient fill-ins for bytes a file lacks must not hide a failing disk.
  int readError() const { return readError_; }
  // Records a failure of a read made directly through fd(), errno telling why.
  void MarkReadFailed() {
    if (readError_ == 0) readError_ = errno;
  }
  // Writes all `size` bytes, retrying short writes. Returns false on any error.
  bool WriteAll(const void* buffer, std::size_t size);
  // lseek; returns the new offset from the start of the file, or -1.
  std::int64_t Seek(std::int64_t offset, int whence);
  std::int64_t Tell() { return Seek(0, SEEK_CUR); }
  // Returns false when close reports an error (for a writer: data may not have reached the disk).
  bool Close();

 private:
  int fd_ = -1;
  std::string path_;
  int readError_ = 0;
};

// Reads exactly `size` bytes; what the file does not deliver (it ends early) reads as zeros.
void ReadOrZero(FileHandle& file, std::uint8_t* buffer, std::size_t size);

}  // namespace k7
