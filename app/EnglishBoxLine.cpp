/*
 * Matches a box's first line against known Japanese texts and rebuilds it in English, carrying
 * over whatever had been filled in at the "%s". The table is tried in order and the first match
 * wins; the title is looked up only after that, so a known title with an unknown text gives
 * nothing.
 */
#include "app/EnglishBoxLine.h"

#include <array>
#include <utility>

#include "core/Messages.h"

namespace k7 {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Japanese texts and their English; a "%s" stands for the text it was filled with.
constexpr std::array kTexts{
    Pair{msg::kOutputExists, "The file already exists. Delete it or choose another file name."},
    Pair{msg::kCannotOpenOutput, "The output file cannot be opened."},
    Pair{msg::kSegmentCannotOpen, "The output file cannot be opened."},
    Pair{msg::kNotAnInteger, "'%s' is not a whole number"},
    Pair{msg::kNotAFloat, "'%s' is not a floating-point number"},
    Pair{msg::kNoDevice, "There is no sound device"},
};

constexpr std::array kTitles{
    Pair{msg::kJapaneseErrorTitle, "Error"},
    Pair{msg::kSilenceTitle, "Split at silences"},
    Pair{msg::kDisclaimerTitle, "Notice"},
};

// The English of `text` when it is `japanese` with its "%s" filled (and any sentence end the
// box added after it).
std::optional<std::string> Translate(std::string_view text, std::string_view japanese, std::string_view english) {
  const std::size_t slot = japanese.find("%s");
  if (slot == std::string_view::npos) {
    if (text == japanese) return std::string(english);
    return std::nullopt;
  }
  const std::string_view head = japanese.substr(0, slot);
  const std::string_view tail = japanese.substr(slot + 2);
  std::string_view rest = text;
  std::string end;
  // Lets a sentence end added by the box through: for a pattern "A%sB" the text "A12B." loses its
  // period, matches with "12" filled in, and gets the period back at the end.
  if (!rest.ends_with(tail) && rest.ends_with(".")) {
    rest.remove_suffix(1);
    end = ".";
  }
  // The size test keeps head and tail from overlapping in a short text, which would make the
  // length below wrap around.
  if (rest.size() < head.size() + tail.size() || !rest.starts_with(head) || !rest.ends_with(tail)) return std::nullopt;
  const std::string_view filled = rest.substr(head.size(), rest.size() - head.size() - tail.size());
  // An English text paired with a "%s" pattern must hold a "%s" too, since it is cut in two around
  // it.
  const std::size_t englishSlot = english.find("%s");
  return std::string(english.substr(0, englishSlot)) + std::string(filled) +
         std::string(english.substr(englishSlot + 2)) + end;
}

}  // namespace

std::optional<std::string> EnglishBoxLine(std::string_view firstLine, std::string_view title) {
  for (const auto& [japanese, english] : kTexts) {
    if (const std::optional<std::string> text = Translate(firstLine, japanese, english)) {
      // An empty title becomes "Error"; one not in kTitles is kept as it came.
      std::string englishTitle = title.empty() ? "Error" : std::string(title);
      for (const auto& [japaneseTitle, englishOfTitle] : kTitles) {
        if (title == japaneseTitle) englishTitle = englishOfTitle;
      }
      return englishTitle + ": " + *text;
    }
  }
  return std::nullopt;
}

}  // namespace k7
