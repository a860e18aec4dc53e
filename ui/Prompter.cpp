#include "ui/Prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace k7 {
namespace {

// The window system titles a window whose title is empty after the program's name; a box
// titled with the empty application title must show no title at all, so the name is withheld
// while such a box is created and shown.
class ProgramNameWithheld {
 public:
  explicit ProgramNameWithheld(bool withhold) : saved_(QCoreApplication::applicationName()), withhold_(withhold) {
    if (withhold_) QCoreApplication::setApplicationName(QString());
  }
  ~ProgramNameWithheld() {
    if (withhold_) QCoreApplication::setApplicationName(saved_);
  }
  ProgramNameWithheld(const ProgramNameWithheld&) = delete;
  ProgramNameWithheld& operator=(const ProgramNameWithheld&) = delete;

 private:
  QString saved_;
  bool withhold_;
};

}  // namespace

void ModalPrompter::ShowMessage(QWidget* parent, const QString& text, const QString& title,
                                BoxIcon icon) {
  QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title,
                  text, QMessageBox::Ok, parent);
  const ProgramNameWithheld untitled(title.isEmpty());
  box.exec();
}

QString ModalPrompter::RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace k7
