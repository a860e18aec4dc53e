#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace k7 {

std::unique_ptr<QTranslator> InstallQtTranslation() {
  auto translator = std::make_unique<QTranslator>();
  // "qt" names the catalogue that pulls in the ones of each Qt module (qtbase, qtmultimedia).
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator.get())) {
    return nullptr;
  }
  return translator;
}

}  // namespace k7
