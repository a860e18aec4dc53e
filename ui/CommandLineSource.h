#pragma once
// A wave file named on the window's command line (a file manager's "open with") is opened as the
// source once the window is up, exactly as "分割したいファイルを読み込む" opens the file a user
// chooses: its open dialog is answered with that file instead of being shown.

#include <QString>

#include "ui/Prompter.h"

namespace k7 {

class MainWindow;

class CommandLineSource : public Prompter {
 public:
  // Every box and every other dialog goes to `user`.
  explicit CommandLineSource(Prompter& user) : user_(user) {}

  void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) override;
  QString RunFileDialog(QFileDialog& dialog) override;
  bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override {
    return user_.AskYesNo(parent, text, title);
  }

  // Opens `path` in `form`, whose prompter this is, through the button's own handler.
  void Open(MainWindow& form, const QString& path);

 private:
  Prompter& user_;
  QString chosen_;  // the answer of the next open dialog, while Open runs
};

}  // namespace k7
