#include "ui/BusyControls.h"

#include "core/Control.h"
#include "ui/ControlWidget.h"

namespace k7 {
namespace {

// Opening a source, marking, the list files, the split, joining, clearing, the table itself,
// and the output directory, which the split reads for every row.
constexpr Control kBusyControls[] = {
    Control::OpenSource, Control::MarkStart,   Control::MarkEnd,    Control::OpenListFile,
    Control::Split,      Control::SaveListFile, Control::AddJoinFile, Control::WriteJoined,
    Control::ClearTable, Control::SegmentTable, Control::Drives,     Control::OutputDirectory,
};

}  // namespace

void BusyControls::Disable() {
  Restore();
  for (const Control control : kBusyControls) Save(FindControl(window_, control));
  for (QWidget* control : bandControls_) Save(control);
}

void BusyControls::Save(QWidget* control) {
  if (control == nullptr) return;
  saved_.emplace_back(control, control->isEnabled());
  control->setEnabled(false);
}

void BusyControls::Restore() {
  for (const auto& [control, enabled] : saved_) {
    if (control) control->setEnabled(enabled);
  }
  saved_.clear();
}

}  // namespace k7
