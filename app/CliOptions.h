#pragma once
// The command-line program's option parsing, one loop for every command. Every command takes
// `--help`/`-h` (prints its text), `--version`/`-V`/`-v` (prints the program's version), each
// ending the program, and `--quiet`/`-q`. An unknown option, a missing or unwanted value, a value
// the option's reader refuses, and "-" as a file are usage problems, each named in the problem.

#include <getopt.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace k7 {

// Thrown by an option's handler for a value it cannot take; the text says why, and the parser
// puts the option's name before it ("--freq: 'abc' is not a number").
class OptionValueProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number option's value, read as the window reads its edits.
double NumberValue(const char* value);
std::int32_t WholeNumberValue(const char* value);
// The text of a number option whose reader parses it later (the join's sine edits), checked now.
std::string NumberText(const char* value);

// A file option's value. "-" names no file: the commands read and write files they can seek in
// and rename into place, never standard input or output; nor does an empty value.
std::string FileValue(const char* value);

// One of `choices` ("list", "labels", ...).
std::string ChoiceValue(const char* value, const std::vector<std::string_view>& choices);

// Prints `text` (a help, the version) on standard output and ends the program: 0, or 1 with the
// reason on standard error when it did not all get there (a full disk, an output closed at start).
[[noreturn]] void PrintAndExit(std::string_view text);

// "kolbrane7-cli VERSION" and a line end.
std::string VersionText();

struct CommandLine {
  std::vector<std::string> operands;
  std::string problem;  // empty when every option and operand was taken
  bool quiet = false;   // --quiet: no log lines
};

// Parses argv[1..] against `options`; `handle` takes each option's code and argument and may
// throw OptionValueProblem (or PlatformError, whose text is then the problem's). The codes 'h',
// 'V', 'v' and 'q' are the parser's own.
CommandLine ParseCommandOptions(int argc, char** argv, std::vector<option> options, std::string_view helpText,
                                const std::function<void(int, const char*)>& handle);

}  // namespace k7
