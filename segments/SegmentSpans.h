#pragma once
// The rows of the segment table as stretches of time, for drawing them over the sound and for
// moving their ends there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k7 {

class Toolkit;

struct SegmentSpan {
  int Row = 0;
  std::int64_t StartMs = 0;
  std::optional<std::int64_t> EndMs;  // none: only the start is marked so far
  bool Write = false;                 // flagged "WRITE"
  bool Ignore = false;                // flagged "ignore"
  std::string Title;
};

// Every row whose start cell holds a whole number, in table order; the end where its cell
// holds one too. Rows with other text are left out.
std::vector<SegmentSpan> ReadSegmentSpans(const Toolkit& toolkit);

enum class SpanEdge { Start, End };

// Rewrites the start or end cell of `row` with `ms`; when the row then has both, its flag
// follows the rule of marking an end: "WRITE" when the start lies before the end, else "ignore".
void MoveSegmentEdge(Toolkit& toolkit, int row, SpanEdge edge, std::int64_t ms);

}  // namespace k7
