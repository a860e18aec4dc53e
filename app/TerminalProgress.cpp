/*
 * Keeps one progress line current from byte counts. Begin, Advance, Show and SetLabel update the
 * label, counts or start time and then call Draw, which skips a redraw that comes too soon unless
 * it is forced. Draw has ProgressCounts word the numbers and FitProgressLine cut the line to the
 * terminal's width, then hands it to the toolkit. Widths are measured on glyphs with their
 * columns, not on bytes, so a cut does not split a character.
 */
#include "app/TerminalProgress.h"

#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <vector>

#include "app/CliToolkit.h"

namespace k7 {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr double kRateAfterSeconds = 1.0;
constexpr double kRateAfterShare = 0.01;

// Divides by 1024 until the value drops below it or the units run out: 1536 gives "1.5 KiB". Plain
// bytes get no decimal.
std::string Bytes(std::int64_t bytes) {
  constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  auto value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

// Rounds to whole seconds before splitting them, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string Clock(double seconds) {
  const long long whole = std::llround(seconds);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

struct Glyph {
  std::string bytes;
  int columns;
};

// The length of the UTF-8 sequence of two bytes or more at `at`, or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 lie past the end of
  // Unicode, so they count as no sequence.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The characters of `text` as the user's locale reads them, each with its columns.
std::vector<Glyph> Glyphs(std::string_view text) {
  static const locale_t userLocale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  // uselocale switches this thread alone, and the previous locale is put back before returning.
  // The global locale serves when the user's cannot be made.
  const locale_t previous = ::uselocale(userLocale != static_cast<locale_t>(nullptr) ? userLocale : LC_GLOBAL_LOCALE);
  std::vector<Glyph> glyphs;
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    // 0 is a NUL, -1 an invalid sequence and -2 one cut short by the end of the text; none is a
    // length to advance by.
    const bool decoded = length != 0 && length != static_cast<std::size_t>(-1) && length != static_cast<std::size_t>(-2);
    const int columns = decoded ? ::wcwidth(wide) : -1;
    // A locale that reads no UTF-8 (C, POSIX) on what is mostly a UTF-8 terminal: a sequence is
    // kept whole, and taken as wide as a wide character can be.
    const std::size_t sequence = decoded ? 0 : Utf8SequenceLength(text, at);
    if (sequence > 0) {
      glyphs.push_back({std::string(text.substr(at, sequence)), sequence == 2 ? 1 : 2});
      state = {};
      at += sequence;
      continue;
    }
    if (columns < 0) {
      glyphs.push_back({"?", 1});
      // A failed or partial read leaves the state unusable, and the next character would be
      // misread without this reset.
      state = {};
      at += decoded ? length : 1;
      continue;
    }
    glyphs.push_back({std::string(text.substr(at, length)), columns});
    at += length;
  }
  ::uselocale(previous);
  return glyphs;
}

int Columns(const std::vector<Glyph>& glyphs) {
  int columns = 0;
  for (const Glyph& glyph : glyphs) columns += glyph.columns;
  return columns;
}

// The glyphs that fill at most `room` columns, taken from the front or, with
// `fromEnd`, from the back.
std::string Fill(const std::vector<Glyph>& glyphs, int room, bool fromEnd) {
  std::vector<const Glyph*> taken;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& glyph = glyphs[fromEnd ? glyphs.size() - 1 - i : i];
    // Stops at the first glyph that does not fit instead of trying later ones, so the text stays
    // in one piece; a two-column glyph may leave one column empty.
    if (glyph.columns > room) break;
    room -= glyph.columns;
    taken.push_back(&glyph);
  }
  if (fromEnd) std::reverse(taken.begin(), taken.end());
  std::string text;
  for (const Glyph* glyph : taken) text += glyph->bytes;
  return text;
}

}  // namespace

std::string ProgressCounts(std::int64_t done, std::int64_t total, double elapsedSeconds) {
  if (total < 0) return {};
  // An empty total counts as done, which also avoids dividing by zero, and more bytes than
  // announced stay at 100%.
  const double share = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  // The cast cuts the fraction off, so 99.9% reads "99%" until the whole is done.
  std::string text = std::to_string(static_cast<int>(share * 100.0)) + "% " + Bytes(done) + " of " + Bytes(total);
  if (share >= 1.0) return text;
  if (share > 0.0 && (elapsedSeconds >= kRateAfterSeconds || share >= kRateAfterShare)) {
    // Assumes the rate so far goes on: a quarter done after 3 seconds gives 3 * 0.75 / 0.25, "0:09
    // left".
    text += ", " + Clock(elapsedSeconds * (1.0 - share) / share) + " left";
  }
  return text;
}

std::string FitProgressLine(std::string_view label, std::string_view counts, int columns) {
  constexpr std::string_view kCut = "...";
  const std::vector<Glyph> labelGlyphs = Glyphs(label);
  const std::vector<Glyph> countGlyphs = Glyphs(counts);
  const std::string separator = counts.empty() ? "" : ": ";
  // The last column is left free: a terminal wraps, or holds the cursor, once it is written.
  const int room = columns - 1;
  const int countColumns = Columns(countGlyphs) + static_cast<int>(separator.size());
  if (columns <= 0 || Columns(labelGlyphs) + countColumns <= room) {
    return Fill(labelGlyphs, Columns(labelGlyphs), false) + separator + Fill(countGlyphs, countColumns, false);
  }
  // At 40 columns, with 30 for the separator and counts, 39 - 30 - 3 keeps the last 6 columns of a
  // longer label.
  const int labelRoom = room - countColumns - static_cast<int>(kCut.size());
  if (labelRoom > 0) {
    return std::string(kCut) + Fill(labelGlyphs, labelRoom, true) + separator + Fill(countGlyphs, countColumns, false);
  }
  return Fill(countGlyphs, room, false);
}

TerminalProgress::TerminalProgress(CliToolkit& toolkit, std::string label)
    : toolkit_(toolkit), label_(std::move(label)) {}

void TerminalProgress::Begin(std::int64_t totalBytes) {
  total_ = totalBytes;
  done_ = 0;
  start_ = std::chrono::steady_clock::now();
  Draw(true);
}

void TerminalProgress::Advance(std::int64_t bytes) {
  done_ += bytes;
  Draw(done_ >= total_);
}

void TerminalProgress::SetLabel(std::string label) {
  if (label == label_) return;
  label_ = std::move(label);
  Draw(true);
}

void TerminalProgress::Show(std::int64_t done, std::int64_t total) {
  // The clock restarts once the total becomes known, so that time spent before it does not distort
  // the rate.
  const bool started = total_ < 0 && total >= 0;
  done_ = done;
  total_ = total;
  if (started) start_ = std::chrono::steady_clock::now();
  Draw(started || (total >= 0 && done >= total));
}

void TerminalProgress::Draw(bool always) {
  const auto now = std::chrono::steady_clock::now();
  // A skipped redraw is not made up later: the next call draws the newest counts, and the callers
  // force the last one.
  if (!always && now - drawn_ < kRedrawEvery) return;
  drawn_ = now;
  // Asked at each drawing, so that a resized terminal gets lines of its new width.
  winsize size{};
  // Fails when standard error is no terminal; 0 then means that nothing is cut.
  const int columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  const std::string counts = ProgressCounts(done_, total_, std::chrono::duration<double>(now - start_).count());
  toolkit_.Progress(FitProgressLine(label_, counts, columns));
}

}  // namespace k7
