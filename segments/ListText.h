#pragma once
// Reading our list file's text into rows: one line "number flag start end title" per row, the
// fields separated by blanks, in UTF-8 or Shift-JIS (CP932). No file, no table: the caller
// gives the bytes and puts the rows where they belong.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "core/RowTags.h"

namespace k7 {

// One line of the list as the file gives it; the texts in UTF-8.
struct ListRow {
  std::int32_t Number = 0;
  std::string Flag;
  std::int32_t StartMs = 0;
  std::int32_t EndMs = 0;
  std::string Title;
  RowTags Tags{};  // none from a list file, which holds none
  bool operator==(const ListRow&) const = default;
};

struct ParsedList {
  // The rows, in file order, before the first line that does not read; at most `capacity`.
  std::vector<ListRow> Rows;
  // That line from 1, counting every line of the text (blank ones too), or 0 when none.
  int BadLine = 0;
  // When `capacity` rows read: the lines holding text after them, which no row takes; else 0.
  int LinesPastTable = 0;
  // Counting those stopped after 2^20 lines past the table: the text may hold more.
  bool MoreLinesPastTable = false;
  bool operator==(const ParsedList&) const = default;
};

// Rows from the lines holding text (blank lines are passed over) until `capacity` rows or the
// end. Lines end at LF, CR LF or a lone CR. A line reads when it holds exactly five
// blank-separated fields, the first, third and fourth whole numbers in the signed 32-bit
// range, and is at most 64 KiB long. The text is UTF-8 when it begins with the byte-order
// mark or the lines that can become rows are UTF-8 as a whole, and Shift-JIS otherwise; a line
// of the other encoding does not read.
ParsedList ParseListFile(std::string_view bytes, int capacity);

// Up to `size` bytes of a text into `buffer`: how many, 0 at its end, or -1 when reading fails.
using ReadBlock = std::function<ssize_t(char* buffer, std::size_t size)>;

// ParseListFile of the bytes `read` gives, asking for them block by block and never for more
// than it needs: reading ends after a line over 64 KiB, after the 2^20 lines past a full
// table that are counted, or after 2^20 blank lines in a row before it is full (BadLine is then
// the line after them: an endless stream of line ends is no list). Memory stays within `capacity` lines of 64 KiB, whatever the source
// (a FIFO, a device, a file of one endless line). A failed read ends the text there; the caller
// tells that from its source.
ParsedList ParseListBlocks(const ReadBlock& read, int capacity);

}  // namespace k7
