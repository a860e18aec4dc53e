/*
 * Converts text between UTF-8 and CP932 through iconv, in one call over the whole text; both
 * directions share one helper and yield a result or nothing.
 */
#include "segments/Cp932.h"

#include <iconv.h>

#include <vector>

namespace k7 {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view text) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // iconv takes a pointer to non-const bytes, so it works on a copy.
  std::string input(text);
  std::vector<char> output(text.size() * 4 + 4);  // one byte never grows past four
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  // Closed before the result is judged, so the failing return does not leak it.
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(output.data(), output.size() - outLeft);
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8); }

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932); }

}  // namespace k7
