// Output files through the writers that make them: a file that appears at the target while
// they write, the permission each kind of file ends with, and a list file's target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include "session/EditorState.h"
#include "core/AtomicOutputFile.h"
#include "core/Messages.h"
#include "join/JoinWriter.h"
#include "segments/ListFile.h"
#include "session/Joining.h"
#include "session/Splitting.h"
#include "split/SegmentWriter.h"
#include "support/FakeToolkit.h"
#include "support/FileSizeLimit.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

namespace fs = std::filesystem;

// Another program acts the moment the writer logs a line that starts with `cue`, while the
// output is written, without depending on timing: by default it creates a file at `target`.
class IntrudingToolkit : public test::FakeToolkit {
 public:
  void AppendLine(Pane pane, std::string_view line) override {
    FakeToolkit::AppendLine(pane, line);
    if (!cue.empty() && pane == Pane::Log && line.starts_with(cue)) {
      cue.clear();
      intrude();
    }
  }

  static inline const test::Bytes kIntruder = test::Bytes(7, 'i');
  std::string cue;
  std::string target;
  std::function<void()> intrude = [this] { test::WriteFile(target, kIntruder); };
};

class OutputFileTest : public testing::Test {
 protected:
  // A one-second source, open in the window, whose directory is the one written to.
  OutputFileTest() {
    test::WriteFile(source, OneSecond());
    toolkit.openFileName = source;
    toolkit.shownDirectory = dir.path().string();
    for (int row = 0; row < 100; ++row) toolkit.SetCellText(0, row, std::to_string(row + 1));
  }

  static test::Bytes OneSecond() {
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(176400);
    return test::BuildWave(recipe);
  }
  // A split of one row titled "a"; a join of the source alone.
  void Split() {
    toolkit.SetRow(0, "WRITE", "0", "500", "a");
    RunSplit(state, toolkit, {});
  }
  void AddSourceToJoin() {
    state.GridWidth = 440;
    toolkit.openAnswers.push_back(source);
    ChooseJoinFile(state, toolkit);
  }
  void WriteJoin(const std::string& target) {
    JoinOptions options;
    options.OutputPath = target;
    WriteJoinedFile(state, toolkit, options);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const test::Box& box : toolkit.boxes) texts.push_back(box.text);
    return texts;
  }
  bool AnyTemporary() const {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename().string().find(".k7part-") != std::string::npos) return true;
    }
    return false;
  }

  test::TempDir dir;
  std::string source = dir.File("source.wav");
  EditorState state;
  IntrudingToolkit toolkit;
};

struct RaceCase {
  const char* name;
  bool join;
  bool extendedMode;
};

class FileAppearingDuringTheWrite : public OutputFileTest, public testing::WithParamInterface<RaceCase> {};

TEST_P(FileAppearingDuringTheWrite, IsKeptUnlessInTheExtendedMode) {
  const RaceCase& race = GetParam();
  state.ExtendedMode = race.extendedMode;
  toolkit.target = dir.File("a.wav");
  if (race.join) {
    AddSourceToJoin();
    // The join's own "+File Open" comes after its output is opened.
    toolkit.cue = "+File Open";
    WriteJoin(toolkit.target);
  } else {
    toolkit.cue = "+check c0=";
    Split();
  }

  const test::Bytes written = test::ReadFile(toolkit.target);
  if (race.extendedMode) {
    EXPECT_TRUE(toolkit.boxes.empty());
    EXPECT_NE(written, IntrudingToolkit::kIntruder);
  } else {
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{std::string(msg::kOutputExists)});
    EXPECT_EQ(toolkit.boxes.front().title, msg::kJapaneseErrorTitle);
    EXPECT_EQ(written, IntrudingToolkit::kIntruder);
    EXPECT_NE(toolkit.log.back(), "^finished");
  }
  EXPECT_FALSE(AnyTemporary());
}

INSTANTIATE_TEST_SUITE_P(Writers, FileAppearingDuringTheWrite,
                         testing::Values(RaceCase{"split", false, false}, RaceCase{"splitExtended", false, true},
                                         RaceCase{"join", true, false}, RaceCase{"joinExtended", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The permission bits of a file, and a umask for the length of a test.
fs::perms PermissionsOf(const std::string& path) { return fs::status(path).permissions(); }

// A link that someone puts at the target while it is written is replaced, not written through,
// and the file it names lends the output none of its bits: else anyone who may write the
// directory could make the output theirs to change.
TEST_P(FileAppearingDuringTheWrite, AsALinkLendsTheOutputNoBits) {
  const RaceCase& race = GetParam();
  if (!race.extendedMode) GTEST_SKIP() << "a file kept in place is the other test's";
  state.ExtendedMode = true;
  const std::string target = dir.File("a.wav");
  const std::string named = dir.File("everyones.wav");
  test::WriteFile(named, IntrudingToolkit::kIntruder);
  fs::permissions(named, fs::perms::all);
  toolkit.intrude = [&] { fs::create_symlink(named, target); };
  if (race.join) {
    AddSourceToJoin();
    toolkit.cue = "+File Open";
    WriteJoin(target);
  } else {
    toolkit.cue = "+check c0=";
    Split();
  }

  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_EQ(fs::symlink_status(target).permissions() & fs::perms::others_write, fs::perms::none);
  EXPECT_EQ(test::ReadFile(named), IntrudingToolkit::kIntruder);
}

class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

using fs::perms;

// Every output starts from what a plain open gives (the umask's say for a new file, the bits
// of a replaced one); a wave file's owner may always read and write it.
struct PermissionCase {
  const char* name;
  mode_t umask;
  std::optional<perms> replaced;  // the bits of a file standing at the target
  perms wave;
  perms list;
  friend void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }
};

constexpr perms kOwner = perms::owner_read | perms::owner_write;

class OutputPermissions : public OutputFileTest, public testing::WithParamInterface<PermissionCase> {};

// Until it is renamed into place an output is its owner's alone: someone else who opened it
// then could read it, or write into it, after its bits are set, and it may replace a private file.
TEST_P(OutputPermissions, StartFromWhatAPlainOpenGivesOnceWritten) {
  const PermissionCase& c = GetParam();
  const Umask mask(c.umask);
  // The extended mode replaces a file standing at a segment's target.
  state.ExtendedMode = true;
  const std::string wave = dir.File("a.wav");
  const std::string joined = dir.File("joined.wav");
  const std::string list = source + ".txt";
  if (c.replaced) {
    for (const std::string& path : {wave, joined, list}) {
      test::WriteFile(path, test::Bytes(3, 'x'));
      fs::permissions(path, *c.replaced);
    }
  }
  std::vector<perms> whileWritten;
  toolkit.intrude = [&] {
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename().string().find(".k7part-") != std::string::npos) {
        whileWritten.push_back(PermissionsOf(entry.path().string()));
      }
    }
  };

  toolkit.cue = "+check c0=";
  Split();
  AddSourceToJoin();
  // The join's own "+File Open" comes after its output is opened.
  toolkit.cue = "+File Open";
  WriteJoin(joined);
  SaveListFile(toolkit, list);

  EXPECT_TRUE(toolkit.boxes.empty());
  const perms ownersAlone = kOwner & ~static_cast<perms>(c.umask);
  EXPECT_EQ(whileWritten, std::vector<perms>({ownersAlone, ownersAlone}));
  EXPECT_EQ(PermissionsOf(wave), c.wave);
  EXPECT_EQ(PermissionsOf(joined), c.wave);
  EXPECT_EQ(PermissionsOf(list), c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputPermissions,
    testing::Values(
        PermissionCase{"NewUnderUmask022", 022, std::nullopt, kOwner | perms::group_read | perms::others_read,
                       kOwner | perms::group_read | perms::others_read},
        PermissionCase{"NewUnderUmask027", 027, std::nullopt, kOwner | perms::group_read, kOwner | perms::group_read},
        // A umask that leaves the owner nothing still gives a wave file's owner read and write.
        PermissionCase{"NewUnderUmask277", 0277, std::nullopt, kOwner, perms::owner_read},
        PermissionCase{"ReplacingPrivate", 022, kOwner, kOwner, kOwner},
        PermissionCase{"ReplacingOthersRead", 077, kOwner | perms::others_read, kOwner | perms::others_read,
                       kOwner | perms::others_read},
        // The owner may write it but not read it: a wave file gives back the read.
        PermissionCase{"ReplacingWriteOnly", 022, perms::owner_write | perms::group_read, kOwner | perms::group_read,
                       perms::owner_write | perms::group_read}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputFileTest, AListFileTargetIsJudgedAsAPlainOpenWould) {
  toolkit.SetRow(0, "WRITE", "0", "500", "a");
  const std::string list = source + ".txt";

  fs::create_directory(list);
  SaveListFile(toolkit, list);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(msg::kCannotOpenList) + "\n" + list + ": Is a directory"});
  EXPECT_TRUE(toolkit.log.empty());
  EXPECT_TRUE(fs::is_directory(list));

  // A link is written through: the file it names gets the list, the link stays.
  fs::remove(list);
  test::WriteFile(dir.File("kept.txt"), test::Bytes(3, 'k'));
  fs::create_symlink("kept.txt", list);
  SaveListFile(toolkit, list);
  EXPECT_TRUE(fs::is_symlink(list));
  const test::Bytes saved = test::ReadFile(dir.File("kept.txt"));
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "1 WRITE 0 500 a\r\n");
  EXPECT_FALSE(AnyTemporary());
}

// A hole that cannot be made is a failed write with its reason, never one without ("Success").
struct HoleCase {
  const char* name;
  std::int64_t size;
  rlim_t fileSizeLimit;
};

class HoleFailure : public testing::TestWithParam<HoleCase> {};

TEST_P(HoleFailure, IsAFailedWriteThatSaysWhy) {
  test::TempDir dir;
  AtomicOutputFile output(dir.File("out.wav"), {});
  ASSERT_TRUE(output.valid());
  output.Write("RIFF", 4);
  {
    test::FileSizeLimit limit(GetParam().fileSizeLimit);
    output.SkipZeros(GetParam().size);
  }
  EXPECT_TRUE(output.failed());
  EXPECT_EQ(output.error(), EFBIG);
  EXPECT_EQ(output.Commit(), AtomicOutputFile::CommitResult::WriteFailed);
  EXPECT_EQ(output.error(), EFBIG);
}

INSTANTIATE_TEST_SUITE_P(OutputFile, HoleFailure,
                         testing::Values(HoleCase{"pastTheSizeLimit", std::int64_t{4} << 20, 65536},
                                         HoleCase{"pastTheLargestOffset", std::numeric_limits<std::int64_t>::max() - 2,
                                                  RLIM_INFINITY},
                                         HoleCase{"pastTwoToThe62", std::int64_t{1} << 62, RLIM_INFINITY}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
