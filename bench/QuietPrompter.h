#pragma once
// Answers the window's boxes and dialogs without a user: boxes pass, every question gets Yes,
// and the file dialog returns `answer`.

#include <QFileDialog>

#include "ui/Prompter.h"

namespace k7::bench {

class QuietPrompter : public Prompter {
 public:
  void ShowMessage(QWidget*, const QString&, const QString&, BoxIcon) override {}
  QString RunFileDialog(QFileDialog&) override { return answer; }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return true; }
  QString answer;
};

}  // namespace k7::bench
