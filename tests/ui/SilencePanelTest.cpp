/*
 * Drives the window's silence detection from its button to the filled table. A test opens a
 * generated wave, clicks the button and runs an event loop until the panel reports the end; then
 * it reads the rows, the log and the boxes the prompter recorded. The detection works in the
 * background, so what a test does between the click and WaitForEnd happens while it is still
 * pending. Answers for the prompter have to be queued before the click or the wait that asks for
 * them.
 */
#include "segments/SegmentTable.h"
#include "ui/ControlWidget.h"
#include "ui/SilencePanel.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "session/EditorState.h"
#include "support/SoundRecipe.h"
#include "ui/FakePrompter.h"
#include "ui/WaveBand.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

using Lines = std::vector<std::string>;
// The longest a test waits for a detection, one minute; it only bounds a run that never reports
// its end.
constexpr int kLongestWaitMs = 60000;

// Lets the window's events run until the panel reports the end of a detection.
bool WaitForEnd(SilencePanel* panel) {
  // Call it right after the click, without running events in between: an end reported before the
  // connection is made would be missed, and the wait would last until the timer. Either the signal
  // or the timer leaves the loop, and ended tells which, so false means that the time ran out.
  QEventLoop loop;
  bool ended = false;
  QObject::connect(panel, &SilencePanel::DetectionEnded, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(kLongestWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return ended;
}

// Each test gets a new window in a temporary directory. previous is initialised before the
// constructor's body changes the directory, and the destructor drops the window before going back,
// so dir is no longer in use when it is removed.
class SilencePanelTest : public testing::Test {
 protected:
  SilencePanelTest() {
    std::filesystem::current_path(dir.path());
    form = std::make_unique<MainWindow>(prompter);
    panel = form->findChild<SilencePanel*>("SilencePanel");
    button = form->findChild<QPushButton*>("SilenceButton");
    prompter.boxes.clear();  // the disclaimer
  }
  ~SilencePanelTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  // Three tones: 0.4-2.4 s, 4.4-5.9 s and 8.0-9.2 s of 10 s.
  void OpenTones(const std::string& name = "tones.wav") {
    const std::string path = dir.File(name);
    test::WriteFile(path, test::RecipeWave({{test::Quiet(400), test::Tone(2000), test::Quiet(2000), test::Tone(1500),
                                             test::Quiet(2100), test::Tone(1200), test::Quiet(800)}}));
    prompter.answers = {QString::fromStdString(path)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
  }
  // The five cells of a zero-based row as the table shows them: number, "WRITE", start, end and
  // title. Row(0) is the row numbered "1".
  Lines Row(int row) {
    Lines cells;
    for (int col = 0; col < 5; ++col) cells.push_back(form->toolkit().CellText(col, row));
    return cells;
  }
  // Split into lines, so contains() matches a whole line and not a part of one.
  QStringList Log() { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n'); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
  SilencePanel* panel = nullptr;
  QPushButton* button = nullptr;
};

// panel and button come from findChild, which gives null for a missing name; the first check stops
// the test before either is used.
TEST_F(SilencePanelTest, SitsInTheBandAndWaitsForASource) {
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(form->waveBand()->isAncestorOf(panel));
  EXPECT_EQ(button->text(), QString("無音で区切る"));
  EXPECT_FALSE(button->isEnabled());
  for (const char* edit : {"SilenceThresholdEdit", "SilenceTracksEdit", "SilenceMinSilenceEdit", "SilenceMinSegmentEdit",
                           "SilencePadEdit"}) {
    EXPECT_NE(form->findChild<QLineEdit*>(edit), nullptr) << edit;
  }
  EXPECT_EQ(form->findChild<QLineEdit*>("SilenceThresholdEdit")->text(), QString("auto"));
  EXPECT_EQ(form->findChild<QLineEdit*>("SilenceTracksEdit")->text(), QString(""));
  OpenTones();
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(SilencePanelTest, FillsTheTableOnAWorkerWithProgressShown) {
  OpenTones();
  button->click();
  // isVisibleTo(panel) asks whether the bar would show if the panel did, which works although the
  // test never shows the window.
  EXPECT_TRUE(form->findChild<QProgressBar*>("SilenceProgress")->isVisibleTo(panel));
  EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(WaitForEnd(panel));
  EXPECT_TRUE(prompter.questions.empty());
  // Each sound is widened by the 250 ms pad on both sides: 400 - 250 = 150 and 2400 + 250 = 2650.
  // Both gaps, 2000 and 2100 ms, are longer than the minimum silence of 1000 ms, so the three
  // tones give three rows.
  EXPECT_EQ(Row(0), (Lines{"1", "WRITE", "150", "2650", "01"}));
  EXPECT_EQ(Row(1), (Lines{"2", "WRITE", "4150", "6150", "02"}));
  EXPECT_EQ(Row(2), (Lines{"3", "WRITE", "7750", "9450", "03"}));
  EXPECT_EQ(Row(3), (Lines{"4", "", "", "", ""}));
  // The mark stands on the first row left empty, counted from zero: the row numbered "4".
  EXPECT_EQ(form->state().MarkRow, 3);
  EXPECT_TRUE(Log().contains("+Find silence"));
  EXPECT_TRUE(Log().contains("segment 02  4150 - 6150 ms (sound 4400 - 5900 ms)"));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(form->findChild<QProgressBar*>("SilenceProgress")->isVisibleTo(panel));
}

// A header of 2147483647 Hz and 1024 channels over 8 KiB (a rate the player still takes; the
// CLI's corpus has the same file at 4294967295 Hz) once asked for gigabytes and ended the
// program after the detection: the buffers follow the data there is, and the window stays.
TEST_F(SilencePanelTest, AnAbsurdRateOverLittleDataLeavesTheWindowUp) {
  test::WaveRecipe absurd;
  absurd.channels = 1024;
  absurd.sampleRate = 2147483647u;
  // The 44 bytes taken off are the wave's header, which brings the whole file to 8192 bytes.
  absurd.data = test::CountingData(8192 - 44);
  const std::string path = dir.File("absurd.wav");
  test::WriteFile(path, test::BuildWave(absurd));
  prompter.answers = {QString::fromStdString(path)};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  ASSERT_TRUE(form->state().SourceLoaded);
  // A filled cell makes the table count as in use, so the click asks before replacing, and the yes
  // queued below lets the detection start.
  form->toolkit().SetCellText(kTitleColumn, 0, "kept");
  prompter.yesNoAnswers = {true};
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(form->toolkit().RowCount(), 100);
  EXPECT_TRUE(Log().contains("+Find silence"));
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.boxes[0].text;
  EXPECT_TRUE(Log().last().startsWith("no segment found")) << Log().last().toStdString();
}

TEST_F(SilencePanelTest, AsksBeforeReplacingRows) {
  OpenTones();
  form->toolkit().SetCellText(kEndColumn, 0, "777");
  // With no as the answer nothing starts, so the row can be checked at once, without waiting.
  prompter.yesNoAnswers = {false};
  button->click();
  ASSERT_EQ(prompter.questions.size(), 1u);
  EXPECT_EQ(prompter.questions[0].text, "表の区間を、無音で区切った区間に置き換えますか？");
  EXPECT_EQ(prompter.questions[0].title, "無音で区切る");
  EXPECT_FALSE(panel->running());
  EXPECT_EQ(Row(0), (Lines{"1", "", "", "777", ""}));

  prompter.yesNoAnswers = {true};
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  // The questions add up over the test: one from the refused click and one from this one, and none
  // more at the end of the run, where the table is unchanged since the yes.
  EXPECT_EQ(prompter.questions.size(), 2u);
  EXPECT_EQ(Row(0), (Lines{"1", "WRITE", "150", "2650", "01"}));
}

// The window stays usable while the scan runs: rows marked meanwhile are not replaced unasked.
TEST_F(SilencePanelTest, AsksAtTheEndWhenRowsWereMarkedWhileItRan) {
  OpenTones();
  for (const bool replace : {false, true}) {
    // Both passes have to start from an empty table, or the row left by the first would bring the
    // question at the second click instead of at the end.
    ClearSegmentTable(form->state(), form->toolkit());
    prompter.questions.clear();
    prompter.yesNoAnswers = {replace};
    button->click();  // an empty table: nothing to ask yet
    // No events have run since the click, so the end of the detection cannot have been handled yet
    // and this cell surely counts as marked meanwhile.
    form->toolkit().SetCellText(kEndColumn, 0, "777");
    ASSERT_TRUE(WaitForEnd(panel));
    ASSERT_EQ(prompter.questions.size(), 1u) << replace;
    EXPECT_EQ(prompter.questions[0].text, "表の区間を、無音で区切った区間に置き換えますか？");
    EXPECT_EQ(Row(0), replace ? (Lines{"1", "WRITE", "150", "2650", "01"}) : (Lines{"1", "", "", "777", ""}));
  }
}

TEST_F(SilencePanelTest, ParametersComeFromTheEdits) {
  OpenTones();
  form->findChild<QLineEdit*>("SilenceMinSilenceEdit")->setText("2050");
  form->findChild<QLineEdit*>("SilencePadEdit")->setText("0");
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  // The gap from 2400 to 4400 lasts 2000 ms, under the 2050 asked for, so the first two tones stay
  // together; the one from 5900 to 8000 lasts 2100 ms and is cut. With a pad of 0 the rows hold
  // the bare bounds of the sound.
  EXPECT_EQ(Row(0), (Lines{"1", "WRITE", "400", "5900", "01"}));
  EXPECT_EQ(Row(1), (Lines{"2", "WRITE", "8000", "9200", "02"}));

  form->findChild<QLineEdit*>("SilenceThresholdEdit")->setText("loud");
  button->click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "'loud' は浮動小数点数ではありません.");
  EXPECT_FALSE(panel->running());
}

// The gaps considered and not cut go to the band as faint marks; the next detection clears them.
TEST_F(SilencePanelTest, TellsTheBandWhichGapsWereNotCut) {
  OpenTones();
  std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> told;
  QObject::connect(panel, &SilencePanel::UncutGapsFound,
                   [&](const std::vector<std::pair<std::int64_t, std::int64_t>>& gaps) { told.push_back(gaps); });
  form->findChild<QLineEdit*>("SilenceTracksEdit")->setText("2");
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  // One click tells the band twice: an empty list at the start, which clears the old marks, then
  // the result. Two tracks need a single cut, which goes to the longer gap of 2100 ms, so the 2000
  // ms from 2400 to 4400 are reported as uncut.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].empty());
  EXPECT_EQ(told[1], (std::vector<std::pair<std::int64_t, std::int64_t>>{{2400, 4400}}));
}

// The threshold used is shown beside its edit, the automatic one as measured.
TEST_F(SilencePanelTest, ShowsTheThresholdItUsed) {
  OpenTones();
  auto* used = form->findChild<QLabel*>("SilenceThresholdUsed");
  ASSERT_NE(used, nullptr);
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  EXPECT_EQ(used->text(), QString("= -80"));  // digital silence between the tones
  EXPECT_TRUE(Log().contains("threshold -80 dB (auto, noise floor -inf dB), min silence 1000 ms, min segment 300 ms, "
                             "pad 250 ms"));
  form->findChild<QLineEdit*>("SilenceThresholdEdit")->setText("-30");
  form->findChild<QLineEdit*>("SilenceTracksEdit")->setText("2");
  // The first detection has filled the table, so the second one needs a yes to replace its rows.
  prompter.yesNoAnswers = {true};
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  EXPECT_EQ(used->text(), QString("= -30"));
  // Two tracks keep the first two tones in one row, from 400 - 250 = 150 to 5900 + 250 = 6150.
  EXPECT_EQ(Row(0), (Lines{"1", "WRITE", "150", "6150", "01"}));
  EXPECT_EQ(Row(1), (Lines{"2", "WRITE", "7750", "9450", "02"}));
}

// The edit holds a valid number here, but one out of range: the message names the limit, and no
// detection is started.
TEST_F(SilencePanelTest, UnusableParametersShowABoxAndStartNothing) {
  OpenTones();
  form->findChild<QLineEdit*>("SilenceMinSilenceEdit")->setText("0");
  button->click();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Cannot find silence: the minimum silence must be at least 1 ms");
  EXPECT_FALSE(panel->running());
}

// Beyond the table's rows a box says so before anything is filled.
TEST_F(SilencePanelTest, MoreProposalsThanRowsLeaveTheTableAsItWas) {
  std::vector<test::Stretch> stretches;
  // 101 tones make one segment more than the table's 100 rows. The gaps of 300 ms are cut only
  // because the minimum silence is lowered to 200 below; at the default of 1000 ms none would be
  // long enough.
  for (int i = 0; i < 101; ++i) stretches.insert(stretches.end(), {test::Tone(400), test::Quiet(300)});
  test::WriteFile(dir.File("many.wav"), test::RecipeWave({stretches, 8000, 1}));
  prompter.answers = {QString::fromStdString(dir.File("many.wav"))};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  form->findChild<QLineEdit*>("SilenceMinSilenceEdit")->setText("200");
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text,
            "Cannot fill the table: 101 segments found, more than its 100 rows; a longer minimum silence gives fewer\n"
            "101 segments: the table holds 100; split them with kolbrane7-cli detect --to cue SOURCE > FILE, then "
            "split --cue FILE SOURCE");
  EXPECT_EQ(Row(0), (Lines{"1", "", "", "", ""}));
}

TEST_F(SilencePanelTest, OpeningAnotherSourceDropsTheRunningDetection) {
  OpenTones();
  button->click();
  // Makes sure that there is a detection to drop; otherwise the checks after the second open would
  // pass without one.
  ASSERT_TRUE(panel->running());
  OpenTones("other.wav");  // cancels before the dialog, clears the table
  EXPECT_FALSE(panel->running());
  EXPECT_TRUE(button->isEnabled());
  // Whatever the cancelled worker still posts changes nothing.
  QEventLoop loop;
  // Half a second of events gives a late result the chance to arrive before the table and the log
  // are checked.
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(Row(0), (Lines{"1", "", "", "", ""}));
  EXPECT_FALSE(Log().contains("+Find silence"));
}

TEST_F(SilencePanelTest, UnreadableSamplesShowABox) {
  test::WaveRecipe floating;
  floating.formatTag = 6;  // A-law: neither integer PCM nor float
  floating.bitsPerSample = 8;
  floating.data.resize(8000);
  test::WriteFile(dir.File("float.wav"), test::BuildWave(floating));
  prompter.answers = {QString::fromStdString(dir.File("float.wav"))};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  // The file opens and the button can be clicked; the refusal comes from the detection itself,
  // which still reports its end, so the box is looked for after the wait.
  button->click();
  ASSERT_TRUE(WaitForEnd(panel));
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Cannot find silence: only integer PCM samples of 8, 16, 24 or 32 bits and float samples of 32 or 64 bits can be read");
}

}  // namespace
}  // namespace k7
