#pragma once
// Records the window's message boxes and answers its file dialogs from a queue.

#include <QFileDialog>
#include <deque>
#include <vector>

#include "support/FakeToolkit.h"
#include "ui/Prompter.h"

namespace k7::test {

class FakePrompter : public Prompter {
 public:
  void ShowMessage(QWidget*, const QString& text, const QString& title, BoxIcon icon) override {
    boxes.push_back({text.toStdString(), title.toStdString(), icon});
  }
  QString RunFileDialog(QFileDialog& dialog) override {
    dialogs.push_back(dialog.objectName().toStdString());
    if (answers.empty()) return {};
    const QString answer = answers.front();
    answers.pop_front();
    return answer;
  }

  bool AskYesNo(QWidget*, const QString& text, const QString& title) override {
    questions.push_back({text.toStdString(), title.toStdString(), BoxIcon::None});
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }

  std::vector<Box> boxes;
  std::vector<Box> questions;     // asked, in order
  std::deque<bool> yesNoAnswers;  // an empty queue answers No
  std::vector<std::string> dialogs;  // names of the dialogs run
  std::deque<QString> answers;       // "" cancels
};

}  // namespace k7::test
