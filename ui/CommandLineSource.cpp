#include "ui/CommandLineSource.h"

#include <QFileInfo>
#include <QPushButton>

#include "ui/ControlWidget.h"
#include "ui/MainWindow.h"

namespace k7 {

void OpenFromCommandLine(MainWindow& form, const QString& path) {
  // Absolute, as a dialog answers: the working directory moves with the directory list.
  form.toolkit().ChooseInNextOpenDialog(QFileInfo(path).absoluteFilePath().toStdString());
  // Through the button itself, so that whatever follows an opening (the waveform) follows too.
  FindControl<QPushButton>(form, Control::OpenSource)->click();
}

}  // namespace k7
