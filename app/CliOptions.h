#pragma once
// The command-line program's option parsing, one loop for every command: `--help` prints the
// command's text and ends the program; an unknown option or a missing value is a usage error.

#include <getopt.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k7 {

// Parses argv[1..] against `options`, a `--help` of its own added; `handle` takes each option's
// short code and argument. Returns the operands, or nothing after a usage error.
std::optional<std::vector<std::string>> ParseCommandOptions(int argc, char** argv, std::vector<option> options,
                                                            std::string_view helpText,
                                                            const std::function<void(int, const char*)>& handle);

}  // namespace k7
