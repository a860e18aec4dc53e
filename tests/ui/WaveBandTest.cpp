/*
 * Drives the main window with mouse, wheel and key events and checks where the wave band lies,
 * what it shows, and what its gestures do to the table, the player and the log. The fixtures build
 * on one another: the base one makes a window in a temporary directory, the transport one adds an
 * opened source, and the keyboard one records which buttons were clicked. Tests that need a source
 * call ShowWindow before OpenSource, so the view has its 800 columns when the source is laid over
 * it. Expected places come from the view's own time view, which turns columns into milliseconds
 * and back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>

#include "core/Timing.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/ControlTable.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/WaveBand.h"
#include "ui/WaveView.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// The place the design table gives a control, to be compared with geometry() of the live widget.
QRect DesignedGeometry(const DesignedControl& control) {
  return QRect(control.left, control.top, control.width, control.height);
}

// A window that is built but not yet shown, in a temporary current directory. The mouse helpers
// work in columns of the view, so they need ShowWindow first; with four seconds over 800 columns,
// one column stands for 5 ms.
class WaveBandLayoutTest : public testing::Test {
 protected:
  WaveBandLayoutTest() {
    std::filesystem::current_path(dir.path());
    form = std::make_unique<MainWindow>(prompter);
  }
  ~WaveBandLayoutTest() override {
    // Destroyed before the directory is left and removed, so the window does not outlive the files
    // it has open.
    form.reset();
    std::filesystem::current_path(previous);
  }
  QWidget* Widget(Control control) const { return FindControl(*form, control); }
  // Opens a four-second 16-bit stereo source through the window.
  void OpenSource(test::WaveRecipe recipe = {}) {
    // Fills in four seconds of data for whatever channels and sample width the recipe names:
    // 16-bit stereo gives 44100 * 4 * 2 * 16 / 8 = 705600 bytes, 8-bit stereo half of that. A
    // recipe that brings its own data keeps it.
    if (recipe.data.empty()) recipe.data = test::CountingData(44100 * 4 * recipe.channels * recipe.bitsPerSample / 8);
    // The counter gives every open a new file name, so a second source does not overwrite the one
    // the window still has open.
    const std::string path = dir.File("source" + std::to_string(++opened) + ".wav");
    test::WriteFile(path, test::BuildWave(recipe));
    prompter.answers = {QString::fromStdString(path)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
  }
  WaveView* View() const { return form->waveBand()->view(); }
  QTableWidget* Grid() const { return FindControl<QTableWidget>(*form, Control::SegmentTable); }
  // Takes column before row, the other way round from Qt's setItem. The grid owns the new item and
  // deletes the one it replaces.
  void SetCell(int col, int row, const char* text) { Grid()->setItem(row, col, new QTableWidgetItem(text)); }
  // A cell that was never filled has no item and reads as an empty string.
  QString Cell(int col, int row) const { return Grid()->item(row, col) ? Grid()->item(row, col)->text() : QString(); }
  QString LastLogLine() const {
    return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n').last();
  }
  // Sent straight to the view at half its height, so only the column counts. On a release no
  // button is reported as held, as Qt does it.
  void Mouse(QEvent::Type type, double x) {
    const QPointF at(x, View()->height() / 2.0);
    QMouseEvent event(type, at, View()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &event);
  }
  // Press and release on the same column with no move between them, which the view takes as a
  // click and not as a drag.
  void Click(double x) {
    Mouse(QEvent::MouseButtonPress, x);
    Mouse(QEvent::MouseButtonRelease, x);
  }
  // Goes by way of the middle, so the view sees a move under a held button before it reaches the
  // target column.
  void Drag(double from, double to) {
    Mouse(QEvent::MouseButtonPress, from);
    Mouse(QEvent::MouseMove, (from + to) / 2);
    Mouse(QEvent::MouseMove, to);
    Mouse(QEvent::MouseButtonRelease, to);
  }
  // A view of 800 columns over the source, shown and laid out.
  void ShowWindow() {
    // The window needs 16 pixels more than the view. Events are processed after show() so that the
    // layout has run before a test asks for widths.
    form->resize(800 + 16, form->height());
    form->show();
    QApplication::processEvents();
  }

  int opened = 0;

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_F(WaveBandLayoutTest, TheBandLiesUnderTheDesignedAreaAcrossTheWindow) {
  WaveBand* band = form->waveBand();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->objectName(), "WaveBand");
  EXPECT_EQ(form->findChild<WaveBand*>("WaveBand"), band);
  // The designed area is 654 by 538, and the band may add 120 to 140 pixels of height under it
  // without widening the window.
  EXPECT_EQ(form->width(), 654);
  EXPECT_GE(form->height(), 538 + 120);
  EXPECT_LE(form->height(), 538 + 140);
  EXPECT_GE(band->geometry().top(), 538);
  EXPECT_LE(band->geometry().bottom(), form->height() - 1);
  EXPECT_GE(band->width(), 620);
  // No designed control may be overlapped, so the band cannot take clicks meant for one.
  for (const DesignedControl& control : MainWindowControls()) {
    EXPECT_FALSE(band->geometry().intersects(DesignedGeometry(control))) << control.name;
  }
}

TEST_F(WaveBandLayoutTest, ALargerWindowEnlargesTheBandAndTheLogPaneOnly) {
  form->show();
  const QRect bandBefore = form->waveBand()->geometry();
  form->resize(form->width() + 200, form->height() + 100);
  for (const DesignedControl& control : MainWindowControls()) {
    // The log pane is the one designed control that grows with the window; its new size is checked
    // apart.
    if (control.control == Control::Log) continue;
    EXPECT_EQ(Widget(control.control)->geometry(), DesignedGeometry(control)) << control.name;
  }
  const QRect log = Widget(Control::Log)->geometry();
  EXPECT_EQ(log.topLeft(), QPoint(8, 488));
  // The pane takes the whole extra width, 585 + 200 = 785, while its top left corner stays. The
  // extra height is shared with the band, so for both only growth is asked.
  EXPECT_EQ(log.width(), 585 + 200);
  EXPECT_GT(log.height(), 49);
  const QRect band = form->waveBand()->geometry();
  EXPECT_GT(band.top(), log.bottom());
  EXPECT_EQ(band.width(), bandBefore.width() + 200);
  EXPECT_GT(band.height(), bandBefore.height());
  EXPECT_LE(band.bottom(), form->height() - 1);

  // Shrinking by the same amount has to give back the exact starting rectangles, so resizing
  // leaves no drift behind.
  form->resize(form->width() - 200, form->height() - 100);
  EXPECT_EQ(Widget(Control::Log)->geometry(), QRect(8, 488, 585, 49));
  EXPECT_EQ(form->waveBand()->geometry(), bandBefore);
}

TEST_F(WaveBandLayoutTest, ToolsGoLeftAndStatusWidgetsRightInCallOrder) {
  WaveBand* band = form->waveBand();
  auto* first = new QPushButton("first");
  auto* second = new QPushButton("second");
  auto* progress = new QLabel("progress");
  auto* cancel = new QPushButton("cancel");
  // Tools and status widgets are added in turns, to show that the side depends on the kind of call
  // and the order within a side on the order of calls. Made without a parent, the four belong to
  // the band once added.
  band->AddTool(first);
  band->AddStatusWidget(progress);
  band->AddTool(second);
  band->AddStatusWidget(cancel);
  form->resize(900, form->height());
  form->show();
  EXPECT_TRUE(band->isAncestorOf(first));
  EXPECT_LT(first->geometry().right(), second->geometry().left());
  EXPECT_LT(second->geometry().right(), progress->geometry().left());
  EXPECT_LT(progress->geometry().right(), cancel->geometry().left());
  // The last status widget ends within 20 pixels of the band's right edge, so the free space lies
  // between the two groups.
  EXPECT_GT(cancel->geometry().right(), band->width() - 20);
  // The window's own tool, silence detection, stands first; tools added later follow it.
  const QWidget* silence = band->findChild<QWidget*>("SilencePanel");
  EXPECT_LT(silence->geometry().left(), 20);
  EXPECT_LT(silence->geometry().right(), first->geometry().left());
  EXPECT_LT(first->geometry().bottom(), band->view()->geometry().top());
}

// Every caption of `tools` (a row of the band) is drawn whole.
void ExpectCaptionsWhole(const QWidget* tools) {
  // Hidden children are skipped further on, so a hidden row would pass without a single caption
  // checked; hence this assertion first.
  ASSERT_TRUE(tools->isVisible()) << tools->objectName().toStdString();
  for (const QWidget* child : tools->findChildren<QWidget*>()) {
    const bool captioned = qobject_cast<const QLabel*>(child) || qobject_cast<const QPushButton*>(child);
    if (!captioned || !child->isVisible()) continue;
    // A widget narrower than its size hint would cut its text. The next check maps the right edge
    // into the window, as a caption of full width can still run out of sight.
    EXPECT_GE(child->width(), child->sizeHint().width()) << child->objectName().toStdString();
    EXPECT_LE(child->mapTo(tools->window(), QPoint(child->width(), 0)).x(), tools->window()->width());
  }
}

TEST_F(WaveBandLayoutTest, AtTheDesignedWidthTheToolRowShowsItsCaptionsWholeIdleAndDuringARun) {
  form->show();
  QApplication::processEvents();
  ExpectCaptionsWhole(form->findChild<QWidget*>("SilencePanel"));

  // The work holds a reference to this flag and reads it on another thread: it is atomic, and the
  // test has to wait for the work before the flag goes out of scope.
  std::atomic<bool> release{false};
  form->longWork().Start([&release](WindowPosts&, WorkProgress*) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  QApplication::processEvents();
  ExpectCaptionsWhole(form->findChild<QWidget*>("ProgressPanel"));
  // The bar keeps a usable length even at the designed width, beside captions that are shown
  // whole.
  EXPECT_GE(form->findChild<QWidget*>("WorkProgressBar")->width(), 220);
  release = true;
  form->longWork().Wait();
  // The work is over after Wait(), but the window learns of it through its event loop, so the
  // panels are compared after the events have run.
  QApplication::processEvents();
  EXPECT_FALSE(form->findChild<QWidget*>("ProgressPanel")->isVisible());
  ExpectCaptionsWhole(form->findChild<QWidget*>("SilencePanel"));
}

TEST_F(WaveBandLayoutTest, OpeningASourceShowsItWholeAndSummarisesIt) {
  ShowWindow();
  OpenSource();
  const TimeView& view = View()->timeView();
  // Four seconds are 176400 frames, spread over the full width of the view.
  EXPECT_EQ(view.TotalFrames, 44100 * 4);
  EXPECT_EQ(view.Width, View()->width());
  EXPECT_TRUE(ShowsWhole(view));
  ASSERT_NE(View()->summary(), nullptr);
  while (!View()->SummaryEnded()) QApplication::processEvents();
  // The summary fills up while events are processed, so its frame count is compared once it
  // reports its end.
  EXPECT_EQ(View()->summary()->FramesReady(), 44100 * 4);
  EXPECT_TRUE(View()->toolTip().isEmpty());
}

TEST_F(WaveBandLayoutTest, OtherFormatsGetANoteAndMoreChannelsATooltip) {
  ShowWindow();
  test::WaveRecipe floats;
  floats.formatTag = 6;  // A-law: neither integer PCM nor float
  floats.bitsPerSample = 8;
  OpenSource(floats);
  // A format that cannot be drawn leaves no summary at all, not an empty one. The next source must
  // bring one back.
  EXPECT_EQ(View()->summary(), nullptr);
  test::WaveRecipe three;
  three.channels = 3;
  OpenSource(three);
  ASSERT_NE(View()->summary(), nullptr);
  // Three channels are drawn as two lanes, and the tooltip gives the real number.
  EXPECT_EQ(View()->summary()->Lanes(), 2);
  EXPECT_TRUE(View()->toolTip().contains("3"));
}

TEST_F(WaveBandLayoutTest, AClickSeeksThereAsTheStepButtonsDo) {
  ShowWindow();
  OpenSource();
  // Both ends of the view and two places between. At 5 ms a column, 123.5 is about 617 ms, which
  // has to fall back into column 123.
  for (const double x : {0.5, 123.5, 400.0, 799.0}) {
    Click(x);
    const std::int64_t ms = MsAt(View()->timeView(), x);
    // No row has a span here, so the seek is done by the time the release returns and no waiting
    // is needed.
    EXPECT_EQ(form->player().Position(), ms) << x;
    EXPECT_EQ(LastLogLine(), QString::number(ms));
    EXPECT_EQ(ColumnOfMs(View()->timeView(), form->player().Position()), static_cast<int>(x));
  }
}

TEST_F(WaveBandLayoutTest, DraggingAnEdgeRewritesItsCellAndTypedCellsMoveTheEdge) {
  ShowWindow();
  OpenSource();
  SetCell(1, 0, "WRITE");
  SetCell(2, 0, "1000");
  SetCell(3, 0, "2000");
  const TimeView& view = View()->timeView();
  // The end at 2000 ms stands in column 400; dropped in column 600 it becomes about 3000. The
  // status and the start stay as they were.
  Drag(XOfMs(view, 2000), 600);
  EXPECT_EQ(Cell(3, 0).toLongLong(), MsAt(view, 600));
  EXPECT_EQ(Cell(1, 0), "WRITE");
  EXPECT_EQ(Cell(2, 0), "1000");

  // The end typed into the table is where the next drag finds it.
  SetCell(3, 0, "3000");
  // From column 600 to column 100 the end drops to about 500 ms, before the start at 1000, and the
  // row turns to "ignore".
  Drag(XOfMs(view, 3000), 100);
  EXPECT_EQ(Cell(3, 0).toLongLong(), MsAt(view, 100));
  EXPECT_EQ(Cell(1, 0), "ignore");  // the end now lies before the start

  // The start moves from column 200 to column 50, about 250 ms. It lies before the end at 500
  // again, so the row goes back to "WRITE".
  Drag(XOfMs(view, 1000), 50);
  EXPECT_EQ(Cell(2, 0).toLongLong(), MsAt(view, 50));
  EXPECT_EQ(Cell(1, 0), "WRITE");
}

TEST_F(WaveBandLayoutTest, AClickInsideASpanSeeksOnceNoDoubleClickFollows) {
  ShowWindow();
  OpenSource();
  SetCell(2, 1, "1000");
  SetCell(3, 1, "3000");
  const double inside = XOfMs(View()->timeView(), 2000);
  Click(inside);
  const std::int64_t ms = MsAt(View()->timeView(), inside);
  // A click inside a span is held back until it is clear that no second one follows, so the seek
  // has to be waited for, unlike a click outside.
  EXPECT_TRUE(QTest::qWaitFor([&] { return LastLogLine() == QString::number(ms); }, 10000));
  EXPECT_EQ(form->player().Position(), ms);
}

TEST_F(WaveBandLayoutTest, ASpanDraggedShutAtZeroOpensAgain) {
  ShowWindow();
  OpenSource();
  SetCell(2, 0, "0");
  SetCell(3, 0, "1000");
  const TimeView& view = View()->timeView();
  // The end is pushed onto the start, so the row is empty and both edges share column 0.
  Drag(XOfMs(view, 1000), 0);
  ASSERT_EQ(Cell(3, 0), "0");
  EXPECT_EQ(Cell(1, 0), "ignore");
  // The press finds both edges in one place. Dragging to the right has to take the end, to about
  // 1500 ms, or the span could not be opened again.
  Drag(0, 300);
  EXPECT_EQ(Cell(2, 0), "0");
  EXPECT_EQ(Cell(3, 0).toLongLong(), MsAt(view, 300));
  EXPECT_EQ(Cell(1, 0), "WRITE");
}

TEST_F(WaveBandLayoutTest, AZoomedViewFollowsTheCursorWhenItLeavesWhilePlaying) {
  ShowWindow();
  OpenSource();
  View()->SetTimeView(ZoomedAround(View()->timeView(), 0, 0.1));  // the first 0.4 s
  // The zoomed view holds a tenth of the source, 17640 frames.
  const double pageFrames = View()->timeView().FramesPerPixel * View()->timeView().Width;
  FindControl<QPushButton>(*form, Control::Play)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->timeView().FirstFrame > 0; }, 20000));
  const TimeView& view = View()->timeView();
  const std::int64_t cursor = MsToFrameTruncated(form->player().Position(), view.SampleRate);
  // The view turns by nearly a whole page when the cursor leaves, and does not creep along with
  // it.
  EXPECT_GE(view.FirstFrame, pageFrames * 0.9);
  // One column of slack on the left, because the player's position is in whole milliseconds and
  // its frame is rounded down.
  EXPECT_GE(static_cast<double>(cursor), view.FirstFrame - view.FramesPerPixel);
  EXPECT_LT(static_cast<double>(cursor), view.FirstFrame + pageFrames);
}

// The view goes to the cursor when a play starts, wherever the user had zoomed; it stays where
// the user scrolls it, away from the cursor, until the next play; the wheel keeps a followed
// cursor in view.
TEST_F(WaveBandLayoutTest, AZoomedViewFollowsEachPlayUntilTheUserScrollsAway) {
  ShowWindow();
  OpenSource();
  auto* bar = form->findChild<QScrollBar*>("WaveScrollBar");
  ASSERT_NE(bar, nullptr);
  View()->SetTimeView(ZoomedAround(View()->timeView(), 0, 0.1));  // 0.4 s of the 4 s
  // Reads the view and the player afresh at each call, so it can serve as the condition of a wait.
  const auto cursorShown = [this] {
    const int column = ColumnOfMs(View()->timeView(), form->player().Position());
    return column >= 0 && column < View()->timeView().Width;
  };
  const auto scrollToTheEnd = [&] {
    // The end of the source is far from the cursor, which has played for well under the 3.6
    // seconds before the last page. The assertion makes sure the scroll really lost the cursor.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(cursorShown());
  };
  // Scrolled away before the play: starting it has to bring the view to the cursor.
  scrollToTheEnd();
  FindControl<QPushButton>(*form, Control::Play)->click();
  EXPECT_TRUE(QTest::qWaitFor(cursorShown, 1000)) << "the view stayed where it was scrolled before the play";

  scrollToTheEnd();
  // Now the scroll comes during the play. The position must be exactly the same 300 ms later,
  // although the cursor moves on out of sight.
  const double chosen = View()->timeView().FirstFrame;
  QTest::qWait(300);
  EXPECT_EQ(View()->timeView().FirstFrame, chosen) << "the view left where the user scrolled it";

  // A stop and a new play end the effect of the scroll, and the view follows again.
  FindControl<QPushButton>(*form, Control::Stop)->click();
  QTest::qWait(100);  // the user's hand between the two
  FindControl<QPushButton>(*form, Control::Play)->click();
  ASSERT_TRUE(QTest::qWaitFor(cursorShown, 1000)) << "the next play was not followed";

  // The wheel turns three notches near the right edge. A zoom that held just the point under the
  // pointer would push the cursor, further left, out of the view.
  const QPointF at(View()->width() - 10.0, View()->height() / 2.0);
  QWheelEvent wheel(at, View()->mapToGlobal(at), {}, {0, 3 * 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(View(), &wheel);
  // The page held 0.4 s, 17640 frames; it must now be under 60 percent of that, 10584. Without
  // this check a wheel that did nothing would pass the next one.
  EXPECT_LT(View()->timeView().FramesPerPixel * View()->timeView().Width, 0.4 * 44100 * 0.6) << "no zoom";
  EXPECT_TRUE(cursorShown()) << "the wheel zoomed the cursor out of view";
}

// The transport and the marks, driven through the window's own controls.
class TransportControlsTest : public WaveBandLayoutTest {
 protected:
  void SetUp() override {
    ShowWindow();
    OpenSource();
  }
  // Hides the base Click(double), so a click on the band has to be written with the base class
  // name. On a disabled button click() does nothing.
  void Click(Control button) { static_cast<QPushButton*>(Widget(button))->click(); }
  QString Status() const { return FindControl<QPlainTextEdit>(*form, Control::Status)->toPlainText(); }
  QStringList Log() const { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n'); }
};

// No timer tick comes between the click and the check: the handler itself has refreshed it.
TEST_F(TransportControlsTest, TheStatusLineAnswersEachCommandAndMarkAtOnce) {
  // The steps run in order and each starts from what the one before left: the second Pause
  // resumes, and Forward2 starts from the 0 that ToStart set. While playing, just the mode is
  // compared, as the position moves.
  const std::pair<Control, const char*> steps[] = {{Control::Play, " Playing"},
                                                   {Control::Pause, " Paused"},
                                                   {Control::Pause, " Playing"},
                                                   {Control::Stop, " Stopped"},
                                                   {Control::ToEnd, "0 : 4 / 0 : 4 ; 4000 / 4000 Stopped"},
                                                   {Control::ToStart, "0 : 0 / 0 : 4 ; 0 / 4000 Stopped"},
                                                   {Control::Forward2, "0 : 2 / 0 : 4 ; 2000 / 4000 Stopped"},
                                                   {Control::MarkStart, "0 : 2 / 0 : 4 ; 2000 / 4000 Stopped"}};
  for (const auto& [button, status] : steps) {
    // Overwritten before each command, so an old status text cannot be mistaken for a refreshed
    // one.
    FindControl<QPlainTextEdit>(*form, Control::Status)->setPlainText("stale");
    Click(button);
    EXPECT_TRUE(Status().endsWith(status)) << ObjectName(button) << ": " << Status().toStdString();
  }
}

TEST_F(TransportControlsTest, AStepOrABandClickWhilePausedStaysPaused) {
  Click(Control::Play);
  Click(Control::Pause);
  ASSERT_EQ(form->player().Mode(), PlayerMode::Paused);
  // The position is read while paused, so it stands still and the step can be compared exactly.
  const std::int32_t paused = form->player().Position();
  Click(Control::Forward2);
  EXPECT_EQ(form->player().Mode(), PlayerMode::Paused);
  EXPECT_EQ(form->player().Position(), paused + 2000);
  // The band's click, named through the base class because Click here takes a button. Column 100
  // is about 500 ms.
  WaveBandLayoutTest::Click(100);
  EXPECT_EQ(form->player().Mode(), PlayerMode::Paused);
  EXPECT_EQ(form->player().Position(), MsAt(View()->timeView(), 100));
  // Resuming shows that the pause was a real one and not a stop after the two seeks.
  Click(Control::Pause);
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
}

TEST_F(TransportControlsTest, ARefusedRowPreviewKeepsPlayingAndSaysWhy) {
  // The start lies after the end, so the row at index 2, logged as Row=3, cannot be previewed.
  SetCell(2, 2, "3000");
  SetCell(3, 2, "1000");
  Click(Control::Play);
  // The play bar has no rows of its own to ask, so the height is taken from where the grid draws
  // row index 2.
  const int rowY = Grid()->visualRect(Grid()->model()->index(2, 0)).center().y();
  QTest::mouseClick(Widget(Control::PlayBar), Qt::LeftButton, Qt::NoModifier, QPoint(7, rowY));
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  // The last three log lines in order: the row, its range, and the reason for the refusal.
  EXPECT_EQ(Log().mid(Log().size() - 3),
            (QStringList{" Row=3", " restart=3000 /end=1000", " not played: start 3000 is not before end 1000"}));
}

TEST_F(TransportControlsTest, CancellingTheOpenDialogKeepsTheRows) {
  SetCell(2, 0, "100");
  SetCell(3, 0, "900");
  // Set by hand to a value other than the starting one, so that an open which resets the marking
  // row would show.
  form->state().MarkRow = 1;
  // An empty answer stands for a cancelled dialog.
  prompter.answers = {""};
  Click(Control::OpenSource);
  EXPECT_EQ(Cell(2, 0), "100");
  EXPECT_EQ(Cell(3, 0), "900");
  EXPECT_EQ(form->state().MarkRow, 1);
  // The log gets the line of the command itself and nothing after it, so the open stopped there.
  EXPECT_EQ(Log().last(), "+File Open");
  EXPECT_TRUE(form->state().SourceLoaded);
}

TEST_F(WaveBandLayoutTest, EdgesStayWhileTheTableIsLocked) {
  ShowWindow();
  OpenSource();
  SetCell(1, 0, "WRITE");
  SetCell(2, 0, "1000");
  SetCell(3, 0, "2000");
  // A split in progress locks the table; a drag must not change the rows it is reading.
  Grid()->setEnabled(false);
  // The same drag moves the end of an identical row when the table is enabled.
  Drag(XOfMs(View()->timeView(), 2000), 600);
  EXPECT_EQ(Cell(3, 0), "2000");
}

TEST_F(WaveBandLayoutTest, DraggingElsewherePansAZoomedView) {
  ShowWindow();
  OpenSource();
  // At a tenth of the range a column is 22.05 frames, and there is room to pan to both sides.
  View()->SetTimeView(ZoomedAround(View()->timeView(), 400, 0.1));
  const double before = View()->timeView().FirstFrame;
  const double framesPerPixel = View()->timeView().FramesPerPixel;
  const std::int32_t position = form->player().Position();
  // Pulling the sound 100 columns to the left moves the first frame 100 columns later, 2205 frames
  // at this zoom. The table is empty, so no edge is near the press.
  Drag(400, 300);
  EXPECT_DOUBLE_EQ(View()->timeView().FirstFrame, before + 100 * framesPerPixel);
  EXPECT_EQ(form->player().Position(), position);  // a drag is no click
}

TEST_F(WaveBandLayoutTest, ADoubleClickInASpanPlaysItsRow) {
  ShowWindow();
  OpenSource();
  SetCell(2, 1, "1000");
  SetCell(3, 1, "3000");
  const double inside = XOfMs(View()->timeView(), 2000);
  // The four events in the order Qt sends them for a double click: the second press arrives as
  // MouseButtonDblClick.
  Mouse(QEvent::MouseButtonPress, inside);
  Mouse(QEvent::MouseButtonRelease, inside);
  Mouse(QEvent::MouseButtonDblClick, inside);
  Mouse(QEvent::MouseButtonRelease, inside);
  // Long after the double-click time, the first click has still not played its spot.
  QTest::qWait(2 * QApplication::doubleClickInterval());
  // The row at index 1 is logged as Row=2. The list is searched by whole lines, so the
  // milliseconds of the clicked spot are found just if they were logged as a line of their own.
  const QStringList log = FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n');
  EXPECT_TRUE(log.contains(" Row=2"));
  EXPECT_TRUE(log.contains(" restart=1000 /end=3000"));
  EXPECT_FALSE(log.contains(QString::number(MsAt(View()->timeView(), inside)))) << "the clicked spot was sought";
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
}

// Each key and the button whose handler it runs.
const std::map<std::pair<int, Qt::KeyboardModifiers>, Control> kKeys = {
    {{Qt::Key_S, Qt::NoModifier}, Control::MarkStart},
    {{Qt::Key_BracketLeft, Qt::NoModifier}, Control::MarkStart},
    {{Qt::Key_E, Qt::NoModifier}, Control::MarkEnd},
    {{Qt::Key_BracketRight, Qt::NoModifier}, Control::MarkEnd},
    {{Qt::Key_Left, Qt::ControlModifier}, Control::Back60},
    {{Qt::Key_Left, Qt::ShiftModifier}, Control::Back10},
    {{Qt::Key_Left, Qt::NoModifier}, Control::Back2},
    {{Qt::Key_Right, Qt::NoModifier}, Control::Forward2},
    {{Qt::Key_Right, Qt::ShiftModifier}, Control::Forward10},
    {{Qt::Key_Right, Qt::ControlModifier}, Control::Forward60},
    {{Qt::Key_Space, Qt::NoModifier}, Control::Play},
    {{Qt::Key_Home, Qt::NoModifier}, Control::ToStart},
    {{Qt::Key_End, Qt::NoModifier}, Control::ToEnd},
};

QString NameOf(Control control) {
  // A string_view need not end in a zero, so its length is passed along.
  const std::string_view name = ObjectName(control);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Keys run the window's commands by clicking their buttons, so the fixture records the object name
// of every push button clicked. A test clears the list before the keys it wants to look at.
class KeyboardTest : public WaveBandLayoutTest {
 protected:
  KeyboardTest() {
    // Connects to the push buttons the window has once it is built; later ones would not be
    // recorded.
    for (auto* button : form->findChildren<QPushButton*>()) {
      QObject::connect(button, &QPushButton::clicked, [this, button] { clicked.push_back(button->objectName()); });
    }
  }
  // Delivers a bare key press to the target, without text and without a release. QTest::keyClick
  // is used where typed characters matter.
  void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
  }
  // Makes the window active and lets the events settle, then insists on the focus: a key sent to a
  // widget that did not get it would test something else. The ASSERT leaves just this helper.
  void Focus(QWidget* widget) {
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), widget);
  }
  std::vector<QString> clicked;  // object names
};

// Anywhere but over the table the plain keys act; over the table, with Alt.
TEST_F(KeyboardTest, EachKeyRunsItsButtonsHandler) {
  ShowWindow();
  OpenSource();
  // The modifiers to add in each place: none over a button, Alt over the table, where plain
  // arrows, Home and End belong to the grid.
  const std::pair<QWidget*, Qt::KeyboardModifiers> places[] = {{Widget(Control::ClearTable), Qt::NoModifier},
                                                               {Grid(), Qt::AltModifier}};
  for (const auto& [place, added] : places) {
    Focus(place);
    for (const auto& [key, button] : kKeys) {
      clicked.clear();
      // Space stands for Play just while the player is stopped, so a play left by an earlier key
      // is ended first.
      form->player().Stop();
      Press(place, key.first, key.second | added);
      // The list must hold exactly one name, so a key that runs two handlers fails as well as one
      // that runs none.
      EXPECT_EQ(clicked, std::vector<QString>{NameOf(button)})
          << ObjectName(button) << " on " << place->objectName().toStdString();
    }
    // Space pauses while playing and resumes while paused.
    form->player().Play();
    clicked.clear();
    Press(place, Qt::Key_Space, added);
    EXPECT_EQ(form->player().Mode(), PlayerMode::Paused);
    Press(place, Qt::Key_Space, added);
    EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
    // Both presses go through Pause, which also resumes; Play is left to the stopped state.
    EXPECT_EQ(clicked, (std::vector<QString>{NameOf(Control::Pause), NameOf(Control::Pause)}));
  }
}

TEST_F(KeyboardTest, KeysMarkFromTheKeyboard) {
  ShowWindow();
  OpenSource();
  Focus(Grid());
  form->player().Seek(500);
  Press(Grid(), Qt::Key_S, Qt::AltModifier);
  form->player().Seek(1500);
  Press(Grid(), Qt::Key_BracketRight, Qt::AltModifier);
  EXPECT_EQ(Cell(2, 0), "500");
  EXPECT_EQ(Cell(3, 0), "1500");
  EXPECT_EQ(Cell(1, 0), "WRITE");
  // The end mark completes the first row, so the next mark goes to row index 1.
  EXPECT_EQ(form->state().MarkRow, 1);
}

// "song" typed into a cell opened by F2, Enter or a double click is the cell's new text, and no
// key of it marks a start or ends a row anywhere. (This once typed into a merely selected cell,
// as a spreadsheet does; Space and the marking keys are now the window's there.)
TEST_F(KeyboardTest, LettersTypedIntoAnOpenedCellTypeIntoItAndMarkNothing) {
  ShowWindow();
  OpenSource();
  // The texts are made of marking keys where possible: s, e, the brackets and the space would all
  // act outside an opened cell.
  const std::pair<const char*, int> opened[] = {{"song", Qt::Key_F2}, {"echo", Qt::Key_Return}, {"[x] e s", Qt::Key_F2}};
  for (const auto& [text, opener] : opened) {
    SetCell(1, 0, "WRITE");
    SetCell(2, 0, "100");
    SetCell(3, 0, "900");
    SetCell(4, 0, "first");
    // A mark that slipped through would land in row index 1, whose start and end are checked to be
    // empty at the end of the pass.
    form->state().MarkRow = 1;
    Focus(Grid());
    // Qt's order, row 7 and column 4. From the second pass on the cell already holds text, which
    // the new text has to replace.
    Grid()->setCurrentCell(7, 4);
    clicked.clear();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(opener));
    for (const char character : std::string_view(text)) {
      // The focus is asked for at each character, because the opened editor takes it from the
      // grid.
      QTest::keyClick(QApplication::focusWidget(), character);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(4, 7) == QString::fromUtf8(text); }, 10000))
        << text << " became " << Cell(4, 7).toStdString();
    EXPECT_TRUE(clicked.empty()) << text;
    EXPECT_EQ(form->state().MarkRow, 1);
    EXPECT_EQ(Cell(1, 0), "WRITE");
    EXPECT_EQ(Cell(3, 0), "900");
    EXPECT_EQ(Cell(2, 1), "");
    EXPECT_EQ(Cell(3, 1), "");
  }
}

// Over a selected cell, over the directory list and in an edit, Space plays and S marks; the
// selected cell keeps its text.
TEST_F(KeyboardTest, SpaceAndTheMarkingKeysActWhereverTheFocusIs) {
  ShowWindow();
  OpenSource();
  SetCell(4, 3, "title");
  QWidget* places[] = {Grid(), Widget(Control::OutputDirectory), Widget(Control::Frequency)};
  for (QWidget* place : places) {
    form->player().Stop();
    Focus(place);
    Grid()->setCurrentCell(3, 4);
    // Focused again after the current cell is set, so the keys start from this place while a
    // filled cell is selected in the grid.
    Focus(place);
    clicked.clear();
    QTest::keyClick(place, Qt::Key_Space);
    EXPECT_EQ(form->player().Mode(), PlayerMode::Playing) << place->objectName().toStdString();
    QTest::keyClick(place, Qt::Key_S);
    // The two keys give exactly two clicks: Play, as the player was stopped, then the start mark.
    EXPECT_EQ(clicked, (std::vector<QString>{NameOf(Control::Play), NameOf(Control::MarkStart)}))
        << place->objectName().toStdString();
    QApplication::processEvents();
    EXPECT_EQ(Cell(4, 3), "title");
    EXPECT_EQ(QApplication::focusWidget(), place);
  }
}

TEST_F(KeyboardTest, TheMarkingRowStaysInSightAfterTwentyMarks) {
  ShowWindow();
  OpenSource();
  for (int mark = 0; mark < 20; ++mark) {
    form->player().Seek(100 * (mark + 1));
    static_cast<QPushButton*>(Widget(Control::MarkEnd))->click();
    // The row that will be marked next, not the one just ended. It must lie wholly inside the
    // viewport, so the grid has to scroll along.
    const QRect row = Grid()->visualRect(Grid()->model()->index(form->state().MarkRow, 0));
    EXPECT_TRUE(Grid()->viewport()->rect().contains(row)) << "row " << form->state().MarkRow;
  }
  // Twenty ends fill rows 0 to 19, the last at 100 * 20 = 2000 ms, and marking goes on in row 20.
  EXPECT_EQ(form->state().MarkRow, 20);
  EXPECT_EQ(Cell(3, 19), "2000");
}

TEST_F(KeyboardTest, NoKeyActsWhileTypingOrWhileItsButtonIsDisabled) {
  ShowWindow();
  Focus(Grid());
  // Without a source the buttons are disabled, so even the right keys with Alt give no click.
  for (const auto& [key, button] : kKeys) Press(Grid(), key.first, key.second | Qt::AltModifier);  // no source
  EXPECT_TRUE(clicked.empty());

  OpenSource();
  // OpenSource itself clicks a recorded button, and that click has to go before the keys are
  // tried.
  clicked.clear();
  // In an edit only Space and the marking keys are the window's (this once left them all to it).
  auto* edit = FindControl<QLineEdit>(*form, Control::Frequency);
  Focus(edit);
  for (const auto& [key, button] : kKeys) {
    // Plain Space and the four plain marking keys act in an edit too, so they are left out here;
    // the remaining keys belong to the edit.
    const bool everywhere = key.second == Qt::NoModifier &&
                            (button == Control::MarkStart || button == Control::MarkEnd || button == Control::Play);
    if (!everywhere) Press(edit, key.first, key.second);
  }
  EXPECT_TRUE(clicked.empty());

  // editItem needs an existing item, so the cell is filled first.
  SetCell(4, 0, "title");
  for (const auto& [key, button] : kKeys) {
    Grid()->setCurrentCell(0, 4);
    // Opened for each key anew, so that a key which closed the editor cannot leave the next one to
    // the grid.
    Grid()->editItem(Grid()->item(0, 4));
    QApplication::processEvents();
    QWidget* cellEditor = QApplication::focusWidget();
    ASSERT_NE(cellEditor, Grid());
    // In an opened cell every key of the map is the editor's, Space and the marking keys included.
    Press(cellEditor, key.first, key.second);
    EXPECT_TRUE(clicked.empty()) << ObjectName(button);
  }
}

TEST_F(KeyboardTest, EachHintNamesItsKeyAfterTheDesignedHint) {
  // A button that already has a designed hint keeps it and gets the key in brackets behind it; one
  // without shows the key alone. Keys that need Alt over the table say so.
  const std::map<Control, const char*> hints = {
      // Space and the marking keys need no Alt over the table (these once said they did).
      {Control::MarkStart, "キー: S / ["},
      {Control::MarkEnd, "キー: E / ]"},
      {Control::Back60, "60秒遅らす（キー: Ctrl+←、表の上では Alt を添えて）"},
      {Control::Back2, "2秒遅らす（キー: ←、表の上では Alt を添えて）"},
      {Control::Forward60, "60秒進める（キー: Ctrl+→、表の上では Alt を添えて）"},
      {Control::Play, "キー: Space"},
      {Control::Pause, "キー: Space"},
      {Control::ToStart, "キー: Home（表の上では Alt を添えて）"},
      {Control::ToEnd, "キー: End（表の上では Alt を添えて）"},
  };
  for (const auto& [button, hint] : hints)
    EXPECT_EQ(Widget(button)->toolTip(), QString::fromUtf8(hint)) << ObjectName(button);
}

}  // namespace
}  // namespace k7
