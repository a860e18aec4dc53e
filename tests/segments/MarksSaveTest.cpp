/*
 * Saves segment tables held by a fake toolkit through SaveMarksFile and checks what reaches the
 * disk, the log and the error box. A test sets rows in the toolkit, saves to a path in its own
 * temporary directory, then reads the bytes back. The refusal tests look at the box's text and at
 * the directory's entries as well, so that a save which reports failure but still touches a file
 * does not pass.
 */
#include "segments/MarksSave.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/Messages.h"
#include "support/FakeToolkit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;

class MarksSaveTest : public testing::Test {
 protected:
  // Only the name is set and no file is created: a test that needs the recording on disk has to
  // write it itself.
  MarksSaveTest() { toolkit.openFileName = dir.File("take.wav"); }
  std::string Text(const std::string& path) {
    const test::Bytes bytes = test::ReadFile(path);
    return {bytes.begin(), bytes.end()};
  }

  test::TempDir dir;
  test::FakeToolkit toolkit;
};

// A row of length 0 is a cut point to a label file's reader: the file leaves it out and the log
// says which.
TEST_F(MarksSaveTest, ALabelFileLeavesOutARowOfLengthZeroAndLogsIt) {
  // Rows are indexed from 0 here but counted from 1 in the log, so the empty row at index 1 is
  // logged as "row 2".
  toolkit.SetRow(0, "WRITE", "0", "1000", "one");
  toolkit.SetRow(1, "WRITE", "1000", "1000", "empty");
  toolkit.SetRow(2, "WRITE", "1500", "2000", "two");
  const std::string path = dir.File("labels.txt");
  SaveMarksFile(toolkit, path, MarksFormat::Labels);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{path, "row 2 has length 0 and holds no sound: left out, since a "
                                                         "label file would read it as a cut point"}));
  EXPECT_EQ(Text(path), "0.000000\t1.000000\tone\n1.500000\t2.000000\ttwo\n");
}

TEST_F(MarksSaveTest, ACueSheetNamesTheSourceBesideIt) {
  toolkit.SetRow(0, "WRITE", "0", "61500", "intro");
  const std::string path = dir.File("take.cue");
  SaveMarksFile(toolkit, path, MarksFormat::Cue);
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_NE(Text(path).find("FILE \"take.wav\" WAVE"), std::string::npos) << Text(path);
  // A CUE index counts minutes, seconds and frames of 1/75 second, so a start of 0 ms prints as
  // 00:00:00.
  EXPECT_NE(Text(path).find("INDEX 01 00:00:00"), std::string::npos) << Text(path);
}

TEST_F(MarksSaveTest, ATargetThatCannotBeWrittenGetsABoxNamingItAndNothingIsLeft) {
  toolkit.SetRow(0, "WRITE", "0", "1000", "one");
  const std::string path = dir.File("absent/labels.txt");
  SaveMarksFile(toolkit, path, MarksFormat::Labels);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{std::string(msg::kCannotWriteOutput) + "\n" + path +
                                                  ": No such file or directory",
                                              std::string(msg::kErrorTitle), BoxIcon::None}}));
  // An empty listing shows that the missing directory was not created and that no partial file
  // stayed behind.
  EXPECT_EQ(test::EntryNames(dir.path()), std::vector<std::string>{});
}

// The recording the marks are of is never replaced by them, under its own name or another link.
TEST_F(MarksSaveTest, TheSourceIsNeverReplaced) {
  const std::string source = toolkit.openFileName;
  test::WriteFile(source, test::Bytes{'w', 'a', 'v', 'e'});
  const std::string linked = dir.File("linked.wav");
  std::filesystem::create_symlink(source, linked);
  // The fixture numbers no rows, and a line of the list format begins with the row's number, so it
  // is set by hand before that format is tried.
  toolkit.SetCellText(0, 0, "1");
  toolkit.SetRow(0, "WRITE", "0", "1000", "one");
  for (const std::string& target : {source, linked}) {
    for (const MarksFormat format : {MarksFormat::List, MarksFormat::Labels, MarksFormat::Cue}) {
      // Boxes pile up across saves; clearing them makes the count of one below belong to this
      // target and format alone.
      toolkit.boxes.clear();
      SaveMarksFile(toolkit, target, format);
      ASSERT_EQ(toolkit.boxes.size(), 1u) << target;
      EXPECT_TRUE(toolkit.boxes[0].text.ends_with("\n" + target + ": it is the source being read"))
          << toolkit.boxes[0].text;
      EXPECT_EQ(test::ReadFile(source), (test::Bytes{'w', 'a', 'v', 'e'}));
    }
  }
  // The link is still there, and no temporary file is left beside it.
  EXPECT_EQ(test::EntryNames(dir.path()), (std::vector<std::string>{"linked.wav", "take.wav"}));
}

// A link another user left in a shared directory such as /tmp (sticky, writable by all) is not
// followed, as the kernel's protected_symlinks refuses it: it could name any file of ours.
TEST_F(MarksSaveTest, AnotherUsersLinkInASharedDirectoryIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const std::filesystem::path shared = dir.path() / "shared";
  std::filesystem::create_directory(shared);
  // The mode is set by chmod because the one given at creation is cut by the umask, which commonly
  // removes the write bit for others.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string mine = dir.File("mine.txt");
  test::WriteFile(mine, test::Bytes{'k', 'e', 'e', 'p'});
  const std::string planted = (shared / "marks.txt").string();
  std::filesystem::create_symlink(mine, planted);
  constexpr uid_t kNobody = 65534;
  // lchown changes the owner of the link itself; chown would follow it and give away mine.txt
  // instead.
  ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
  toolkit.SetCellText(0, 0, "1");
  toolkit.SetRow(0, "WRITE", "0", "1000", "one");
  for (const MarksFormat format : {MarksFormat::List, MarksFormat::Labels, MarksFormat::Cue}) {
    toolkit.boxes.clear();
    SaveMarksFile(toolkit, planted, format);
    ASSERT_EQ(toolkit.boxes.size(), 1u);
    EXPECT_TRUE(toolkit.boxes[0].text.ends_with("\n" + planted + ": another user's link in a shared directory, not followed"))
        << toolkit.boxes[0].text;
    EXPECT_EQ(test::ReadFile(mine), (test::Bytes{'k', 'e', 'e', 'p'}));
    // A save that put a new file in the link's place would leave mine.txt intact and pass the
    // check above, so the link itself is checked too.
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
  }
  EXPECT_EQ(test::EntryNames(dir.path()), (std::vector<std::string>{"mine.txt", "shared"}));
}

}  // namespace
}  // namespace k7
