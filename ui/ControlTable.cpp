/*
 * Holds the main window's layout as one compile-time array and answers two questions about it: the
 * whole list, for code that walks the controls in order, and the row of a single control. A lookup
 * indexes the array with the enum value instead of searching, so it is only right while position
 * and value agree. Two static assertions hold that agreement, and a misplaced or missing row stops
 * the build. Nothing here changes at run time: the rows give the state at creation, and later
 * enabling or hiding happens on the widgets.
 */
#include "ui/ControlTable.h"

#include <QtGlobal>
#include <array>
#include <cstddef>

namespace k7 {
namespace {

using C = Control;
using K = ControlKind;
// Names for the last two columns of a row, enabled first and visible second. Both are plain bools,
// so the compiler accepts them in the wrong order. MarkStart ends in off, on: it is shown greyed
// at creation. OpenListFile ends in off, off: it is neither usable nor shown.
constexpr bool on = true;
// In the enabled column this marks controls that start out unusable, such as Split, Play and the
// seek buttons from Back60 to Forward60, while OpenSource starts enabled.
constexpr bool off = false;

// The designed texts are the sources of the window's catalogue (context "Form1"), which gives
// them in the user's language (ui/WindowTexts).
constexpr std::array kControls = {
    DesignedControl{C::PlayBar, "PaintBox1", K::PlayBar, 1, 176, 15, 169, "", "", 12, on, on},
    DesignedControl{C::FrequencyUnit, "Label1", K::Label, 192, 456, 13, 12, "Hz", "", 12, on, on},
    DesignedControl{C::LevelUnit, "Label2", K::Label, 256, 456, 14, 12, "dB", "", 12, on, on},
    DesignedControl{C::PhaseDifferenceUnit, "Label3", K::Label, 368, 456, 12, 12, QT_TRANSLATE_NOOP("Form1", "度"), "", 12, on, on},
    DesignedControl{C::RewriteHint, "Label4", K::Label, 152, 400, 389, 12,
                QT_TRANSLATE_NOOP("Form1", "合体したものを書き出す ときに書き換える。合体するものを１つ選べばよい。　"), "", 12, on, on},
    DesignedControl{C::RewriteHeadings, "Label5", K::Label, 152, 440, 229, 12, QT_TRANSLATE_NOOP("Form1", "周波数　　　　レベル　　開始位相  L/R位相差"), "", 12, on, on},
    DesignedControl{C::StartPhaseUnit, "Label6", K::Label, 320, 456, 12, 12, QT_TRANSLATE_NOOP("Form1", "度"), "", 12, on, on},
    DesignedControl{C::LevelHint, "Label7", K::Label, 392, 456, 197, 12, QT_TRANSLATE_NOOP("Form1", "レベルは0dBが最大値。記入例 -60 dB"), "", 12, on, on},
    DesignedControl{C::FileNameHeading, "Label8", K::Label, 376, 160, 48, 11, QT_TRANSLATE_NOOP("Form1", "ファイル名"), "", 11, on, on},
    DesignedControl{C::StartEndHeading, "Label9", K::Label, 240, 160, 93, 11, QT_TRANSLATE_NOOP("Form1", "開始　　　　　　　終了"), "", 11, on, on},
    DesignedControl{C::WriteHeading, "Label10", K::Label, 104, 160, 82, 11, QT_TRANSLATE_NOOP("Form1", "WRITEで書き出す"), "", 11, on, on},
    DesignedControl{C::JoinHeading, "Label11", K::Label, 168, 344, 226, 11, QT_TRANSLATE_NOOP("Form1", "ファイル名　　　サンプリング周波数　　チャネル数"), "", 11, on, on},
    DesignedControl{C::OutputDirectoryHeading, "Label12", K::Label, 464, 160, 145, 11, QT_TRANSLATE_NOOP("Form1", "書き出すディレクトリを指定する"), "", 11, on, on},
    DesignedControl{C::PlayHeading, "Label13", K::Label, 0, 160, 81, 11, QT_TRANSLATE_NOOP("Form1", "↓クリックでPLAY"), "", 11, on, on},
    DesignedControl{C::Instructions, "Label14", K::Label, 16, 8, 414, 12,
                QT_TRANSLATE_NOOP("Form1", "音を再生して聞きながら　分割したい場所に来たら　開始点と終了点をマークする。"), "", 12, on, on},
    DesignedControl{C::Quit, "Button1", K::Button, 592, 128, 57, 25, QT_TRANSLATE_NOOP("Form1", "終了"), "", 12, on, on},
    DesignedControl{C::OpenSource, "Button2", K::Button, 0, 64, 153, 25, QT_TRANSLATE_NOOP("Form1", "分割したいファイルを読み込む"), "", 11, on, on},
    DesignedControl{C::Log, "Memo1", K::Memo, 8, 488, 585, 49, "+Start", "", 12, on, on},
    DesignedControl{C::MarkStart, "Button3", K::Button, 168, 128, 121, 25, QT_TRANSLATE_NOOP("Form1", "開始点をマークする"), "", 12, off, on},
    DesignedControl{C::MarkEnd, "Button4", K::Button, 304, 128, 121, 25, QT_TRANSLATE_NOOP("Form1", "終了点をマークする"), "", 12, off, on},
    DesignedControl{C::SegmentTable, "StringGrid1", K::Grid, 16, 176, 441, 169, "", "", 12, on, on},
    DesignedControl{C::OpenListFile, "Button5", K::Button, 472, 304, 81, 25, "Open_List_File", "", 12, off, off},
    DesignedControl{C::Split, "Button6", K::Button, 456, 128, 129, 25, QT_TRANSLATE_NOOP("Form1", "分割して書き出す"), "", 12, off, on},
    DesignedControl{C::SaveListFile, "Button7", K::Button, 552, 304, 81, 25, "Save_List_File", "", 12, off, off},
    DesignedControl{C::Back60, "Button8", K::Button, 168, 96, 41, 25, "-60", QT_TRANSLATE_NOOP("Form1", "60秒遅らす"), 12, off, on},
    DesignedControl{C::Back10, "Button9", K::Button, 208, 96, 41, 25, "-10", QT_TRANSLATE_NOOP("Form1", "10秒遅らす"), 12, off, on},
    DesignedControl{C::Back2, "Button10", K::Button, 248, 96, 41, 25, "-2", QT_TRANSLATE_NOOP("Form1", "2秒遅らす"), 12, off, on},
    DesignedControl{C::Forward2, "Button11", K::Button, 304, 96, 41, 25, "+2", QT_TRANSLATE_NOOP("Form1", "2秒進める"), 12, off, on},
    DesignedControl{C::Forward10, "Button12", K::Button, 344, 96, 41, 25, "+10", QT_TRANSLATE_NOOP("Form1", "10秒進める"), 12, off, on},
    DesignedControl{C::Forward60, "Button13", K::Button, 384, 96, 41, 25, "+60", QT_TRANSLATE_NOOP("Form1", "60秒進める"), 12, off, on},
    DesignedControl{C::Drives, "DriveComboBox1", K::DriveList, 472, 176, 169, 18, "", "", 12, on, on},
    DesignedControl{C::OutputDirectory, "DirectoryListBox1", K::DirectoryList, 472, 200, 169, 97, "", "", 12, on, on},
    DesignedControl{C::Status, "Memo2", K::Memo, 152, 24, 313, 33, "", "", 12, on, on},
    DesignedControl{C::Stop, "Button14", K::Button, 256, 64, 81, 25, QT_TRANSLATE_NOOP("Form1", "STOP停止"), "", 12, off, on},
    DesignedControl{C::AddJoinFile, "Button15", K::Button, 16, 368, 129, 25, QT_TRANSLATE_NOOP("Form1", "合体するものを選ぶ"), "", 12, on, on},
    DesignedControl{C::WriteJoined, "Button16", K::Button, 152, 368, 137, 25, QT_TRANSLATE_NOOP("Form1", "合体したものを書き出す"), "", 12, off, on},
    DesignedControl{C::SineWave, "CheckBox1", K::CheckBox, 152, 416, 169, 17, QT_TRANSLATE_NOOP("Form1", "SIN波に書き換え"), "", 12, on, on},
    DesignedControl{C::Frequency, "Edit1", K::Edit, 152, 456, 41, 20, "1000", "", 12, on, on},
    DesignedControl{C::Level, "Edit2", K::Edit, 216, 456, 33, 20, "0.0", "", 12, on, on},
    DesignedControl{C::PhaseDifference, "Edit3", K::Edit, 336, 456, 33, 20, "0", "", 12, on, on},
    DesignedControl{C::AllZero, "CheckBox2", K::CheckBox, 264, 416, 161, 17, QT_TRANSLATE_NOOP("Form1", "all零の波形に書き換える"), "", 12, on, on},
    DesignedControl{C::StartPhase, "Edit4", K::Edit, 280, 456, 33, 20, "0", "", 12, on, on},
    DesignedControl{C::ClearTable, "Button17", K::Button, 392, 344, 65, 17, QT_TRANSLATE_NOOP("Form1", "全クリア"), "", 12, on, on},
    DesignedControl{C::Play, "Button18", K::Button, 168, 64, 89, 25, QT_TRANSLATE_NOOP("Form1", "PLAY再生"), "", 12, off, on},
    DesignedControl{C::Pause, "Button19", K::Button, 336, 64, 89, 25, QT_TRANSLATE_NOOP("Form1", "PAUSE一時停止"), "", 11, off, on},
    DesignedControl{C::ToStart, "Button20", K::Button, 448, 64, 81, 25, QT_TRANSLATE_NOOP("Form1", "先頭へ"), "", 12, off, on},
    DesignedControl{C::ToEnd, "Button21", K::Button, 528, 64, 73, 25, QT_TRANSLATE_NOOP("Form1", "最後へ"), "", 12, off, on},
    DesignedControl{C::WithoutHeader, "CheckBox3", K::CheckBox, 456, 96, 185, 17, QT_TRANSLATE_NOOP("Form1", "ヘッダ無し。生データのみ書き出し。"), "", 11, off, on},
    DesignedControl{C::SwapBytes, "CheckBox4", K::CheckBox, 456, 112, 193, 17, QT_TRANSLATE_NOOP("Form1", "16bitデータ　上位下位バイト入れ替え"), "", 11, off, on},
    DesignedControl{C::Channel1Zero, "CheckBox5", K::CheckBox, 416, 416, 65, 17, QT_TRANSLATE_NOOP("Form1", "Ch1は零"), "", 11, on, on},
    DesignedControl{C::Channel2Zero, "CheckBox6", K::CheckBox, 480, 416, 81, 17, QT_TRANSLATE_NOOP("Form1", "Ch2は零"), "", 11, on, on},
    DesignedControl{C::AbsoluteValue, "CheckBox7", K::CheckBox, 560, 416, 89, 17, QT_TRANSLATE_NOOP("Form1", "絶対値に変換"), "", 11, on, on},
    DesignedControl{C::SquareValue, "CheckBox8", K::CheckBox, 560, 432, 89, 17, QT_TRANSLATE_NOOP("Form1", "2乗の値に変換"), "", 11, on, on},
};

// Rows stand in the order of Control's values, so a control's row is found by its value.
constexpr bool InControlOrder() {
  // Compares each row's position with the number of its own control: Quit is the sixteenth row, so
  // its value must be 15. Swapping the rows of Drives and OutputDirectory would fail at i = 30. A
  // control listed twice fails as well, since one value cannot equal two positions.
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (static_cast<std::size_t>(kControls[i].control) != i) return false;
  }
  // Also reached when rows are missing from the end, because only the rows present are compared;
  // the size assertion below covers that case.
  return true;
}
// Evaluated while compiling. With rows out of order DesignOf would return another control's row,
// and FindControl, which takes the object name from it, would look up the wrong widget. A new
// control therefore goes to the same place in the enum and in the table.
static_assert(InControlOrder(), "the control table's rows follow the order of enum Control");
// SquareValue stands for the last enum value: its row is at index 52, so the table must have 53
// rows. When a control is added after it, this line has to name the new last one, or the count no
// longer matches.
static_assert(kControls.size() == static_cast<std::size_t>(Control::SquareValue) + 1,
              "every Control has a row in the control table");

}  // namespace

// The span views the static array without copying it, so it stays valid for the whole run. It
// includes the controls that start hidden.
std::span<const DesignedControl> MainWindowControls() { return kControls; }

// Control::Split has the value 22 and so gets the row named "Button6". The index is checked: a
// number outside the table, cast to Control, throws std::out_of_range instead of reading past the
// end. The reference points into the static array, so callers may keep it and the string views it
// holds.
const DesignedControl& DesignOf(Control control) { return kControls.at(static_cast<std::size_t>(control)); }

}  // namespace k7
