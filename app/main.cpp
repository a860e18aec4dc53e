// The window program: one window, and exit code 0 however the run ends.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <exception>

#include "core/ProcessSetup.h"
#include "ui/CommandLineSource.h"
#include "ui/Prompter.h"
#include "ui/WindowLanguage.h"
#include "ui/StartOptions.h"
#include "ui/MainWindow.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  k7::PrepareProcess();
  // The window's class on X11 is the application's name; the desktop entry's StartupWMClass
  // names it, so the menu's launch feedback ends on this window.
  QCoreApplication::setApplicationName(QStringLiteral("kolbrane7"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KOLBRANE7_VERSION));
  if (const auto answer = k7::AnswerWithoutDisplay(Arguments(argc, argv))) {
    std::fputs(answer->toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  QApplication application(argc, argv);
  QString problem;
  const auto options = k7::ReadStartOptions(QCoreApplication::arguments(), problem);
  if (!options) {
    std::fprintf(stderr, "kolbrane7: %s\n", problem.toLocal8Bit().constData());
    return 1;
  }
  QApplication::setApplicationDisplayName(QString());
  // The installed desktop entry and icon share this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kolbrane7.kolbrane7"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kolbrane7.kolbrane7")));
  const k7::InstalledLanguage language(options->language.value_or(k7::LanguageOfEnvironment()));
  k7::ModalPrompter prompter;
  try {
    k7::MainWindow window(prompter, options->mode);
    window.show();
    if (!options->source.isEmpty()) k7::OpenFromCommandLine(window, options->source);
    QApplication::exec();
  } catch (const std::exception& error) {
    prompter.ShowMessage(nullptr, QString::fromUtf8(error.what()) + ".", QString(), k7::BoxIcon::Error);
  }
  return 0;
}
