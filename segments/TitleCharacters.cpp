/*
 * Tells whether a text holds ASCII white space; empty text holds none.
 */
#include "segments/TitleCharacters.h"

namespace k7 {

bool HoldsFieldSeparator(std::string_view text) {
  return text.find_first_of(" \t\r\n\v\f") != std::string_view::npos;
}

}  // namespace k7
