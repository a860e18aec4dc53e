#include "session/EventGuard.h"

#include <exception>
#include <string>

#include "core/WindowPosts.h"

namespace k7 {
namespace {
constexpr const char* kApplicationTitle = "";
constexpr const char* kUnknownError = "an error of no known kind";
}

void RunGuarded(WindowPosts& window, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    window.ShowMessage(std::string(error.what()) + ".", kApplicationTitle, BoxIcon::Error);
  } catch (...) {
    // Nothing raised may reach the event loop, which would end the program with the user's work.
    window.ShowMessage(std::string(kUnknownError) + ".", kApplicationTitle, BoxIcon::Error);
  }
}

}  // namespace k7
