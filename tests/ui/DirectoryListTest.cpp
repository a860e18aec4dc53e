#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "support/WaveFixture.h"
#include "ui/DirectoryList.h"

namespace k7 {
namespace {

// A list shown in a window of its own over dir/{alpha, zulu/inner}, with the working directory
// restored afterwards (the list moves it).
class DirectoryListTest : public testing::Test {
 protected:
  DirectoryListTest() {
    std::filesystem::create_directories(dir.path() / "alpha");
    std::filesystem::create_directories(dir.path() / "zulu" / "inner");
    list.ShowDirectory(QString::fromStdString(dir.path().string()));
    changes.clear();
    list.resize(300, 600);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  ~DirectoryListTest() override { std::filesystem::current_path(previous); }

  std::string Path(const char* relative) const { return std::filesystem::canonical(dir.path() / relative).string(); }
  std::string Shown() const { return list.directory().toStdString(); }
  // The point of the item named `name`, in the coordinates of the list's window.
  QPoint PointOf(const char* name) {
    const QList<QListWidgetItem*> items = list.findItems(name, Qt::MatchEndsWith);
    EXPECT_EQ(items.size(), 1) << name;
    const QPoint inViewport = list.visualItemRect(items.value(0)).center();
    return list.viewport()->mapTo(list.window(), inViewport);
  }
  QWindow* Window() { return list.window()->windowHandle(); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  DirectoryList list;
  QSignalSpy changes{&list, &DirectoryList::Changed};
};

TEST_F(DirectoryListTest, ASingleClickChoosesTheDirectory) {
  QTest::mouseClick(Window(), Qt::LeftButton, {}, PointOf("alpha"));

  EXPECT_EQ(Shown(), Path("alpha"));
  EXPECT_EQ(std::filesystem::current_path(), Path("alpha"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(DirectoryListTest, ADoubleClickChoosesOnceThoughTheListMovedUnderIt) {
  // After the first click "inner" lies where "zulu" was: the second click must not open it.
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, PointOf("zulu"));

  EXPECT_EQ(Shown(), Path("zulu"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(DirectoryListTest, AClickAfterADoubleClickChoosesAgain) {
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, PointOf("zulu"));
  QTest::mouseClick(Window(), Qt::LeftButton, {}, PointOf("inner"));

  EXPECT_EQ(Shown(), Path("zulu/inner"));
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(DirectoryListTest, EnterChoosesTheCurrentItem) {
  list.setCurrentItem(list.findItems("alpha", Qt::MatchEndsWith).value(0));
  QTest::keyClick(&list, Qt::Key_Return);

  EXPECT_EQ(Shown(), Path("alpha"));
  EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace k7
