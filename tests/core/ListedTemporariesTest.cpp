// Listed temporary files against fatal signals in a program with more than one thread, where
// the kernel hands the signal to whichever thread does not hold it back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/ListedTemporaries.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

namespace fs = std::filesystem;

// In a child process with a second thread, makes and removes listed files in `directory` without
// end; returns its id once it has begun.
pid_t StartMakingFiles(const fs::path& directory) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    RemoveListedFilesOnFatalSignals();
    std::thread([] {
      for (;;) ::pause();
    }).detach();
    ::close(ready[0]);
    if (::write(ready[1], "r", 1) != 1) ::_exit(127);
    for (long i = 0;; ++i) {
      const std::string path = (directory / ("f" + std::to_string(i))).string();
      int slot = -1;
      FileHandle file = CreateListedFile(path, 0600, slot);
      file.Close();
      ::unlink(path.c_str());
      Unlist(slot);
    }
  }
  ::close(ready[1]);
  char byte = 0;
  const bool started = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return started ? pid : -1;
}

TEST(ListedTemporaries, ASignalToAnotherThreadWhileAFileIsMadeLeavesNothing) {
  test::TempDir dir;
  std::mt19937 random(7);
  for (int run = 0; run < 30; ++run) {
    const fs::path directory = dir.path() / std::to_string(run);
    fs::create_directory(directory);
    const pid_t pid = StartMakingFiles(directory);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 5000));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "run " << run;
    EXPECT_TRUE(fs::is_empty(directory)) << "run " << run << " left " << fs::directory_iterator(directory)->path();
  }
}

}  // namespace
}  // namespace k7
