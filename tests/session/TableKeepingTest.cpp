// The table and the join list kept on disk through the handlers, window by window as the window
// program runs them (each with its own state, toolkit and keeping): an offer kept until it is
// answered, one window keeping a source at a time, and names that hold no regular file.

#include "session/TableKeeping.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "session/Joining.h"
#include "session/Marking.h"
#include "session/OpenSource.h"
#include "session/StartUp.h"
#include "session/TableSteps.h"
#include "session/WindowHandlers.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"

namespace k7 {
namespace {

// One window's handlers over its own state, with its own keeping of `directory`.
struct Window : test::WindowHandlers {
  Window(const std::string& directory, long pid) : keeping(directory, pid) {
    InitialiseMainWindow(state, table, ModeRequest::Extended);
    keeping.Start();
  }
  bool Open(const std::string& path) {
    toolkit.openAnswers = {path};
    if (!OpenSourceFile(state, table, player)) return false;
    history.Clear();
    keeping.SourceOpened(path, rows, table);
    return true;
  }
  void MarkEndAt(std::int32_t ms) {
    player.position = ms;
    AsTableStep(state, history, "mark end", [&] { MarkEnd(state, table, model, player); });
  }
  void AddJoin(const std::string& path) {
    AsTableStep(state, history, "add join file", [&] { AddJoinFile(state, table, path); });
  }
  // What the beat does, and the writes it handed landed.
  void KeepNow() {
    keeping.Keep(state, rows, table);
    keeping.Flush();
  }
  long LogCount(const std::string& line) const { return std::count(toolkit.log.begin(), toolkit.log.end(), line); }

  TableKeeping keeping;
};

// Writes past `bytes` fail (EFBIG) while it lives, as on a disk that is full.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, ignored);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  rlimit saved{};
  void (*ignored)(int) = nullptr;
};

class TableKeepingTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = test::MissingTool({"sox", "ffmpeg"})) GTEST_SKIP() << *missing << " is not installed";
    source = dir.File("song.wav");
    ASSERT_EQ(test::Sh("sox -n -r 8000 -c 1 -b 16 " + test::Quote(source) + " synth 5 sine 440").status, 0);
    directory = state.path().string() + "/kolbrane7/tables";
  }

  std::unique_ptr<Window> NewWindow() { return std::make_unique<Window>(directory, ++pid); }
  SourceIdentity Identity() const { return *IdentityOf(source); }
  std::optional<TableJournal> Kept() const { return ReadJournal(directory, Identity()); }
  std::vector<TableJournal> SetApart() const {
    return ReadSetApartTables(OfferedJournalPath(directory, Identity()), Identity());
  }
  // A window that marked two rows and closed: the table kept before.
  SegmentList KeepTwoRows() {
    auto window = NewWindow();
    EXPECT_TRUE(window->Open(source));
    window->MarkEndAt(1000);
    window->MarkEndAt(2500);
    window->KeepNow();
    window->keeping.Closed();
    return window->rows;
  }

  test::TempDir dir;
  test::TempDir state;
  std::string source;
  std::string directory;
  long pid = 1 << 22;  // past any process of the test: a window never taken for a live one
};

TEST_F(TableKeepingTest, AnOfferStandsThroughNewWorkAndIsTakenOverItAsOneStep) {
  const SegmentList before = KeepTwoRows();
  auto window = NewWindow();
  ASSERT_TRUE(window->Open(source));
  ASSERT_EQ(window->keeping.offer(), TableKeeping::Offer::Table);
  window->MarkEndAt(400);  // a new mark before the user chose
  window->KeepNow();
  const SegmentList newWork = window->rows;
  ASSERT_TRUE(Kept().has_value());
  EXPECT_TRUE(Kept()->Rows == newWork);  // the new work is kept, as always
  ASSERT_EQ(SetApart().size(), 1u);
  EXPECT_TRUE(SetApart()[0].Rows == before);  // and the offered table with it

  ASSERT_TRUE(window->keeping.Restore(window->state, window->table, window->model));
  EXPECT_TRUE(window->rows == before);
  EXPECT_EQ(window->state.MarkRow, 2);
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
  // The new work the restore replaced is set apart, offered at the next open (this pinned
  // nothing set apart: a crash then lost the new work, which only undo held).
  window->keeping.Flush();
  EXPECT_TRUE(Kept()->Rows == before);
  ASSERT_EQ(SetApart().size(), 1u);
  EXPECT_TRUE(SetApart()[0].Rows == newWork);
  ASSERT_TRUE(UndoTableStep(window->state, window->table, window->model));
  EXPECT_TRUE(window->rows == newWork);
  EXPECT_EQ(window->toolkit.log.back(), "undo: restore, rows 1-2");
}

// A restore over new work: killed right after it, both tables are offered at the next open;
// closed, the undo history that held the new work ends with the window, and so does its copy.
TEST_F(TableKeepingTest, NewWorkARestoreReplacedOutlivesACrash) {
  for (const bool closed : {false, true}) {
    std::filesystem::remove_all(directory);
    const SegmentList before = KeepTwoRows();
    SegmentList newWork;
    {
      auto window = NewWindow();
      ASSERT_TRUE(window->Open(source));
      window->MarkEndAt(400);
      window->KeepNow();
      newWork = window->rows;
      ASSERT_TRUE(window->keeping.Restore(window->state, window->table, window->model));
      if (closed) window->keeping.Closed();
    }
    auto next = NewWindow();
    ASSERT_TRUE(next->Open(source));
    std::vector<SegmentList> offered;
    while (next->keeping.Restore(next->state, next->table, next->model)) offered.push_back(next->rows);
    const std::vector<SegmentList> expected =
        closed ? std::vector<SegmentList>{before} : std::vector<SegmentList>{before, newWork};
    EXPECT_TRUE(offered == expected) << closed << ": " << offered.size() << " offered";
  }
}

// The source opened again in the same window before its last rows reached the disk (a slow or
// full one; full here): those rows are set apart as the latest, not the older ones on disk.
TEST_F(TableKeepingTest, TheSourceOpenedAgainSetsApartTheRowsHandedNotThoseOnDisk) {
  SegmentList handed;
  {
    auto window = NewWindow();
    ASSERT_TRUE(window->Open(source));
    window->MarkEndAt(1000);
    window->KeepNow();
    {
      FileSizeLimit full(1);
      window->MarkEndAt(2000);
      window->KeepNow();
      handed = window->rows;
      ASSERT_TRUE(window->Open(source));
    }
    window->KeepNow();
    window->KeepNow();
    window->MarkEndAt(300);
    window->KeepNow();
  }  // without Closed: as a killed window leaves it
  auto next = NewWindow();
  ASSERT_TRUE(next->Open(source));
  ASSERT_TRUE(next->keeping.Restore(next->state, next->table, next->model));  // the rows marked last
  ASSERT_TRUE(next->keeping.Restore(next->state, next->table, next->model));
  EXPECT_TRUE(next->rows == handed);
}

// A window that ends (closed or killed) with the offer unanswered leaves it to the next: the
// latest table that holds rows, else the one set apart.
TEST_F(TableKeepingTest, AnOfferLeftUnansweredIsOfferedAgain) {
  struct Case {
    const char* name;
    bool marks;
    bool clears;
  };
  for (const Case& c : {Case{"nothing new", false, false}, Case{"new rows", true, false},
                        Case{"new rows, then cleared", true, true}}) {
    std::filesystem::remove_all(directory);
    const SegmentList before = KeepTwoRows();
    SegmentList latest;
    {
      auto window = NewWindow();
      ASSERT_TRUE(window->Open(source));
      ASSERT_EQ(window->keeping.offer(), TableKeeping::Offer::Table) << c.name;
      if (c.marks) {
        window->MarkEndAt(300);
        window->KeepNow();
      }
      if (c.clears) {
        AsTableStep(window->state, window->history, "clear", [&] { ClearSegmentTable(window->state, window->table); });
      }
      window->KeepNow();
      latest = window->rows;
    }
    auto next = NewWindow();
    ASSERT_TRUE(next->Open(source));
    ASSERT_EQ(next->keeping.offer(), TableKeeping::Offer::Table) << c.name;
    ASSERT_TRUE(next->keeping.Restore(next->state, next->table, next->model));
    const bool newRows = c.marks && !c.clears;
    EXPECT_TRUE(next->rows == (newRows ? latest : before)) << c.name;
    // The offer the window before left unanswered is offered once the later one is taken.
    ASSERT_EQ(next->keeping.offer(), newRows ? TableKeeping::Offer::Table : TableKeeping::Offer::None) << c.name;
    if (newRows) {
      ASSERT_TRUE(next->keeping.Restore(next->state, next->table, next->model));
      EXPECT_TRUE(next->rows == before) << c.name;
      EXPECT_EQ(next->keeping.offer(), TableKeeping::Offer::None) << c.name;
    }
  }
}

// The same source opened again in one window while its offer stands: the rows just marked and
// the table offered before are both offered, the later first, until each is answered.
TEST_F(TableKeepingTest, AnOfferStandsThroughTheSourceOpenedAgain) {
  const SegmentList before = KeepTwoRows();
  auto window = NewWindow();
  ASSERT_TRUE(window->Open(source));
  window->MarkEndAt(700);
  window->KeepNow();
  const SegmentList marked = window->rows;
  ASSERT_TRUE(window->Open(source));
  window->MarkEndAt(900);  // more new work, kept over the rows marked before
  window->KeepNow();
  const SegmentList more = window->rows;
  ASSERT_EQ(SetApart().size(), 2u);
  ASSERT_TRUE(window->keeping.Restore(window->state, window->table, window->model));
  EXPECT_TRUE(window->rows == marked);
  ASSERT_EQ(window->keeping.offer(), TableKeeping::Offer::Table);
  ASSERT_TRUE(window->keeping.Restore(window->state, window->table, window->model));
  EXPECT_TRUE(window->rows == before);
  ASSERT_TRUE(UndoTableStep(window->state, window->table, window->model));
  EXPECT_TRUE(window->rows == marked);
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
  window->keeping.Flush();
  // What the restores replaced stays set apart, for the next open (this pinned nothing set
  // apart: the rows marked last were then only in the undo history).
  const std::vector<TableJournal> setApart = SetApart();
  ASSERT_EQ(setApart.size(), 2u);
  EXPECT_TRUE(setApart[0].Rows == marked);
  EXPECT_TRUE(setApart[1].Rows == more);
}

TEST_F(TableKeepingTest, ADismissedOfferIsGoneWithALogLine) {
  KeepTwoRows();
  {
    auto window = NewWindow();
    ASSERT_TRUE(window->Open(source));
    window->keeping.Dismiss(window->state, window->rows, window->table);
    EXPECT_EQ(window->toolkit.log.back(), "restore dismissed: the table kept for " + source + " is removed");
    EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
    EXPECT_FALSE(window->keeping.Restore(window->state, window->table, window->model));
    window->keeping.Flush();
  }
  EXPECT_FALSE(Kept().has_value());
  EXPECT_TRUE(SetApart().empty());
  auto window = NewWindow();
  ASSERT_TRUE(window->Open(source));
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
}

// Two windows on one source: the first keeps its table, the second keeps nothing and says so
// once; once the first has gone, the next window keeps it again.
TEST_F(TableKeepingTest, ASecondWindowOnTheSameSourceKeepsNothingAndSaysSo) {
  const std::string notKept = "table of " + source + " not kept: another window keeps it";
  auto first = NewWindow();
  ASSERT_TRUE(first->Open(source));
  first->MarkEndAt(1000);
  first->KeepNow();
  {
    auto second = NewWindow();
    ASSERT_TRUE(second->Open(source));
    EXPECT_EQ(second->LogCount(notKept), 1);
    EXPECT_EQ(second->keeping.offer(), TableKeeping::Offer::None);
    for (const std::int32_t ms : {200, 300, 4000}) {
      second->MarkEndAt(ms);
      second->KeepNow();
    }
    EXPECT_EQ(second->LogCount(notKept), 1);
    EXPECT_TRUE(Kept()->Rows == first->rows);
    first->MarkEndAt(2000);
    first->KeepNow();
    EXPECT_TRUE(Kept()->Rows == first->rows);
  }
  const SegmentList kept = first->rows;
  first.reset();
  auto third = NewWindow();
  ASSERT_TRUE(third->Open(source));
  EXPECT_EQ(third->LogCount(notKept), 0);
  ASSERT_EQ(third->keeping.offer(), TableKeeping::Offer::Table);
  third->keeping.Restore(third->state, third->table, third->model);
  EXPECT_TRUE(third->rows == kept);
}

// Each window keeps its own crash record: one window closing, or opening a source, leaves the
// record of another that crashed.
TEST_F(TableKeepingTest, AWindowThatCrashedBesideAnotherIsOfferedAtStart) {
  const std::string other = dir.File("other.wav");
  ASSERT_EQ(test::Sh("sox -n -r 8000 -c 1 -b 16 " + test::Quote(other) + " synth 2 sine 880").status, 0);
  auto closed = NewWindow();
  auto crashed = NewWindow();
  ASSERT_TRUE(crashed->Open(source));
  crashed->MarkEndAt(1000);
  crashed->KeepNow();
  {
    ASSERT_TRUE(closed->Open(other));
    closed->MarkEndAt(500);
    closed->KeepNow();
    closed->keeping.Closed();
    closed.reset();
  }
  const SegmentList rows = crashed->rows;
  crashed.reset();  // without Closed: as a killed window leaves it
  auto started = NewWindow();
  ASSERT_EQ(started->keeping.offer(), TableKeeping::Offer::CrashedTable);
  EXPECT_EQ(started->keeping.crashedSource(), source);
  ASSERT_TRUE(started->Open(started->keeping.crashedSource()));
  ASSERT_TRUE(started->keeping.Restore(started->state, started->table, started->model));
  EXPECT_TRUE(started->rows == rows);
  started->keeping.Closed();
  started->keeping.Flush();
  // Served, the record is gone: the next start offers nothing.
  EXPECT_EQ(NewWindow()->keeping.offer(), TableKeeping::Offer::None);
}

// The newest crash record need not name anything to offer (a window that crashed before its
// first mark), and a record may carry this window's own number (a process number used again,
// as a sandbox gives the same one at every start): neither hides the table an older crash left.
// A window offered a crash's table that opens another source leaves the offer to the next start.
TEST_F(TableKeepingTest, ACrashWithRowsIsOfferedPastNewerRecordsAndOwnNumber) {
  const std::string other = dir.File("other.wav");
  ASSERT_EQ(test::Sh("sox -n -r 8000 -c 1 -b 16 " + test::Quote(other) + " synth 2 sine 880").status, 0);
  struct Case {
    const char* name;
    bool ownNumber;  // the crashed window had this window's process number
  };
  for (const Case& c : {Case{"an older number", false}, Case{"this window's number", true}}) {
    std::filesystem::remove_all(directory);
    const long crashedPid = c.ownNumber ? static_cast<long>(::getpid()) : ++pid;
    SegmentList rows;
    {
      Window crashed(directory, crashedPid);
      ASSERT_TRUE(crashed.Open(source)) << c.name;
      crashed.MarkEndAt(1000);
      crashed.KeepNow();
      rows = crashed.rows;
    }
    const long emptyPid = ++pid;
    {
      // Crashed too, with nothing marked, on another source than the one it was offered.
      Window empty(directory, emptyPid);
      // (A live process holds the number of a record under this test's own.)
      if (!c.ownNumber) {
        ASSERT_EQ(empty.keeping.offer(), TableKeeping::Offer::CrashedTable) << c.name;
      }
      ASSERT_TRUE(empty.Open(other)) << c.name;
      empty.KeepNow();
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(SessionPath(directory, crashedPid), now - std::chrono::seconds(5));
    std::filesystem::last_write_time(SessionPath(directory, emptyPid), now);
    Window started(directory, c.ownNumber ? crashedPid : ++pid);
    ASSERT_EQ(started.keeping.offer(), TableKeeping::Offer::CrashedTable) << c.name;
    EXPECT_EQ(started.keeping.crashedSource(), source) << c.name;
    ASSERT_TRUE(started.Open(started.keeping.crashedSource())) << c.name;
    ASSERT_TRUE(started.keeping.Restore(started.state, started.table, started.model)) << c.name;
    EXPECT_TRUE(started.rows == rows) << c.name;
    started.keeping.Closed();
    started.keeping.Flush();
    // The record that named nothing to offer is gone with the one served.
    EXPECT_FALSE(std::filesystem::exists(SessionPath(directory, emptyPid))) << c.name;
    EXPECT_EQ(NewWindow()->keeping.offer(), TableKeeping::Offer::None) << c.name;
  }
}

// A crashed window's number taken since by another process (one that started after the record
// was last written) is no live window: the table is offered.
TEST_F(TableKeepingTest, ACrashRecordWhoseNumberAnotherProcessTookSinceIsOffered) {
  const long crashedPid = ++pid;
  {
    Window crashed(directory, crashedPid);
    ASSERT_TRUE(crashed.Open(source));
    crashed.MarkEndAt(1000);
    crashed.KeepNow();
  }
  const test::Shell started = test::Sh("sleep 60 > /dev/null 2>&1 & echo $!");
  ASSERT_EQ(started.status, 0);
  const long other = std::stol(started.out);
  const std::string record = SessionPath(directory, other);
  std::filesystem::remove(SessionPath(directory, crashedPid));
  test::WriteFile(record, [&] {
    const std::string text = EncodeSession(other, source);
    return test::Bytes(text.begin(), text.end());
  }());
  std::filesystem::last_write_time(record, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const TableKeeping::Offer offer = NewWindow()->keeping.offer();
  test::Sh("kill " + std::to_string(other));
  EXPECT_EQ(offer, TableKeeping::Offer::CrashedTable);
}

// A window that joins can open no source: the crashed window's table is offered at the next
// start instead.
TEST_F(TableKeepingTest, ACrashOfferWaitsForTheNextStartWhenTheWindowJoins) {
  {
    auto crashed = NewWindow();
    ASSERT_TRUE(crashed->Open(source));
    crashed->MarkEndAt(1000);
    crashed->KeepNow();
  }
  {
    auto joining = NewWindow();
    ASSERT_EQ(joining->keeping.offer(), TableKeeping::Offer::CrashedTable);
    joining->AddJoin(source);
    joining->KeepNow();
    EXPECT_EQ(joining->keeping.offer(), TableKeeping::Offer::None);
    joining->keeping.Closed();
  }
  auto started = NewWindow();
  ASSERT_EQ(started->keeping.offer(), TableKeeping::Offer::CrashedTable);
  EXPECT_EQ(started->keeping.crashedSource(), source);
}

// Held by another process (flock(1) here, another window program in the window tests).
TEST_F(TableKeepingTest, ALockHeldByAnotherProcessKeepsTheTableOut) {
  if (const auto missing = test::MissingTool({"flock"})) GTEST_SKIP() << *missing << " is not installed";
  std::filesystem::create_directories(directory);
  const std::string lock = JournalLockPath(directory, Identity());
  const std::string held = dir.File("held");
  const std::string release = dir.File("release");
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  // The holder says it holds the lock, then holds it until the test writes to the FIFO.
  ASSERT_EQ(test::Sh("flock -n " + test::Quote(lock) + " sh -c 'echo > " + test::Quote(held) + "; read x < " +
                     test::Quote(release) + "' > /dev/null & until [ -e " + test::Quote(held) +
                     " ]; do sleep 0.01; done")
                .status,
            0);
  {
    auto window = NewWindow();
    ASSERT_TRUE(window->Open(source));
    EXPECT_EQ(window->LogCount("table of " + source + " not kept: another window keeps it"), 1);
    window->MarkEndAt(1000);
    window->KeepNow();
    EXPECT_FALSE(Kept().has_value());
  }
  ASSERT_EQ(test::Sh("timeout 10 sh -c 'echo > " + release + "'").status, 0);
}

// A directory or FIFO at a kept file's name: nothing is opened or written there (a FIFO would
// hold the window), and the log says once why the table is not kept.
TEST_F(TableKeepingTest, ANameThatHoldsNoRegularFileIsLoggedOnceAndNotWritten) {
  struct Case {
    const char* name;
    std::string (*path)(const std::string&, const SourceIdentity&);
    bool fifo;
  };
  const Case cases[] = {{"fifo at the table", JournalPath, true},
                        {"directory at the table", JournalPath, false},
                        {"fifo at the offered table", OfferedJournalPath, true},
                        {"directory at the lock", JournalLockPath, false},
                        {"fifo at the lock", JournalLockPath, true}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string planted = c.path(directory, Identity());
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0) << c.name;
    } else {
      std::filesystem::create_directory(planted);
    }
    auto window = NewWindow();
    ASSERT_TRUE(window->Open(source)) << c.name;
    const std::string line = "table of " + source + " not kept: " + planted + " is not a regular file";
    EXPECT_EQ(window->LogCount(line), 1) << c.name;
    for (const std::int32_t ms : {1000, 2000}) {
      window->MarkEndAt(ms);
      window->KeepNow();
    }
    EXPECT_EQ(window->LogCount(line), 1) << c.name;
    EXPECT_EQ(std::filesystem::is_fifo(planted), c.fifo) << c.name;
    EXPECT_EQ(std::filesystem::is_directory(planted), !c.fifo) << c.name;
    EXPECT_FALSE(Kept().has_value()) << c.name;
  }
}

// A disk too full for the offered copy (here a file size limit between the two: the copy is
// the kept table and a few bytes more) leaves the kept table as it is: the new work is not
// written over it until the copy is on disk, which the beat after the room comes back does.
TEST_F(TableKeepingTest, AKeptTableIsNotWrittenOverBeforeItsOfferedCopyIsOnDisk) {
  SegmentList before;
  {
    auto window = NewWindow();
    ASSERT_TRUE(window->Open(source));
    for (std::int32_t ms = 100; ms <= 4000; ms += 100) window->MarkEndAt(ms);
    window->KeepNow();
    window->keeping.Closed();
    before = window->rows;
  }
  for (const bool roomComesBack : {false, true}) {
    const std::string name = roomComesBack ? "room comes back" : "killed while full";
    SegmentList newWork;
    {
      auto window = NewWindow();
      std::optional<FileSizeLimit> full;
      full.emplace(std::filesystem::file_size(JournalPath(directory, Identity())) + 4);
      ASSERT_TRUE(window->Open(source)) << name;
      window->MarkEndAt(400);
      window->KeepNow();
      window->KeepNow();
      EXPECT_TRUE(Kept()->Rows == before) << name;
      if (roomComesBack) {
        full.reset();
        window->KeepNow();
        window->KeepNow();
        EXPECT_TRUE(Kept()->Rows == window->rows) << name;
      }
      newWork = window->rows;
    }  // without Closed: as a killed window leaves it
    auto next = NewWindow();
    ASSERT_TRUE(next->Open(source)) << name;
    std::vector<SegmentList> offered;
    while (next->keeping.Restore(next->state, next->table, next->model)) offered.push_back(next->rows);
    const std::vector<SegmentList> expected =
        roomComesBack ? std::vector<SegmentList>{newWork, before} : std::vector<SegmentList>{before};
    EXPECT_TRUE(offered == expected) << name << ": " << offered.size() << " offered";
    next->keeping.Closed();
    next->keeping.Flush();
    // The next case starts from the many rows kept and nothing set apart.
    ASSERT_TRUE(Kept()->Rows == before) << name;
    std::filesystem::remove(OfferedJournalPath(directory, Identity()));
  }
}

// A directory at the window's crash record: no record is written, and the table is kept all
// the same (a record that cannot be written holds back nothing behind it).
TEST_F(TableKeepingTest, ADirectoryAtTheCrashRecordLeavesTheTableKept) {
  auto window = NewWindow();
  std::filesystem::create_directories(SessionPath(directory, pid) + "/inside");
  ASSERT_TRUE(window->Open(source));
  window->MarkEndAt(1000);
  window->KeepNow();
  window->KeepNow();
  ASSERT_TRUE(Kept().has_value());
  EXPECT_TRUE(Kept()->Rows == window->rows);
  EXPECT_TRUE(std::filesystem::exists(SessionPath(directory, pid) + "/inside"));
}

// One planted while the window keeps: the failed write is logged once, not at every beat.
TEST_F(TableKeepingTest, AWriteThatFailsIsLoggedOnce) {
  auto window = NewWindow();
  ASSERT_TRUE(window->Open(source));
  window->MarkEndAt(1000);
  window->KeepNow();
  const std::string kept = JournalPath(directory, Identity());
  std::filesystem::remove(kept);
  std::filesystem::create_directories(kept + "/inside");
  for (const std::int32_t ms : {2000, 3000, 4000}) {
    window->MarkEndAt(ms);
    window->KeepNow();
  }
  window->KeepNow();  // the last failure is reported at the beat after it
  const auto failures = std::count_if(window->toolkit.log.begin(), window->toolkit.log.end(), [&](const std::string& line) {
    return line.starts_with("not kept: " + kept + ": ");
  });
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(std::filesystem::exists(kept + "/inside"));
}

class JoinKeepingTest : public TableKeepingTest {
 protected:
  void SetUp() override {
    TableKeepingTest::SetUp();
    if (IsSkipped()) return;
    parts = {dir.File("a.wav"), dir.File("b.wav"), dir.File("c.wav")};
    ASSERT_EQ(test::Sh("sox -n -r 8000 -c 2 -b 16 " + test::Quote(parts[0]) + " synth 1 sine 300").status, 0);
    ASSERT_EQ(test::Sh("ffmpeg -v error -f lavfi -i sine=f=500:d=2:r=8000 -ac 2 -c:a pcm_s16le " +
                       test::Quote(parts[1]))
                  .status,
              0);
    ASSERT_EQ(test::Sh("sox -n -r 8000 -c 2 -b 16 " + test::Quote(parts[2]) + " synth 0.5 sine 700").status, 0);
  }
  static std::vector<std::string> Names(const Window& window) {
    std::vector<std::string> names;
    for (int i = 0; i < window.state.Joins.Count; ++i) names.push_back(window.state.Joins.Entries[static_cast<std::size_t>(i)].FileName);
    return names;
  }
  std::vector<std::string> parts;
};

TEST_F(JoinKeepingTest, TheJoinListLeftIsOfferedAtStartAndRestoredAsOneStep) {
  std::unique_ptr<Window> joined = NewWindow();
  EXPECT_EQ(joined->keeping.offer(), TableKeeping::Offer::None);
  joined->AddJoin(parts[0]);
  joined->AddJoin(parts[1]);
  joined->KeepNow();
  // Ended without closing: the list is on disk all the same.
  std::unique_ptr<Window> window = NewWindow();
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);  // the first window still keeps it
  window.reset();
  const SegmentList rows = joined->rows;
  joined.reset();

  window = NewWindow();
  ASSERT_EQ(window->keeping.offer(), TableKeeping::Offer::JoinList);
  window->AddJoin(parts[2]);  // before the user chose
  window->KeepNow();
  ASSERT_TRUE(window->keeping.Restore(window->state, window->table, window->model));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{parts[2], parts[0], parts[1]}));
  EXPECT_EQ(window->rows.Cell(1, 1), rows.Cell(1, 0));
  EXPECT_EQ(window->rows.Cell(4, 2), rows.Cell(4, 1));
  EXPECT_EQ(window->state.Joins.Entries[2].DataSize, 2u * 8000 * 4);
  EXPECT_TRUE(window->toolkit.enabled[Control::WriteJoined]);

  ASSERT_TRUE(UndoTableStep(window->state, window->table, window->model));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{parts[2]}));
  EXPECT_EQ(window->rows.Cell(1, 1), "");
  ASSERT_TRUE(UndoTableStep(window->state, window->table, window->model));  // the add before it
  EXPECT_EQ(window->state.Joins.Count, 0);
  EXPECT_FALSE(window->toolkit.enabled[Control::WriteJoined]);
  ASSERT_TRUE(RedoTableStep(window->state, window->table, window->model));
  ASSERT_TRUE(RedoTableStep(window->state, window->table, window->model));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{parts[2], parts[0], parts[1]}));
  window->KeepNow();
  const std::optional<KeptJoinList> kept = ReadJoinJournal(JoinJournalPath(directory));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(OfferedJoinJournalPath(directory)));
}

// The restore is a step among the join list's others: a clear undone gives the list back whole.
TEST_F(JoinKeepingTest, AClearOfTheJoinListIsUndoneAsAStep) {
  auto window = NewWindow();
  window->AddJoin(parts[0]);
  window->AddJoin(parts[1]);
  const SegmentList rows = window->rows;
  AsTableStep(window->state, window->history, "clear", [&] { ClearSegmentTable(window->state, window->table); });
  EXPECT_EQ(window->state.Joins.Count, 0);
  EXPECT_FALSE(window->toolkit.enabled[Control::WriteJoined]);
  ASSERT_TRUE(UndoTableStep(window->state, window->table, window->model));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{parts[0], parts[1]}));
  EXPECT_TRUE(window->rows == rows);
  EXPECT_TRUE(window->toolkit.enabled[Control::WriteJoined]);
  window->AddJoin(parts[2]);  // a new step: the clear is not made again over it
  EXPECT_FALSE(RedoTableStep(window->state, window->table, window->model));
  EXPECT_EQ(Names(*window), (std::vector<std::string>{parts[0], parts[1], parts[2]}));
}

TEST_F(JoinKeepingTest, ASecondWindowThatJoinsKeepsNothingAndSaysSo) {
  auto first = NewWindow();
  first->AddJoin(parts[0]);
  first->KeepNow();
  auto second = NewWindow();
  for (const std::string& part : parts) {
    second->AddJoin(part);
    second->KeepNow();
  }
  EXPECT_EQ(second->LogCount("join list not kept: another window keeps it"), 1);
  const std::optional<KeptJoinList> kept = ReadJoinJournal(JoinJournalPath(directory));
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(kept->front().File.Path, parts[0]);
}

// As the designed window, one closed leaves its join list behind: only a crash's is offered.
TEST_F(JoinKeepingTest, TheJoinListOfAWindowThatClosedIsNotOffered) {
  {
    auto window = NewWindow();
    window->AddJoin(parts[0]);
    window->KeepNow();
    window->keeping.Closed();
  }
  EXPECT_EQ(NewWindow()->keeping.offer(), TableKeeping::Offer::None);
}

TEST_F(JoinKeepingTest, AListWithAChangedFileIsNotOffered) {
  {
    auto window = NewWindow();
    window->AddJoin(parts[0]);
    window->AddJoin(parts[1]);
    window->KeepNow();
  }
  ASSERT_EQ(test::Sh("sox -n -r 8000 -c 2 -b 16 " + test::Quote(parts[1]) + " synth 3 sine 500").status, 0);
  auto window = NewWindow();
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
}

TEST_F(JoinKeepingTest, ADismissedListIsNotOfferedAgain) {
  {
    auto window = NewWindow();
    window->AddJoin(parts[0]);
    window->KeepNow();
  }
  {
    auto window = NewWindow();
    ASSERT_EQ(window->keeping.offer(), TableKeeping::Offer::JoinList);
    window->keeping.Dismiss(window->state, window->rows, window->table);
    EXPECT_EQ(window->toolkit.log.back(), "restore dismissed: the join list kept before is removed");
    window->keeping.Flush();
  }
  auto window = NewWindow();
  EXPECT_EQ(window->keeping.offer(), TableKeeping::Offer::None);
}

}  // namespace
}  // namespace k7
