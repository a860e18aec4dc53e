#include "app/CliOptions.h"

#include <cstdlib>

#include "app/StandardOutput.h"

namespace k7 {

std::optional<std::vector<std::string>> ParseCommandOptions(int argc, char** argv, std::vector<option> options,
                                                            std::string_view helpText,
                                                            const std::function<void(int, const char*)>& handle) {
  options.push_back({"help", no_argument, nullptr, 'h'});
  options.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  optind = 1;
  for (int code; (code = getopt_long(argc, argv, ":h", options.data(), nullptr)) != -1;) {
    if (code == 'h') {
      std::exit(PrintToStandardOutput(helpText));
    }
    if (code == '?' || code == ':') return std::nullopt;
    handle(code, optarg);
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

}  // namespace k7
