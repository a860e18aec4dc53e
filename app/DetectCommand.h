#pragma once
// kolbrane7-cli detect: proposes the segments of a source from its silences, as list-file lines
// (or a label file or CUE sheet), and with --write-list saves them as the source's list file for
// split.

namespace k7 {

// argv[0] is "detect". Exit status: 0 with proposals, 1 when nothing (or nothing trustworthy)
// was found or a box was shown, 2 for a usage error.
int DetectCommand(int argc, char** argv);

}  // namespace k7
