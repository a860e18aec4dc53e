// The window program: one window, and exit code 0 however the run ends.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "core/ProcessSetup.h"
#include "ui/Prompter.h"
#include "ui/sin_kakikae.h"

int main(int argc, char* argv[]) {
  k7::PrepareProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QString());
  k7::ModalPrompter prompter;
  try {
    k7::TForm1 form1(prompter);
    form1.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    prompter.ShowMessage(nullptr, QString::fromUtf8(error.what()) + ".", QString(), k7::BoxIcon::Error);
  }
  return 0;
}
