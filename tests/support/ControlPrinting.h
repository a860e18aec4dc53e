#pragma once
// Lets a failed expectation name the Control it was about.

#include <ostream>

#include "core/Control.h"

namespace k7 {

inline std::ostream& operator<<(std::ostream& out, Control control) {
  return out << "Control(" << static_cast<int>(control) << ")";
}

}  // namespace k7
