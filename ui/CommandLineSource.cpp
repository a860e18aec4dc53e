#include "ui/CommandLineSource.h"

#include <QFileInfo>
#include <QPushButton>

#include "ui/sin_kakikae.h"

namespace k7 {

void OpenFromCommandLine(TForm1& form, const QString& path) {
  // Absolute, as a dialog answers: the working directory moves with the directory list.
  form.toolkit().ChooseInNextOpenDialog(QFileInfo(path).absoluteFilePath().toStdString());
  // Through the button itself, so that whatever follows an opening (the waveform) follows too.
  form.findChild<QPushButton*>("Button2")->click();
}

}  // namespace k7
