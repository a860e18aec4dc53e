#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/CliToolkit.h"
#include "core/PlatformError.h"
#include "session/EventGuard.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

struct Raised {
  const char* name;
  std::function<void()> raise;
  std::string english;  // the line after a Japanese box, empty for an English one
};

class SharedGuardTest : public testing::TestWithParam<Raised> {};

// The command-line program runs its handlers under the window's guard: whatever a handler
// raises, it prints the box the window shows, as "TITLE: TEXT" (a Japanese one followed by its
// English), and fails the run.
TEST_P(SharedGuardTest, TheCommandLineReportsWhatTheWindowShows) {
  test::FakeToolkit window;
  RunGuarded(window, GetParam().raise);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].icon, BoxIcon::Error);

  CliToolkit cli;
  bool after = false;
  testing::internal::CaptureStderr();
  RunGuarded(cli, GetParam().raise);
  RunGuarded(cli, [&] { after = true; });
  const std::string printed = testing::internal::GetCapturedStderr();
  const std::string english = GetParam().english.empty() ? "" : GetParam().english + "\n";
  EXPECT_EQ(printed, window.boxes[0].title + ": " + window.boxes[0].text + "\n" + english);
  EXPECT_EQ(cli.ExitStatus(), 1);
  EXPECT_TRUE(after);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStandardException, SharedGuardTest,
    testing::Values(Raised{"OutOfMemory", [] { throw std::bad_alloc(); }, ""},
                    Raised{"PlatformError", [] { throw PlatformError("'abc' は整数ではありません"); },
                           "Error: 'abc' is not a whole number."},
                    Raised{"LengthError", [] { throw std::length_error("vector::reserve"); }, ""},
                    Raised{"RuntimeError", [] { throw std::runtime_error("disk gone"); }, ""}),
    [](const testing::TestParamInfo<Raised>& info) { return info.param.name; });

TEST(SharedGuard, OutOfMemoryShowsTheExceptionsOwnText) {
  test::FakeToolkit window;
  RunGuarded(window, [] { throw std::bad_alloc(); });
  // libstdc++'s what() plus a full stop; another standard library may word it differently.
  const std::vector<test::Box> expected{{"std::bad_alloc.", "", BoxIcon::Error}};
  EXPECT_EQ(window.boxes, expected);
}

}  // namespace
}  // namespace k7
