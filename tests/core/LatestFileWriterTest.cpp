#include "core/LatestFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace k7
