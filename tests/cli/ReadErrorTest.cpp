// A source that a failing disk cannot deliver: strace makes one read of it fail with EIO, and
// every command refuses it, naming the source and the reason, instead of reading zeros or
// blaming its output.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

using test::Have;
using test::Quote;
using test::Sh;

namespace fs = std::filesystem;

// strace before a command; the leak checker cannot work in a traced process and would fail it.
const std::string kTrace = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f ";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ReadErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Have("sox") || !Have("strace")) GTEST_SKIP() << "sox and strace are needed";
    // Tracing can be forbidden (a container without ptrace).
    if (Sh("strace -o /dev/null true").status != 0) GTEST_SKIP() << "strace cannot trace here";
    source = dir.File("take.wav");
    ASSERT_EQ(Sh("sox -D -n -r 44100 -c 2 -b 16 " + Quote(source) + " synth 3 sine 440").status, 0);
    fs::create_directory(dir.path() / "out");
    const std::string list = "1 WRITE 0 1000 a\r\n2 WRITE 1000 2000 b\r\n";
    test::WriteFile(source + ".txt", test::Bytes(list.begin(), list.end()));
    // Marks from a label file read the source's header for its length.
    const std::string labels = "0.000000\t1.000000\ta\n";
    test::WriteFile(source + ".lab", test::Bytes(labels.begin(), labels.end()));
  }

  // The program with the `nth` call of `call` on the source failing with EIO (0: none fails),
  // every thread traced.
  Outcome RunFailing(const std::string& call, int nth, const std::string& arguments) {
    std::string trace = kTrace + "-o /dev/null -P " + Quote(source) + " -e trace=" + call;
    if (nth > 0) trace += " -e inject=" + call + ":error=EIO:when=" + std::to_string(nth);
    const std::string command = trace + " '" + KOLBRANE7_CLI + "' " + arguments + " > " + Quote(dir.File("stdout")) +
                                " 2> " + Quote(dir.File("stderr")) + " < /dev/null";
    const int raw = std::system(command.c_str());
    const test::Bytes out = test::ReadFile(dir.File("stdout"));
    const test::Bytes err = test::ReadFile(dir.File("stderr"));
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {out.begin(), out.end()}, {err.begin(), err.end()}};
  }

  // How many reads the header of the source takes, as `info` parses it.
  int HeaderReads() {
    const std::string log = dir.File("reads");
    Sh(kTrace + "-o " + Quote(log) + " -P " + Quote(source) + " -e trace=read '" + KOLBRANE7_CLI + "' info " + Quote(source));
    const test::Bytes bytes = test::ReadFile(log);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    int reads = 0;
    for (std::string line; std::getline(lines, line);) reads += line.find(" read(") != std::string::npos ? 1 : 0;
    return reads;
  }

  std::string Split(const std::string& extra = "") {
    return "split " + extra + " --out " + Quote(dir.File("out")) + " " + Quote(source);
  }
  std::string Reason() const { return "\n" + source + ": Input/output error\n"; }

  // Whether the outputs' file system (ext4, tmpfs) has unchanged samples read and written.
  bool StagesUnchangedCopies() const {
    struct statfs system {};
    if (::statfs(dir.path().c_str(), &system) != 0) return false;
    const auto type = static_cast<unsigned long>(system.f_type);
    return type == EXT4_SUPER_MAGIC || type == TMPFS_MAGIC;
  }

  test::TempDir dir;
  std::string source;
};

// A failing read anywhere in the header refuses the source, where it used to be read leniently
// (a data size of 0 gave segments of negative length, exit 0).
TEST_F(ReadErrorTest, AFailingReadInTheHeaderRefusesTheSource) {
  const int reads = HeaderReads();
  ASSERT_GE(reads, 9);  // the RIFF header, the fmt chunk and the data chunk's header
  for (int nth = 1; nth <= reads; ++nth) {
    const Outcome run = RunFailing("read", nth, Split());
    EXPECT_EQ(run.status, 1) << "read " << nth;
    EXPECT_EQ(run.err, "エラー: 出力ファイルをオープンできません。\nError: The output file cannot be opened." + Reason()) << "read " << nth;
    EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << "read " << nth;
  }
  // The commands that read the header alone, with the last read of it failing.
  const std::pair<std::string, std::string> commands[] = {
      {"info " + Quote(source), "ErrorMessage: Cannot Open wave file"},
      {"marks --to cue --labels " + Quote(source + ".lab") + " " + Quote(source), "ErrorMessage: Cannot Open wave file"},
      {"detect " + Quote(source), "ErrorMessage: Cannot find silence: the wave file cannot be read"},
      {"join " + Quote(dir.File("out/joined.wav")) + " " + Quote(source), "ErrorMessage: Cannot Open wave file"},
  };
  for (const auto& [arguments, box] : commands) {
    const Outcome run = RunFailing("read", reads, arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.err, box + Reason()) << arguments;
  }
  // The join reads each input's header again when it writes.
  const Outcome run = RunFailing("read", 2 * reads, "join " + Quote(dir.File("out/joined.wav")) + " " + Quote(source));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ErrorMessage: Cannot Open wave file" + Reason());
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

// The samples that cannot be read are the source's fault, not the output's: the box names the
// source, the run stops there and leaves nothing behind.
TEST_F(ReadErrorTest, AFailingReadOfTheSamplesNamesTheSource) {
  const int reads = HeaderReads();
  // Unchanged samples are read on ext4 and tmpfs, which the kernel's copy does not beat there,
  // and copied by the kernel elsewhere (copy_file_range, or splice where that cannot); swapped
  // ones and rewritten ones are read.
  const bool staged = StagesUnchangedCopies();
  const std::string copyCall = staged ? "read" : "copy_file_range,splice";
  const std::tuple<std::string, int, std::string> cases[] = {
      {copyCall, staged ? reads + 1 : 1, Split()},
      {"read", reads + 1, Split("--swap")},
      {copyCall, staged ? 2 * reads + 1 : 1, "join " + Quote(dir.File("out/joined.wav")) + " " + Quote(source)},
      {"read", 2 * reads + 1, "join --abs " + Quote(dir.File("out/joined.wav")) + " " + Quote(source)},
  };
  for (const auto& [call, nth, arguments] : cases) {
    const Outcome run = RunFailing(call, nth, arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.err, "ErrorMessage: Cannot read wave file" + Reason()) << arguments;
    EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << arguments;
    if (arguments.starts_with("split")) {
      EXPECT_TRUE(run.out.ends_with("+Stopped at row 1 \"a\": the source could not be read, and no later row is\n"))
          << run.out;
    }
  }
  // Without a failure the same runs write their files.
  EXPECT_EQ(RunFailing("splice", 0, Split()).status, 0);
  EXPECT_TRUE(fs::exists(dir.File("out/b.wav")));
}

TEST_F(ReadErrorTest, DetectionNamesTheSourceAndTheReason) {
  const Outcome run = RunFailing("pread64", 1, "detect " + Quote(source));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ErrorMessage: Cannot find silence: the wave file cannot be read" + Reason());
}

}  // namespace
}  // namespace k7
