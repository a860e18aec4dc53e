/*
 * Check boxes that load their state from QSettings when built and store it at each toggle. The
 * derived boxes add only their texts, settings key and object name.
 */
#include "ui/OutputBoxes.h"

#include <QSettings>

namespace k7 {

RememberedBox::RememberedBox(const QString& caption, const QString& hint, const QString& settingsKey, QWidget* parent)
    : QCheckBox(caption, parent) {
  setToolTip(hint);
  // A key not yet stored reads as off. The state is set before the connection below, so restoring
  // it does not write it straight back to the settings.
  setChecked(QSettings().value(settingsKey, false).toBool());
  connect(this, &QCheckBox::toggled, this, [settingsKey](bool checked) { QSettings().setValue(settingsKey, checked); });
}

ShareBlocksBox::ShareBlocksBox(QWidget* parent)
    : RememberedBox(tr("共有"), tr("分割した各ファイルが元のファイルのブロックを共有します (btrfs, XFS)。JUNKチャンクが入ります。"),
                    QStringLiteral("split/shareBlocks"), parent) {
  setObjectName(QStringLiteral("ShareBlocksBox"));
}

TitleTagsBox::TitleTagsBox(QWidget* parent)
    : RememberedBox(tr("タグ"), tr("分割した各ファイルに行のタイトルと番号をタグ (LIST/INFO) として書き込みます。"),
                    QStringLiteral("split/titleTags"), parent) {
  setObjectName(QStringLiteral("TitleTagsBox"));
}

JoinMarkersBox::JoinMarkersBox(QWidget* parent)
    : RememberedBox(tr("マーカー"), tr("合体したファイルの各ファイルの始まりに、そのファイル名のマーカー (cue) を書き込みます。"),
                    QStringLiteral("join/inputMarkers"), parent) {
  setObjectName(QStringLiteral("JoinMarkersBox"));
}

}  // namespace k7
