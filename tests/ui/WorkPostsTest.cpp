// Long work shows what it does without waiting for the window's thread, and the window shows
// it in the order it was made: what follows a box once the box is dismissed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeToolkit.h"
#include "ui/InOrderPoster.h"
#include "ui/LongWork.h"
#include "ui/UiThreadToolkit.h"

namespace k7 {
namespace {

using Calls = std::vector<std::string>;

// Records what it is told, in order. Its box runs an event loop, as a modal box does, that takes
// every event already posted before the user dismisses it.
class ModalWindow : public test::FakeToolkit {
 public:
  void AppendLine(Pane, std::string_view line) override { calls.push_back("line " + std::string(line)); }
  void ShowMessage(std::string_view text, std::string_view, BoxIcon) override {
    calls.push_back("open " + std::string(text));
    QEventLoop modal;
    QMetaObject::invokeMethod(&modal, [&modal] { modal.quit(); }, Qt::QueuedConnection);
    modal.exec();
    calls.push_back("dismissed " + std::string(text));
  }
  Calls calls;
};

TEST(InOrderPosterTest, ACallPostedBehindABoxRunsOnceTheBoxIsDismissed) {
  ModalWindow window;
  QObject context;
  InOrderPoster poster(context, window);
  UiThreadToolkit posts(window, poster);
  // Posted from a worker that ends before the window's thread takes any event: it waits for none.
  std::thread([&posts] {
    Log(posts, "before");
    ShowError(posts, "first", "");
    Log(posts, "between");
    ShowError(posts, "second", "");
    Log(posts, "after");
  }).join();
  EXPECT_TRUE(window.calls.empty());
  while (window.calls.size() < 7) QCoreApplication::processEvents();
  EXPECT_EQ(window.calls, (Calls{"line before", "open first", "dismissed first", "line between", "open second",
                                 "dismissed second", "line after"}));
}

// A log pane slower than the worker: each line takes a millisecond to show. The first line
// starts a timer, which ticks once the window's thread takes an event of its own.
class SlowLog : public test::FakeToolkit {
 public:
  void AppendLine(Pane, std::string_view) override {
    if (carried++ == 0) QTimer::singleShot(0, &timerOwner, [this] { carriedAtTheTick = carried; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int carried = 0;
  int carriedAtTheTick = -1;
  QObject timerOwner;  // a tick still due goes with the window
};

// A worker that floods the window with lines does not hold the window's thread until they are
// all shown: the timer ticks between them.
TEST(LongWorkPostsTest, TheWindowTakesItsOwnEventsWhileTheWorkFloodsIt) {
  constexpr int kFlood = 500;
  SlowLog window;
  LongWork work(window);
  work.Start([](WindowPosts& posts, WorkProgress*) {
    for (int line = 0; line < kFlood; ++line) Log(posts, "line");
  }, {});
  work.Wait();
  EXPECT_EQ(window.carried, kFlood);
  EXPECT_GT(window.carriedAtTheTick, 0);
  EXPECT_LT(window.carriedAtTheTick, kFlood) << "the timer waited for every line";
}

TEST(LongWorkPostsTest, TheWorkEndsWithoutWaitingForItsBoxAndLandsAfterTheBoxIsDismissed) {
  ModalWindow window;
  LongWork work(window);
  std::promise<void> ended;
  std::future<void> workEnded = ended.get_future();
  Calls& calls = window.calls;
  work.Start(
      [&ended](WindowPosts& posts, WorkProgress*) {
        Log(posts, "before");
        ShowError(posts, "box", "");
        Log(posts, "after");
        ended.set_value();
      },
      [&calls] { calls.push_back("landed"); });
  // This thread takes no event until the work has ended: a work that waited for its box would
  // never end.
  ASSERT_EQ(workEnded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(calls.empty());
  work.Wait();
  EXPECT_EQ(calls, (Calls{"line before", "open box", "dismissed box", "line after", "landed"}));
}

TEST(LongWorkPostsTest, AnErrorTheWorkRaisesIsABoxBeforeItLands) {
  ModalWindow window;
  LongWork work(window);
  Calls& calls = window.calls;
  work.Start([](WindowPosts& posts, WorkProgress*) {
    Log(posts, "before");
    throw std::runtime_error("'x' は整数ではありません");
  }, [&calls] { calls.push_back("landed"); });
  work.Wait();
  EXPECT_EQ(calls, (Calls{"line before", "open 'x' は整数ではありません.", "dismissed 'x' は整数ではありません.", "landed"}));
}

// A window whose log raises on a line: what the window's thread does with a posted call goes
// wrong there, not in the work.
class RaisingLog : public ModalWindow {
 public:
  void AppendLine(Pane pane, std::string_view line) override {
    if (line == "bad") throw std::runtime_error("the log refused a line");
    ModalWindow::AppendLine(pane, line);
  }
};

// A posted call that raises is an error box, as a handler's error is, and the calls after it
// and the landing still run.
TEST(LongWorkPostsTest, APostedCallThatRaisesIsABoxAndTheCallsAfterItRun) {
  RaisingLog window;
  LongWork work(window);
  Calls& calls = window.calls;
  work.Start([](WindowPosts& posts, WorkProgress*) {
    Log(posts, "before");
    Log(posts, "bad");
    Log(posts, "after");
  }, [&calls] { calls.push_back("landed"); });
  work.Wait();
  EXPECT_EQ(calls, (Calls{"line before", "open the log refused a line.", "dismissed the log refused a line.", "line after",
                          "landed"}));
  EXPECT_FALSE(work.running());
}

}  // namespace
}  // namespace k7
