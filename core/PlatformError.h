#pragma once
// An error of the kind the platform raises inside a handler: a text that is not a number, a
// player command with no device open. Handlers do not catch it; the event-loop guard shows
// what() with "." appended, and the program goes on.

#include <stdexcept>

namespace k7 {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace k7
