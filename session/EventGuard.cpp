/*
 * Runs a handler and turns a standard exception from it into an error box.
 */
#include "session/EventGuard.h"

#include <exception>
#include <string>

#include "core/Toolkit.h"

namespace k7 {
namespace {
constexpr const char* kApplicationTitle = "";
}

void RunGuarded(Toolkit& toolkit, const std::function<void()>& handler) {
  try {
    // An exception not derived from std::exception passes through to the caller.
    handler();
  } catch (const std::exception& error) {
    toolkit.ShowMessage(std::string(error.what()) + ".", kApplicationTitle, BoxIcon::Error);
  }
}

}  // namespace k7
