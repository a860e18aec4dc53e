#pragma once
// kolbrane7-cli info: logs each file's header as the window does when it opens it.

namespace k7 {

// argv[0] is "info". Exit status: 0 when no box was shown, 1 when one was, 2 for a usage error.
int InfoCommand(int argc, char** argv);

}  // namespace k7
