// A window that opens the source it is given, marks two rows (the second with tags), opens a cell's editor with text
// typed into it, says "ready" once its table is on disk, and runs until it is killed: the window
// program in the middle of an edit, for the test that kills it. Given "--join" and files, it
// adds them to the join list instead and says "ready" once the list is on disk.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "segments/TableJournal.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  k7::test::FakePrompter prompter;
  k7::MainWindow window(prompter, k7::ModeRequest::Extended);
  window.show();
  QTimer poll;
  if (std::string_view(argv[1]) == "--join") {
    for (int i = 2; i < argc; ++i) {
      window.toolkit().ChooseInNextOpenDialog(argv[i]);
      k7::FindControl<QPushButton>(window, k7::Control::AddJoinFile)->click();
    }
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const auto kept = k7::ReadJoinJournal(k7::JoinJournalPath(k7::JournalDirectory()));
      if (!kept || static_cast<int>(kept->size()) != window.state().Joins.Count) return;
      poll.stop();
      std::puts("ready");
      std::fflush(stdout);
    });
    poll.start(20);
    return QApplication::exec();
  }
  if (argc != 2) return 2;
  window.toolkit().ChooseInNextOpenDialog(argv[1]);
  k7::FindControl<QPushButton>(window, k7::Control::OpenSource)->click();
  const char* rows[][5] = {{"1", "WRITE", "100", "900", "intro"}, {"2", "ignore", "900", "950", "間\t奏"}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 5; ++col) window.toolkit().SetCellText(col, row, rows[row][col]);
  }
  // A CUE sheet's tags on the second row, with the characters the file escapes.
  window.table().SetRowTags(1, {true, "Ann\tSolo\\\n", "2020\r", "Live \x1b[1m", "The Trio", "1999"});
  auto* grid = k7::FindControl<QTableWidget>(window, k7::Control::SegmentTable);
  grid->setCurrentCell(2, 4);
  grid->editItem(grid->item(2, 4));
  if (auto* editor = grid->viewport()->findChild<QLineEdit*>()) QTest::keyClicks(editor, "half typed");

  const auto identity = k7::IdentityOf(argv[1]);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const auto journal = k7::ReadJournal(k7::JournalDirectory(), *identity);
    if (!journal || !(journal->Rows == window.rows())) return;
    poll.stop();
    std::puts("ready");
    std::fflush(stdout);
  });
  poll.start(20);
  return QApplication::exec();
}
