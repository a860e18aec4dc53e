#include "ui/Prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace k7 {

void ModalPrompter::ShowMessage(QWidget* parent, const QString& text, const QString& title,
                                BoxIcon icon) {
  QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title,
                  text, QMessageBox::Ok, parent);
  box.exec();
}

QString ModalPrompter::RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace k7
