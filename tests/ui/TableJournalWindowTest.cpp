// The table kept on disk: offered back when its source opens again, restored by one click as
// one undo step, never for a changed source, and there after the window is killed mid-edit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <sys/wait.h>

#include "segments/SegmentTable.h"
#include "segments/TableJournal.h"
#include "support/Gate.h"
#include "support/Shell.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

class TableJournalWindowTest : public testing::Test {
 protected:
  TableJournalWindowTest() {
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.path().string()));
    source = dir.File("song.wav");
    test::WriteFile(source, test::RecipeWave({{test::Tone(2000)}}));
  }
  ~TableJournalWindowTest() override { qputenv("XDG_STATE_HOME", previousState); }

  std::unique_ptr<MainWindow> OpenWindow() {
    auto form = std::make_unique<MainWindow>(prompter, ModeRequest::Extended);
    prompter.answers = {QString::fromStdString(source)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
    return form;
  }
  static QPushButton* Restore(MainWindow& form) { return form.findChild<QPushButton*>("RestoreTableButton"); }
  static void Fill(MainWindow& form) {
    const char* rows[][5] = {{"1", "WRITE", "100", "900", "intro"}, {"2", "ignore", "900", "950", "間\t奏"}};
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 5; ++col) form.toolkit().SetCellText(col, row, rows[row][col]);
    }
    form.table().SetRowTags(1, {true, "Ann\tSolo\\\n", "2020\r", "Live \x1b[1m", "The Trio", "1999"});
  }
  bool Journaled(const MainWindow& form) {
    const auto identity = IdentityOf(source);
    return QTest::qWaitFor([&] {
      const auto journal = ReadJournal(JournalDirectory(), *identity);
      return journal && journal->Rows == form.rows();
    }, 10000);
  }

  static QToolButton* Dismiss(MainWindow& form) { return form.findChild<QToolButton*>("DismissRestoreButton"); }
  static QString Log(MainWindow& form) { return FindControl<QPlainTextEdit>(form, Control::Log)->toPlainText(); }
  // A new mark: a typed cell, one step of its own.
  static void MarkAnew(MainWindow& form) { form.toolkit().SetCellText(3, 0, "1500"); }
  // The window program started with `arguments`, waited for until it says it is ready.
  std::string StartChild(const std::string& arguments) {
    const std::string ready = dir.File("ready");
    std::filesystem::remove(ready);
    const std::string script = "XDG_STATE_HOME=" + test::Quote(state.path().string()) + " " +
                               test::Quote(KOLBRANE7_JOURNAL_CHILD) + " " + arguments + " > " + test::Quote(ready) +
                               " & child=$!; until grep -q ready " + test::Quote(ready) +
                               "; do kill -0 $child || exit 3; sleep 0.02; done; echo $child";
    const test::Shell started = test::Sh(script);
    EXPECT_EQ(started.status, 0);
    return started.out.substr(0, started.out.find('\n'));
  }
  static void Kill(const std::string& pid) {
    // Not this process's child (the shell that started it has ended): it is gone once kill -0 fails.
    ASSERT_EQ(test::Sh("kill -KILL " + pid + "; while kill -0 " + pid + "; do sleep 0.02; done").status, 0);
  }

  QByteArray previousState = qgetenv("XDG_STATE_HOME");
  test::TempDir state;
  test::TempDir dir;
  test::FakePrompter prompter;
  std::string source;
};

TEST_F(TableJournalWindowTest, TheSourceOpenedAgainOffersItsRowsBackAsOneStep) {
  SegmentList kept;
  {
    auto form = OpenWindow();
    EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
    Fill(*form);
    ASSERT_TRUE(Journaled(*form));
    kept = form->rows();
  }
  auto form = OpenWindow();
  ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
  EXPECT_FALSE(form->rows().HoldsRows());  // nothing without the click
  Restore(*form)->click();
  EXPECT_TRUE(form->rows() == kept);
  EXPECT_EQ(form->toolkit().CellText(4, 1), "間\t奏");
  EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
  form->findChild<QToolButton*>("UndoButton")->click();
  EXPECT_FALSE(form->rows().HoldsRows());
}

// A row's tags (a CUE sheet's) are kept with its cells and come back with them.
TEST_F(TableJournalWindowTest, ARowsTagsComeBackWithIt) {
  const RowTags tags{true, "Ann", "2020", "Live", "The Trio", ""};
  {
    auto form = OpenWindow();
    Fill(*form);
    form->table().SetRowTags(1, tags);
    ASSERT_TRUE(Journaled(*form));
  }
  auto form = OpenWindow();
  Restore(*form)->click();
  EXPECT_EQ(form->rows().Tags(1), tags);
  EXPECT_EQ(form->toolkit().CellText(4, 1), "間\t奏");
}

// A kept table cut short or damaged (its tags' fields among them) is not offered, and the log
// says why; the window goes on, and its next change keeps the table anew.
TEST_F(TableJournalWindowTest, AnUnreadableKeptTableIsNotOfferedAndTheLogSaysSo) {
  {
    auto form = OpenWindow();
    Fill(*form);
    ASSERT_TRUE(Journaled(*form));
  }
  const std::string path = JournalPath(JournalDirectory(), *IdentityOf(source));
  const test::Bytes kept = test::ReadFile(path);
  const std::string text(kept.begin(), kept.end());
  std::string badFlag = text;
  badFlag.replace(badFlag.find("\t1\t"), 3, "\t7\t");  // the tagged row's TitledTrack
  const std::string cut = text.substr(0, text.size() - 1);
  const std::string badEscape = text.substr(0, text.size() - 1) + "\\q\n";
  for (const std::string& damaged : {cut, badEscape, badFlag}) {
    test::WriteFile(path, test::Bytes(damaged.begin(), damaged.end()));
    auto form = OpenWindow();
    EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
    const QString log = FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText();
    EXPECT_TRUE(log.contains(QString::fromStdString("kept table not offered, as it does not read: " + path))) << damaged;
    form->toolkit().SetCellText(kTitleColumn, 0, "again");
    EXPECT_TRUE(Journaled(*form));
  }
}

TEST_F(TableJournalWindowTest, AChangedSourceIsNotOffered) {
  {
    auto form = OpenWindow();
    Fill(*form);
    ASSERT_TRUE(Journaled(*form));
  }
  test::WriteFile(source, test::RecipeWave({{test::Tone(2500)}}));
  auto form = OpenWindow();
  EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
}

// Rows marked while another source's header is read are the source before's to keep, though
// the open clears them before the next beat of the journal.
TEST_F(TableJournalWindowTest, RowsMarkedWhileAnotherOpensAreKept) {
  auto form = OpenWindow();
  const std::string other = dir.File("other.wav");
  test::WriteFile(other, test::RecipeWave({{test::Tone(1000)}}));
  auto gate = std::make_shared<test::Gate>();
  form->beforeHeaderRead = [gate] { gate->Hold(); };
  SegmentList kept;
  QTimer::singleShot(0, form.get(), [&] {
    gate->WaitForArrivals(1);
    Fill(*form);
    kept = form->rows();
    gate->Open();
  });
  prompter.answers = {QString::fromStdString(other)};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  ASSERT_EQ(form->state().Source->Path, other);
  const auto identity = IdentityOf(source);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto journal = ReadJournal(JournalDirectory(), *identity);
    return journal && journal->Rows == kept;
  }, 10000));
}

TEST_F(TableJournalWindowTest, AWindowKilledMidEditLeavesItsRowsToRestore) {
  const std::string ready = dir.File("ready");
  const std::string script = "XDG_STATE_HOME=" + test::Quote(state.path().string()) + " " +
                             test::Quote(KOLBRANE7_JOURNAL_CHILD) + " " + test::Quote(source) + " > " +
                             test::Quote(ready) + " & child=$!; until grep -q ready " + test::Quote(ready) +
                             "; do kill -0 $child || exit 3; sleep 0.02; done; kill -KILL $child; wait $child; echo $?";
  const test::Shell killed = test::Sh(script);
  ASSERT_EQ(killed.out, "137\n");

  MainWindow expected(prompter, ModeRequest::Extended);
  Fill(expected);
  {
    // Started again, the window offers the crashed one's table before any open: one click opens
    // its source and restores it.
    MainWindow started(prompter, ModeRequest::Extended);
    ASSERT_TRUE(Restore(started)->isVisibleTo(&started));
    Restore(started)->click();
    ASSERT_TRUE(started.state().Source.has_value());
    EXPECT_EQ(started.state().Source->Path, source);
    EXPECT_TRUE(started.rows() == expected.rows());
  }
  auto form = OpenWindow();
  ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
  Restore(*form)->click();
  EXPECT_TRUE(form->rows() == expected.rows());
  EXPECT_EQ(form->toolkit().CellText(3, 0), "900");
  EXPECT_EQ(form->rows().Tags(1).Performer, "Ann\tSolo\\\n");
}

// The offer stands through new work until the user answers it: taken after a new mark it gives
// back the kept rows as one step, undone to the new mark; dismissed it goes with a log line and
// is not offered again.
TEST_F(TableJournalWindowTest, AnOfferSurvivesANewMarkUntilItIsTakenOrDismissed) {
  SegmentList kept;
  {
    auto form = OpenWindow();
    Fill(*form);
    ASSERT_TRUE(Journaled(*form));
    kept = form->rows();
  }
  {
    auto form = OpenWindow();
    ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
    MarkAnew(*form);
    ASSERT_TRUE(Journaled(*form));  // the new mark on disk, the offer still standing
    const SegmentList newWork = form->rows();
    ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
    Restore(*form)->click();
    EXPECT_TRUE(form->rows() == kept);
    EXPECT_FALSE(Dismiss(*form)->isVisibleTo(form.get()));
    form->findChild<QToolButton*>("UndoButton")->click();
    EXPECT_TRUE(form->rows() == newWork);
    EXPECT_TRUE(Log(*form).endsWith("undo: restore, rows 1-2"));
    form->findChild<QToolButton*>("RedoButton")->click();
    ASSERT_TRUE(Journaled(*form));
  }
  {
    auto form = OpenWindow();
    ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
    MarkAnew(*form);
    Dismiss(*form)->click();
    // The new work the restore above replaced comes next: that window ended as a killed one
    // does, before the undo history that held it would have ended.
    ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));
    Dismiss(*form)->click();
    EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
    EXPECT_TRUE(Log(*form).endsWith(QString::fromStdString("restore dismissed: the table kept for " + source + " is removed")));
    ASSERT_TRUE(Journaled(*form));
  }
  auto form = OpenWindow();
  ASSERT_TRUE(Restore(*form)->isVisibleTo(form.get()));  // the table of the window before
  Restore(*form)->click();
  EXPECT_EQ(form->toolkit().CellText(3, 0), "1500");
}

// Two window programs on one source: the second keeps nothing, says so, and leaves the first's
// table as the first keeps it.
TEST_F(TableJournalWindowTest, ASecondWindowOnTheSourceLeavesTheFirstsTable) {
  const std::string child = StartChild(test::Quote(source));
  MainWindow expected(prompter, ModeRequest::Extended);
  Fill(expected);
  {
    auto form = OpenWindow();
    EXPECT_TRUE(Log(*form).contains(QString::fromStdString("table of " + source + " not kept: another window keeps it")));
    EXPECT_FALSE(Restore(*form)->isVisibleTo(form.get()));
    MarkAnew(*form);
  }
  // Gone, the window has written all it would have kept.
  const auto journal = ReadJournal(JournalDirectory(), *IdentityOf(source));
  ASSERT_TRUE(journal.has_value());
  EXPECT_TRUE(journal->Rows == expected.rows());
  Kill(child);
}

// Clicks that land while the restore of a crashed window's table opens its source (a slow
// disk: the header read held here): a second restore is the same one, not a restore of the
// older table over it; a dismissal answers the offer, and the source's table is offered as the
// log says.
TEST_F(TableJournalWindowTest, ClicksWhileACrashRestoreOpensItsSourceAreAnsweredOnce) {
  struct Case {
    const char* name;
    bool dismiss;  // else restore again
  };
  for (const Case& c : {Case{"restore twice", false}, Case{"restore, then dismiss", true}}) {
    std::filesystem::remove_all(state.path() / "kolbrane7");
    {
      auto older = OpenWindow();
      MarkAnew(*older);  // set apart under the crashed window's rows: offered after them
      ASSERT_TRUE(Journaled(*older)) << c.name;
      older->close();
    }
    Kill(StartChild(test::Quote(source)));
    MainWindow expected(prompter, ModeRequest::Extended);
    Fill(expected);
    MainWindow started(prompter, ModeRequest::Extended);
    ASSERT_TRUE(Restore(started)->isVisibleTo(&started)) << c.name;
    auto gate = std::make_shared<test::Gate>();
    started.beforeHeaderRead = [gate] { gate->Hold(); };
    QTimer::singleShot(0, &started, [&] {
      gate->WaitForArrivals(1);
      gate->Open();  // the read lands once this click has been handled
      if (c.dismiss) {
        Dismiss(started)->click();
      } else {
        Restore(started)->click();
      }
    });
    Restore(started)->click();
    ASSERT_TRUE(started.state().Source.has_value()) << c.name;
    if (c.dismiss) {
      EXPECT_FALSE(started.rows().HoldsRows()) << c.name;
      EXPECT_TRUE(Restore(started)->isVisibleTo(&started)) << c.name;
    } else {
      EXPECT_TRUE(started.rows() == expected.rows()) << c.name;
    }
  }
}

TEST_F(TableJournalWindowTest, AJoinListKilledMidWorkIsOfferedAtStart) {
  const std::string other = dir.File("other.wav");
  test::WriteFile(other, test::RecipeWave({{test::Tone(1000)}}));
  Kill(StartChild("--join " + test::Quote(source) + " " + test::Quote(other)));
  MainWindow started(prompter, ModeRequest::Extended);
  ASSERT_TRUE(Restore(started)->isVisibleTo(&started));
  Restore(started)->click();
  ASSERT_EQ(started.state().Joins.Count, 2);
  EXPECT_EQ(started.state().Joins.Entries[0].FileName, source);
  EXPECT_EQ(started.state().Joins.Entries[1].FileName, other);
  EXPECT_EQ(started.toolkit().CellText(1, 1), other);
  EXPECT_TRUE(FindControl<QPushButton>(started, Control::WriteJoined)->isEnabled());
  EXPECT_FALSE(FindControl<QPushButton>(started, Control::OpenSource)->isEnabled());
  started.findChild<QToolButton*>("UndoButton")->click();
  EXPECT_EQ(started.state().Joins.Count, 0);
  EXPECT_EQ(started.toolkit().CellText(1, 0), "");
}

}  // namespace
}  // namespace k7
