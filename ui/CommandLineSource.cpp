#include "ui/CommandLineSource.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <utility>

#include "ui/ControlWidget.h"
#include "ui/MainWindow.h"

namespace k7 {

void CommandLineSource::ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) {
  user_.ShowMessage(parent, text, title, icon);
}

QString CommandLineSource::RunFileDialog(QFileDialog& dialog) {
  if (chosen_.isEmpty() || dialog.acceptMode() != QFileDialog::AcceptOpen) return user_.RunFileDialog(dialog);
  // The dialog is left as if the user had chosen the file in it: the next one starts beside it.
  dialog.setDirectory(QFileInfo(chosen_).absolutePath());
  dialog.selectFile(chosen_);
  return std::exchange(chosen_, QString());
}

void CommandLineSource::Open(MainWindow& form, const QString& path) {
  // Absolute, as a dialog answers: the working directory moves with the directory list.
  chosen_ = QFileInfo(path).absoluteFilePath();
  // Through the button itself, so that whatever follows an opening (the waveform) follows too.
  FindControl<QPushButton>(form, Control::OpenSource)->click();
  chosen_.clear();
}

}  // namespace k7
