#pragma once
// Whether what the command-line program printed reached standard output: a full disk, a closed
// pipe's end or a stream closed at start (">&-") fail the run rather than pass unnoticed.

#include <string>
#include <string_view>

namespace k7 {

// Flushes standard output; the errno of its failure, EBADF when it was closed at start, or 0.
int StandardOutputError();

// "standard output: REASON" for that errno, the second line of the box that reports it.
std::string StandardOutputReasonLine(int error);

// Prints `text` (a help or version text) and returns the exit status: 0, or 1 after saying on
// standard error that it did not arrive.
int PrintToStandardOutput(std::string_view text);

}  // namespace k7
