/*
 * Answers by experiment whether a directory folds letter case: a probe file is made there and
 * looked up again under its name with the ASCII letters' case turned. Where the two names meet,
 * FoldAsciiCase gives the form in which names can be compared.
 */
#include "core/FileNameCase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/ListedTemporaries.h"

namespace k7 {
namespace {

// Every letter's case turned, so that the name differs from `name` wherever it has a letter.
std::string TurnCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

}  // namespace

bool IgnoresLetterCase(const std::string& directory) {
  int slot = -1;
  std::string path;
  const FileHandle probe = CreateListedTemporary(directory, "case-probe", S_IRUSR | S_IWUSR, slot, path);
  if (!probe.valid()) return false;
  const std::filesystem::path at(path);
  const std::string turned = (at.parent_path() / TurnCase(at.filename().string())).string();
  struct stat made {};
  struct stat other {};
  // That the turned name exists is not enough, as another file may bear it; equal device and inode
  // show that both names reach the probe.
  const bool same = ::fstat(probe.fd(), &made) == 0 && ::lstat(turned.c_str(), &other) == 0 &&
                    made.st_dev == other.st_dev && made.st_ino == other.st_ino;
  ::unlink(path.c_str());
  // Unlisted after the unlink, so that a fatal signal between the two still finds the probe
  // listed.
  Unlist(slot);
  return same;
}

std::string FoldAsciiCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace k7
