/*
 * Offers a check box that restores its state from the application's settings, unchecked when none
 * is stored.
 */
#include "ui/ShareBlocksBox.h"

#include <QSettings>

namespace k7 {
namespace {
const char* const kSettingsKey = "split/shareBlocks";
}  // namespace

ShareBlocksBox::ShareBlocksBox(QWidget* parent) : QCheckBox(tr("共有"), parent) {
  setObjectName(QStringLiteral("ShareBlocksBox"));
  setToolTip(tr("分割した各ファイルが元のファイルのブロックを共有します (btrfs, XFS)。JUNKチャンクが入ります。"));
  setChecked(QSettings().value(kSettingsKey, false).toBool());
  // Connected after the state is restored, so that restoring writes nothing back.
  connect(this, &QCheckBox::toggled, this, [](bool checked) { QSettings().setValue(kSettingsKey, checked); });
}

}  // namespace k7
