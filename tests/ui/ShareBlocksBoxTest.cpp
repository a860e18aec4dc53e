#include <gtest/gtest.h>

#include <QSettings>

#include "support/WaveFixture.h"
#include "ui/OutputBoxes.h"

namespace k7 {
namespace {

// The settings of this test in a directory of its own, never the user's.
class ShareBlocksBoxTest : public testing::Test {
 protected:
  ShareBlocksBoxTest() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
  }
  ~ShareBlocksBoxTest() override { QSettings().remove(QStringLiteral("split")); }
  test::TempDir dir;
};

TEST_F(ShareBlocksBoxTest, StartsOffAndTheNextWindowFindsItAsItWasLeft) {
  QSettings().remove(QStringLiteral("split"));
  {
    ShareBlocksBox box;
    EXPECT_FALSE(box.isChecked());
    box.click();
  }
  {
    ShareBlocksBox box;
    EXPECT_TRUE(box.isChecked());
    box.click();
  }
  EXPECT_FALSE(ShareBlocksBox().isChecked());
}

}  // namespace
}  // namespace k7
