#include "ui/BusyControls.h"

namespace k7 {
namespace {

// Opening a source, marking, the list files, the split, joining, clearing, the table itself,
// the output directory, which the split reads for every row, and silence detection.
constexpr const char* kBusyControls[] = {"Button2",  "Button3",  "Button4",     "Button5",
                                         "Button6",  "Button7",  "Button15",    "Button16",
                                         "Button17", "StringGrid1", "DriveComboBox1", "DirectoryListBox1",
                                         "SilenceButton"};

}  // namespace

void BusyControls::Disable() {
  Restore();
  for (const char* name : kBusyControls) {
    auto* control = window_.findChild<QWidget*>(name);
    if (control == nullptr) continue;
    saved_.emplace_back(control, control->isEnabled());
    control->setEnabled(false);
  }
}

void BusyControls::Restore() {
  for (const auto& [control, enabled] : saved_) {
    if (control) control->setEnabled(enabled);
  }
  saved_.clear();
}

}  // namespace k7
