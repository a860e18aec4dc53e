#pragma once
// The command-line program under test, run with sh: its standard output captured.

#include <string>

#include "support/Shell.h"

namespace k7::test {

inline Shell Cli(const std::string& arguments) { return Sh(std::string(KOLBRANE7_CLI) + " " + arguments); }

}  // namespace k7::test
