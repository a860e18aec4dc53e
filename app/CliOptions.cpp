/*
 * Turns a command's argv into settings and operands, with refusals handed back as text instead of
 * printed. ParseCommandOptions runs getopt_long over the command's options plus the shared ones
 * and passes each command option to the handler. The value readers below turn a bad value into an
 * exception, which the loop catches and stores in CommandLine::problem with the option's name in
 * front. getopt keeps its position in global variables, so two parses must not overlap.
 */
#include "app/CliOptions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/StandardOutput.h"
#include "core/Numbers.h"
#include "core/PlatformError.h"
#include "core/ProcessSetup.h"

namespace k7 {
namespace {

constexpr const char* kStandardStreamRefused =
    "'-' names no file: standard input and output are not read or written as wave or marks files "
    "(name a file, ./- for one called -)";

// Why getopt_long refused the element `word`: its option's name and what is wrong with it.
std::string RefusalText(std::string_view word, int shortOption, const std::vector<option>& options) {
  if (!word.starts_with("--")) return "unknown option '-" + std::string(1, static_cast<char>(shortOption)) + "'";
  const std::size_t equals = word.find('=');
  // For "--freq=3" equals is 6, so 4 characters from position 2 give "freq"; without '=' the rest
  // of the word is taken.
  const std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
  std::vector<const option*> matches;
  for (const option& candidate : options) {
    // The list ends in getopt's all-null entry, and a string_view must not be built from a null
    // name.
    if (candidate.name == nullptr) continue;
    // An exact name beats longer ones that begin with it: "--tag" means tag even where "--tags"
    // exists, so prefix matches gathered so far are dropped.
    if (name == candidate.name) {
      matches.assign(1, &candidate);
      break;
    }
    if (std::string_view(candidate.name).starts_with(name)) matches.push_back(&candidate);
  }
  const std::string quoted = "'--" + std::string(name) + "'";
  if (matches.empty()) return "unknown option " + quoted;
  if (matches.size() > 1) {
    std::string names;
    for (const option* match : matches) names += std::string(names.empty() ? "" : ", ") + "--" + match->name;
    return "option " + quoted + " is ambiguous (" + names + ")";
  }
  const std::string full = "'--" + std::string(matches.front()->name) + "'";
  // The name is known and unique here, so the fault lies in the value: one given where none is
  // taken, or one missing.
  if (matches.front()->has_arg == no_argument) return "option " + full + " takes no value";
  return "option " + full + " needs a value";
}

}  // namespace

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void PrintAndExit(std::string_view text) { std::exit(PrintToStandardOutput(text)); }

std::string VersionText() { return std::string("kolbrane7-cli ") + KOLBRANE7_VERSION + "\n"; }

double NumberValue(const char* value) {
  try {
    return StrToFloat(value);
  } catch (const PlatformError&) {
    throw OptionValueProblem("'" + std::string(value) + "' is not a number");
  }
}

std::int32_t WholeNumberValue(const char* value) {
  try {
    return StrToInt(value);
  } catch (const PlatformError&) {
    throw OptionValueProblem("'" + std::string(value) + "' is not a whole number");
  }
}

std::string NumberText(const char* value) {
  // Called for its exception alone; the number is dropped and the text goes back as typed.
  NumberValue(value);
  return value;
}

std::string FileValue(const char* value) {
  if (std::strcmp(value, "-") == 0) throw OptionValueProblem(kStandardStreamRefused);
  // Empty is what an unset variable gives: neither the working directory nor the default file.
  if (*value == '\0') throw OptionValueProblem("an empty name names no file");
  return value;
}

std::string ChoiceValue(const char* value, const std::vector<std::string_view>& choices) {
  std::string names;
  for (const std::string_view choice : choices) {
    if (choice == value) return value;
    // Names are collected during the search, so a failed search already holds the full list for
    // the message.
    names += std::string(names.empty() ? "" : ", ") + std::string(choice);
  }
  throw OptionValueProblem("'" + std::string(value) + "' is none of " + names);
}

CommandLine ParseCommandOptions(int argc, char** argv, std::vector<option> options, std::string_view helpText,
                                const std::function<void(int, const char*)>& handle) {
  options.push_back({"help", no_argument, nullptr, 'h'});
  options.push_back({"version", no_argument, nullptr, 'V'});
  options.push_back({"quiet", no_argument, nullptr, 'q'});
  // getopt_long is given no count and stops at this zero entry, so it must stay last.
  options.push_back({nullptr, 0, nullptr, 0});
  CommandLine line;
  opterr = 0;
  optind = 1;
  int index = -1;
  // The leading ':' makes getopt_long return ':' for a missing value instead of '?'. Short options
  // leave index untouched, hence the reset to -1 after each round.
  for (int code, before = optind; (code = getopt_long(argc, argv, ":hVvq", options.data(), &index)) != -1;
       index = -1, before = optind) {
    if (code == 'h') PrintAndExit(helpText);
    if (code == 'V' || code == 'v') PrintAndExit(VersionText());
    if (code == '?' || code == ':') {
      // Within a cluster of short options ("-xq") optind stays on it until its last letter, so
      // argv[optind - 1] is then the word before it.
      const char* word = optind == before ? argv[optind] : argv[optind - 1];
      line.problem = RefusalText(word, optopt, options);
      return line;
    }
    if (code == 'q') {
      line.quiet = true;
      continue;
    }
    try {
      handle(code, optarg);
    } catch (const OptionValueProblem& problem) {
      // index is valid here: the short letters h, V, v and q are handled above, so a code that
      // reaches the handler came from a long option.
      line.problem = std::string("--") + options[static_cast<std::size_t>(index)].name + ": " + problem.what();
      return line;
    } catch (const PlatformError& problem) {
      // A handler that reads its number as the window does (StrToInt) refuses it in the window's words.
      line.problem = std::string("--") + options[static_cast<std::size_t>(index)].name + ": " + problem.what();
      return line;
    }
  }
  // getopt_long has moved the operands behind the options by now, so the words from optind on are
  // the operands even if they were typed between options.
  line.operands.assign(argv + optind, argv + argc);
  for (const std::string& operand : line.operands) {
    if (operand == "-") line.problem = kStandardStreamRefused;
  }
  return line;
}

}  // namespace k7
