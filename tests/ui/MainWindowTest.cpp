/*
 * Runs a real main window in-process and checks what a user would see after pressing its controls.
 * A fixture gives each test a temporary working directory and a fake prompter, which hands out
 * prepared answers in place of file dialogs and records the dialogs and boxes asked for. Each test
 * calls Start first, because the window does not exist before that, then queues answers, clicks,
 * and reads the outcome from the log memo, the segment table, the window state, the player or the
 * files written. Work that runs in the background has to be waited for before its results are
 * read.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/ControlTable.h"
#include "ui/DirectoryList.h"
#include "ui/FakePrompter.h"
#include "ui/PlayBar.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

using test::Box;

// An empty memo yields a list holding one empty string, not an empty list, so a size of 1 alone
// does not tell an empty log from one with a single line.
QStringList Lines(const QWidget* form, Control memo) {
  return FindControl<QPlainTextEdit>(*form, memo)->toPlainText().split('\n');
}

// QAbstractButton covers push buttons and check boxes alike. A widget of none of these classes
// gives an empty string, so its entry in the control table must carry empty text for the
// comparison to hold.
QString TextOf(const QWidget* widget) {
  if (auto* w = qobject_cast<const QLabel*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QAbstractButton*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QLineEdit*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QPlainTextEdit*>(widget)) return w->toPlainText();
  return {};
}

// The casts also accept subclasses of the named class. The switch has no default, so a compiler
// can warn when a new kind lacks a case; the final return serves values that match no case.
bool IsOfKind(const QWidget* widget, ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return qobject_cast<const QLabel*>(widget) != nullptr;
    case ControlKind::Button: return qobject_cast<const QPushButton*>(widget) != nullptr;
    case ControlKind::CheckBox: return qobject_cast<const QCheckBox*>(widget) != nullptr;
    case ControlKind::Edit: return qobject_cast<const QLineEdit*>(widget) != nullptr;
    case ControlKind::Memo: return qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
    case ControlKind::Grid: return qobject_cast<const QTableWidget*>(widget) != nullptr;
    case ControlKind::PlayBar: return qobject_cast<const PlayBar*>(widget) != nullptr;
    case ControlKind::DriveList: return qobject_cast<const QComboBox*>(widget) != nullptr;
    case ControlKind::DirectoryList: return qobject_cast<const DirectoryList*>(widget) != nullptr;
  }
  return false;
}

// A window started in a working directory of the test's own, with or without the extended mode.
class MainWindowTest : public testing::Test {
 protected:
  // The directory must change before the window is built, since the mode is settled at
  // construction by what lies in the working directory. An empty file of this name is enough to
  // turn the extended mode on.
  void Start(bool extended) {
    std::filesystem::current_path(dir.path());
    if (extended) test::WriteFile(dir.File("Kolbrane7.exe"), {});
    form = std::make_unique<MainWindow>(prompter);
  }
  // The window goes first, while its working directory and the prompter still exist. The process
  // then leaves the temporary directory before the member that owns it is destroyed.
  ~MainWindowTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  QPushButton* Button(Control control) { return FindControl<QPushButton>(*form, control); }
  void Click(Control control) { Button(control)->click(); }
  // Writes one second of sound: 44100 frames of 4 bytes, 176400 data bytes in all. The lengths and
  // file sizes expected in the tests below derive from this figure.
  std::string Canonical() {
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(44100 * 4);
    const std::string path = dir.File("source.wav");
    test::WriteFile(path, test::BuildWave(recipe));
    return path;
  }

  // Captured while the fixture is constructed, so before Start moves the process elsewhere.
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  // Tests change the answers after the window has been built and the window sees them, so this
  // object must outlive it; keep it declared before the window.
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_F(MainWindowTest, EveryControlAsTheTableSays) {
  Start(true);
  EXPECT_EQ(form->windowTitle().toStdString(), kWindowCaption);
  for (const DesignedControl& recipe : MainWindowControls()) {
    SCOPED_TRACE(std::string(recipe.name));
    // The length is passed along with the pointer, so the name need not end in a null character.
    const auto* widget = form->findChild<QWidget*>(QString::fromUtf8(recipe.name.data(), recipe.name.size()));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(IsOfKind(widget, recipe.kind));
    EXPECT_EQ(widget->geometry(), QRect(recipe.left, recipe.top, recipe.width, recipe.height));
    EXPECT_EQ(TextOf(widget).toStdString(), recipe.text);
    EXPECT_TRUE(widget->toolTip().toStdString().starts_with(recipe.hint));  // keys may follow
    EXPECT_EQ(widget->font().pixelSize(), recipe.fontPixels);
    EXPECT_EQ(widget->isEnabled(), recipe.enabled);
    // The two list file buttons are the exception: the extended mode shows them whatever the
    // table's visible flag says.
    const bool shownInExtendedMode =
        recipe.visible || recipe.control == Control::OpenListFile || recipe.control == Control::SaveListFile;
    // The window is never shown in this test, so isVisible() would be false for each child.
    // isHidden() reports the widget's own flag instead.
    EXPECT_EQ(!widget->isHidden(), shownInExtendedMode);
  }
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(MainWindowTest, NormalModeShowsTheDisclaimerAndHidesTheExtendedControls) {
  Start(false);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "ご注意");
  EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::None);
  for (const Control name : {Control::OpenListFile, Control::SaveListFile, Control::WithoutHeader, Control::SwapBytes,
                             Control::AbsoluteValue, Control::SquareValue}) {
    EXPECT_TRUE(FindControl(*form, name)->isHidden()) << ObjectName(name);
  }
  EXPECT_FALSE(form->state().ExtendedMode);
}

TEST_F(MainWindowTest, GridLogAndTimerAtStart) {
  Start(true);
  const auto* grid = FindControl<QTableWidget>(*form, Control::SegmentTable);
  EXPECT_EQ(grid->rowCount(), 100);
  EXPECT_EQ(grid->columnCount(), 5);
  EXPECT_EQ(grid->columnWidth(3), 83);
  EXPECT_EQ(grid->item(0, 0)->text(), "1");
  EXPECT_EQ(grid->item(99, 0)->text(), "100");
  // Cells outside the number column start with no item at all, so reading one means checking for
  // null first.
  EXPECT_EQ(grid->item(0, 1), nullptr);
  EXPECT_EQ(Lines(form.get(), Control::Log), QStringList{"+Start"});
  EXPECT_TRUE(FindControl<QPlainTextEdit>(*form, Control::Status)->toPlainText().isEmpty());
  EXPECT_EQ(form->state().GridWidth, 440);
  const auto* timer = form->findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(MainWindowTest, OpeningACanonicalFileLogsItsHeaderAndEnablesTheSplitSide) {
  Start(true);
  prompter.answers = {QString::fromStdString(Canonical())};
  Click(Control::OpenSource);

  const QStringList log = Lines(form.get(), Control::Log);
  ASSERT_EQ(log.size(), 15);  // "+Start", "+File Open" and the 13 header lines
  EXPECT_EQ(log[1], "+File Open");
  // The last header line is the size of the data in bytes, 176400 here.
  EXPECT_EQ(log[14], QString::number(44100 * 4));
  EXPECT_EQ(prompter.dialogs, std::vector<std::string>{"OpenDialog1"});
  EXPECT_TRUE(prompter.boxes.empty());
  for (const Control name :
       {Control::MarkStart, Control::MarkEnd, Control::OpenListFile, Control::Split, Control::SaveListFile,
        Control::Back60, Control::Forward60, Control::Stop, Control::Play, Control::Pause, Control::ToStart,
        Control::ToEnd, Control::WithoutHeader, Control::SwapBytes}) {
    EXPECT_TRUE(FindControl(*form, name)->isEnabled()) << ObjectName(name);
  }
  // Opening a source to split shuts off the join side; the join test checks the reverse.
  EXPECT_FALSE(Button(Control::AddJoinFile)->isEnabled());
  EXPECT_TRUE(form->state().SourceLoaded);
  // The length is in milliseconds: 176400 bytes at 176400 bytes per second make 1000.
  EXPECT_EQ(form->player().Length(), 1000);
}

TEST_F(MainWindowTest, RefusedAndCancelledOpensChangeNoControl) {
  Start(true);
  test::WaveRecipe fmt40;
  fmt40.fmtSize = 40;
  const std::string refused = dir.File("fmt40.wav");
  test::WriteFile(refused, test::BuildWave(fmt40));
  // The first click gets the refused file, the second an empty answer, which stands for a
  // cancelled dialog.
  prompter.answers = {QString::fromStdString(refused), ""};
  Click(Control::OpenSource);
  Click(Control::OpenSource);

  const QStringList log = Lines(form.get(), Control::Log);
  // One line from the start, seven from the refused open and one from the cancelled open, which
  // logs its heading even though no file was chosen.
  EXPECT_EQ(log.size(), 1 + 7 + 1);
  EXPECT_EQ(log.last(), "+File Open");
  EXPECT_EQ(prompter.boxes, (std::vector<Box>{{"WaveFormAtex is bad", "ErrorMessage", BoxIcon::None}}));
  EXPECT_FALSE(Button(Control::MarkStart)->isEnabled());
  EXPECT_TRUE(Button(Control::AddJoinFile)->isEnabled());
  EXPECT_FALSE(form->state().SourceLoaded);
}

TEST_F(MainWindowTest, PlayerRefusalReachesTheGuardAndTheWindowGoesOn) {
  Start(true);
  test::WaveRecipe unknown;
  // A header we read but the player does not: a rate past what it takes. (An unknown format tag
  // served once; the reader refuses that itself now.)
  unknown.sampleRate = 3000000000u;
  unknown.data = test::CountingData(4000);
  const std::string path = dir.File("unknown.wav");
  test::WriteFile(path, test::BuildWave(unknown));
  prompter.answers = {QString::fromStdString(path)};
  Click(Control::OpenSource);

  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].title, "");
  EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Error);
  EXPECT_TRUE(prompter.boxes[0].text.ends_with("."));
  // As many lines as after a successful open: the whole header is logged before the player refuses
  // the file, yet the source does not count as loaded.
  EXPECT_EQ(Lines(form.get(), Control::Log).size(), 15);
  EXPECT_FALSE(form->state().SourceLoaded);
  EXPECT_FALSE(Button(Control::MarkStart)->isEnabled());
}

TEST_F(MainWindowTest, StatusLineFollowsTheTimerOnceASourceIsOpen) {
  Start(true);
  // QTimer's timeout is a private signal that outside code cannot emit, so it is invoked by name.
  // This runs the handler at once instead of after a second's wait.
  QMetaObject::invokeMethod(form->findChild<QTimer*>("Timer1"), "timeout");
  EXPECT_TRUE(FindControl<QPlainTextEdit>(*form, Control::Status)->toPlainText().isEmpty());

  prompter.answers = {QString::fromStdString(Canonical())};
  Click(Control::OpenSource);
  QMetaObject::invokeMethod(form->findChild<QTimer*>("Timer1"), "timeout");
  // The 1000 ms length appears twice, as 0 : 1 in minutes and seconds and again in milliseconds.
  EXPECT_EQ(FindControl<QPlainTextEdit>(*form, Control::Status)->toPlainText(), "0 : 0 / 0 : 1 ; 0 / 1000 Stopped");
}

TEST_F(MainWindowTest, ChoosingADirectoryLogsItAndMakesItTheWorkingDirectory) {
  Start(true);
  std::filesystem::create_directory(dir.path() / "out");
  auto* directories = FindControl<DirectoryList>(*form, Control::OutputDirectory);
  directories->ShowDirectory(QString::fromStdString(dir.File("out")));
  // The path is made canonical because the temporary directory may be reached through a symbolic
  // link, while the working directory is reported with links resolved.
  const std::string expected = std::filesystem::canonical(dir.path() / "out").string();
  EXPECT_EQ(Lines(form.get(), Control::Log).last().toStdString(), expected);
  EXPECT_EQ(std::filesystem::current_path().string(), expected);
  EXPECT_EQ(form->toolkit().ShownDirectory(), expected);
}

TEST_F(MainWindowTest, MarkSaveLoadAndSplitThroughTheButtons) {
  Start(true);
  prompter.answers = {QString::fromStdString(Canonical())};
  Click(Control::OpenSource);
  form->player().Seek(500);
  Click(Control::MarkEnd);
  form->player().Seek(800);
  Click(Control::MarkEnd);
  const auto* grid = FindControl<QTableWidget>(*form, Control::SegmentTable);
  // MarkStart was never clicked: the first MarkEnd closes row 0 at 500 and also starts row 1
  // there. The second closes row 1 at 800, which leaves row 2 as the next to mark.
  EXPECT_EQ(grid->item(1, 2)->text(), "500");
  EXPECT_EQ(grid->item(1, 3)->text(), "800");
  EXPECT_EQ(form->state().MarkRow, 2);

  Click(Control::SaveListFile);
  // The save must finish before the table is cleared and the list is read back.
  form->longWork().Wait();
  Click(Control::ClearTable);
  EXPECT_EQ(grid->item(1, 3)->text(), "");
  Click(Control::OpenListFile);
  EXPECT_EQ(grid->item(1, 3)->text(), "800");

  std::filesystem::create_directory(dir.path() / "out");
  FindControl<DirectoryList>(*form, Control::OutputDirectory)->ShowDirectory(QString::fromStdString(dir.File("out")));
  Click(Control::Split);
  form->longWork().Wait();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / "0.wav"));
  // Row 1 runs from 500 to 800, so 300 ms give 52920 data bytes, 52964 with the 44-byte header.
  EXPECT_EQ(test::ReadFile(dir.File("out/1.wav")).size(), 44u + 300u * 176400u / 1000u);
  EXPECT_FALSE(Button(Control::Split)->isHidden());
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(MainWindowTest, JoinThroughTheButtonsWithTheEditsValues) {
  Start(true);
  const std::string source = Canonical();
  const std::string output = dir.File("joined.wav");
  // Answers are used up in the order of the clicks: two files to join, then the output name.
  prompter.answers = {QString::fromStdString(source), QString::fromStdString(source), QString::fromStdString(output)};
  Click(Control::AddJoinFile);
  Click(Control::AddJoinFile);
  EXPECT_FALSE(Button(Control::OpenSource)->isEnabled());
  EXPECT_EQ(FindControl<QTableWidget>(*form, Control::SegmentTable)->columnWidth(1), 252);
  FindControl<QCheckBox>(*form, Control::SineWave)->setChecked(true);
  FindControl<QLineEdit>(*form, Control::Frequency)->setText("2000");
  Click(Control::WriteJoined);
  form->longWork().Wait();
  EXPECT_EQ(prompter.dialogs, (std::vector<std::string>{"OpenDialog1", "OpenDialog1", "SaveDialog1"}));
  EXPECT_EQ(Lines(form.get(), Control::Log).last(), "^finished");
  EXPECT_TRUE(Lines(form.get(), Control::Log).contains("making sin freq is 2000"));
  // The two sounds follow one another under a single header: 44 + 352800 = 352844 bytes. The sine
  // setting does not alter the size.
  EXPECT_EQ(test::ReadFile(output).size(), 44u + 2u * 176400u);
}

TEST_F(MainWindowTest, TransportButtonsAndThePlayBar) {
  Start(true);
  prompter.answers = {QString::fromStdString(Canonical())};
  Click(Control::OpenSource);
  auto* grid = FindControl<QTableWidget>(*form, Control::SegmentTable);
  grid->setItem(2, 2, new QTableWidgetItem("100"));
  grid->setItem(2, 3, new QTableWidgetItem("500"));
  // The second argument is a height within the grid; two pixels below the top of row index 2 falls
  // inside that row, which the log counts from 1 as Row=3.
  emit FindControl<PlayBar>(*form, Control::PlayBar)->MouseDown(7, grid->rowViewportPosition(2) + 2);
  // The first 15 lines belong to the start and the open, so they are skipped.
  EXPECT_EQ(Lines(form.get(), Control::Log).mid(15), (QStringList{" Row=3", " restart=100 /end=500", "+Direct play"}));
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  Click(Control::Stop);
  EXPECT_EQ(form->player().Mode(), PlayerMode::Stopped);
  Click(Control::ToStart);
  Click(Control::Forward2);  // +2 s on a 1 s sound: no seek
  EXPECT_EQ(Lines(form.get(), Control::Log).last(), "0");
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(MainWindowTest, ChoosingADriveShowsItsRootAndLogsIt) {
  Start(true);
  auto* drives = FindControl<QComboBox>(*form, Control::Drives);
  const int root = drives->findText("/");
  ASSERT_GE(root, 0);
  // Setting the current index from code does not emit activated, which Qt reserves for a user's
  // choice, so the signal is emitted by hand.
  emit drives->activated(root);
  EXPECT_EQ(Lines(form.get(), Control::Log).last(), "/");
  EXPECT_EQ(form->toolkit().ShownDirectory(), "/");
}

TEST_F(MainWindowTest, QuitClosesTheWindow) {
  Start(true);
  // Without this the window would be invisible from the outset and the check after Quit would
  // prove nothing.
  form->show();
  Click(Control::Quit);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace k7
