#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/LongWork.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// Drops files on the window the way a file manager does, offscreen.
class FileDropTest : public testing::Test {
 protected:
  // The order matters: the window comes last, because it shows its disclaimer box unless the exe
  // file is already in the working directory.
  FileDropTest() {
    std::filesystem::current_path(dir.path());
    test::WriteFile(dir.File("Kolbrane7.exe"), {});  // no disclaimer box
    form = std::make_unique<MainWindow>(prompter);
  }
  // The window goes while the temporary directory is still the working directory. The directory is
  // left before the member `dir` is destroyed, which happens after this body.
  ~FileDropTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }

  std::string Wave(const std::string& name) {
    test::WaveRecipe recipe;
    recipe.data = test::CountingData(44100 * 4 * 2);
    const std::string path = dir.File(name);
    test::WriteFile(path, test::BuildWave(recipe));
    return path;
  }
  std::string Text(const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    test::WriteFile(path, test::Bytes(text.begin(), text.end()));
    return path;
  }

  // Drags files onto the window and drops them at `point` (window coordinates), through the
  // window as a file manager's drag arrives; returns whether the window took the drop.
  bool DropAt(QPoint point, const std::vector<std::string>& paths) {
    // The window has to be shown first: windowHandle() is null until the native window exists.
    form->show();
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QWindow* window = form->windowHandle();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts from refused, so that an accepted drop afterwards means that the window accepted it.
    drop.ignore();
    QApplication::sendEvent(window, &drop);
    // Lets events queued by the drop run before the caller looks at the window.
    QCoreApplication::processEvents();
    return move.isAccepted() && drop.isAccepted();
  }

  // Takes the column first, as SetCellText does, while QTableWidget::item wants the row first. A
  // cell that was never filled has no item and reads as an empty string.
  QString Cell(int col, int row) {
    const QTableWidgetItem* item = FindControl<QTableWidget>(*form, Control::SegmentTable)->item(row, col);
    return item != nullptr ? item->text() : QString();
  }
  QStringList Log() { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n'); }
  bool Enabled(Control control) { return FindControl(*form, control)->isEnabled(); }

  static constexpr QPoint kOnTheTable{200, 250};
  static constexpr QPoint kOnTheJoinArea{300, 380};

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_F(FileDropTest, AWaveFileOpensAsTheSourceAsTheOpenButtonWould) {
  const std::string source = Wave("take1.wav");
  // A leftover mark from before the open; the check on the same cell below shows that opening a
  // source clears the table.
  form->toolkit().SetCellText(4, 3, "old mark");
  EXPECT_TRUE(DropAt(kOnTheTable, {source}));
  EXPECT_TRUE(prompter.dialogs.empty());
  EXPECT_TRUE(prompter.boxes.empty());
  const QStringList log = Log();
  ASSERT_EQ(log.size(), 15);  // "+Start", "+File Open" and the 13 header lines
  EXPECT_EQ(log[1], "+File Open");
  EXPECT_EQ(Cell(4, 3), "");
  EXPECT_TRUE(form->state().SourceLoaded);
  EXPECT_TRUE(Enabled(Control::MarkEnd));
  EXPECT_FALSE(Enabled(Control::AddJoinFile));
  EXPECT_EQ(form->toolkit().OpenDialogFileName(), source);
  // The player has the sound loaded too: 352800 bytes at 176400 a second make 2000 ms.
  EXPECT_EQ(form->player().Length(), 2000);
}

TEST_F(FileDropTest, WaveFilesOnTheJoinAreaJoinTheListInTheirOrder) {
  const std::string first = Wave("a.wav");
  const std::string second = Wave("b.wav");
  EXPECT_TRUE(DropAt(kOnTheJoinArea, {first, second}));
  EXPECT_TRUE(prompter.dialogs.empty());
  EXPECT_EQ(form->state().Joins.Count, 2);
  EXPECT_EQ(Cell(1, 0).toStdString(), first);
  EXPECT_EQ(Cell(1, 1).toStdString(), second);
  EXPECT_EQ(Log().count("+File Open"), 2);
  EXPECT_TRUE(Enabled(Control::WriteJoined));
  EXPECT_FALSE(Enabled(Control::OpenSource));
  // The join side has begun: a wave file above it no longer opens a source.
  EXPECT_FALSE(DropAt(kOnTheTable, {first}));
  EXPECT_FALSE(form->state().SourceLoaded);
}

TEST_F(FileDropTest, TwoWaveFilesAboveTheJoinAreaAreNotTaken) {
  EXPECT_FALSE(DropAt(kOnTheTable, {Wave("a.wav"), Wave("b.wav")}));
  EXPECT_EQ(form->state().Joins.Count, 0);
  EXPECT_FALSE(form->state().SourceLoaded);
}

TEST_F(FileDropTest, ALabelFileLoadsIntoTheTableOnceASourceIsOpen) {
  const std::string labels = Text("labels.txt", "0.5\t1.25\tイントロ\n1.5\t1.5\tpoint\n");
  // Without a source the labels are refused and the table stays empty.
  EXPECT_FALSE(DropAt(kOnTheTable, {labels}));
  EXPECT_EQ(Cell(3, 0), "");

  ASSERT_TRUE(DropAt(kOnTheTable, {Wave("take1.wav")}));
  // Dropped on the log, whose own drops would take the text of the file's name.
  auto* log = FindControl<QPlainTextEdit>(*form, Control::Log);
  EXPECT_TRUE(DropAt(log->geometry().center(), {labels}));
  EXPECT_TRUE(prompter.boxes.empty());
  // Label times are in seconds and the cells in milliseconds: 0.5 becomes 500 and 1.25 becomes
  // 1250.
  EXPECT_EQ(Cell(2, 0), "500");
  EXPECT_EQ(Cell(3, 0), "1250");
  EXPECT_EQ(Cell(4, 0), "イントロ");
  EXPECT_EQ(Cell(1, 1), "WRITE");
  // The second label starts and ends at 1.5 s, so it has no length of its own; its end cell gets
  // 2000, the end of the source.
  EXPECT_EQ(Cell(3, 1), "2000");
  EXPECT_EQ(Cell(4, 1), "point");
  // Rows 0 and 1 are filled, so the next mark goes to row 2.
  EXPECT_EQ(form->state().MarkRow, 2);
  EXPECT_FALSE(log->toPlainText().contains("file://"));
}

// A label file of more rows than the table's 100 is refused with the line that points at the
// command line; the table and its undo steps stay as the last load left them.
TEST_F(FileDropTest, ALabelFileOfMoreRowsThanTheTableChangesNeitherTableNorUndo) {
  ASSERT_TRUE(DropAt(kOnTheTable, {Wave("take1.wav")}));
  ASSERT_TRUE(DropAt(kOnTheTable, {Text("two.txt", "0.5\t1.25\tkept\n1.5\t1.75\talso\n")}));
  ASSERT_EQ(Cell(4, 1), "also");
  std::string text;
  for (int i = 0; i < 101; ++i) text += "0.0" + std::to_string(i % 10) + "\t1.5\tr" + std::to_string(i) + "\n";
  const std::string many = Text("many.txt", text);
  DropAt(kOnTheTable, {many});
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].text, "Cannot read marks file: line 101: more rows than the table's 100\n" + many +
                                        "\n101 rows: the table holds 100; split them with kolbrane7-cli split --labels FILE");
  EXPECT_EQ(Cell(4, 0), "kept");
  EXPECT_EQ(Cell(4, 1), "also");
  EXPECT_EQ(Cell(3, 2), "");
  // One undo takes back the two-row load, as it would have before the refusal.
  auto* undo = form->findChild<QToolButton*>("UndoButton");
  ASSERT_TRUE(undo->isEnabled());
  undo->click();
  EXPECT_EQ(Cell(4, 0), "");
  EXPECT_FALSE(undo->isEnabled());
}

// A FIFO with no writer would hold the window's thread in its open for as long as none comes.
TEST_F(FileDropTest, AFifoNamedAsAMarksFileIsNotTaken) {
  ASSERT_TRUE(DropAt(kOnTheTable, {Wave("take1.wav")}));
  const std::string fifo = dir.File("labels.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(DropAt(kOnTheTable, {fifo}));
  EXPECT_EQ(Cell(3, 0), "");
}

TEST_F(FileDropTest, ALabelFileIsRefusedWhileASplitReadsTheTable) {
  ASSERT_TRUE(DropAt(kOnTheTable, {Wave("take1.wav")}));
  Toolkit& toolkit = form->toolkit();
  toolkit.SetCellText(1, 0, "WRITE");
  toolkit.SetCellText(2, 0, "0");
  toolkit.SetCellText(3, 0, "1000");
  toolkit.SetCellText(4, 0, "kept");
  RunProgress& progress = form->longWork().progress();
  // Holds the worker at its first report until a stop is requested, so the split is surely still
  // running when the labels are dropped. It has to be set before the click that starts the work.
  progress.afterEachReport = [&progress] {
    while (!progress.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  FindControl<QPushButton>(*form, Control::Split)->click();
  ASSERT_TRUE(form->longWork().running());

  EXPECT_FALSE(DropAt(kOnTheTable, {Text("labels.txt", "0.5\t1.25\tnew\n")}));
  QCoreApplication::processEvents();
  EXPECT_EQ(Cell(2, 0), "0");
  EXPECT_EQ(Cell(4, 0), "kept");
  // Requests the stop that the held worker is waiting for; a plain wait here would not return.
  form->longWork().CancelAndWait();
}

TEST_F(FileDropTest, AWaveFileOnTheJoinAreaIsRefusedOnceASourceIsOpen) {
  ASSERT_TRUE(DropAt(kOnTheTable, {Wave("take1.wav")}));
  EXPECT_FALSE(DropAt(kOnTheJoinArea, {Wave("b.wav")}));
  EXPECT_EQ(form->state().Joins.Count, 0);
}

}  // namespace
}  // namespace k7
