#pragma once
// Qt's own texts (the file dialogs, the buttons of message boxes) in the window's language.

#include <QTranslator>
#include <memory>

namespace k7 {

// Installs Debian's Japanese catalogue of Qt's texts in the application; the translator returned
// keeps it installed while it lives. Null when the catalogue is missing: Qt's texts stay English.
std::unique_ptr<QTranslator> InstallQtTranslation();

}  // namespace k7
