// The open reads the header on a worker: while the disk holds it the window answers and says
// what it is opening; a second open or a close drops the first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "support/Gate.h"
#include "support/SoundRecipe.h"
#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

class OpeningWindowTest : public testing::Test {
 protected:
  OpeningWindowTest() {
    std::filesystem::current_path(dir.path());
    form = std::make_unique<MainWindow>(prompter, ModeRequest::Extended);
    form->resize(1000, form->height());  // room for the name in the band's tool row
    form->show();
    first = dir.File("first.wav");
    second = dir.File("second.wav");
    test::WriteFile(first, test::RecipeWave({{test::Tone(1000)}}));
    test::WriteFile(second, test::RecipeWave({{test::Tone(2000)}}));
  }
  ~OpeningWindowTest() override {
    gate->Open();
    form.reset();
    std::filesystem::current_path(previous);
  }
  // Opens `path` with its header read held until the gate opens; `meanwhile` runs while held.
  void OpenHeld(const std::string& path, const std::function<void()>& meanwhile) {
    form->beforeHeaderRead = [gate = gate] { gate->Hold(); };
    QTimer::singleShot(0, form.get(), [this, meanwhile] {
      gate->WaitForArrivals(1);
      form->beforeHeaderRead = nullptr;
      meanwhile();
    });
    prompter.answers = {QString::fromStdString(path)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
  }
  QString SourceName() const { return form->findChild<QLabel*>("SourceName")->text(); }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
  std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
  std::string first;
  std::string second;
};

TEST_F(OpeningWindowTest, AHeldReadLeavesTheWindowAnsweringAndSaysWhatItOpens) {
  bool answered = false;
  OpenHeld(first, [&] {
    EXPECT_TRUE(SourceName().startsWith("開いています…")) << SourceName().toStdString();
    EXPECT_FALSE(form->state().SourceLoaded);
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, form.get(), [&] { answered = clock.elapsed() < 100; });
    QApplication::processEvents();
    gate->Open();
  });
  EXPECT_TRUE(answered);
  EXPECT_TRUE(form->state().SourceLoaded);
  EXPECT_EQ(form->state().Source->Path, first);
  EXPECT_EQ(SourceName(), "first.wav");
}

TEST_F(OpeningWindowTest, ASecondOpenDropsTheFirst) {
  OpenHeld(first, [&] {
    prompter.answers = {QString::fromStdString(second)};
    FindControl<QPushButton>(*form, Control::OpenSource)->click();
    EXPECT_EQ(form->state().Source->Path, second);
    gate->Open();
  });
  EXPECT_EQ(form->state().Source->Path, second);
  EXPECT_EQ(SourceName(), "second.wav");
}

TEST_F(OpeningWindowTest, ClosingTheWindowDropsTheOpen) {
  OpenHeld(first, [&] { form->close(); });
  EXPECT_FALSE(form->state().SourceLoaded);
}

}  // namespace
}  // namespace k7
