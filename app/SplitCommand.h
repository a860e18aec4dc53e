#pragma once
// kolbrane7-cli split: writes every WRITE row of the table, taken from a list file, a label file
// or a CUE sheet, as a wave file of its own.

namespace k7 {

// argv[0] is "split". Exit status: 0 when every WRITE row was written and no box was shown, 1
// otherwise, 2 for a usage error.
int SplitCommand(int argc, char** argv);

}  // namespace k7
