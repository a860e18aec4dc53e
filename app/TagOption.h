#pragma once
// The command line's tags: `--tag KEY=VALUE` for the outputs' LIST/INFO, and the program's own.

#include <optional>
#include <string_view>

#include "core/WaveMetadata.h"

namespace k7 {

inline constexpr const char* kTagOptionForm = "KEY=VALUE with KEY artist, album, date, comment or genre";

// The tag `KEY=VALUE` sets, or nothing for another key or a text without '='.
std::optional<InfoTag> ParseTagOption(std::string_view text);
// --tag's value: ParseTagOption's tag, or OptionValueProblem naming the form it takes.
InfoTag TagOptionValue(const char* value);

}  // namespace k7
