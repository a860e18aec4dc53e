#pragma once
// The one place where an error raised inside a handler is caught: it is shown in an error box
// with "." appended and the empty application title, and the program goes on.

#include <functional>

namespace k7 {

class Toolkit;

void RunGuarded(Toolkit& toolkit, const std::function<void()>& handler);

}  // namespace k7
