/*
 * Builds random hidden names for temporary outputs, recognises them again by their shape, and
 * deletes old ones from a directory. Both directions use the same mark, letters and suffix length,
 * so a change to one of these also changes which leftovers the cleanup finds. The set of
 * directories already looked at is shared by all threads.
 */
#include "core/TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <set>

namespace k7 {
namespace {

constexpr std::string_view kMark = ".k7part-";
constexpr std::string_view kSuffixLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// A name near the file system's limit of 255 bytes must still leave room for ours.
constexpr std::size_t kTargetNameBytes = 200;
// Long enough that no run still writing a file has left it untouched so long.
constexpr std::time_t kStaleAfterSeconds = 24 * 60 * 60;

bool IsSuffixLetter(char c) { return kSuffixLetters.find(c) != std::string_view::npos; }

}  // namespace

// The longest result is 1 + 200 + 8 + 6 = 215 bytes. The name is not checked against the
// directory, and each thread has its own generator, so no lock is needed.
std::string TemporaryNameFor(const std::string& targetName) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> letter(0, kSuffixLetters.size() - 1);
  std::string name = ".";
  name.append(targetName, 0, kTargetNameBytes).append(kMark);
  for (std::size_t i = 0; i < kSuffixLength; ++i) name.push_back(kSuffixLetters[letter(random)]);
  return name;
}

bool IsTemporaryName(std::string_view name) {
  const std::size_t tail = kMark.size() + kSuffixLength;
  // At least 16 characters: the dot, one of the target's name, the mark's 8 and the suffix's 6.
  if (name.size() < 2 + tail || !name.starts_with('.')) return false;
  const std::string_view ending = name.substr(name.size() - tail);
  return ending.starts_with(kMark) && std::all_of(ending.begin() + kMark.size(), ending.end(), IsSuffixLetter);
}

void RemoveStaleTemporaries(const std::string& directory) {
  const std::string path = directory.empty() ? "." : directory;
  {
    static std::mutex mutex;
    static std::set<std::string> looked;
    const std::lock_guard lock(mutex);
    // Paths are compared as text and entered before the look, so a directory that cannot be opened
    // is not tried again.
    if (!looked.insert(path).second) return;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(path.c_str()), ::closedir);
  if (!listing) return;
  const std::time_t before = std::time(nullptr) - kStaleAfterSeconds;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    // Not following links makes a symbolic link fail the regular-file test below, whatever it
    // points to.
    if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime < before) {
      ::unlinkat(::dirfd(listing.get()), entry->d_name, 0);
    }
  }
}

}  // namespace k7
