#pragma once
// The one place where an error raised inside a handler is caught: it is shown in an error box
// with "." appended and the empty application title, and the program goes on.

#include <functional>

namespace k7 {

class WindowPosts;

// `window` may post the box to another thread (long work's does).
void RunGuarded(WindowPosts& window, const std::function<void()>& handler);

}  // namespace k7
