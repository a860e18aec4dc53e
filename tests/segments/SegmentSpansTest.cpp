/*
 * These tests read table rows as time spans and move a span's edge back into the table. Cells are
 * text that a user may edit, so reading has to cope with anything, and a moved edge must leave the
 * flag in step with its times.
 */
#include "segments/SegmentSpans.h"

#include <gtest/gtest.h>

#include "support/FakeToolkit.h"

namespace k7 {
namespace {

// Five rows are filled and four spans result. The start "abc" drops row 3, but a bad end such as
// "x" only leaves that span without an end. Row keeps the table index, so the last span says 5,
// not 3.
TEST(SegmentSpans, RowsWithAStartBecomeSpansAndOtherTextIsLeftOut) {
  test::FakeToolkit toolkit;
  toolkit.SetRow(0, "WRITE", "0", "1500", "0");
  toolkit.SetRow(1, "ignore", "3000", "2000", "1");
  toolkit.SetRow(2, "", "4000", "", "");
  toolkit.SetRow(3, "WRITE", "abc", "5000", "3");
  toolkit.SetRow(5, "WRITE", " 6000", "x", "five");
  const std::vector<SegmentSpan> spans = ReadSegmentSpans(toolkit);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].Row, 0);
  EXPECT_TRUE(spans[0].Write);
  EXPECT_EQ(spans[0].EndMs, 1500);
  EXPECT_TRUE(spans[1].Ignore);
  EXPECT_FALSE(spans[1].Write);
  EXPECT_EQ(spans[2].StartMs, 4000);
  EXPECT_FALSE(spans[2].EndMs.has_value());  // only the start is marked
  EXPECT_EQ(spans[3].Row, 5);
  EXPECT_EQ(spans[3].StartMs, 6000);
  EXPECT_FALSE(spans[3].EndMs.has_value());
  EXPECT_EQ(spans[3].Title, "five");
}

// Moving the end to 900 puts it before the start at 1000, which turns WRITE into ignore.
TEST(SegmentSpans, MovingAnEdgeRewritesItsCellAndTheFlagFollowsTheMarkingRule) {
  test::FakeToolkit toolkit;
  toolkit.SetRow(0, "WRITE", "1000", "2000", "0");
  MoveSegmentEdge(toolkit, 0, SpanEdge::End, 900);
  EXPECT_EQ(toolkit.CellText(3, 0), "900");
  EXPECT_EQ(toolkit.CellText(1, 0), "ignore");
  MoveSegmentEdge(toolkit, 0, SpanEdge::Start, 900);
  EXPECT_EQ(toolkit.CellText(1, 0), "ignore");  // start = end
  MoveSegmentEdge(toolkit, 0, SpanEdge::Start, 100);
  EXPECT_EQ(toolkit.CellText(2, 0), "100");
  EXPECT_EQ(toolkit.CellText(1, 0), "WRITE");
  EXPECT_EQ(toolkit.CellText(4, 0), "0");

  toolkit.SetRow(1, "", "5000", "", "");
  MoveSegmentEdge(toolkit, 1, SpanEdge::Start, 4000);
  EXPECT_EQ(toolkit.CellText(2, 1), "4000");
  EXPECT_EQ(toolkit.CellText(1, 1), "");  // an unfinished row gets no flag
}

}  // namespace
}  // namespace k7
