#pragma once
// The names of our temporary output files, ".<target name>.k7part-XXXXXX" beside their target
// (hidden, and unmistakably ours), and the removal of those that a killed run left behind.

#include <string>
#include <string_view>

namespace k7 {

// A fresh temporary name (no directory) for a target named `targetName`; the random suffix
// differs from call to call.
std::string TemporaryNameFor(const std::string& targetName);

// True for a name that TemporaryNameFor can give.
bool IsTemporaryName(std::string_view name);

// Removes the regular files of our naming, owned by this user and not modified for a day, from
// `directory` ("" is the working directory): what a run killed without a chance to clean up (or
// a power cut) left there. Looks at each directory once per process.
void RemoveStaleTemporaries(const std::string& directory);

}  // namespace k7
