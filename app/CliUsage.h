#pragma once
// The command-line program's answer to words it cannot take: the problem and the usage text on
// standard error, and the exit status for a usage error.

#include <iostream>
#include <string_view>

namespace k7 {

inline constexpr int kExitUsage = 2;

inline int ReportUsageError(std::string_view problem, std::string_view usage) {
  std::cerr << "kolbrane7-cli: " << problem << "\n" << usage;
  return kExitUsage;
}

}  // namespace k7
