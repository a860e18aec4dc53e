#pragma once
// Errors that come from the system: the designed text, then on a second line the file and the
// system's reason, so that a script's log says which file failed and why.

#include <string>
#include <string_view>

namespace k7 {

// "TEXT\nFILE: REASON". The reason is strerror(error), except where the file stands but is
// no regular file (a directory, a FIFO, a device), which the reason then says. The file's
// control characters are escaped (EscapeControlCharacters), so that no name reaches a terminal
// as an escape sequence.
std::string WithSystemReason(std::string_view text, const std::string& file, int error);

// That second line alone: "FILE: REASON".
std::string SystemReasonLine(const std::string& file, int error);

}  // namespace k7
