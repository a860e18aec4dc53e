// The command-line program where a user's files are at stake: signals, closed standard streams,
// a size limit, and whatever stands where an output is to go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "support/WaveFixture.h"

namespace k7 {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Start uses this number for both the user and the group when it drops root; 65534 is what Linux
// systems customarily give to "nobody".
constexpr uid_t kNobody = 65534;

// How a run of the program is started, as a shell would start it.
struct Launch {
  // Handed to execv as it is, so it must be a path: no PATH search takes place.
  std::string program = KOLBRANE7_CLI;
  // Without the program's own name, which Start puts in front as argv[0].
  std::vector<std::string> arguments{};
  std::string out{};  // standard output goes to this file; "" closes it (">&-")
  // Takes precedence over `out`, which Start then does not look at.
  bool outToGoneReader = false;  // instead, standard output is a pipe nobody reads any more
  std::string err{};  // standard error likewise
  // RLIM_INFINITY here means that the limit inherited from the test process is left as it is, not
  // that it is raised.
  rlim_t fileSizeLimit = RLIM_INFINITY;
  // Without root this changes nothing: the run keeps the user it already has.
  bool asUnprivileged = false;  // when we are root, as "nobody", for whom permissions count
};

// Starts the program in the background, its signals at their defaults whatever ours are.
pid_t Start(const Launch& launch) {
  std::vector<std::string> words{launch.program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const bool dropRoot = launch.asUnprivileged && geteuid() == 0;

  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Only async-signal-safe calls between fork and exec.
  const auto redirect = [](const std::string& path, int fd, int flags) {
    if (path.empty()) return ::close(fd) == 0 || errno == EBADF;
    const int opened = ::open(path.c_str(), flags, 0644);
    return opened >= 0 && ::dup2(opened, fd) == fd && ::close(opened) == 0;
  };
  const auto goneReader = [] {
    int ends[2];
    return ::pipe(ends) == 0 && ::close(ends[0]) == 0 && ::dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO &&
           ::close(ends[1]) == 0;
  };
  bool ready = redirect("/dev/null", STDIN_FILENO, O_RDONLY) &&
               (launch.outToGoneReader ? goneReader() : redirect(launch.out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC)) &&
               redirect(launch.err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU}) {
    ::signal(signal, SIG_DFL);
  }
  // SIGQUIT and SIGXCPU dump core by default: not into the test's directory.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
  if (launch.fileSizeLimit != RLIM_INFINITY) ready = ready && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (dropRoot) ready = ready && ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
  if (ready) ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Returns the raw wait status, to be taken apart with the WIF macros or ExitCode. It blocks until
// the child ends, and starts again when a signal interrupts the wait.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Splits at "\n" and drops it. A last line without a newline still counts, and a "\r" would stay
// on its line.
Lines ReadLines(const std::string& path) {
  const test::Bytes bytes = test::ReadFile(path);
  Lines lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The file's bytes unchanged, so comparisons with it also cover line ends and the UTF-8 of the
// Japanese messages.
std::string ReadText(const std::string& path) {
  const test::Bytes bytes = test::ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

// Every name in `directory` that a temporary output of ours has.
std::vector<std::string> Temporaries(const fs::path& directory) {
  std::vector<std::string> names;
  // A directory that is not there holds no temporaries. JoinTarget relies on this after its
  // missingDirectory case has removed "out".
  if (!fs::is_directory(directory)) return names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // The marker may stand anywhere in the name, as in ".joined.wav.k7part-Ab12Cd", so this also
    // matches names that the program's own clean-up would leave alone.
    if (name.find(".k7part-") != std::string::npos) names.push_back(name);
  }
  return names;
}

test::Bytes WaveOf(std::size_t dataBytes) {
  test::WaveRecipe recipe;
  recipe.data = test::CountingData(dataBytes);
  return test::BuildWave(recipe);
}

// Gives each test a fresh directory with a three-second source, take.wav, and an empty "out"
// beside it. Tests either call RunToEnd for a finished run, or Start when they need the pid or a
// closed stream.
class OutputSafetyTest : public testing::Test {
 protected:
  OutputSafetyTest() {
    // Open to everyone, so that an unprivileged run can work here too.
    fs::permissions(dir.path(), fs::perms::all);
    // Kept apart from the source, the list and the captured streams, so that an empty "out" proves
    // the run left nothing behind.
    fs::create_directory(dir.path() / "out");
    // Set in a step of its own because the umask trims the mode a new directory is created with.
    fs::permissions(dir.path() / "out", fs::perms::all);
    source = dir.File("take.wav");
    // 176400 bytes make one second (44100 frames of 4 bytes), so this is 3 s, and a row from 1000
    // to 2000 ms starts at data offset 176400.
    test::WriteFile(source, WaveOf(176400 * 3));
  }

  struct Run {
    int status;  // as waitpid gives it
    Lines out;
    std::string err;
  };
  // Takes its own copy of the launch, since it fills in the program path and the stream files
  // before starting.
  Run RunToEnd(Launch launch) {
    if (launch.asUnprivileged && geteuid() == 0) {
      // The build tree may lie where "nobody" cannot reach (under /root): run a copy from here.
      launch.program = dir.File("kolbrane7-cli");
      // A test may come through here several times with the same directory, so the copy from the
      // run before is replaced.
      fs::copy_file(KOLBRANE7_CLI, launch.program, fs::copy_options::overwrite_existing);
      // Comes to mode 0755: "nobody" can read and run the copy but not change it.
      fs::permissions(launch.program, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    }
    // An empty path would mean a closed stream to Start, but here it is replaced by a file. A test
    // that wants a stream closed must therefore call Start itself.
    if (launch.out.empty()) launch.out = dir.File("stdout");
    if (launch.err.empty()) launch.err = dir.File("stderr");
    const int status = WaitFor(Start(launch));
    // The files are read only after the wait, when the run can write no more to them.
    return {status, ReadLines(launch.out), ReadText(launch.err)};
  }
  Run RunToEnd(std::vector<std::string> arguments) { return RunToEnd(Launch{.arguments = std::move(arguments)}); }

  std::string Out(const std::string& name) const { return dir.File("out/" + name); }
  // Each row reads "number WRITE startMs endMs title" and ends in CRLF; the title becomes the name
  // of the segment's file, without ".wav".
  void WriteList(const std::string& text) { test::WriteFile(dir.File("list.txt"), test::Bytes(text.begin(), text.end())); }

  test::TempDir dir;
  std::string source;
};

// A run killed by a signal gives -1, which no exit status (0 to 255) can equal, so it never passes
// for an expected code.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// --- Fatal signals ------------------------------------------------------------------------

struct SignalCase {
  const char* name;
  int signal;
  bool split;               // else a join
  bool onTerminal = false;  // standard error a terminal, where the progress line is drawn
};

// A pseudo-terminal's master side, whose slave a run takes as its standard error.
class Terminal {
 public:
  Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) slave_ = ::ptsname(master_);
  }
  ~Terminal() {
    if (master_ >= 0) ::close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const std::string& slave() const { return slave_; }
  // Reads what the run writes until `text` is among it or a minute has passed; whether it is.
  bool Await(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (written_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 100) == 1 && !ReadSome()) break;
    }
    return written_.find(text) != std::string::npos;
  }
  // Everything the run wrote, once every slave descriptor is closed (the run has ended).
  const std::string& Drain() {
    while (ReadSome()) {
    }
    return written_;
  }

 private:
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) written_.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  }

  int master_;
  std::string slave_;
  std::string written_;
};

class FatalSignalTest : public OutputSafetyTest {
 protected:
  // A sparse wave of 3.75 GiB: writing it takes long enough to be caught at it. A byte every
  // 512 KiB keeps its holes too short to be passed over as holes, so each byte is copied.
  std::string BigSource() {
    // 0xF0000000 is 4026531840 bytes, 3.75 times 2^30, and still fits the 32-bit size field of a
    // plain RIFF file.
    constexpr std::uint32_t kDataSize = 0xF0000000u;
    // Over the whole data this makes 7680 marks (3.75 GiB / 512 KiB), so the file takes little
    // disk despite its length.
    constexpr std::uint32_t kByteEvery = 512 * 1024;
    test::Bytes header = test::BuildWave({});
    // With no samples the header ends in the data chunk's size field, so cutting four bytes and
    // appending four puts the new size in the same place.
    header.resize(header.size() - 4);  // the data size, 0 so far
    test::PutLe32(header, kDataSize);
    const std::string big = dir.File("big.wav");
    test::WriteFile(big, header);
    // Growing the file this way leaves a hole that reads as zeros; no data is written for it.
    fs::resize_file(big, header.size() + kDataSize);
    const int fd = ::open(big.c_str(), O_WRONLY | O_CLOEXEC);
    for (std::uint64_t at = header.size(); at < header.size() + kDataSize; at += kByteEvery) {
      EXPECT_EQ(::pwrite(fd, "\x01", 1, static_cast<off_t>(at)), 1);
    }
    ::close(fd);
    return big;
  }

  // A split whose one segment is the whole big source.
  pid_t StartLongSplit(const std::string& err) {
    const std::string big = BigSource();
    WriteList("1 WRITE 0 30000000 long\r\n");
    return Start({.arguments = {"split", "--list", dir.File("list.txt"), "--out", dir.File("out"), big},
                  .out = dir.File("stdout"),
                  .err = err});
  }

  // A join whose second input is the big source.
  pid_t StartLongJoin(const std::string& err) {
    const std::string big = BigSource();
    return Start({.arguments = {"join", Out("joined.wav"), source, big},
                  .out = dir.File("stdout"),
                  .err = err});
  }

  // Waits until the run has made its temporary output; false if it ended first.
  static bool AwaitTemporary(pid_t pid, const fs::path& directory) {
    // The steady clock keeps the 60 s bound true even if the system time is changed during the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Temporaries(directory).empty()) return true;
      int status = 0;
      // This wait reaps a child that has ended. False can thus mean two things: ended and already
      // reaped, or still running at the deadline; the caller has to tell them apart.
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      // A short pause, so that the signal follows soon after the temporary file appears and the
      // multi-gigabyte copy is still going on.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

class FatalSignal : public FatalSignalTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(FatalSignal, RemovesTheTemporaryOutputAndDiesByTheSameSignal) {
  const SignalCase& signalCase = GetParam();
  Terminal terminal;
  if (signalCase.onTerminal) {
    ASSERT_FALSE(terminal.slave().empty()) << "no pseudo-terminal";
  }
  const std::string err = signalCase.onTerminal ? terminal.slave() : dir.File("stderr");
  const pid_t pid = signalCase.split ? StartLongSplit(err) : StartLongJoin(err);
  if (!AwaitTemporary(pid, dir.path() / "out")) {
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {  // still running: not left writing gigabytes
      ::kill(pid, SIGKILL);
      WaitFor(pid);
    }
    FAIL() << "the run made no temporary output";
  }
  // On a terminal, the signal comes once the progress line is there.
  if (signalCase.onTerminal) {
    EXPECT_TRUE(terminal.Await("%"));
  }
  ::kill(pid, signalCase.signal);
  const int status = WaitFor(pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << ExitCode(status);
  EXPECT_EQ(WTERMSIG(status), signalCase.signal);
  EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << Temporaries(dir.path() / "out").size() << " left";
  // The log so far reached standard output before the end.
  const Lines out = ReadLines(dir.File("stdout"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), signalCase.split ? dir.File("list.txt") : "+File Open");
  if (signalCase.onTerminal) {
    // The progress line was drawn, and erased before the end: the shell's next words start clean.
    const std::string& drawn = terminal.Drain();
    EXPECT_TRUE(drawn.ends_with("\r\033[K")) << drawn;
  }
}

INSTANTIATE_TEST_SUITE_P(Cli, FatalSignal,
                         testing::Values(SignalCase{"SIGINT_split", SIGINT, true},
                                         SignalCase{"SIGTERM_split", SIGTERM, true},
                                         SignalCase{"SIGHUP_join", SIGHUP, false},
                                         SignalCase{"SIGINT_join", SIGINT, false},
                                         SignalCase{"SIGTERM_join", SIGTERM, false},
                                         SignalCase{"SIGPIPE_join", SIGPIPE, false},
                                         SignalCase{"SIGQUIT_split", SIGQUIT, true},
                                         SignalCase{"SIGALRM_split", SIGALRM, true},
                                         SignalCase{"SIGUSR1_join", SIGUSR1, false},
                                         SignalCase{"SIGUSR2_split", SIGUSR2, true},
                                         SignalCase{"SIGXCPU_join", SIGXCPU, false},
                                         SignalCase{"SIGINT_split_on_a_terminal", SIGINT, true, true},
                                         SignalCase{"SIGTERM_join_on_a_terminal", SIGTERM, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGXFSZ is ignored, so that a size limit fails a write rather than the process: sent by hand
// it ends nothing, and the run still cleans up when it is ended.
TEST_F(FatalSignalTest, SIGXFSZIsIgnoredAndTheRunGoesOn) {
  const pid_t pid = StartLongJoin(dir.File("stderr"));
  if (!AwaitTemporary(pid, dir.path() / "out")) {
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      WaitFor(pid);
    }
    FAIL() << "the run made no temporary output";
  }
  const fs::path temporary = dir.path() / "out" / Temporaries(dir.path() / "out").front();
  const auto sizeAtSignal = fs::file_size(temporary);
  ::kill(pid, SIGXFSZ);
  // Megabytes written after it, which takes many system calls: the signal has been taken.
  constexpr std::uintmax_t kGrowth = 16 << 20;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code error;
  while (fs::file_size(temporary, error) < sizeAtSignal + kGrowth && !error &&
         std::chrono::steady_clock::now() < deadline && ::waitpid(pid, nullptr, WNOHANG) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(fs::file_size(temporary, error), sizeAtSignal + kGrowth);
  ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the run ended";
  ::kill(pid, SIGINT);
  const int status = WaitFor(pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

TEST_F(OutputSafetyTest, MarksToAReaderThatWentAwayLeavesNoTemporaryList) {
  const fs::path temporaries = dir.path() / "tmp";
  // A temporary directory used by this run alone, so whatever is found in it afterwards comes from
  // the run.
  fs::create_directory(temporaries);
  // A title longer than any output buffer, so that the list reaches the pipe before the program ends.
  const std::string list = "1 WRITE 0 1000 " + std::string(60000, 'a') + "\r\n";
  // The list lies beside the source under its full name plus ".txt" (take.wav.txt), where marks
  // looks for it without being told.
  test::WriteFile(source + ".txt", test::Bytes(list.begin(), list.end()));
  setenv("TMPDIR", temporaries.c_str(), 1);
  const pid_t pid = Start({.arguments = {"marks", "--to", "list", source}, .outToGoneReader = true, .err = dir.File("stderr")});
  // The child received its copy of the environment at the fork, so TMPDIR can be taken away here
  // without affecting the run.
  unsetenv("TMPDIR");
  const int status = WaitFor(pid);
  // The default action of SIGPIPE must end the run; an ordinary exit with an error code fails the
  // test.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << ExitCode(status);
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_TRUE(fs::is_empty(temporaries));
}

// A signal while the list passes through its temporary file (strace sends it as the list is
// renamed into place) leaves nothing in the temporary directory.
struct NamedSignal {
  // Used twice: strace takes it as the signal to inject, and it ends the test's name. `number` is
  // the same signal for the expected exit status.
  const char* name;
  int number;
};

class MarksSignal : public OutputSafetyTest, public testing::WithParamInterface<NamedSignal> {};

// The exit status a shell gives for `command`: 128 + N for one killed by signal N.
int ShellStatus(const std::string& command) {
  const int raw = std::system(command.c_str());
  // -1 means that the shell itself did not exit normally, or could not be started.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_P(MarksSignal, LeavesNothingInTheTemporaryDirectory) {
  // Tracing may be forbidden, as in some containers, or strace may not be installed; a harmless
  // traced command finds out first.
  if (ShellStatus("strace -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  const fs::path temporaries = dir.path() / "tmp";
  fs::create_directory(temporaries);
  test::WriteFile(source + ".txt", test::Bytes{'1', ' ', 'W', ' ', '0', ' ', '9', ' ', 'a', '\r', '\n'});
  // The leak checker cannot work in a traced process.
  const std::string command = "TMPDIR='" + temporaries.string() +
                              "' ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o /dev/null "
                              "-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=" +
                              GetParam().name + " '" + KOLBRANE7_CLI + "' marks --to list '" + source + "' > /dev/null 2>&1";
  // The shell's form of a death by signal: SIGTERM, number 15, is expected as 143. The trace names
  // three rename calls because which one the C library uses depends on the platform.
  EXPECT_EQ(ShellStatus(command), 128 + GetParam().number);
  // Reports each leftover by name instead of only failing on a directory that is not empty.
  for (const auto& entry : fs::directory_iterator(temporaries)) ADD_FAILURE() << "left: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Cli, MarksSignal,
                         testing::Values(NamedSignal{"SIGTERM", SIGTERM}, NamedSignal{"SIGHUP", SIGHUP},
                                         NamedSignal{"SIGPIPE", SIGPIPE}, NamedSignal{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputSafetyTest, AProductOnAFullStandardOutputIsAFailure) {
  test::WriteFile(source + ".txt", test::Bytes{'1', ' ', 'W', ' ', '0', ' ', '9', ' ', 'a', '\r', '\n'});
  // What these four commands print is their result, so losing it has to fail the run.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"info", source}, {"marks", "--to", "cue", source}, {"marks", "--to", "list", source}, {"detect", source}}) {
    // /dev/full opens normally and fails each write with ENOSPC, so the error appears only when
    // the output is written or flushed.
    const int status = WaitFor(Start({.arguments = arguments, .out = "/dev/full", .err = dir.File("stderr")}));
    const std::string err = ReadText(dir.File("stderr"));
    EXPECT_EQ(ExitCode(status), 1) << arguments.front();
    EXPECT_NE(err.find("ErrorMessage: Cannot write output file\nstandard output: No space left on device\n"), std::string::npos)
        << arguments.front() << ": " << err;
  }
}

TEST_F(OutputSafetyTest, AFileSizeLimitIsAnOrdinaryWriteFailure) {
  // 65536 bytes are far less than the 529244 of the joined file (44 + 3 * 176400), so the copy
  // meets the limit midway.
  const Run run = RunToEnd({.arguments = {"join", Out("joined.wav"), source}, .fileSizeLimit = 65536});
  // Going over the limit raises SIGXFSZ, which kills by default, and Start has reset it to that
  // default. A normal exit therefore shows that the program deals with the signal itself and sees
  // EFBIG.
  ASSERT_TRUE(WIFEXITED(run.status)) << "killed by signal " << WTERMSIG(run.status);
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_EQ(run.err, "ErrorMessage: Cannot write output file\n" + Out("joined.wav") + ": File too large\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

// --- Closed standard streams --------------------------------------------------------------

TEST_F(OutputSafetyTest, AJoinWithStandardOutputClosedWritesOnlySamples) {
  // Enough files that their log lines fill an output buffer of 8 KiB while the join writes, not
  // before: until then the lines have nowhere to go.
  const test::Bytes one = WaveOf(1000);
  test::WriteFile(dir.File("one.wav"), one);
  std::vector<std::string> arguments{"join", Out("joined.wav")};
  test::Bytes data;
  for (int i = 0; i < 40; ++i) {
    arguments.push_back(dir.File("one.wav"));
    data.insert(data.end(), one.end() - 1000, one.end());
  }
  test::WaveRecipe whole;
  whole.data = data;
  const int status = WaitFor(Start({.arguments = arguments, .out = "", .err = dir.File("stderr")}));
  EXPECT_EQ(ExitCode(status), 0);
  EXPECT_EQ(ReadText(dir.File("stderr")), "");
  EXPECT_EQ(test::ReadFile(Out("joined.wav")), test::BuildWave(whole));
}

// A product that standard output never received, because it was closed, fails the run with a
// box on standard error; with both closed, the exit status alone says so.
TEST_F(OutputSafetyTest, AProductWithStandardOutputClosedIsAFailure) {
  test::WriteFile(source + ".txt", test::Bytes{'1', ' ', 'W', ' ', '0', ' ', '9', ' ', 'a', '\r', '\n'});
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"info", source}, {"marks", "--to", "labels", source}, {"marks", "--to", "list", source}, {"detect", source}}) {
    // Goes through Start because RunToEnd would put a file in place of the closed stream.
    int status = WaitFor(Start({.arguments = arguments, .out = "", .err = dir.File("stderr")}));
    EXPECT_EQ(ExitCode(status), 1) << arguments.front();
    // EBADF is the system's answer to a write on a closed descriptor; its text shows that the loss
    // was noticed at the write.
    EXPECT_NE(ReadText(dir.File("stderr")).find("ErrorMessage: Cannot write output file\nstandard output: Bad file descriptor\n"),
              std::string::npos)
        << arguments.front() << ": " << ReadText(dir.File("stderr"));
    status = WaitFor(Start({.arguments = arguments, .out = "", .err = ""}));
    EXPECT_EQ(ExitCode(status), 1) << arguments.front();
  }
}

// Help and version texts are products too: one that never arrived is no success.
TEST_F(OutputSafetyTest, HelpAndVersionIntoAFullOrClosedStandardOutputFail) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"--version"}, {"split", "--help"}, {"detect", "--help"}, {"marks", "--help"}}) {
    for (const auto& [out, reason] : {std::pair<std::string, std::string>{"/dev/full", "No space left on device"},
                                      std::pair<std::string, std::string>{"", "Bad file descriptor"}}) {
      const int status = WaitFor(Start({.arguments = arguments, .out = out, .err = dir.File("stderr")}));
      EXPECT_EQ(ExitCode(status), 1) << arguments.front() << " " << arguments.back() << " into " << out;
      EXPECT_EQ(ReadText(dir.File("stderr")), "ErrorMessage: Cannot write output file\nstandard output: " + reason + "\n")
          << arguments.back();
    }
    EXPECT_EQ(ExitCode(WaitFor(Start({.arguments = arguments, .out = dir.File("stdout"), .err = dir.File("stderr")}))), 0);
  }
}

// --- What stands at the output path -------------------------------------------------------

struct TargetCase {
  const char* name;
  bool overwrite;
  bool asUnprivileged;
  // Sets up what stands at the target before the run; at that time "out" is still empty. `dir` is
  // the test's directory, for cases that need a place outside "out".
  std::function<void(const fs::path& target, const fs::path& dir)> prepare;
  std::string err;  // "" for a run that writes the output; "{target}" stands for the target's path
  // What stands at the target afterwards.
  std::function<void(const fs::path& target, const fs::path& dir, const test::Bytes& joined)> check;
};

constexpr const char* kCannotOpenOutput = "エラー: 出力ファイルをオープンできません。\nError: The output file cannot be opened.\n";
// That box with its second line: the target and why it cannot take the output.
std::string CannotOpenOutput(const std::string& reason) { return kCannotOpenOutput + std::string("{target}: ") + reason + "\n"; }

class JoinTarget : public OutputSafetyTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(JoinTarget, IsJudgedBeforeAnythingIsWritten) {
  const TargetCase& target = GetParam();
  const fs::path at = dir.path() / "out" / "joined.wav";
  target.prepare(at, dir.path());
  std::vector<std::string> arguments{"join"};
  if (target.overwrite) arguments.push_back("--overwrite");
  arguments.push_back(at.string());
  arguments.push_back(source);
  const Run run = RunToEnd({.arguments = arguments, .asUnprivileged = target.asUnprivileged});

  std::string err = target.err;
  // Only the first placeholder is replaced, and 8 is the length of "{target}". The path has to be
  // filled in here because the directory does not exist yet when the cases are built.
  if (const std::size_t at_ = err.find("{target}"); at_ != std::string::npos) err.replace(at_, 8, at.string());
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(ExitCode(run.status), target.err.empty() ? 0 : 1);
  // A refused target: nothing logged by the join itself, only the adding of its one file.
  const auto opens = std::count(run.out.begin(), run.out.end(), "+File Open");
  // "+File Open" is logged once when the input is added and once more when the join itself begins.
  // A count of 1 thus proves that the refusal came before any copying.
  EXPECT_EQ(opens, target.err.empty() ? 2 : 1);
  // Joining a single file has to reproduce it byte for byte, so the source itself serves as the
  // expected output.
  target.check(at, dir.path(), test::ReadFile(source));
  EXPECT_TRUE(Temporaries(dir.path() / "out").empty());
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

// Opening a FIFO for writing blocks until there is a reader, so a program that opened the target
// before looking at its type would hang here.
void MakeFifo(const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }
void MakeDirectory(const fs::path& at, const fs::path&) { fs::create_directory(at); }
// The directory around it is open to everyone, so renaming a new file over this one would succeed.
// The refusal must come from looking at the file's own permissions, and as root those would not
// count, hence the unprivileged run.
void MakeReadOnlyFile(const fs::path& at, const fs::path&) {
  test::WriteFile(at, test::Bytes(5, 'x'));
  fs::permissions(at, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
// A link from the target to elsewhere/real.wav, which holds five bytes.
void MakeLinkToFile(const fs::path& at, const fs::path& dir) {
  fs::create_directory(dir / "elsewhere");
  test::WriteFile((dir / "elsewhere" / "real.wav").string(), test::Bytes(5, 'x'));
  // The relative link is resolved from "out", where it lies, not from the working directory, so
  // this also checks that the program follows it correctly.
  fs::create_symlink("../elsewhere/real.wav", at);
}
void MakeDanglingLink(const fs::path& at, const fs::path& dir) {
  fs::create_directory(dir / "elsewhere");
  fs::create_symlink(dir / "elsewhere" / "new.wav", at);
}
void MakeLinkToDirectory(const fs::path& at, const fs::path& dir) { fs::create_directory_symlink(dir, at); }
// Reached through the link, the device must be neither written to nor replaced by a regular file.
void MakeLinkToDevice(const fs::path& at, const fs::path&) { fs::create_symlink("/dev/null", at); }

void StaysDirectory(const fs::path& at, const fs::path&, const test::Bytes&) { EXPECT_TRUE(fs::is_directory(at)); }
void StaysFifo(const fs::path& at, const fs::path&, const test::Bytes&) {
  // symlink_status looks at the name itself, so a link put in the FIFO's place would not pass.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at)));
}
void StaysReadOnlyFile(const fs::path& at, const fs::path&, const test::Bytes&) {
  EXPECT_EQ(test::ReadFile(at.string()), test::Bytes(5, 'x'));
  // The mode is compared as well as the content, since a run that loosened it to get in would
  // leave the bytes alone.
  EXPECT_EQ(fs::status(at).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}
void NothingThere(const fs::path& at, const fs::path&, const test::Bytes&) {
  // Asks about the name itself, so that even a dangling link would count as something there; plain
  // exists would follow it and report nothing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
}
void LinkWrittenThrough(const fs::path& at, const fs::path& dir, const test::Bytes& joined) {
  // A rename onto the link's own name would turn it into a regular file and leave the real one
  // unchanged.
  EXPECT_TRUE(fs::is_symlink(at));
  EXPECT_EQ(test::ReadFile(at.string()), joined);
  // JoinTarget looks for temporaries only in the test's directory and in "out", so the directory
  // the link leads to is checked here.
  EXPECT_TRUE(Temporaries(dir / "elsewhere").empty());
}
void LinkStaysLink(const fs::path& at, const fs::path&, const test::Bytes&) { EXPECT_TRUE(fs::is_symlink(at)); }

// Longer than the 255 bytes that common Linux file systems allow for one name, so using it gives
// ENAMETOOLONG.
const std::string kLongName(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cli, JoinTarget,
    testing::Values(
        TargetCase{"directory", true, false, MakeDirectory, CannotOpenOutput("Is a directory"), StaysDirectory},
        TargetCase{"fifo", false, false, MakeFifo, CannotOpenOutput("not a regular file"), StaysFifo},
        TargetCase{"readOnlyFile", true, true, MakeReadOnlyFile, CannotOpenOutput("Permission denied"), StaysReadOnlyFile},
        TargetCase{"linkToNameTooLong", false, false,
                   [](const fs::path& at, const fs::path&) { fs::create_symlink(kLongName, at); },
                   CannotOpenOutput("File name too long"), LinkStaysLink},
        TargetCase{"linkToFile", true, false, MakeLinkToFile, "", LinkWrittenThrough},
        // Creating a file through a link writes where the link's maker chose (this once wrote
        // elsewhere/new.wav): a dangling link is refused.
        TargetCase{"danglingLink", false, false, MakeDanglingLink,
                   CannotOpenOutput("a link to no file, not created through"),
                   [](const fs::path& at, const fs::path& dir, const test::Bytes&) {
                     EXPECT_TRUE(fs::is_symlink(at));
                     EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
                   }},
        TargetCase{"linkToFileNoOverwrite", false, false, MakeLinkToFile,
                   "エラー: 既にファイルが存在します。削除するか、ファイル名を変更してください。\nError: The file already exists. Delete it or choose another file name.\n",
                   [](const fs::path& at, const fs::path&, const test::Bytes&) {
                     EXPECT_EQ(test::ReadFile(at.string()), test::Bytes(5, 'x'));
                   }},
        TargetCase{"linkToDirectory", true, false, MakeLinkToDirectory, CannotOpenOutput("Is a directory"), LinkStaysLink},
        TargetCase{"linkToDevice", true, false, MakeLinkToDevice, CannotOpenOutput("not a regular file"), LinkStaysLink},
        TargetCase{"missingDirectory", false, false,
                   [](const fs::path& at, const fs::path&) { fs::remove(at.parent_path()); },
                   CannotOpenOutput("No such file or directory"), NothingThere}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputSafetyTest, AJoinOutputNameTooLongIsRefusedBeforeTheCopy) {
  const Run run = RunToEnd({"join", Out(kLongName + ".wav"), source});
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_EQ(run.err, kCannotOpenOutput + Out(kLongName + ".wav") + ": File name too long\n");
  // As in JoinTarget, a single line stands for adding the input, so the name was refused before
  // the join proper began.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), "+File Open"), 1);
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

TEST_F(OutputSafetyTest, SplitRowsWhoseTargetCannotTakeASegmentArePassedOver) {
  fs::create_directory(Out("folder.wav"));
  ASSERT_EQ(mkfifo(Out("pipe.wav").c_str(), 0644), 0);
  WriteList("1 WRITE 0 1000 folder\r\n2 WRITE 0 1000 pipe\r\n3 WRITE 0 1000 " + kLongName +
            "\r\n4 WRITE 1000 2000 fine\r\n");
  const Run run = RunToEnd({"split", "--list", dir.File("list.txt"), "--out", dir.File("out"), source});
  EXPECT_EQ(ExitCode(run.status), 1);
  const std::string box = "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\n";
  EXPECT_EQ(run.err, box + "row 1 \"folder\": " + Out("folder.wav") + ": Is a directory\n" + box + "row 2 \"pipe\": " +
                         Out("pipe.wav") + ": not a regular file\n" + box + "row 3 \"" + kLongName + "\": " +
                         Out(kLongName + ".wav") + ": File name too long\n");
  // Each refused row logs its lines up to the open, and copies nothing.
  EXPECT_EQ(std::count_if(run.out.begin(), run.out.end(), [](const std::string& line) { return line.starts_with("+check"); }), 1);
  EXPECT_TRUE(fs::is_directory(Out("folder.wav")));
  EXPECT_TRUE(fs::is_fifo(Out("pipe.wav")));
  const test::Bytes sourceBytes = test::ReadFile(source);
  const test::Bytes fine = test::ReadFile(Out("fine.wav"));
  ASSERT_EQ(fine.size(), 44u + 176400u);
  EXPECT_TRUE(std::equal(fine.begin() + 44, fine.end(), sourceBytes.begin() + 44 + 176400));
  EXPECT_TRUE(Temporaries(dir.path() / "out").empty());
}

// A directory that cannot take any segment: every row's box names the row and the reason.
TEST_F(OutputSafetyTest, ASplitIntoADirectoryThatTakesNothingNamesEveryRowAndTheReason) {
  WriteList("1 WRITE 0 1000 a\r\n2 WRITE 1000 2000 b\r\n");
  fs::create_directory(dir.path() / "closed");
  fs::permissions(dir.path() / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  test::WriteFile(dir.File("file"), test::Bytes(5, 'x'));
  const std::pair<std::string, std::string> cases[] = {{dir.File("missing"), "No such file or directory"},
                                                        {dir.File("closed"), "Permission denied"},
                                                        {dir.File("file"), "Not a directory"}};
  for (const auto& [directory, reason] : cases) {
    const Run run = RunToEnd({.arguments = {"split", "--list", dir.File("list.txt"), "--out", directory, source},
                              .asUnprivileged = true});
    EXPECT_EQ(ExitCode(run.status), 1) << directory;
    const std::string box = "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\n";
    EXPECT_EQ(run.err, box + "row 1 \"a\": " + directory + "/a.wav: " + reason + "\n" + box + "row 2 \"b\": " + directory +
                           "/b.wav: " + reason + "\n");
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "closed"));
}

// A read-only file system, mounted for the run in a mount namespace of its own.
TEST_F(OutputSafetyTest, AReadOnlyFileSystemIsNamedAsTheReason) {
  if (ShellStatus("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace can be made here";
  WriteList("1 WRITE 0 1000 a\r\n");
  const fs::path readOnly = dir.path() / "readonly";
  fs::create_directory(readOnly);
  const std::string mount = "mount -t tmpfs -o ro none '" + readOnly.string() + "' && ";
  const std::string cli = std::string("'") + KOLBRANE7_CLI + "' ";
  const std::string split = cli + "split --list '" + dir.File("list.txt") + "' --out '" + readOnly.string() + "' '" + source + "'";
  const std::string join = cli + "join '" + (readOnly / "j.wav").string() + "' '" + source + "'";
  const std::string err = dir.File("stderr");
  ASSERT_EQ(ShellStatus("unshare -m sh -c \"" + mount + split + " > /dev/null 2> '" + err + "'\""), 1);
  EXPECT_EQ(ReadText(err), "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\nrow 1 \"a\": " + (readOnly / "a.wav").string() +
                               ": Read-only file system\n");
  ASSERT_EQ(ShellStatus("unshare -m sh -c \"" + mount + join + " > /dev/null 2> '" + err + "'\""), 1);
  EXPECT_EQ(ReadText(err), std::string(kCannotOpenOutput) + (readOnly / "j.wav").string() + ": Read-only file system\n");
}

// Outputs that replace files wait for the run's end to be renamed, their old files still there:
// on a disk with room for a few segments beside the old ones, the waiting ones are committed
// when the next needs their room, as a run that renamed each at once would have found it.
TEST_F(OutputSafetyTest, ReplacingOnANearlyFullDiskMakesRoomForTheNextSegment) {
  if (ShellStatus("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace can be made here";
  std::string rows;
  for (int row = 0; row < 30; ++row) {
    rows += std::to_string(row + 1) + " WRITE " + std::to_string(row * 100) + " " + std::to_string(row * 100 + 100) +
            " s" + std::to_string(row) + "\r\n";
  }
  WriteList(rows);
  test::WaveRecipe silent;
  silent.data = test::Bytes(176400 * 3, 0);
  test::WriteFile(dir.File("old.wav"), test::BuildWave(silent));
  fs::create_directory(dir.path() / "small");
  fs::create_directory(dir.path() / "kept");
  const std::string cli = std::string("'") + KOLBRANE7_CLI + "' split -q --list '" + dir.File("list.txt") + "' ";
  const std::string small = "'" + (dir.path() / "small").string() + "'";
  // 30 segments of 20 KiB in tmpfs pages, in 800 KiB: room for 10 more beside them.
  const std::string script = "mount -t tmpfs -o size=800k none " + small + " && " + cli + "--out " + small + " '" +
                             dir.File("old.wav") + "' && " + cli + "--overwrite --out " + small + " '" + source +
                             "' && cp " + small + "/* '" + (dir.path() / "kept").string() + "'";
  ASSERT_EQ(ShellStatus("unshare -m sh -c \"" + script + "\" > /dev/null 2> '" + dir.File("stderr") + "'"), 0)
      << ReadText(dir.File("stderr"));
  ASSERT_EQ(ExitCode(RunToEnd({"split", "-q", "--list", dir.File("list.txt"), "--out", Out(""), source}).status), 0);
  for (int row = 0; row < 30; ++row) {
    const std::string name = "s" + std::to_string(row) + ".wav";
    EXPECT_EQ(test::ReadFile((dir.path() / "kept" / name).string()), test::ReadFile(Out(name))) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "kept"), fs::directory_iterator()), 30);
}

// The files replaced wait for the run's end as temporaries; a fatal signal while they wait
// removes every one of them, however many rows there are.
TEST_F(OutputSafetyTest, ASignalWhileManyReplacedFilesWaitLeavesNoTemporary) {
  if (ShellStatus("strace -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "strace cannot trace here";
  std::string rows;
  for (int row = 0; row < 100; ++row) {
    rows += std::to_string(row + 1) + " WRITE " + std::to_string(row * 20) + " " + std::to_string(row * 20 + 20) +
            " s" + std::to_string(row) + "\r\n";
  }
  WriteList(rows);
  for (int row = 0; row < 100; ++row) test::WriteFile(Out("s" + std::to_string(row) + ".wav"), test::Bytes{1, 2, 3});
  // The first flush of a waiting temporary brings the signal.
  const std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -o /dev/null "
                              "-e trace=fsync -e inject=fsync:signal=TERM '" + std::string(KOLBRANE7_CLI) +
                              "' split -q --overwrite --list '" + dir.File("list.txt") + "' --out '" + Out("") + "' '" +
                              source + "' > /dev/null 2>&1";
  EXPECT_EQ(ShellStatus(command), 128 + SIGTERM);
  for (const auto& entry : fs::directory_iterator(dir.path() / "out")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.substr(0, 1), "s") << "left: " << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()), 100);
}

TEST_F(OutputSafetyTest, ASplitNeverWritesOntoItsSource) {
  // The source by its own name, and by a second hard link, in the directory written to.
  fs::create_hard_link(source, dir.File("again.wav"));
  WriteList("1 WRITE 0 1000 take\r\n2 WRITE 0 1000 again\r\n3 WRITE 1000 2000 other\r\n");
  const test::Bytes before = test::ReadFile(source);
  const Run run = RunToEnd({"split", "--overwrite", "--list", dir.File("list.txt"), "--out", dir.path().string(), source});
  EXPECT_EQ(ExitCode(run.status), 1);
  const std::string box = "エラー: 出力ファイルがオープンできません。\nError: The output file cannot be opened.\n";
  EXPECT_EQ(run.err, box + "row 1 \"take\": " + source + ": it is the source being read\n" + box + "row 2 \"again\": " +
                         dir.File("again.wav") + ": it is the source being read\n");
  EXPECT_EQ(test::ReadFile(source), before);
  EXPECT_EQ(test::ReadFile(dir.File("again.wav")), before);
  const test::Bytes other = test::ReadFile(dir.File("other.wav"));
  ASSERT_EQ(other.size(), 44u + 176400u);
  EXPECT_TRUE(std::equal(other.begin() + 44, other.end(), before.begin() + 44 + 176400));
}

// A join never replaces a file it reads: under the same name, a hard link or a symbolic link.
TEST_F(OutputSafetyTest, AJoinNeverWritesOntoOneOfItsInputs) {
  const test::Bytes before = test::ReadFile(source);
  fs::create_hard_link(source, dir.File("hard.wav"));
  fs::create_symlink(source, dir.File("soft.wav"));
  for (const std::string& output : {source, dir.File("hard.wav"), dir.File("soft.wav")}) {
    const Run run = RunToEnd({"join", "--overwrite", output, source, source});
    EXPECT_EQ(ExitCode(run.status), 1) << output;
    EXPECT_EQ(run.err, "エラー: 出力ファイルをオープンできません。\nError: The output file cannot be opened.\n" + output + ": it is " + source + ", a file to join\n");
    EXPECT_EQ(test::ReadFile(source), before) << output;
  }
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

TEST_F(OutputSafetyTest, ADirectoryIsNoSource) {
  fs::create_directory(dir.path() / "take");
  WriteList("1 WRITE 0 1000 a\r\n");
  Run run = RunToEnd({"split", "--list", dir.File("list.txt"), "--out", dir.File("out"), dir.File("take")});
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_EQ(run.err, "エラー: 出力ファイルをオープンできません。\nError: The output file cannot be opened.\n" + dir.File("take") + ": Is a directory\n");
  EXPECT_EQ(run.out, (Lines{dir.File("list.txt"), "+File Open"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));

  run = RunToEnd({"join", Out("joined.wav"), dir.File("take")});
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_EQ(run.err, "ErrorMessage: Cannot Open wave file\n" + dir.File("take") + ": Is a directory\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

TEST_F(OutputSafetyTest, TemporariesLeftADayAgoAreRemovedByTheNextRunThere) {
  const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Both have the full shape of a temporary: a dot, an output name, ".k7part-" and six characters.
  // The second belongs to another output, cut.wav, yet the join of joined.wav must remove it too.
  const std::vector<std::string> stale{".joined.wav.k7part-Ab12Cd", ".cut.wav.k7part-zzzzzz"};
  // Each misses one condition: the first is recent, the second has seven characters after the
  // marker, the third has no marker, and the last has no output name before it.
  const std::vector<std::string> kept{".fresh.wav.k7part-Xy34Zw", ".old.wav.k7part-toolong", "notes.txt",
                                      ".k7part-Ab12Cd"};
  for (const std::string& name : stale) test::WriteFile(Out(name), test::Bytes(3, 1));
  for (const std::string& name : kept) test::WriteFile(Out(name), test::Bytes(3, 1));
  for (const std::string& name : stale) fs::last_write_time(Out(name), twoDaysAgo);
  // ".fresh.wav.k7part-Xy34Zw" is left out, so it keeps the time of its creation just now and may
  // belong to a run still at work. The other three are old, so only their names can spare them.
  for (const char* name : {".old.wav.k7part-toolong", "notes.txt", ".k7part-Ab12Cd"}) {
    fs::last_write_time(Out(name), twoDaysAgo);
  }
  const Run run = RunToEnd({"join", Out("joined.wav"), source});
  EXPECT_EQ(ExitCode(run.status), 0);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(Out(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(Out(name))) << name;
}

// --- Links in a shared directory ---------------------------------------------------------

// One program that writes a file, and what it needs to write it at `target` in `shared`.
struct LinkWriter {
  const char* name;
  const char* target;  // the file's name in the shared directory
  std::function<std::vector<std::string>(const fs::path& shared, const std::string& source)> arguments;
};

class SharedDirectoryLink : public OutputSafetyTest, public testing::WithParamInterface<LinkWriter> {
 protected:
  void SetUp() override {
    // Only root can give a link to another user (lchown); the kernel refuses anyone else.
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to a second user needs root";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    test::WriteFile(victim.string(), test::Bytes(5, 'v'));
    // A source that detect finds sound in, for the writer of its list file.
    ASSERT_EQ(ExitCode(RunToEnd({"demo", dir.File("demo.wav")}).status), 0);
  }

  // Runs the writer with a link at its target, owned by `linkOwner`, to `pointsTo`.
  Run RunWithLink(uid_t linkOwner, const fs::path& pointsTo) {
    const fs::path link = shared / GetParam().target;
    fs::create_symlink(pointsTo, link);
    EXPECT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
    if (std::string(GetParam().target) == "demo.wav.txt") fs::copy_file(dir.File("demo.wav"), shared / "demo.wav");
    return RunToEnd(GetParam().arguments(shared, source));
  }

  fs::path shared = dir.path() / "shared";
  fs::path victim = dir.path() / "victim.wav";
};

TEST_P(SharedDirectoryLink, AnotherUsersLinkIsNotFollowed) {
  const Run run = RunWithLink(kNobody, victim);
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_NE(run.err.find((shared / GetParam().target).string() + ": another user's link in a shared directory, not followed\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::ReadFile(victim.string()), test::Bytes(5, 'v'));
  EXPECT_TRUE(fs::is_symlink(shared / GetParam().target));
}

TEST_P(SharedDirectoryLink, ADanglingLinkIsNotCreatedThrough) {
  const Run run = RunWithLink(geteuid(), dir.path() / "planted.wav");
  EXPECT_EQ(ExitCode(run.status), 1);
  EXPECT_NE(run.err.find(": a link to no file, not created through\n"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "planted.wav"));
}

TEST_P(SharedDirectoryLink, OnesOwnLinkAndTheDirectoryOwnersAreWrittenThrough) {
  Run run = RunWithLink(geteuid(), victim);
  EXPECT_EQ(ExitCode(run.status), 0) << run.err;
  EXPECT_NE(test::ReadFile(victim.string()), test::Bytes(5, 'v'));

  test::WriteFile(victim.string(), test::Bytes(5, 'v'));
  for (const auto& entry : fs::directory_iterator(shared)) fs::remove(entry.path());
  ASSERT_EQ(::chown(shared.c_str(), kNobody, kNobody), 0);
  run = RunWithLink(kNobody, victim);
  EXPECT_EQ(ExitCode(run.status), 0) << run.err;
  EXPECT_NE(test::ReadFile(victim.string()), test::Bytes(5, 'v'));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, SharedDirectoryLink,
    testing::Values(LinkWriter{"split", "cut.wav",
                               [](const fs::path& shared, const std::string& source) {
                                 const std::string list = source + ".txt";
                                 test::WriteFile(list, test::Bytes{'1', ' ', 'W', 'R', 'I', 'T', 'E', ' ', '0', ' ',
                                                                   '9', ' ', 'c', 'u', 't', '\r', '\n'});
                                 return std::vector<std::string>{"split", "--overwrite", "--out", shared.string(), source};
                               }},
                    LinkWriter{"join", "joined.wav",
                               [](const fs::path& shared, const std::string& source) {
                                 return std::vector<std::string>{"join", "--overwrite", (shared / "joined.wav").string(),
                                                                 source};
                               }},
                    LinkWriter{"detectList", "demo.wav.txt",
                               [](const fs::path& shared, const std::string&) {
                                 return std::vector<std::string>{"detect", "--write-list", "--overwrite",
                                                                 (shared / "demo.wav").string()};
                               }},
                    LinkWriter{"demo", "made.wav",
                               [](const fs::path& shared, const std::string&) {
                                 return std::vector<std::string>{"demo", "--overwrite", (shared / "made.wav").string()};
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7
