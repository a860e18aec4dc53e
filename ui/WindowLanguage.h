#pragma once
// The language the window speaks: the designed Japanese where the user reads it, English
// elsewhere. Chosen once at start-up, before the window is made.

#include <QString>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace k7 {

enum class WindowLanguage { Japanese, English };

// The language of the environment, read as the C library reads the language of its messages:
// the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides; Japanese when it starts with "ja", English otherwise (and when none is set).
// `variable` returns a variable's value, or null when it is not set.
WindowLanguage LanguageOfEnvironment(const std::function<const char*(const char*)>& variable);
WindowLanguage LanguageOfEnvironment();

// "ja" or "en" as given to --language; nothing for any other name.
std::optional<WindowLanguage> LanguageNamed(const QString& name);

// The catalogues of a language installed in the application while this lives: ours for English
// (built into the program from ui/translations), Debian's for Qt's own texts in Japanese (the
// file dialogs, the buttons of boxes). The window's texts are looked up at the time it is made.
// In English the C library's messages (the system's reasons) are English as well: the process's
// LC_MESSAGES is "C" while this lives. Made and destroyed on the user-interface thread, before
// any worker starts and after the last ends (setlocale is process-wide).
class InstalledLanguage {
 public:
  explicit InstalledLanguage(WindowLanguage language);
  ~InstalledLanguage();
  InstalledLanguage(const InstalledLanguage&) = delete;
  InstalledLanguage& operator=(const InstalledLanguage&) = delete;

  // False when a catalogue the language needs is missing (its texts then stay as designed).
  bool complete() const { return complete_; }

 private:
  std::vector<std::unique_ptr<QTranslator>> translators_;
  bool complete_ = true;
  std::optional<std::string> messagesLocale_;  // to restore; nothing when left as it was
};

}  // namespace k7
