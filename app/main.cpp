// The window program: one window, and exit code 0 however the run ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <exception>

#include "core/ProcessSetup.h"
#include "ui/CommandLineSource.h"
#include "ui/Prompter.h"
#include "ui/QtTranslation.h"
#include "ui/sin_kakikae.h"

namespace {

// The wave file named on the command line, if any; --help and --version answer and exit here.
QString SourceArgument(const QApplication& application) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Cuts a long recording into wave files, or joins wave files into one."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A wave file to open as the source."),
                               QStringLiteral("[FILE]"));
  parser.process(application);
  return parser.positionalArguments().value(0);
}

}  // namespace

int main(int argc, char* argv[]) {
  k7::PrepareProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationVersion(QStringLiteral(KOLBRANE7_VERSION));
  // The installed desktop entry and icon share this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kolbrane7.kolbrane7"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kolbrane7.kolbrane7")));
  const QString source = SourceArgument(application);
  const auto qtTranslation = k7::InstallQtTranslation();
  k7::ModalPrompter user;
  k7::CommandLineSource prompter(user);
  try {
    k7::TForm1 form1(prompter);
    form1.show();
    if (!source.isEmpty()) prompter.Open(form1, source);
    QApplication::exec();
  } catch (const std::exception& error) {
    prompter.ShowMessage(nullptr, QString::fromUtf8(error.what()) + ".", QString(), k7::BoxIcon::Error);
  }
  return 0;
}
