#include "core/LatestFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/WaveFixture.h"

namespace k7 {
namespace {

// The writer's files are the program's own: a link standing at one's name (to another of them,
// to a file of the user's, to nothing) is replaced by the file, never written through.
TEST(LatestFileWriter, ALinkAtTheNameIsReplacedNotWrittenThrough) {
  test::TempDir dir;
  const std::string other = dir.File("other.table");
  const test::Bytes kept = {'k', 'e', 'p', 't'};
  test::WriteFile(other, kept);
  const std::string targets[] = {other, dir.File("missing")};
  for (const std::string& target : targets) {
    const std::string path = dir.File("mine.table");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(target, path);
    {
      LatestFileWriter writer;
      writer.Write(path, "new");
      writer.Flush();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << target;
    EXPECT_EQ(test::ReadFile(path), (test::Bytes{'n', 'e', 'w'})) << target;
    EXPECT_EQ(test::ReadFile(other), kept) << target;
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  }
}

// A removal is a write in its turn; what cannot be written (a directory at the name) is left
// as it stands and reported once, by path and errno.
TEST(LatestFileWriter, RemovesInTurnAndReportsWhatFailed) {
  test::TempDir dir;
  const std::string gone = dir.File("gone.table");
  const std::string taken = dir.File("taken.table");
  std::filesystem::create_directories(taken + "/inside");
  LatestFileWriter writer;
  writer.Write(gone, "first");
  writer.Remove(gone);
  writer.Write(taken, "lost");
  writer.Flush();
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(taken + "/inside"));
  const std::vector<WriteFailure> failures = writer.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Path, taken);
  EXPECT_NE(failures[0].Error, 0);
  EXPECT_TRUE(writer.TakeFailures().empty());
  writer.Remove(taken);  // a directory is not the writer's to remove
  writer.Flush();
  EXPECT_TRUE(std::filesystem::exists(taken + "/inside"));
}

// A write that fails (a full disk; a directory at the name here) holds back what was handed
// after it, so that a file is never on disk before one handed earlier: Retry tries it first.
TEST(LatestFileWriter, AFailedWriteHoldsBackLaterOnesUntilRetried) {
  test::TempDir dir;
  const std::string first = dir.File("first.table");
  const std::string second = dir.File("second.table");
  std::filesystem::create_directories(first + "/inside");
  LatestFileWriter writer;
  writer.Write(first, "1");
  writer.Write(second, "2");
  writer.Flush();
  EXPECT_FALSE(std::filesystem::exists(second));
  writer.Retry();
  writer.Flush();
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(writer.TakeFailures().size(), 2u);  // reported at each try
  std::filesystem::remove_all(first);
  writer.Retry();
  writer.Flush();
  EXPECT_EQ(test::ReadFile(first), (test::Bytes{'1'}));
  EXPECT_EQ(test::ReadFile(second), (test::Bytes{'2'}));
  EXPECT_TRUE(writer.TakeFailures().empty());
  // A file that cannot be removed holds nothing back.
  std::filesystem::remove(first);
  std::filesystem::create_directories(first + "/inside");
  writer.Remove(first);
  writer.Write(second, "3");
  writer.Flush();
  EXPECT_EQ(test::ReadFile(second), (test::Bytes{'3'}));
  EXPECT_EQ(writer.TakeFailures().size(), 1u);
}

}  // namespace
}  // namespace k7
