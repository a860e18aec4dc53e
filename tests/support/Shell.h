#pragma once
// Running the command-line program and the audio tools (sox, ffmpeg, shntool) from tests.

#include <sys/wait.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace k7::test {

struct Shell {
  int status;
  std::string out;
};

// Runs `command` with sh, standard output captured, standard error dropped unless redirected.
inline Shell Sh(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = ::pclose(pipe);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

inline bool Have(const char* tool) { return Sh(std::string("command -v ") + tool).status == 0; }

// The first of `tools` that is not installed, for a test to skip naming it; nothing when all are.
inline std::optional<std::string> MissingTool(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (!Have(tool)) return tool;
  }
  return std::nullopt;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace k7::test
