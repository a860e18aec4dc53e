#include "session/EventGuard.h"

#include <exception>
#include <string>

#include "core/Toolkit.h"

namespace k7 {
namespace {
constexpr const char* kApplicationTitle = "";
constexpr const char* kUnknownError = "an error of no known kind";
}

void RunGuarded(Toolkit& toolkit, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    toolkit.ShowMessage(std::string(error.what()) + ".", kApplicationTitle, BoxIcon::Error);
  } catch (...) {
    // Nothing raised may reach the event loop, which would end the program with the user's work.
    toolkit.ShowMessage(std::string(kUnknownError) + ".", kApplicationTitle, BoxIcon::Error);
  }
}

}  // namespace k7
