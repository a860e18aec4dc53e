/*
 * Builds an output name in one pass over the template, so a per cent sign inside an inserted title
 * is not expanded again.
 */
#include "split/NameTemplate.h"

#include <algorithm>

namespace k7 {
namespace {

std::string Padded(int track, int count) {
  std::string digits = std::to_string(track);
  // The larger number sets the width: track 7 of 12 gives "07", and track 120 of 12 stays "120".
  const std::size_t width = std::to_string(std::max(count, track)).size();
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

}  // namespace

std::string ExpandNameTemplate(std::string_view pattern, const NameFields& fields) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] != '%' || next == '\0') {
      name += pattern[i];
      continue;
    }
    switch (next) {
      case 'n': name += Padded(fields.Track, fields.TrackCount); break;
      case 't': name += fields.Title; break;
      case 'a': name += fields.Performer; break;
      case 's': name += fields.SourceName; break;
      case '%': name += '%'; break;
      default: name += pattern.substr(i, 2); break;
    }
    // Steps over the character after the sign as well, so "%%n" gives "%n".
    ++i;
  }
  return name;
}

}  // namespace k7
