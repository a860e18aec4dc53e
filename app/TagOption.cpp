/*
 * Splits a --tag text into key and value and accepts a fixed set of keys; TagOptionValue turns a
 * refusal into a usage problem.
 */
#include "app/TagOption.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/CliOptions.h"

namespace k7 {

std::optional<InfoTag> ParseTagOption(std::string_view text) {
  constexpr std::array<std::string_view, 5> kKeys = {"artist", "album", "date", "comment", "genre"};
  // The first '=' splits, so "comment=a=b" has the value "a=b" and "genre=" an empty one.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = text.substr(0, equals);
  if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return std::nullopt;
  // Dereferenced unchecked: InfoTagOfName must know every name in kKeys.
  return InfoTag{*InfoTagOfName(key), std::string(text.substr(equals + 1))};
}

InfoTag TagOptionValue(const char* value) {
  if (const std::optional<InfoTag> tag = ParseTagOption(value)) return *tag;
  throw OptionValueProblem("'" + std::string(value) + "' is not " + kTagOptionForm);
}

}  // namespace k7
