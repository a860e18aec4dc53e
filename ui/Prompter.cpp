#include "ui/Prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace k7 {
namespace {
// The window system shows the program's name in place of an empty title; a blank keeps a box
// titled with the empty application title untitled to the eye.
constexpr char kUntitled[] = " ";
}  // namespace

void ModalPrompter::ShowMessage(QWidget* parent, const QString& text, const QString& title,
                                BoxIcon icon) {
  QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  title.isEmpty() ? QString(kUntitled) : title, text, QMessageBox::Ok, parent);
  box.exec();
}

QString ModalPrompter::RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool ModalPrompter::AskYesNo(QWidget* parent, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace k7
