#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QEventLoop>
#include <QToolButton>
#include <filesystem>

#include "core/Messages.h"
#include "support/ManyTracks.h"
#include "support/RecorderChunks.h"
#include "support/Shell.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/DirectoryList.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"
#include "ui/SilencePanel.h"

namespace k7 {
namespace {

using test::Box;

// Three seconds of sound as sox writes it, and a list file of two rows beside it.
class MarksToolTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::current_path(dir.path());
    ASSERT_EQ(test::Sh("sox -n -r 44100 -c 2 -b 16 " + test::Quote(source) + " synth 3 sine 440").status, 0)
        << "sox is needed";
    test::WriteFile(list, test::Bytes(kList.begin(), kList.end()));
    // The normal mode: the marks are there without the extended mode's list buttons.
    form = std::make_unique<MainWindow>(prompter);
    prompter.boxes.clear();
  }
  ~MarksToolTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }

  QToolButton* Button() { return form->findChild<QToolButton*>("MarksButton"); }
  void Trigger(const char* action, const std::string& answer) {
    prompter.answers = {QString::fromStdString(answer)};
    form->findChild<QAction*>(action)->trigger();
    form->longWork().Wait();
  }
  void OpenSource() {
    prompter.answers = {QString::fromStdString(source)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
  }
  QString Cell(int row, int col) {
    const QTableWidgetItem* item = FindControl<QTableWidget>(*form, Control::SegmentTable)->item(row, col);
    return item != nullptr ? item->text() : QString();
  }
  void ChooseSaveFormat(int index) {
    auto* dialog = form->findChild<QFileDialog*>("MarksSaveDialog");
    dialog->selectNameFilter(dialog->nameFilters().at(index));
  }

  static constexpr std::string_view kList = "1 WRITE 0 1000 一曲目\r\n2 WRITE 1000 2500 second\r\n";
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  std::string source = dir.File("take.wav");
  std::string list = dir.File("marks.txt");
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_F(MarksToolTest, WaitsForASourceInTheNormalMode) {
  ASSERT_NE(Button(), nullptr);
  EXPECT_FALSE(form->state().ExtendedMode);
  EXPECT_FALSE(Button()->isEnabled());
  OpenSource();
  EXPECT_TRUE(Button()->isEnabled());
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(MarksToolTest, OpensAListIntoTheTable) {
  OpenSource();
  Trigger("MarksOpenAction", list);
  EXPECT_EQ(prompter.dialogs.back(), "MarksOpenDialog");
  EXPECT_EQ(Cell(0, 4), "一曲目");
  EXPECT_EQ(Cell(1, 2), "1000");
  EXPECT_EQ(Cell(1, 3), "2500");
  EXPECT_EQ(form->state().MarkRow, 2);
  EXPECT_TRUE(prompter.boxes.empty());
}

struct SaveCase {
  const char* name;
  int filter;  // in the save dialog's list
  const char* cliFormat;
  const char* file;
};

class MarksSaveTest : public MarksToolTest, public testing::WithParamInterface<SaveCase> {};

// The file holds what `kolbrane7-cli marks` prints for the same table, and opens back into it.
TEST_P(MarksSaveTest, WritesWhatTheCliPrintsAndReadsItBack) {
  OpenSource();
  Trigger("MarksOpenAction", list);
  ChooseSaveFormat(GetParam().filter);
  const std::string saved = dir.File(GetParam().file);
  Trigger("MarksSaveAction", saved);
  EXPECT_EQ(prompter.dialogs.back(), "MarksSaveDialog");
  ASSERT_TRUE(prompter.boxes.empty()) << prompter.boxes[0].text;

  const test::Shell printed = test::Sh(std::string(KOLBRANE7_CLI) + " marks --to " + GetParam().cliFormat +
                                       " --list " + test::Quote(list) + " " + test::Quote(source));
  ASSERT_EQ(printed.status, 0);
  const test::Bytes bytes = test::ReadFile(saved);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), printed.out);
  EXPECT_EQ(test::EntryNames(dir.path()).size(), 3u);  // no temporary file left beside it

  FindControl<QPushButton>(*form, Control::ClearTable)->click();
  ASSERT_EQ(Cell(1, 3), "");
  Trigger("MarksOpenAction", saved);
  EXPECT_EQ(Cell(0, 4), "一曲目");
  EXPECT_EQ(Cell(1, 2), "1000");
  EXPECT_EQ(Cell(1, 3), "2500");
  EXPECT_EQ(Cell(1, 4), "second");
  EXPECT_TRUE(prompter.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, MarksSaveTest,
                         testing::Values(SaveCase{"list", 0, "list", "saved.txt"},
                                         SaveCase{"labels", 1, "labels", "labels.txt"},
                                         SaveCase{"cue", 2, "cue", "take.cue"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table the format cannot hold is refused with the CLI's box, and the file there stays.
TEST_F(MarksToolTest, ARefusedSaveLeavesTheFileAsItWas) {
  OpenSource();
  const std::string saved = dir.File("take.cue");
  test::WriteFile(saved, test::Bytes{'k', 'e', 'e', 'p'});
  ChooseSaveFormat(2);
  Trigger("MarksSaveAction", saved);
  EXPECT_EQ(prompter.boxes, (std::vector<Box>{{std::string(msg::kCueNoRows), std::string(msg::kErrorTitle), BoxIcon::None}}));
  EXPECT_EQ(test::ReadFile(saved), (test::Bytes{'k', 'e', 'e', 'p'}));
}

// The name the save dialog proposes beside the source ends as the chosen format's files do, so
// that a CUE sheet is not proposed under the list file's name.
TEST_F(MarksToolTest, TheProposedNameFollowsTheChosenFormat) {
  OpenSource();
  auto* dialog = form->findChild<QFileDialog*>("MarksSaveDialog");
  const std::pair<int, std::string> proposed[] = {{2, "take.wav.cue"}, {0, "take.wav.txt"}, {2, "take.wav.cue"}};
  for (const auto& [filter, name] : proposed) {
    ChooseSaveFormat(filter);
    Trigger("MarksSaveAction", "");
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(dialog->selectedFiles().front().toStdString(), dir.File(name));
  }
}

// A save is work that would end a running detection, unasked: it waits until the detection
// has filled the table.
TEST_F(MarksToolTest, ASaveWaitsForARunningDetection) {
  OpenSource();
  auto* panel = form->findChild<SilencePanel*>("SilencePanel");
  QAction* save = form->findChild<QAction*>("MarksSaveAction");
  QEventLoop ended;
  QObject::connect(panel, &SilencePanel::DetectionEnded, &ended, &QEventLoop::quit);
  form->findChild<QPushButton*>("SilenceButton")->click();
  ASSERT_TRUE(panel->running());
  EXPECT_FALSE(save->isEnabled());
  Trigger("MarksSaveAction", dir.File("saved.txt"));
  ASSERT_TRUE(panel->running());
  ended.exec();
  EXPECT_TRUE(save->isEnabled());
  // The detection ran to its own end: a steady tone gives no cut, which it says.
  EXPECT_TRUE(FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().contains("no cut found"));
  Trigger("MarksSaveAction", dir.File("saved.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("saved.txt")));
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(MarksToolTest, CancelledDialogsChangeNothing) {
  OpenSource();
  Trigger("MarksOpenAction", list);
  Trigger("MarksOpenAction", "");
  Trigger("MarksSaveAction", "");
  EXPECT_EQ(Cell(1, 3), "2500");
  EXPECT_EQ(test::EntryNames(dir.path()), (std::vector<std::string>{"marks.txt", "take.wav"}));
  EXPECT_TRUE(prompter.boxes.empty());
}

// A recorder's take: its markers are counted as it opens, and become the table's rows in one
// step that undo takes back.
TEST_F(MarksToolTest, TheSourcesMarkersBecomeRowsInOneStep) {
  const std::string take = dir.File("recorded.wav");
  test::WriteRecorderTake(take);
  prompter.answers = {QString::fromStdString(take)};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  QAction* markers = form->findChild<QAction*>("MarksFromSourceAction");
  ASSERT_TRUE(markers->isEnabled());
  EXPECT_TRUE(FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().contains("+markers 3: 1 region, 2 points"));
  markers->trigger();
  EXPECT_EQ(Cell(0, 4), "verse");
  EXPECT_EQ(Cell(1, 2), "1000");
  EXPECT_EQ(Cell(1, 3), "1500");
  EXPECT_EQ(Cell(1, 4), "chorus");
  EXPECT_EQ(Cell(2, 4), "2");  // a point without a label is numbered
  form->findChild<QToolButton*>("UndoButton")->click();
  EXPECT_EQ(Cell(0, 4), "");
}

// A source without markers is refused with a box, and the table stays.
TEST_F(MarksToolTest, ASourceWithoutMarkersKeepsTheTable) {
  OpenSource();
  ASSERT_TRUE(Button()->isEnabled());
  Trigger("MarksOpenAction", list);
  ASSERT_EQ(Cell(0, 4), "一曲目");
  prompter.boxes.clear();
  form->findChild<QAction*>("MarksFromSourceAction")->trigger();
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_NE(prompter.boxes[0].text.find("it has no markers"), std::string::npos);
  EXPECT_EQ(Cell(0, 4), "一曲目");
}

// A CUE sheet of more tracks than the table's 100 is refused as a whole, the box ending with a
// line that counts them and points at the command line, which splits it whole; the table stays.
TEST_F(MarksToolTest, ASheetOfMoreTracksThanTheTablePointsAtTheCommandLine) {
  OpenSource();
  Trigger("MarksOpenAction", list);
  ASSERT_EQ(Cell(1, 4), "second");
  prompter.boxes.clear();
  const std::string sheet = dir.File("long.cue");
  const std::string text = test::CueSheetOfTracks("take.wav", 150, 1);
  test::WriteFile(sheet, test::Bytes(text.begin(), text.end()));
  Trigger("MarksOpenAction", sheet);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Cannot read marks file: line 302: more rows than the table's 100\n" + sheet +
                                        "\n150 rows: the table holds 100; split them with kolbrane7-cli split --cue FILE");
  EXPECT_EQ(Cell(1, 4), "second");
  EXPECT_EQ(Cell(2, 3), "");
}

// The band's タグ box: each segment the window splits carries its row's title and number.
TEST_F(MarksToolTest, TheTagsBoxTagsEachSegmentWithItsRow) {
  if (!test::Have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  OpenSource();
  Trigger("MarksOpenAction", list);
  auto* tags = form->findChild<QCheckBox*>("TitleTagsBox");
  tags->setChecked(true);
  FindControl<QPushButton>(*form, Control::Split)->click();
  form->longWork().Wait();
  tags->setChecked(false);  // remembered: the next test starts as the user would
  const std::string tagged = test::Sh("ffprobe -v error -show_entries format_tags=title,track -of default=nw=1 " +
                                      test::Quote(dir.File("second.wav"))).out;
  EXPECT_EQ(tagged, "TAG:title=second\nTAG:track=2\n");
}

// A CUE sheet's tags come in with its rows in one step, stay with a row whose title is typed
// over, and reach each segment the window splits with its タグ box checked.
TEST_F(MarksToolTest, ASheetsTagsStayWithItsRowsThroughAnEditAndTheSplit) {
  if (!test::Have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  const std::string sheet = dir.File("take.cue");
  const std::string text = "PERFORMER \"The Trio\"\nTITLE \"Live\"\nFILE \"take.wav\" WAVE\n"
                           "  TRACK 01 AUDIO\n    TITLE \"one\"\n    PERFORMER \"Ann\"\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    TITLE \"two\"\n    REM DATE 2020\n    INDEX 01 00:01:00\n";
  test::WriteFile(sheet, test::Bytes(text.begin(), text.end()));
  OpenSource();
  Trigger("MarksOpenAction", sheet);
  EXPECT_EQ(form->rows().Tags(0), (RowTags{true, "Ann", "", "Live", "The Trio", ""}));
  FindControl<QTableWidget>(*form, Control::SegmentTable)->item(1, 4)->setText("renamed");
  EXPECT_EQ(form->rows().Cell(4, 1), "renamed");
  EXPECT_EQ(form->rows().Tags(1).Date, "2020");

  auto* tagsBox = form->findChild<QCheckBox*>("TitleTagsBox");
  tagsBox->setChecked(true);
  FindControl<QPushButton>(*form, Control::Split)->click();
  form->longWork().Wait();
  tagsBox->setChecked(false);  // remembered: the next test starts as the user would
  const auto tags = [&](const char* file) {
    return test::Sh("ffprobe -v error -show_entries format_tags=title,artist,album,date -of default=nw=1 " +
                    test::Quote(dir.File(file))).out;
  };
  EXPECT_EQ(tags("one.wav"), "TAG:artist=Ann\nTAG:album=Live\nTAG:title=one\n");
  EXPECT_EQ(tags("renamed.wav"), "TAG:artist=The Trio\nTAG:album=Live\nTAG:date=2020\nTAG:title=renamed\n");

  auto* undo = form->findChild<QToolButton*>("UndoButton");
  undo->click();
  EXPECT_EQ(form->rows().Tags(1).Date, "2020");  // the edit alone taken back
  undo->click();
  EXPECT_TRUE(form->rows().Tags(0).empty());
  EXPECT_TRUE(form->rows().Tags(1).empty());
  EXPECT_EQ(Cell(0, 4), "");
}

// A sheet written by hand (a byte-order mark, CR LF, values without quotes) loads with its
// tags, which a clear takes away and its undo brings back; the window's split then writes,
// byte for byte, what the command line's split writes of the same sheet: with the タグ box
// checked what `split --tags` writes, unchecked what `split` writes.
TEST_F(MarksToolTest, ASheetsTagsComeBackWithUndoAndSplitAsTheCommandLinesDo) {
  const std::string sheet = dir.File("take.cue");
  const std::string text = "\xEF\xBB\xBFREM DATE 1999\r\nPERFORMER\tThe Trio\r\nTITLE Live at Home\r\n"
                           "FILE \"take.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n\tTITLE\tone\r\n\tPERFORMER \"Ann \xC3\xA9\"\r\n"
                           "\tINDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"two\"\r\n    REM DATE 2020\r\n"
                           "    INDEX 01 00:01:00\r\n";
  test::WriteFile(sheet, test::Bytes(text.begin(), text.end()));
  OpenSource();
  Trigger("MarksOpenAction", sheet);
  const RowTags first{true, "Ann \xC3\xA9", "", "Live at Home", "The Trio", "1999"};
  ASSERT_EQ(form->rows().Tags(0), first);
  FindControl<QPushButton>(*form, Control::ClearTable)->click();
  EXPECT_TRUE(form->rows().Tags(0).empty());
  form->findChild<QToolButton*>("UndoButton")->click();
  EXPECT_EQ(form->rows().Tags(0), first);
  EXPECT_EQ(form->rows().Tags(1).Date, "2020");

  auto* tagsBox = form->findChild<QCheckBox*>("TitleTagsBox");
  for (const bool tagged : {true, false}) {
    SCOPED_TRACE(tagged ? "tagged" : "untagged");
    const std::string window = dir.File(tagged ? "window-tagged" : "window");
    const std::string cli = dir.File(tagged ? "cli-tagged" : "cli");
    std::filesystem::create_directory(window);
    std::filesystem::create_directory(cli);
    FindControl<DirectoryList>(*form, Control::OutputDirectory)->ShowDirectory(QString::fromStdString(window));
    tagsBox->setChecked(tagged);
    FindControl<QPushButton>(*form, Control::Split)->click();
    form->longWork().Wait();
    ASSERT_EQ(test::Sh(std::string(KOLBRANE7_CLI) + " split -q --cue " + test::Quote(sheet) + (tagged ? " --tags" : "") +
                       " --out " + test::Quote(cli) + " " + test::Quote(source)).status, 0);
    const std::vector<std::string> names = test::EntryNames(cli);
    ASSERT_EQ(names, (std::vector<std::string>{"one.wav", "two.wav"}));
    EXPECT_EQ(test::EntryNames(window), names);
    for (const std::string& name : names) {
      EXPECT_EQ(test::ReadFile(window + "/" + name), test::ReadFile(cli + "/" + name)) << name;
    }
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

}  // namespace
}  // namespace k7
