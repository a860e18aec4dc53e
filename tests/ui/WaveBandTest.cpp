#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "support/WaveFixture.h"
#include "ui/ControlTable.h"
#include "ui/FakePrompter.h"
#include "ui/WaveBand.h"
#include "ui/sin_kakikae.h"

namespace k7 {
namespace {

QRect DesignedGeometry(const ControlSpec& control) {
  return QRect(control.left, control.top, control.width, control.height);
}

class WaveBandLayoutTest : public testing::Test {
 protected:
  WaveBandLayoutTest() {
    std::filesystem::current_path(dir.path());
    form = std::make_unique<TForm1>(prompter);
  }
  ~WaveBandLayoutTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  QWidget* Control(std::string_view name) const {
    return form->findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<TForm1> form;
};

TEST_F(WaveBandLayoutTest, TheBandLiesUnderTheDesignedAreaAcrossTheWindow) {
  WaveBand* band = form->waveBand();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->objectName(), "WaveBand");
  EXPECT_EQ(form->findChild<WaveBand*>("WaveBand"), band);
  EXPECT_EQ(form->width(), 654);
  EXPECT_GE(form->height(), 538 + 120);
  EXPECT_LE(form->height(), 538 + 140);
  EXPECT_GE(band->geometry().top(), 538);
  EXPECT_LE(band->geometry().bottom(), form->height() - 1);
  EXPECT_GE(band->width(), 620);
  for (const ControlSpec& control : MainWindowControls()) {
    EXPECT_FALSE(band->geometry().intersects(DesignedGeometry(control))) << control.name;
  }
}

TEST_F(WaveBandLayoutTest, ALargerWindowEnlargesTheBandAndTheLogPaneOnly) {
  form->show();
  const QRect bandBefore = form->waveBand()->geometry();
  form->resize(form->width() + 200, form->height() + 100);
  for (const ControlSpec& control : MainWindowControls()) {
    if (control.name == "Memo1") continue;
    EXPECT_EQ(Control(control.name)->geometry(), DesignedGeometry(control)) << control.name;
  }
  const QRect log = Control("Memo1")->geometry();
  EXPECT_EQ(log.topLeft(), QPoint(8, 488));
  EXPECT_EQ(log.width(), 585 + 200);
  EXPECT_GT(log.height(), 49);
  const QRect band = form->waveBand()->geometry();
  EXPECT_GT(band.top(), log.bottom());
  EXPECT_EQ(band.width(), bandBefore.width() + 200);
  EXPECT_GT(band.height(), bandBefore.height());
  EXPECT_LE(band.bottom(), form->height() - 1);

  form->resize(form->width() - 200, form->height() - 100);
  EXPECT_EQ(Control("Memo1")->geometry(), QRect(8, 488, 585, 49));
  EXPECT_EQ(form->waveBand()->geometry(), bandBefore);
}

TEST_F(WaveBandLayoutTest, ToolsGoLeftAndStatusWidgetsRightInCallOrder) {
  WaveBand* band = form->waveBand();
  auto* first = new QPushButton("first");
  auto* second = new QPushButton("second");
  auto* progress = new QLabel("progress");
  auto* cancel = new QPushButton("cancel");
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
  EXPECT_GT(cancel->geometry().right(), band->width() - 20);
  // The window's own tool, silence detection, stands first; tools added later follow it.
  const QWidget* silence = band->findChild<QWidget*>("SilencePanel");
  EXPECT_LT(silence->geometry().left(), 20);
  EXPECT_LT(silence->geometry().right(), first->geometry().left());
  EXPECT_LT(first->geometry().bottom(), band->view()->geometry().top());
}

}  // namespace
}  // namespace k7
