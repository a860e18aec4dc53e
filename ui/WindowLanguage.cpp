#include "ui/WindowLanguage.h"

#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "ui/QtTranslation.h"

namespace k7 {

WindowLanguage LanguageOfEnvironment(const std::function<const char*(const char*)>& variable) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).starts_with("ja") ? WindowLanguage::Japanese : WindowLanguage::English;
  }
  return WindowLanguage::English;
}

WindowLanguage LanguageOfEnvironment() {
  return LanguageOfEnvironment([](const char* name) { return std::getenv(name); });
}

std::optional<WindowLanguage> LanguageNamed(const QString& name) {
  if (name == QLatin1String("ja")) return WindowLanguage::Japanese;
  if (name == QLatin1String("en")) return WindowLanguage::English;
  return std::nullopt;
}

InstalledLanguage::InstalledLanguage(WindowLanguage language) {
  if (language == WindowLanguage::Japanese) {
    // The window's own texts are the designed ones: only Qt's need a catalogue.
    if (auto qt = InstallQtTranslation()) {
      translators_.push_back(std::move(qt));
    } else {
      complete_ = false;
    }
    return;
  }
  // The system's reasons in boxes and log (strerror) come from the C library's catalogues, which
  // follow LANGUAGE and the locale: under C they are English, whatever LANGUAGE says.
  if (const char* messages = std::setlocale(LC_MESSAGES, nullptr)) messagesLocale_ = messages;
  std::setlocale(LC_MESSAGES, "C");
  auto ours = std::make_unique<QTranslator>();
  if (ours->load(QStringLiteral(":/i18n/kolbrane7_en.qm")) && QCoreApplication::installTranslator(ours.get())) {
    translators_.push_back(std::move(ours));
  } else {
    complete_ = false;
  }
}

// Qt removes a translator from the application when it is destroyed.
InstalledLanguage::~InstalledLanguage() {
  if (messagesLocale_) std::setlocale(LC_MESSAGES, messagesLocale_->c_str());
}

}  // namespace k7
