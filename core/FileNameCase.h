#pragma once
// Whether a directory tells file names apart by the case of their letters, as ext4 does and a
// FAT, exFAT or NTFS volume, or a case-folding ext4 directory, does not.

#include <string>
#include <string_view>

namespace k7 {

// True when `directory` takes a name and that name with its letters' case turned as one file:
// learnt from an empty file made there and removed at once. False when it tells them apart or
// no file can be made there (then no output can be either).
bool IgnoresLetterCase(const std::string& directory);

// `name` with its ASCII letters in lower case, for comparing names where IgnoresLetterCase. Other
// letters stay as they are: how a file system folds them is its own (the comparison is an
// approximation that misses names alike only in the case of non-ASCII letters).
std::string FoldAsciiCase(std::string_view name);

}  // namespace k7
