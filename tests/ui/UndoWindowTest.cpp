// Undo and redo through the window: a mark, a drag on the band, a list load and a detection,
// each one step, taken back and made again by the band's buttons and the keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "analysis/TimeView.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"
#include "ui/SilencePanel.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"

namespace k7 {
namespace {

// Each test starts with a shown, active window that has a source of ten seconds open: 400 + 2000 +
// 2000 + 1500 + 2100 + 1200 + 800 ms, three tones parted by quiet. Steps are made through the real
// buttons and mouse events, then the table is compared with snapshots of form->rows() and the last
// log line with the name of the step.
class UndoWindowTest : public testing::Test {
 protected:
  UndoWindowTest() {
    // The temporary directory becomes the current one before the window exists, so relative paths
    // used by the window resolve there and not in the directory the tests were started from.
    std::filesystem::current_path(dir.path());
    form = std::make_unique<MainWindow>(prompter, ModeRequest::Extended);
    form->resize(816, form->height());
    form->show();
    form->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // tests send their keys to it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    source = dir.File("tones.wav");
    test::WriteFile(source, test::RecipeWave({{test::Quiet(400), test::Tone(2000), test::Quiet(2000), test::Tone(1500),
                                               test::Quiet(2100), test::Tone(1200), test::Quiet(800)}}));
    // The answer is laid ready before the click, because the open asks the prompter while the
    // click is being handled.
    prompter.answers = {QString::fromStdString(source)};
    Button(Control::OpenSource)->click();
    QApplication::processEvents();
  }
  ~UndoWindowTest() override {
    // The window goes first, while its directory is still the current one and still there; dir is
    // removed later, when the members are destroyed, and by then the process has left it.
    form.reset();
    std::filesystem::current_path(previous);
  }
  QPushButton* Button(Control control) const { return FindControl<QPushButton>(*form, control); }
  QToolButton* Tool(const char* name) const { return form->findChild<QToolButton*>(name); }
  QTableWidget* Grid() const { return FindControl<QTableWidget>(*form, Control::SegmentTable); }
  QString LastLogLine() const { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n').last(); }
  WaveView* View() const { return form->waveBand()->view(); }
  // The event goes straight to the view at half its height, so only the column x matters. A
  // release carries no held button, as Qt reports the buttons still down after the event.
  void Mouse(QEvent::Type type, double x) {
    const QPointF at(x, View()->height() / 2.0);
    QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  // Checks the table twice: the stored rows against the snapshot, then the text of every grid
  // cell, so a step that restores the rows but leaves the widget behind fails. A cell without an
  // item counts as empty. The ASSERT leaves this helper at the first wrong cell; the calling test
  // goes on.
  void ExpectGridShows(const SegmentList& rows) {
    EXPECT_TRUE(form->rows() == rows);
    for (int row = 0; row < Grid()->rowCount(); ++row) {
      for (int col = 0; col < Grid()->columnCount(); ++col) {
        const QTableWidgetItem* item = Grid()->item(row, col);
        ASSERT_EQ(item != nullptr ? item->text().toStdString() : std::string(), rows.Cell(col, row)) << col << "," << row;
      }
    }
  }
  // Clicks the detection button and runs a local event loop until DetectionEnded or 60 seconds
  // have passed; the result is false on the timeout. The signal is connected before the click so
  // that an early end still sets the flag. Both connection and timer have the loop as their
  // context, so neither can reach it after the return.
  bool Detect() {
    auto* panel = form->findChild<SilencePanel*>("SilencePanel");
    QEventLoop loop;
    bool ended = false;
    QObject::connect(panel, &SilencePanel::DetectionEnded, &loop, [&] {
      ended = true;
      loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    form->findChild<QPushButton*>("SilenceButton")->click();
    loop.exec();
    return ended;
  }

  // Initialised before the constructor body changes the current directory, so the destructor can
  // go back to it.
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
  std::string source;
};

TEST_F(UndoWindowTest, MarkDragLoadAndDetectionAreUndoneAndRedoneOneByOne) {
  // Snapshots by index: 0 empty, 1 marked, 2 dragged, 3 list loaded, 4 detected. The two marks
  // share one snapshot, so five undo steps lie between the first and the last.
  std::vector<SegmentList> states = {form->rows()};
  Button(Control::MarkStart)->click();
  Button(Control::Forward2)->click();
  Button(Control::MarkEnd)->click();
  states.push_back(form->rows());  // two steps: start, then end
  EXPECT_EQ(form->rows().Cell(3, 0), "2000");

  const TimeView& view = View()->timeView();
  // Takes the end edge that the mark has just put at 2000 ms. Three moves and a release follow,
  // and they must count as a single step, which the one "undo: drag, row 1" shows later.
  Mouse(QEvent::MouseButtonPress, XOfMs(view, 2000));
  for (const int ms : {2300, 2600, 3000}) Mouse(QEvent::MouseMove, XOfMs(view, ms));
  Mouse(QEvent::MouseButtonRelease, XOfMs(view, 3000));
  states.push_back(form->rows());
  EXPECT_NE(form->rows().Cell(3, 0), "2000");

  const std::string list = "1 WRITE 0 1000 a\r\n2 WRITE 1000 2500 b\r\n";
  test::WriteFile(source + ".txt", test::Bytes(list.begin(), list.end()));
  Button(Control::OpenListFile)->click();
  states.push_back(form->rows());
  EXPECT_EQ(form->rows().Cell(4, 1), "b");

  // The yes is ready before the detection runs over a table that already holds rows.
  prompter.yesNoAnswers = {true};
  ASSERT_TRUE(Detect());
  states.push_back(form->rows());
  // The source has three tones, so the detection leaves three rows, the third titled "03".
  EXPECT_EQ(form->rows().Cell(4, 2), "03");
  ExpectGridShows(states.back());

  const char* undone[] = {"undo: detection, rows 1-3", "undo: load marks, rows 1-2", "undo: drag, row 1"};
  for (int i = 0; i < 3; ++i) {
    Tool("UndoButton")->click();
    EXPECT_EQ(LastLogLine().toStdString(), undone[i]);
    // The snapshot before the undone step: with five states, i = 0 gives index 3 (the list), i = 1
    // gives 2 (the drag), i = 2 gives 1 (the marks).
    ExpectGridShows(states[states.size() - 2 - static_cast<std::size_t>(i)]);
  }
  // The state between the two marks has no snapshot, so here the log line alone tells which mark
  // was undone.
  Tool("UndoButton")->click();
  EXPECT_EQ(LastLogLine().toStdString(), "undo: mark end, row 1");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(LastLogLine().toStdString(), "undo: mark start, row 1");
  ExpectGridShows(states.front());
  EXPECT_FALSE(Tool("UndoButton")->isEnabled());

  // Two redos, one by button and one by Ctrl+Y, are needed to reach snapshot 1, as start and end
  // are separate steps.
  Tool("RedoButton")->click();
  QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
  ExpectGridShows(states[1]);
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ExpectGridShows(states[2]);
  Tool("RedoButton")->click();
  ExpectGridShows(states[3]);
  Tool("RedoButton")->click();
  EXPECT_EQ(LastLogLine().toStdString(), "redo: detection, rows 1-3");
  ExpectGridShows(states[4]);
  EXPECT_FALSE(Tool("RedoButton")->isEnabled());
}

TEST_F(UndoWindowTest, OpeningAnotherSourceForgetsTheSteps) {
  Button(Control::MarkStart)->click();
  EXPECT_TRUE(Tool("UndoButton")->isEnabled());
  // The same path again is an open like any other: the history goes although the file has not
  // changed.
  prompter.answers = {QString::fromStdString(source)};
  Button(Control::OpenSource)->click();
  EXPECT_FALSE(Tool("UndoButton")->isEnabled());
}

// A drag in hand when another source opens (its header read while the mouse is held) ends
// there: the rest of it moves nothing in the new table, and no undo brings the old rows back.
TEST_F(UndoWindowTest, AnOpenEndsADragInHand) {
  Button(Control::MarkStart)->click();
  Button(Control::Forward2)->click();
  Button(Control::MarkEnd)->click();
  // Held by value, so the columns pressed and moved to are those of the first source, whatever the
  // open does to the view.
  const TimeView view = View()->timeView();
  Mouse(QEvent::MouseButtonPress, XOfMs(view, 2000));
  Mouse(QEvent::MouseMove, XOfMs(view, 2300));

  const std::string other = dir.File("other.wav");
  test::WriteFile(other, test::RecipeWave({{test::Tone(3000)}}));
  prompter.answers = {QString::fromStdString(other)};
  Button(Control::OpenSource)->click();
  const SegmentList opened = form->rows();
  // 2600 ms lies inside the new source of 3000 ms, so a drag still alive would have a valid place
  // to move an edge to.
  Mouse(QEvent::MouseMove, XOfMs(View()->timeView(), 2600));
  Mouse(QEvent::MouseButtonRelease, XOfMs(View()->timeView(), 2600));
  ExpectGridShows(opened);
  EXPECT_FALSE(Tool("UndoButton")->isEnabled());
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  ExpectGridShows(opened);
}

// Another change of the table while an edge is held (a mark key, a detection landing) ends the
// drag first: each is its own step, and the rest of the drag moves nothing.
TEST_F(UndoWindowTest, AChangeWhileAnEdgeIsHeldEndsTheDrag) {
  Button(Control::MarkStart)->click();
  Button(Control::Forward2)->click();
  Button(Control::MarkEnd)->click();
  const TimeView view = View()->timeView();
  Mouse(QEvent::MouseButtonPress, XOfMs(view, 2000));
  Mouse(QEvent::MouseMove, XOfMs(view, 2500));
  // The mark comes while the edge is held here, so this is the value the drag must end with; the
  // later move to 3000 ms must not show in it.
  const std::string dragged = form->rows().Cell(3, 0);
  Button(Control::MarkStart)->click();
  const SegmentList marked = form->rows();
  Mouse(QEvent::MouseMove, XOfMs(view, 3000));
  Mouse(QEvent::MouseButtonRelease, XOfMs(view, 3000));
  ExpectGridShows(marked);
  EXPECT_EQ(form->rows().Cell(3, 0), dragged);
  // Undone in reverse: first the mark in row 2, then the drag in row 1, which brings back the 2000
  // from before the press.
  Tool("UndoButton")->click();
  EXPECT_EQ(LastLogLine().toStdString(), "undo: mark start, row 2");
  Tool("UndoButton")->click();
  EXPECT_EQ(LastLogLine().toStdString(), "undo: drag, row 1");
  EXPECT_EQ(form->rows().Cell(3, 0), "2000");
}

// The undo keys reach the table from wherever the focus is, outside an edit that keeps its own
// undo: the read-only log pane and the directory list have none.
TEST_F(UndoWindowTest, TheKeysUndoWhereverTheFocusIs) {
  const Control places[] = {Control::Log, Control::OutputDirectory, Control::SegmentTable};
  for (const Control place : places) {
    Button(Control::MarkStart)->click();
    QWidget* focus = FindControl<QWidget>(*form, place);
    focus->setFocus();
    QApplication::processEvents();
    // Sent to the focused widget and not to the window, so the key has to find its way from there.
    // Each pass undoes its own mark, and the next one starts in row 1 again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LastLogLine().toStdString(), "undo: mark start, row 1") << static_cast<int>(place);
  }
}

// A detection that cuts nothing keeps the rows, says why, and is no step.
TEST_F(UndoWindowTest, ADetectionWithoutACutKeepsTheRows) {
  const std::string silent = dir.File("silent.wav");
  test::WriteFile(silent, test::RecipeWave({{test::Quiet(3000)}}));
  prompter.answers = {QString::fromStdString(silent)};
  Button(Control::OpenSource)->click();
  const char* row[] = {"1", "WRITE", "100", "900", "mine"};
  // Cells set one at a time are one step each, so the undo at the end clears the title and leaves
  // the other four.
  for (int col = 0; col < 5; ++col) form->toolkit().SetCellText(col, 0, row[col]);
  const SegmentList before = form->rows();
  prompter.yesNoAnswers = {true};
  ASSERT_TRUE(Detect());
  EXPECT_TRUE(LastLogLine().startsWith("no segment found: ")) << LastLogLine().toStdString();
  ExpectGridShows(before);
  Tool("UndoButton")->click();  // the last step is still the title typed
  EXPECT_EQ(LastLogLine().toStdString(), "undo: edit cell, row 1");
  EXPECT_EQ(form->rows().Cell(4, 0), "");
}

}  // namespace
}  // namespace k7
