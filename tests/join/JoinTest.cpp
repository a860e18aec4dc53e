/*
 * Takes the join from adding files to the list up to the finished output, and checks the bytes on
 * disk, the grid cells, the message boxes and the log. Tests build inputs from a WaveRecipe in a
 * temporary directory, put them on state.Joins through AddJoinFile, then call WriteJoinedFile with
 * options that name the target and the rewrite. The list keeps what was read when a file was
 * added, while the write opens the inputs again; several tests change a file or an entry between
 * the two steps. The list, the log, the boxes and the output outlive a call, so tests with several
 * writes reset those they check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "core/Bytes.h"
#include "session/EditorState.h"
#include "core/PlatformError.h"
#include "join/JoinWriter.h"
#include "join/SampleRewrite.h"
#include "session/Joining.h"
#include "support/FakeToolkit.h"
#include "support/FifoWait.h"
#include "support/FileSizeLimit.h"
#include "support/ReferenceSine.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Box;
using test::Bytes;
using Lines = std::vector<std::string>;

// GoogleTest makes a new fixture for each test, so the directory, the list and the fake toolkit's
// records start afresh. The parameterized classes further down derive from it to use the same
// helpers.
class JoinTest : public testing::Test {
 protected:
  JoinTest() { state.GridWidth = 440; }

  // A 16-bit file of `bytes` counting bytes starting at `seed`, added to the join list.
  std::string Add(const std::string& name, std::size_t bytes, std::uint32_t rate = 44100, std::uint16_t channels = 2,
                  std::uint8_t seed = 0) {
    test::WaveRecipe recipe;
    recipe.sampleRate = rate;
    recipe.channels = channels;
    recipe.data = test::CountingData(bytes);
    // The seed shifts the bytes, wrapping at 256, so that two inputs can be told apart in the
    // output: with seed 100 the data starts at 100, and the byte that was 156 becomes 0.
    for (auto& b : recipe.data) b = static_cast<std::uint8_t>(b + seed);
    const std::string path = dir.File(name);
    test::WriteFile(path, test::BuildWave(recipe));
    AddJoinFile(state, toolkit, path);
    return path;
  }
  void AddWave(const std::string& name, const test::WaveRecipe& recipe) {
    test::WriteFile(dir.File(name), test::BuildWave(recipe));
    AddJoinFile(state, toolkit, dir.File(name));
  }
  // No rewrite is chosen here, which makes a plain copy; a test sets the one it wants on its own
  // copy of the options.
  JoinOptions Options() {
    JoinOptions options;
    options.OutputPath = dir.File("joined.wav");
    return options;
  }
  Bytes Output() { return test::ReadFile(dir.File("joined.wav")); }
  bool OutputExists() { return std::filesystem::exists(dir.File("joined.wav")); }
  // Names everything in the directory, so a temporary file left behind shows up too. The names are
  // sorted because directory_iterator gives them in no set order.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Bytes DC 0B 00 00 give 0x0BDC, 3036. The top byte is cast before its shift: promoted to a
  // signed int, a byte of 0x80 or more would not fit once shifted by 24.
  static std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  }

  test::TempDir dir;
  EditorState state;
  test::FakeToolkit toolkit;
};

TEST_F(JoinTest, FirstAddSwitchesTheGridToTheJoinLayout) {
  const std::string path = Add("a.wav", 400);
  EXPECT_EQ(state.Joins.Count, 1);
  EXPECT_EQ(toolkit.CellText(1, 0), path);
  EXPECT_EQ(toolkit.CellText(2, 0), "44100");
  EXPECT_EQ(toolkit.CellText(3, 0), "2");
  EXPECT_EQ(toolkit.CellText(4, 0), "400");
  EXPECT_EQ((std::vector<int>{toolkit.ColWidth(0), toolkit.ColWidth(1), toolkit.ColWidth(2), toolkit.ColWidth(3),
                              toolkit.ColWidth(4)}),
            (std::vector<int>{25, 252, 45, 10, 70}));
  EXPECT_TRUE(toolkit.enabled.at(Control::WriteJoined));
  EXPECT_FALSE(toolkit.enabled.at(Control::OpenSource));
  EXPECT_TRUE(state.Joins.LayoutDone);
  // Reading one header logs 13 lines; the "+File Open" line belongs to the file choice and to the
  // write, not to the add itself.
  EXPECT_EQ(toolkit.log.size(), 13u);

  toolkit.SetColWidth(1, 200);  // a second add leaves the widths alone
  Add("b.wav", 800, 8000, 1);
  EXPECT_EQ(toolkit.ColWidth(1), 200);
  EXPECT_EQ(toolkit.CellText(2, 1), "8000");
  EXPECT_EQ(state.Joins.Entries[1].DataSize, 800u);
}

TEST_F(JoinTest, AnAddAfterClearingFillsRowZeroAndEnablesWritingAgain) {
  Add("a.wav", 400);
  Add("b.wav", 400);
  // Clearing also empties the join list and disables writing, so the next add counts from 0 again
  // and has to enable it anew.
  ClearSegmentTable(state, toolkit);
  EXPECT_FALSE(toolkit.enabled.at(Control::WriteJoined));
  const std::string path = Add("c.wav", 400);
  EXPECT_EQ(toolkit.CellText(1, 0), path);
  // Row 1 held b.wav before the clearing; a row left over from the old list would show here.
  EXPECT_EQ(toolkit.CellText(1, 1), "");
  EXPECT_TRUE(toolkit.enabled.at(Control::WriteJoined));
  EXPECT_EQ(toolkit.ColWidth(1), 252);
  EXPECT_EQ(state.Joins.Count, 1);
}

TEST_F(JoinTest, EntriesBeyondTheGridAreKeptAndAFullListRefusesMore) {
  const std::string path = Add("a.wav", 40);
  // The list takes the same path many times over: the first add and these 1023 make 1024 entries,
  // which fills it.
  for (int i = 1; i < 1024; ++i) AddJoinFile(state, toolkit, path);
  EXPECT_EQ(state.Joins.Count, 1024);
  EXPECT_EQ(state.Joins.Entries[100].FileName, path);
  EXPECT_TRUE(toolkit.boxes.empty());
  toolkit.log.clear();
  AddJoinFile(state, toolkit, path);
  EXPECT_EQ(state.Joins.Count, 1024);
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot add more than 1024 files to join", "ErrorMessage", BoxIcon::None}}));
  // The refusal comes before the file is read, as reading its header would have logged 13 lines.
  EXPECT_TRUE(toolkit.log.empty());
}

TEST_F(JoinTest, UnreadableFilesAreNotAdded) {
  AddJoinFile(state, toolkit, dir.File("absent.wav"));
  test::WaveRecipe recipe;
  recipe.fmtSize = 19;
  test::WriteFile(dir.File("bad.wav"), test::BuildWave(recipe));
  AddJoinFile(state, toolkit, dir.File("bad.wav"));
  EXPECT_EQ(state.Joins.Count, 0);
  // The first box names the path and the system's reason, the second only says what is wrong with
  // the fmt chunk. Both files go through the same call and neither changes the list.
  ASSERT_EQ(toolkit.boxes.size(), 2u);
  EXPECT_EQ(toolkit.boxes[0].text, "Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory");
  EXPECT_EQ(toolkit.boxes[1].text, "WaveFormAtex is bad");
  // The control was never switched either way, so it has no entry in the map at all; at() would
  // throw here.
  EXPECT_EQ(toolkit.enabled.count(Control::WriteJoined), 0u);
}

TEST_F(JoinTest, CancelledJoinFileChoiceOnlyLogs) {
  // An empty answer is a cancelled dialog. The "+File Open" line is logged even so.
  toolkit.openAnswers = {""};
  ChooseJoinFile(state, toolkit);
  EXPECT_EQ(toolkit.log, Lines{"+File Open"});
  EXPECT_EQ(state.Joins.Count, 0);
}

TEST_F(JoinTest, OneFileWithoutRewriteIsCopiedByteForByte) {
  // 300000 bytes are 75000 whole frames of 4 bytes, so nothing is cut off and the sizes in the
  // header stay those of the source.
  const std::string path = Add("a.wav", 300000);
  toolkit.log.clear();
  WriteJoinedFile(state, toolkit, Options());
  EXPECT_EQ(Output(), test::ReadFile(path));
  EXPECT_EQ(toolkit.log.front(), "+File Open");
  EXPECT_EQ(toolkit.log.back(), "^finished");
  // One "+File Open", the 13 header lines and "^finished"; a single input is opened and logged
  // once.
  EXPECT_EQ(toolkit.log.size(), 1u + 13u + 1u);
  // The rest of its bits are the umask's (see OutputPermissions).
  constexpr auto kOwner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  EXPECT_EQ(std::filesystem::status(dir.File("joined.wav")).permissions() & kOwner, kOwner);
}

TEST_F(JoinTest, TwoFilesUnderOneHeader) {
  Add("a.wav", 1000, 44100, 2, 0);
  Add("b.wav", 2000, 44100, 2, 100);
  toolkit.log.clear();
  WriteJoinedFile(state, toolkit, Options());
  const Bytes out = Output();
  ASSERT_EQ(out.size(), 44u + 3000u);
  // The RIFF size counts what follows its own field: 36 further header bytes and 3000 of data.
  EXPECT_EQ(Le32(out, 4), 3036u);
  EXPECT_EQ(Le32(out, 40), 3000u);
  EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 1044), test::CountingData(1000));
  // The first byte of b.wav, 0 plus its seed of 100, comes right after the 1000 bytes of a.wav
  // with no second header between them.
  EXPECT_EQ(out[1044], 100);
  EXPECT_EQ(std::count(toolkit.log.begin(), toolkit.log.end(), "+File Open"), 2);
}

TEST_F(JoinTest, AFormatMismatchWritesNothing) {
  Add("a.wav", 1000);
  Add("b.wav", 1000, 48000);
  test::WriteFile(dir.File("joined.wav"), Bytes(7, 1));
  // With the extended mode on, the existing joined.wav is no obstacle, so the mismatch alone has
  // to stop the join.
  state.ExtendedMode = true;
  WriteJoinedFile(state, toolkit, Options());
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Data format isn't same", "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(Output(), Bytes(7, 1));
  EXPECT_NE(toolkit.log.back(), "^finished");
  // The earlier output keeps its 7 bytes and no temporary file stays beside it, although the
  // mismatch only concerns the second input.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.wav", "b.wav", "joined.wav"}));
}

TEST_F(JoinTest, AnExistingOutputIsRefusedOutsideTheExtendedModeAndReplacedWholeInIt) {
  Add("a.wav", 1000);
  test::WriteFile(dir.File("joined.wav"), Bytes(100000, 1));
  WriteJoinedFile(state, toolkit, Options());
  EXPECT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].title, "エラー");
  EXPECT_EQ(Output().size(), 100000u);
  state.ExtendedMode = true;
  WriteJoinedFile(state, toolkit, Options());
  // 44 + 1000 bytes: nothing of the longer earlier file is left after the new data.
  EXPECT_EQ(Output().size(), 1044u);
}

// Even where existing files are written over, a join never replaces a file it reads, under its
// own name or through a hard or symbolic link.
TEST_F(JoinTest, AnInputIsNeverTheOutput) {
  // Without this the three outputs would be refused merely because they exist, and the check
  // against the inputs would go untested.
  state.ExtendedMode = true;
  const std::string a = Add("a.wav", 1000);
  Add("b.wav", 1000);
  const test::Bytes before = test::ReadFile(a);
  std::filesystem::create_hard_link(a, dir.File("hard.wav"));
  std::filesystem::create_symlink(a, dir.File("soft.wav"));
  // The hard link is the case that comparing or resolving paths cannot catch: it is a name of its
  // own for the same file.
  for (const std::string& output : {a, dir.File("hard.wav"), dir.File("soft.wav")}) {
    toolkit.boxes.clear();
    JoinOptions options = Options();
    options.OutputPath = output;
    WriteJoinedFile(state, toolkit, options);
    // The box gives the output as it was chosen and the input it turned out to be, which is a.wav
    // under all three names.
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"出力ファイルをオープンできません。\n" + output + ": it is " + a + ", a file to join",
                                                "エラー", BoxIcon::None}}));
    EXPECT_EQ(test::ReadFile(a), before);
  }
}

TEST_F(JoinTest, MissingSourcesAndOutputDirectoriesAreReported) {
  Add("a.wav", 1000);
  Add("b.wav", 1000);
  // Removed after the add, so its entry is still on the list and the write is the first to notice.
  std::filesystem::remove(dir.File("b.wav"));
  WriteJoinedFile(state, toolkit, Options());
  JoinOptions elsewhere = Options();
  elsewhere.OutputPath = dir.File("missing/joined.wav");
  // b.wav is still missing, yet this write's one box is about the directory: the output is opened
  // before the join gets to its second input.
  WriteJoinedFile(state, toolkit, elsewhere);
  ASSERT_EQ(toolkit.boxes.size(), 2u);
  EXPECT_EQ(toolkit.boxes[0],
            (Box{"Cannot Open wave file\n" + dir.File("b.wav") + ": No such file or directory", "ErrorMessage", BoxIcon::None}));
  EXPECT_EQ(toolkit.boxes[1], (Box{"出力ファイルをオープンできません。\n" + dir.File("missing/joined.wav") +
                                       ": No such file or directory",
                                   "エラー", BoxIcon::None}));
  EXPECT_FALSE(OutputExists());
}

// A join reads each input's header twice, when it is added and when it is written: only a
// regular file gives the same bytes each time, and a FIFO must not hold the window or the run.
TEST_F(JoinTest, AFifoIsRefusedAtOnceWhenAdded) {
  const std::string fifo = dir.File("live.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
  // does so here; the call has to come back by itself.
  EXPECT_TRUE(test::EndsWithoutAWriter(fifo, [&] { AddJoinFile(state, toolkit, fifo); }));
  EXPECT_EQ(state.Joins.Count, 0);
  EXPECT_EQ(toolkit.boxes,
            (std::vector<Box>{{"Cannot Open wave file\n" + fifo + ": not a regular file", "ErrorMessage", BoxIcon::None}}));
}

TEST_F(JoinTest, AnInputReplacedByAFifoIsRefusedAtOnceWhenWritten) {
  Add("a.wav", 1000);
  const std::string replaced = Add("b.wav", 1000);
  // The path passed the check when it was added and is a FIFO only now, so the write has to check
  // again and not rely on the list.
  std::filesystem::remove(replaced);
  ASSERT_EQ(mkfifo(replaced.c_str(), 0600), 0);
  EXPECT_TRUE(test::EndsWithoutAWriter(replaced, [&] { WriteJoinedFile(state, toolkit, Options()); }));
  ASSERT_FALSE(toolkit.boxes.empty());
  EXPECT_EQ(toolkit.boxes.back(), (Box{"Cannot Open wave file\n" + replaced + ": not a regular file", "ErrorMessage", BoxIcon::None}));
  // By name only the two inputs are left, b.wav being the FIFO now: neither the output nor its
  // temporary file remains.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

// A terminal chosen as an input is refused without becoming the controlling terminal of a
// program that had none, whose hang-up would then end the program mid-work.
TEST_F(JoinTest, ATerminalIsRefusedWithoutBecomingTheProgramsTerminal) {
  // O_NOCTTY keeps the test program itself from gaining this terminal. The other side can be
  // opened only after grantpt and unlockpt.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  // The child works on a copy of the fixture, so its exit status is the only result the parent
  // sees. It leaves through _exit, which runs no destructors; the temporary directory remains the
  // parent's to clean up.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A session of its own has no controlling terminal, as under a desktop's launcher.
    if (::setsid() < 0) ::_exit(2);
    // After setsid the child leads a session without a terminal. On Linux such a process gains one
    // simply by opening it without O_NOCTTY, which is what the add must not let happen.
    AddJoinFile(state, toolkit, terminal);
    // /dev/tty opens only for a process that has a controlling terminal, so success there means
    // the add gained one.
    if (state.Joins.Count != 0) ::_exit(3);
    ::_exit(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC) >= 0 ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: added, 4: became the terminal";
}

TEST_F(JoinTest, AFileCutShortJoinsTheDataItHolds) {
  // The copy and the rewrite both have to cut the data to what is there, so the sizes are checked
  // for both; the bytes are compared only for the copy, as absolute values change them.
  for (const bool rewrite : {false, true}) {
    ClearSegmentTable(state, toolkit);
    std::filesystem::remove(dir.File("joined.wav"));
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(4000);
    test::WriteFile(dir.File("a.wav"), test::BuildWave(recipe));
    std::filesystem::resize_file(dir.File("a.wav"), 44 + 1000);  // the header still says 4000
    toolkit.log.clear();
    AddJoinFile(state, toolkit, dir.File("a.wav"));
    EXPECT_EQ(toolkit.log.back(), "4000");  // logged as read
    // The grid shows the 1000 bytes the file holds, and the output's header counts the same: 1000
    // + 500 of data, and 36 more for the RIFF size.
    EXPECT_EQ(toolkit.CellText(4, 0), "1000");
    Add("b.wav", 500);
    JoinOptions options = Options();
    options.AbsoluteValue = rewrite;
    WriteJoinedFile(state, toolkit, options);
    const Bytes out = Output();
    ASSERT_EQ(out.size(), 44u + 1500u);
    EXPECT_EQ(Le32(out, 4), 1536u);
    EXPECT_EQ(Le32(out, 40), 1500u);
    if (!rewrite) {
      EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 1044), test::CountingData(1000));
    }
  }
}

TEST_F(JoinTest, TheHeaderTotalsTheRecordedSizesAndTheCopyTakesTheSizesReadNow) {
  Add("a.wav", 1000);
  const std::string path = Add("b.wav", 1000);
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(600);
  // A shorter but valid file takes the place of b.wav after the add, so the recorded size of 1000
  // and the header read at the write disagree.
  test::WriteFile(path, test::BuildWave(recipe));
  WriteJoinedFile(state, toolkit, Options());
  const Bytes out = Output();
  // The header's total comes from the list, 1000 + 1000, while the copy takes 1000 + 600 bytes.
  // The two differ only because the input changed in between.
  EXPECT_EQ(Le32(out, 40), 2000u);
  EXPECT_EQ(out.size(), 44u + 1600u);
}

// The last input once gave its part frame too, and the output ended mid-frame: every input
// gives whole frames now.
TEST_F(JoinTest, EveryInputGivesWholeFramesOnlySoLaterInputsKeepTheirChannels) {
  for (const bool rewrite : {false, true}) {
    ClearSegmentTable(state, toolkit);
    std::filesystem::remove(dir.File("joined.wav"));
    Add("a.wav", 1001, 44100, 2, 0);  // 4-byte frames and a byte over
    Add("b.wav", 1001, 44100, 2, 100);
    JoinOptions options = Options();
    options.AbsoluteValue = rewrite;
    WriteJoinedFile(state, toolkit, options);
    const Bytes out = Output();
    // Each input gives 250 frames of 4 bytes and drops its odd byte, 1001 to 1000, and the header
    // counts the same 2000.
    ASSERT_EQ(out.size(), 44u + 2000u);
    EXPECT_EQ(Le32(out, 4), 2036u);
    EXPECT_EQ(Le32(out, 40), 2000u);
    if (!rewrite) {
      Bytes second = test::CountingData(1000);
      for (auto& b : second) b = static_cast<std::uint8_t>(b + 100);
      // Had the odd byte of a.wav been copied, b.wav would start one byte late and its samples
      // would be put together from halves of their neighbours.
      EXPECT_EQ(Bytes(out.begin() + 1044, out.end()), second);
    }
  }
}

struct FormatCase {
  const char* name;
  std::uint32_t rate;
  std::uint16_t channels;
  std::uint16_t bits;
};

// JoinTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class JoinFormatCheck : public JoinTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(JoinFormatCheck, EachFieldOnItsOwnStopsTheJoin) {
  Add("a.wav", 1000);  // 44100 Hz, 2 channels, 4-byte frames
  test::WaveRecipe recipe;
  recipe.sampleRate = GetParam().rate;
  recipe.channels = GetParam().channels;
  recipe.bitsPerSample = GetParam().bits;
  // 1200 bytes are whole frames at both sizes in use, 300 of 4 bytes or 200 of 6, so an incomplete
  // frame plays no part in the refusal.
  recipe.data = test::CountingData(1200);
  AddWave("b.wav", recipe);
  WriteJoinedFile(state, toolkit, Options());
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Data format isn't same", "ErrorMessage", BoxIcon::None}}));
  EXPECT_FALSE(OutputExists());
}

// Each case departs from a.wav in as little as it can. One channel of 32 bits still makes a 4-byte
// frame, so there the frame size cannot give the difference away; two channels of 24 bits make 6
// bytes at the same rate and channel count.
INSTANTIATE_TEST_SUITE_P(Join, JoinFormatCheck,
                         testing::Values(FormatCase{"rate", 48000, 2, 16}, FormatCase{"channels", 44100, 1, 32},
                                         FormatCase{"frameSize", 44100, 2, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames of one size whose samples differ: the valid bits of 24 in an extensible fmt, and µ-law,
// A-law and 8-bit PCM, which only their tag tells apart.
TEST_F(JoinTest, SamplesOfOneFrameSizeButAnotherCodingDoNotJoin) {
  test::WaveRecipe all24;
  all24.extensible = true;
  all24.bitsPerSample = 24;
  all24.data = test::CountingData(1200);
  test::WaveRecipe valid20 = all24;
  valid20.validBits = 20;
  test::WaveRecipe pcm8;
  pcm8.channels = 1;
  pcm8.bitsPerSample = 8;
  pcm8.data = test::CountingData(1000);
  test::WaveRecipe muLaw = pcm8;
  muLaw.formatTag = 7;
  test::WaveRecipe aLaw = pcm8;
  aLaw.formatTag = 6;
  for (const auto& [first, second] : {std::pair{all24, valid20}, std::pair{muLaw, aLaw}, std::pair{pcm8, muLaw}}) {
    ClearSegmentTable(state, toolkit);
    toolkit.boxes.clear();
    AddWave("a.wav", first);
    AddWave("b.wav", second);
    // Both files were accepted, so the refusal that follows comes from comparing them and not from
    // a format the add cannot read.
    ASSERT_EQ(state.Joins.Count, 2);
    WriteJoinedFile(state, toolkit, Options());
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Data format isn't same", "ErrorMessage", BoxIcon::None}}));
    EXPECT_FALSE(OutputExists());
  }
}

TEST_F(JoinTest, TheFourGibibyteLimitOfAClassicHeaderCountsTheOutputsHeader) {
  Add("a.wav", 1000);
  // A canonical header has 36 bytes after the RIFF size field's own: 2^32 - 1 - 36 is the most
  // data a classic header holds; one byte more makes the output RF64.
  for (const auto& [total, form] : {std::pair{0xFFFFFFFFu - 35u, "RF64"}, std::pair{0xFFFFFFFFu - 36u, "RIFF"}}) {
    toolkit.boxes.clear();
    std::filesystem::remove(dir.File("joined.wav"));
    // The form is chosen from the recorded size, so changing the entry reaches the limit with a
    // file of only 1000 data bytes.
    state.Joins.Entries[0].DataSize = total;
    WriteJoinedFile(state, toolkit, Options());
    EXPECT_TRUE(toolkit.boxes.empty()) << total;
    const Bytes out = Output();
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), form);
  }
}

TEST_F(JoinTest, AThreeChannelSineHasOneSamplePerFrame) {
  test::WaveRecipe recipe;
  recipe.channels = 3;
  // 6 bytes are one frame of three 16-bit channels, so this is 4 frames or 12 samples.
  recipe.data = test::CountingData(6 * 4);
  AddWave("three.wav", recipe);
  JoinOptions options = Options();
  options.SineWave = true;
  WriteJoinedFile(state, toolkit, options);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), 44u + 24u);
  std::vector<std::int16_t> samples;
  for (std::size_t at = 44; at < out.size(); at += 2) samples.push_back(static_cast<std::int16_t>(out[at] | out[at + 1] << 8));
  // With a period of 44.1 samples the second value is 32767 * sin(2π / 44.1), or 4653, and the
  // peak comes near sample 11, a quarter period on.
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 4653, 9211, 13583, 17679, 21418, 24722, 27525, 29771, 31413, 32418,
                                                32767}));
  // With three channels the index moves on with each 16-bit value, to 12, and not with each input
  // frame, which would give 4. In stereo one step covers a 4-byte frame.
  EXPECT_EQ(state.SineSampleIndex, 12);
}

TEST_F(JoinTest, AFailedWriteStopsAtOnce) {
  // Either file spans more than two blocks of 262144 bytes, so a write that went on after the
  // failure would move the sine index further.
  Add("a.wav", 600000);
  Add("b.wav", 600000);
  JoinOptions options = Options();
  options.SineWave = true;
  toolkit.log.clear();
  {
    // The limit lies inside the first block. The braces end it before the checks, so it covers the
    // join alone.
    test::FileSizeLimit limit(100000);
    WriteJoinedFile(state, toolkit, options);
  }
  EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot write output file\n" + options.OutputPath + ": File too large",
                                              "ErrorMessage", BoxIcon::None}}));
  EXPECT_EQ(state.SineSampleIndex, 262144 / 4);  // the block whose write failed, and no more
  // The loop over the inputs ends as well: b.wav is never opened.
  EXPECT_EQ(std::count(toolkit.log.begin(), toolkit.log.end(), "+File Open"), 1);
}

TEST_F(JoinTest, AJoinBeyondFourGibibytesIsWrittenAsRf64) {
  Add("a.wav", 1000);
  Add("b.wav", 1000);
  // The two recorded sizes add up to 0x100000000, which would wrap to 0 in 32 bits, so the total
  // has to be kept in 64.
  state.Joins.Entries[0].DataSize = 0xC0000000u;
  state.Joins.Entries[1].DataSize = 0x40000000u;
  WriteJoinedFile(state, toolkit, Options());
  EXPECT_TRUE(toolkit.boxes.empty());
  const Bytes out = Output();
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RF64");
  // The ds64 chunk follows "WAVE" directly. Its 8-byte chunk header starts at 12, the 64-bit RIFF
  // size at 20 and the data size at 28.
  EXPECT_EQ(std::string(out.begin() + 12, out.begin() + 16), "ds64");
  EXPECT_EQ(DecodeLe64(out.data() + 28), 0x100000000u);  // the ds64 data size: the total
}

TEST_F(JoinTest, AbsoluteValuesOf24BitSamplesStayWholeAcrossBlocks) {
  test::WaveRecipe recipe;
  recipe.extensible = true;
  recipe.bitsPerSample = 24;
  recipe.channels = 1;
  // 262144 is 3 * 87381 + 1, so blocks of that size would split a 3-byte sample between two of
  // them. A split sample would not come out as 2.
  for (int i = 0; i < 100000; ++i) recipe.data.insert(recipe.data.end(), {0xFE, 0xFF, 0xFF});  // -2
  AddWave("a.wav", recipe);
  JoinOptions options = Options();
  options.AbsoluteValue = true;
  WriteJoinedFile(state, toolkit, options);
  const Bytes out = Output();
  // An extensible fmt chunk has 40 bytes where the plain one has 16, which moves the data from 44
  // to 68.
  ASSERT_EQ(out.size(), 68u + 300000u);
  Bytes expected;
  for (int i = 0; i < 100000; ++i) expected.insert(expected.end(), {0x02, 0x00, 0x00});
  EXPECT_TRUE(Bytes(out.begin() + 68, out.end()) == expected);
}

TEST_F(JoinTest, SilenceOf8BitSamplesIsTheirMiddle) {
  test::WaveRecipe recipe;
  recipe.bitsPerSample = 8;
  recipe.data = test::CountingData(1000);
  AddWave("a.wav", recipe);
  JoinOptions options = Options();
  options.AllZero = true;
  WriteJoinedFile(state, toolkit, options);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), 44u + 1000u);
  // 8-bit PCM is unsigned with its zero level at 0x80; bytes of 0 would be the lowest level and
  // not silence.
  EXPECT_TRUE(Bytes(out.begin() + 44, out.end()) == Bytes(1000, 0x80));
}

TEST_F(JoinTest, AFirstFileWithAPlaceholderRiffSizeStillJoins) {
  for (const std::uint8_t placeholder : {0x00, 0xFF}) {
    ClearSegmentTable(state, toolkit);
    std::filesystem::remove(dir.File("joined.wav"));
    const std::string path = Add("a.wav", 1000);
    test::Bytes bytes = test::ReadFile(path);
    // Bytes 4 to 7 are the RIFF size. The file is already on the list, so it is the write, reading
    // the header again, that meets the placeholder.
    std::fill(bytes.begin() + 4, bytes.begin() + 8, placeholder);  // as a recorder leaves it
    test::WriteFile(path, bytes);
    Add("b.wav", 2000);
    WriteJoinedFile(state, toolkit, Options());
    const Bytes out = Output();
    EXPECT_EQ(toolkit.log.back(), "^finished");
    EXPECT_EQ(Le32(out, 4), 36u + 3000u);  // the file's length less 8, whatever the first file's said
    EXPECT_EQ(Le32(out, 40), 3000u);
  }
}

TEST_F(JoinTest, ABadNumberEndsTheWriteLeavingNoFile) {
  Add("a.wav", 1000);
  JoinOptions options = Options();
  options.AllZero = true;
  options.FrequencyText = "abc";
  // The frequency text is read even though silence needs no frequency, and a bad number reaches
  // the caller as an exception and not as a box.
  EXPECT_THROW(WriteJoinedFile(state, toolkit, options), PlatformError);
  EXPECT_FALSE(OutputExists());
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.wav"});
}

TEST_F(JoinTest, NothingToJoinDoesNothing) {
  WriteJoinedFile(state, toolkit, Options());
  toolkit.saveAnswers = {dir.File("joined.wav")};
  SaveJoinedFile(state, toolkit);
  EXPECT_TRUE(toolkit.log.empty());
  // The queued answer is still there, so the empty list was noticed before the user was asked for
  // a name.
  EXPECT_EQ(toolkit.saveAnswers.size(), 1u);  // no dialog was shown
  EXPECT_FALSE(OutputExists());
}

TEST_F(JoinTest, CancellingTheSaveDialogLogsTheNameChosenLast) {
  Add("a.wav", 1000);
  toolkit.log.clear();
  // Cancelled, chosen, cancelled: the first cancel has no earlier name and logs an empty line, the
  // last logs the name kept from the second call.
  toolkit.saveAnswers = {"", dir.File("joined.wav"), ""};
  SaveJoinedFile(state, toolkit);
  SaveJoinedFile(state, toolkit);
  SaveJoinedFile(state, toolkit);
  EXPECT_EQ(toolkit.log.front(), "");
  EXPECT_EQ(toolkit.log.back(), dir.File("joined.wav"));
  EXPECT_TRUE(OutputExists());
}

TEST_F(JoinTest, TheSineRunsOnAcrossFilesAndRestartsWithEveryWrite) {
  Add("a.wav", 1000);
  Add("b.wav", 1000);
  JoinOptions options = Options();
  options.SineWave = true;
  WriteJoinedFile(state, toolkit, options);
  const Bytes first = Output();
  // 2000 bytes are 500 stereo frames. The index does not start over at frame 250, where b.wav
  // begins.
  EXPECT_EQ(state.SineSampleIndex, 500);
  WriteJoinedFile(state, toolkit, options);  // extended mode is off: refused, so write elsewhere
  options.OutputPath = dir.File("again.wav");
  WriteJoinedFile(state, toolkit, options);
  // A sine that ran on from the first write would start at frame 500, about 11.34 periods in, and
  // give other bytes.
  EXPECT_EQ(test::ReadFile(dir.File("again.wav")), first);

  SineWave wave;
  wave.Amplitude = 1;
  // 44100 samples a second over a period of 44.1 samples is a tone of 1000 Hz, which the join uses
  // when the options name no frequency.
  wave.Period = 44.1;
  wave.TwoChannels = true;
  // Frames 249 and 250 lie on either side of the seam between the files; 0 and 499 are the two
  // ends.
  for (std::int64_t frame : {0, 249, 250, 499}) {
    const std::size_t at = 44 + 4 * static_cast<std::size_t>(frame);
    EXPECT_EQ(static_cast<std::int16_t>(first[at] | first[at + 1] << 8), test::ReferenceSample(wave, frame, false))
        << frame;
  }
}

// One choice of rewrites with a size for the first file, set against the 262144-byte block: only a
// first file that fills a block gets the line.
struct OneTimeLineCase {
  const char* name;
  bool abs;
  bool square;
  bool sine;
  std::size_t firstFileBytes;
  const char* line;  // "" for none
};

class JoinOneTimeLine : public JoinTest, public testing::WithParamInterface<OneTimeLineCase> {};

TEST_P(JoinOneTimeLine, BeforeTheFirstFullBlockOfTheFirstFileOnly) {
  const OneTimeLineCase& c = GetParam();
  Add("a.wav", c.firstFileBytes);
  // b.wav has full blocks in every case, so the case with a short first file shows that later
  // files do not bring the line.
  Add("b.wav", 600000);
  toolkit.log.clear();
  JoinOptions options = Options();
  options.AbsoluteValue = c.abs;
  options.SquareValue = c.square;
  options.SineWave = c.sine;
  WriteJoinedFile(state, toolkit, options);
  ASSERT_EQ(toolkit.log.back(), "^finished");
  const std::vector<std::string> expected = {"abs", "power of 2, max is 32768 as 1.0"};
  std::size_t count = 0;
  // Both possible lines are counted together, so a join that logged one for each chosen rewrite
  // would give 2.
  for (const std::string& line : toolkit.log) count += std::count(expected.begin(), expected.end(), line);
  if (std::string(c.line).empty()) {
    EXPECT_EQ(count, 0u);
    return;
  }
  EXPECT_EQ(count, 1u);
  const auto at = std::find(toolkit.log.begin(), toolkit.log.end(), std::string(c.line));
  ASSERT_NE(at, toolkit.log.end());
  EXPECT_EQ(at - toolkit.log.begin(), 14);  // "+File Open" and 13 header lines come first
}

// 262144 is exactly one block and is enough for the line, 100000 is not. With both rewrites
// chosen, abs is the one logged; a sine takes the place of the input's data and logs neither.
INSTANTIATE_TEST_SUITE_P(
    Join, JoinOneTimeLine,
    testing::Values(OneTimeLineCase{"abs", true, false, false, 262144, "abs"},
                    OneTimeLineCase{"square", false, true, false, 300000, "power of 2, max is 32768 as 1.0"},
                    OneTimeLineCase{"absWinsOverSquare", true, true, false, 300000, "abs"},
                    OneTimeLineCase{"shortFirstFile", true, false, false, 100000, ""},
                    OneTimeLineCase{"sineWins", true, false, true, 300000, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinTest, AbsoluteValuesRewriteTheData) {
  test::WaveRecipe recipe;
  recipe.channels = 1;
  recipe.data = {0x00, 0x80, 0xFB, 0xFF, 0x07, 0x00};  // -32768, -5, 7
  AddWave("a.wav", recipe);
  JoinOptions options = Options();
  options.AbsoluteValue = true;
  WriteJoinedFile(state, toolkit, options);
  const Bytes out = Output();
  // 32768 does not fit in 16 signed bits, so -32768 becomes 32767, FF 7F; -5 becomes 5, and 7
  // stays.
  EXPECT_EQ(Bytes(out.begin() + 44, out.end()), (Bytes{0xFF, 0x7F, 0x05, 0x00, 0x07, 0x00}));
}

TEST_F(JoinTest, AFailedWriteIsReportedAndLeavesNoFile) {
  Add("a.wav", 600000);
  // The plain copy and the rewrite have to report a failed write alike and leave only the input
  // behind.
  for (const bool rewrite : {false, true}) {
    toolkit.boxes.clear();
    JoinOptions options = Options();
    options.SquareValue = rewrite;
    {
      test::FileSizeLimit limit(100000);
      WriteJoinedFile(state, toolkit, options);
    }
    EXPECT_EQ(toolkit.boxes, (std::vector<Box>{{"Cannot write output file\n" + options.OutputPath + ": File too large",
                                              "ErrorMessage", BoxIcon::None}}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.wav"});
  }
}

TEST_F(JoinTest, AFileWithTwoGibibytesOfDataIsCopiedWhole) {
  struct statvfs fs{};
  statvfs(dir.path().c_str(), &fs);
  if (static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < (8ull << 30)) GTEST_SKIP() << "needs 8 GiB free";
  // 2147483652 bytes, just over what a signed 32-bit count can hold, and still a multiple of 4.
  constexpr std::uint64_t kData = (2ull << 30) + 4;
  test::WaveRecipe recipe;
  Bytes header = test::BuildWave(recipe);
  // Writes the size into the header's data size field, lowest byte first: 0x80000004 becomes 04 00
  // 00 80.
  for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<std::uint8_t>(kData >> (8 * i));
  test::WriteFile(dir.File("big.wav"), header);
  std::filesystem::resize_file(dir.File("big.wav"), 44 + kData);  // sparse: reads as zeros
  {
    FileHandle file(::open(dir.File("big.wav").c_str(), O_WRONLY));
    const std::uint8_t tail[4] = {1, 2, 3, 4};
    // The rest of the data reads as zeros, so only these last bytes tell a whole copy from a file
    // that merely has the right length.
    ASSERT_EQ(::pwrite(file.fd(), tail, 4, 44 + kData - 4), 4);
  }
  AddJoinFile(state, toolkit, dir.File("big.wav"));
  WriteJoinedFile(state, toolkit, Options());
  ASSERT_EQ(std::filesystem::file_size(dir.File("joined.wav")), 44 + kData);
  FileHandle out = FileHandle::OpenForReading(dir.File("joined.wav"));
  std::uint8_t tail[4] = {};
  ASSERT_EQ(::pread(out.fd(), tail, 4, 44 + kData - 4), 4);
  EXPECT_EQ(Bytes(tail, tail + 4), (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace k7
