#pragma once
// The name a split gives an output, from a template the user chose: `%n` the track number
// zero-padded to the width of the track count, `%t` the title, `%a` the performer, `%s` the
// source's name without its extension, `%%` a per cent sign. Any other `%` stays as it is.

#include <string>
#include <string_view>

namespace k7 {

struct NameFields {
  int Track = 0;       // from 1
  int TrackCount = 0;  // the rows of the table, for the width of %n
  std::string Title;
  std::string Performer;
  std::string SourceName;
};

std::string ExpandNameTemplate(std::string_view pattern, const NameFields& fields);

}  // namespace k7
