#pragma once
// kolbrane7-cli join: writes the input files, in order, as one file, the samples kept or rewritten.

namespace k7 {

// argv[0] is "join". Exit status: 0 when no box was shown, 1 when one was, 2 for a usage error.
int JoinCommand(int argc, char** argv);

}  // namespace k7
