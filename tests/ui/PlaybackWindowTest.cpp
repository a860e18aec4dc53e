// The window and its player under a real sound server (and with none): quitting while playing,
// and clicks that queue up while the window is busy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "media/SoundTrace.h"
#include "support/SoundServer.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

using namespace std::chrono_literals;

// Runs the event loop for a while, as the user's session would between clicks: at least once,
// however late a loaded machine lets this thread come to it, so that what was queued has run.
void Pump(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (std::chrono::steady_clock::now() < until);
}

// Runs the event loop until `done`, for at most half a minute; returns whether it came.
bool PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!done() && std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Queues work for the event loop, as a click or a long handler would arrive.
void Later(QObject* target, std::function<void()> work) {
  QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

// The window in the extended mode, shown, with a traced source of `frames` frames opened from
// `dir`, which becomes the working directory.
std::unique_ptr<MainWindow> WindowWithTracedSource(const test::TempDir& dir, test::FakePrompter& prompter,
                                                   std::int64_t frames) {
  std::filesystem::current_path(dir.path());
  test::WriteFile(dir.File("Kolbrane7.exe"), {});
  test::WriteTracedSource(dir.File("source.wav"), frames);
  auto form = std::make_unique<MainWindow>(prompter);
  form->show();
  prompter.answers = {QString::fromStdString(dir.File("source.wav"))};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  return form;
}

// A window with a twenty-second source opened; with a sound server of its own, or with none.
// Four rounds of steps leave the play well short of its end, where a play would stop itself.
class PlaybackWindowTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      server = std::make_unique<test::SoundServer>();
      ASSERT_TRUE(server->running()) << "no PulseAudio daemon could be started";
    } else {
      setenv("PULSE_SERVER", "unix:/nonexistent/k7-no-server", 1);
    }
    form = WindowWithTracedSource(dir, prompter, 20 * 44100);
    ASSERT_TRUE(form->state().SourceLoaded);
  }
  void TearDown() override {
    form.reset();
    std::filesystem::current_path(previous);
    unsetenv("PULSE_SERVER");
  }
  QPushButton* Button(Control control) { return FindControl<QPushButton>(*form, control); }
  void Click(Control control) { Button(control)->click(); }
  QStringList Log() { return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n'); }
  void ExpectNoBox() {
    for (const test::Box& box : prompter.boxes) ADD_FAILURE() << "a box: " << box.text;
  }

  std::filesystem::path previous = std::filesystem::current_path();
  std::unique_ptr<test::SoundServer> server;
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_P(PlaybackWindowTest, QuittingWhilePlayingShowsNoBox) {
  Click(Control::Play);
  Pump(300ms);
  Click(Control::Quit);
  EXPECT_TRUE(PumpUntil([this] { return !form->isVisible(); }));
  EXPECT_FALSE(form->player().IsOpen());
  Pump(300ms);  // time for a box to show
  ExpectNoBox();
}

TEST_P(PlaybackWindowTest, ClosingByTheFrameRightAfterOpeningOrWhilePlayingShowsNoBox) {
  form->close();
  Pump(200ms);
  ExpectNoBox();

  form->show();
  prompter.answers = {QString::fromStdString(dir.File("source.wav"))};
  Click(Control::OpenSource);
  Click(Control::Play);
  Pump(200ms);
  form->close();
  Pump(300ms);
  ExpectNoBox();
}

TEST_P(PlaybackWindowTest, StopAndPlayQueuedWhileTheWindowIsBusyPlayOn) {
  Click(Control::Play);
  for (int round = 0; round < 4; ++round) {
    Pump(150ms);
    Later(form.get(), [] { std::this_thread::sleep_for(300ms); });  // a split, a slow disk
    Later(Button(Control::Stop), [this] { Click(Control::Stop); });
    Later(Button(Control::Play), [this] { Click(Control::Play); });
    Later(Button(Control::Forward2), [this] { Click(Control::Forward2); });
    Later(Button(Control::Play), [this] { Click(Control::Play); });
    Pump(150ms);
    EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  }
  ExpectNoBox();
}

TEST_P(PlaybackWindowTest, TwoQueuedStepsMoveFourSeconds) {
  Click(Control::Play);
  Pump(300ms);
  Later(form.get(), [] { std::this_thread::sleep_for(300ms); });
  std::chrono::steady_clock::time_point firstStep, secondStepDone;
  Later(Button(Control::Forward2), [&] {
    firstStep = std::chrono::steady_clock::now();
    Click(Control::Forward2);
  });
  Later(Button(Control::Forward2), [&] {
    Click(Control::Forward2);
    secondStepDone = std::chrono::steady_clock::now();
  });
  const std::int32_t before = form->player().Position();
  Pump(200ms);
  const QStringList log = Log();
  ASSERT_GE(log.size(), 2);
  const int first = log[log.size() - 2].toInt();
  const int second = log.last().toInt();
  EXPECT_GE(first, before + 2000);
  // The second step counts from where the first left the play, plus what played in between.
  EXPECT_GE(second, first + 2000);
  EXPECT_LE(second, first + 2000 + std::chrono::ceil<std::chrono::milliseconds>(secondStepDone - firstStep).count());
  EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  EXPECT_GE(form->player().Position(), before + 4000);
  ExpectNoBox();
}

// A play with no sound server says so, in the status line and once in the log; a server started
// later is used by the next play; one that goes away mid-play is said once more, and the play
// goes on as a silent clock.
class SoundMissingWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("PULSE_SERVER", noServer.c_str(), 1);
    form = WindowWithTracedSource(dir, prompter, 60 * 44100);
    ASSERT_TRUE(form->state().SourceLoaded);
  }
  void TearDown() override {
    form.reset();
    std::filesystem::current_path(previous);
    unsetenv("PULSE_SERVER");
  }
  void Click(Control control) { FindControl<QPushButton>(*form, control)->click(); }
  QString Status() { return FindControl<QPlainTextEdit>(*form, Control::Status)->toPlainText(); }
  QStringList NoticesLogged() {
    return FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText().split('\n').filter("no sound server");
  }
  // The position moves on, a silent clock or not.
  void ExpectPlayingOn() {
    const std::int32_t before = form->player().Position();
    EXPECT_TRUE(PumpUntil([&] { return form->player().Position() >= before + 200; }));
    EXPECT_EQ(form->player().Mode(), PlayerMode::Playing);
  }

  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  const std::string noServer = "unix:" + dir.File("no-server");
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_F(SoundMissingWindowTest, ANoticeWithNoServerNoneOnceOneIsFoundAndAnotherWhenItGoes) {
  const QString notice = QStringLiteral(" Playing 無音再生 (no sound output)");
  Click(Control::Play);
  ASSERT_TRUE(PumpUntil([&] { return Status().endsWith(notice); })) << Status().toStdString();
  ASSERT_EQ(NoticesLogged().size(), 1);
  EXPECT_EQ(NoticesLogged()[0].toStdString(),
            "no sound server: PULSE_SERVER=" + noServer + " / connection refused; playing silently");
  ExpectPlayingOn();
  // A second play without a server is not logged again.
  Click(Control::Stop);
  Click(Control::Play);
  Pump(300ms);
  EXPECT_TRUE(Status().endsWith(notice)) << Status().toStdString();
  EXPECT_EQ(NoticesLogged().size(), 1);

  Click(Control::Stop);
  test::SoundServer server;
  ASSERT_TRUE(server.running()) << "no PulseAudio daemon could be started";
  server.StartRecording();
  Click(Control::Play);
  ASSERT_TRUE(PumpUntil([&] { return form->player().Position() >= 500 && !form->player().PlaysSilently(); }));
  Pump(1100ms);  // a tick of the status line
  EXPECT_TRUE(Status().endsWith(QStringLiteral(" Playing"))) << Status().toStdString();
  server.AwaitQuietAfterSound(0ms);
  EXPECT_FALSE(test::TracedIndices(server.StopRecording()).empty()) << "nothing reached the sink";
  EXPECT_EQ(NoticesLogged().size(), 1);

  server.Kill();
  ASSERT_TRUE(PumpUntil([&] { return NoticesLogged().size() == 2; }));
  EXPECT_EQ(NoticesLogged()[1].toStdString(),
            "no sound server: PULSE_SERVER unset / connection terminated; playing silently");
  EXPECT_TRUE(Status().endsWith(notice)) << Status().toStdString();
  ExpectPlayingOn();
}

INSTANTIATE_TEST_SUITE_P(Window, PlaybackWindowTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithASoundServer" : "WithNoSoundServer";
                         });

}  // namespace
}  // namespace k7
