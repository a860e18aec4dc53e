// The command line's table of any number of rows: the peak memory of kolbrane7-cli beside that
// of `info` on the same source (the program's own), for a split of 10,000 label rows into
// files and for a million labels read and printed back by `marks`. Goal: at most 1 KiB a row
// above `info`; the sound is never held, whatever the rows. A 64 MiB file of two-byte lines,
// more rows than the table takes, is refused within 512 MiB.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The peak resident memory of one run of the program with `arguments`, in KiB; -1 when it did
// not exit with `exitStatus`.
long PeakKib(const std::vector<std::string>& arguments, int exitStatus = 0) {
  std::vector<std::string> words{KOLBRANE7_CLI};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != exitStatus) return -1;
  return usage.ru_maxrss;
}

// `rows` labels of 5 ms each, 10 ms apart, named by their index.
void WriteLabels(const fs::path& path, int rows) {
  std::ofstream out(path);
  for (int i = 0; i < rows; ++i) {
    out << i / 100 << '.' << (i % 100) / 10 << (i % 10) << "0\t" << i / 100 << '.' << (i % 100) / 10 << (i % 10)
        << "5\tr" << i << '\n';
  }
}

void Report(const char* what, long peak, long baseline, int rows) {
  if (peak < 0) {
    std::cout << what << ": failed\n";
    return;
  }
  const double perRow = static_cast<double>(peak - baseline) * 1024.0 / rows;
  std::cout << what << ": peak " << peak << " KiB, " << perRow << " bytes a row above info"
            << (perRow <= 1024.0 ? "" : "  ** over the goal of 1 KiB a row") << '\n';
}

}  // namespace

int main() {
  const fs::path where = fs::temp_directory_path() / ("kolbrane7-many-rows-" + std::to_string(getpid()));
  fs::create_directories(where / "out");
  const std::string source = (where / "source.wav").string();
  // A million rows 10 ms apart need 10,000 s of sound: 8000 Hz 16-bit mono, sparse (silence).
  k7::test::WaveRecipe mono;
  mono.channels = 1;
  mono.sampleRate = 8000;
  k7::bench::WriteLargeWave(source, 2ull * 8000 * 10010, true, {}, mono);
  const long baseline = PeakKib({"info", source});
  std::cout << "info: peak " << baseline << " KiB\n";
  WriteLabels(where / "10k.txt", 10000);
  Report("split of 10,000 labels", PeakKib({"split", "--quiet", "--labels", (where / "10k.txt").string(), "--out",
                                          (where / "out").string(), source}),
         baseline, 10000);
  WriteLabels(where / "1m.txt", 1000000);
  Report("marks --to labels of 1,000,000 labels",
         PeakKib({"marks", "--to", "labels", "--labels", (where / "1m.txt").string(), source}), baseline, 1000000);
  {
    std::ofstream shortLines(where / "short.txt");
    for (int i = 0; i < 32 << 20; ++i) shortLines << "1\n";
  }
  constexpr long kShortLinesGoalKib = 512 << 10;
  const long refused = PeakKib({"marks", "--to", "labels", "--labels", (where / "short.txt").string(), source}, 1);
  std::cout << "64 MiB of two-byte lines, refused: "
            << (refused < 0 ? std::string("not refused") : "peak " + std::to_string(refused) + " KiB")
            << (refused >= 0 && refused <= kShortLinesGoalKib ? "" : "  ** over the goal of 512 MiB") << '\n';
  fs::remove_all(where);
  return 0;
}
