#pragma once
// Everything modal the window shows. The program answers through the user; tests through a
// fake, never a modal loop.

#include <QString>

#include "core/Toolkit.h"

class QFileDialog;
class QWidget;

namespace k7 {

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) = 0;
  // Runs the dialog; the file chosen, or an empty text when the user cancelled.
  virtual QString RunFileDialog(QFileDialog& dialog) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& title) = 0;
};

class ModalPrompter : public Prompter {
 public:
  void ShowMessage(QWidget* parent, const QString& text, const QString& title, BoxIcon icon) override;
  QString RunFileDialog(QFileDialog& dialog) override;
  bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override;
};

}  // namespace k7
