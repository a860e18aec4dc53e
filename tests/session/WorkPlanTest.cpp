// Long work reads the window as it stood when the work started, and asks it for nothing.

#include "session/WorkPlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "segments/SegmentList.h"
#include "support/FakeToolkit.h"

namespace k7 {
namespace {

TEST(WorkPlanTest, TheWorkReadsTheWindowAsItStoodAtTheStartAndShowsThroughIt) {
  test::FakeToolkit window;
  SegmentList rows;
  rows.SetCell(4, 0, "a");
  window.shownDirectory = "/out";
  window.openFileName = "/in/source.wav";
  window.saveFileName = "/out/joined.wav";
  window.checked[Control::SineWave] = true;
  window.edits[Control::Frequency] = "2000";
  PlanToolkit planned(PlanOf(window, rows), window);
  rows.SetCell(4, 0, "b");
  window.shownDirectory = "/elsewhere";
  window.saveFileName = "/elsewhere/joined.wav";
  window.checked[Control::SineWave] = false;
  window.edits[Control::Frequency] = "1000";

  EXPECT_EQ(planned.CellText(4, 0), "a");
  EXPECT_EQ(planned.ShownDirectory(), "/out");
  EXPECT_EQ(planned.OpenDialogFileName(), "/in/source.wav");
  EXPECT_EQ(planned.SaveDialogFileName(), "/out/joined.wav");
  EXPECT_TRUE(planned.IsChecked(Control::SineWave));
  EXPECT_EQ(planned.EditText(Control::Frequency), "2000");
  Log(planned, "shown");
  EXPECT_EQ(window.log, std::vector<std::string>{"shown"});
}

// The grid's geometry and the dialogs belong to the window's thread: a work that asks for them
// is told so at once, not answered with something made up.
TEST(WorkPlanTest, WhatOnlyTheWindowAnswersIsRefusedToTheWork) {
  test::FakeToolkit window;
  window.saveAnswers = {"/out/joined.wav"};
  PlanToolkit planned(PlanOf(window, SegmentList()), window);
  const std::function<void()> asks[] = {
      [&] { planned.GridWidth(); },      [&] { planned.ColWidth(1); },      [&] { planned.CellAt(0, 0); },
      [&] { planned.RunOpenDialog(); }, [&] { planned.RunSaveDialog(); },
  };
  for (const auto& ask : asks) EXPECT_THROW(ask(), std::logic_error);
  EXPECT_EQ(window.saveAnswers.size(), 1u);  // no dialog ran
}

}  // namespace
}  // namespace k7
