/*
 * Checks that the window language is picked from environment variables in the right order, and
 * that a main window built under that language shows its captions, hints, dialog filters and
 * message boxes in it. An InstalledLanguage object puts a language in force, so each test creates
 * one before it builds a window or asks for a text. Window tests run once per language against a
 * temporary working directory and a fake prompter, which supplies file answers and records the
 * boxes shown. Smaller tests feed single strings to BoxText and StatusText under both languages
 * and compare the results exactly. Designed texts that hold no Japanese, and the log, must read
 * the same in either language.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <clocale>
#include <filesystem>
#include <map>

#include "core/Messages.h"
#include "support/WaveFixture.h"
#include "ui/ControlTable.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/MainWindow.h"
#include "ui/WaveBand.h"
#include "ui/WindowLanguage.h"
#include "ui/WindowTexts.h"

namespace k7 {
namespace {

using test::Box;

// One environment and the language it must give. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct EnvironmentCase {
  const char* name;
  std::map<std::string, std::string> variables;
  WindowLanguage expected;
};

class LanguageOfEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(LanguageOfEnvironmentTest, FollowsTheFirstVariableSet) {
  const auto& variables = GetParam().variables;
  // The lookup stands in for getenv: null means unset, while a variable set to an empty string
  // gives a pointer to an empty text. The pointers stay valid because they point into the
  // parameter's own map.
  EXPECT_EQ(LanguageOfEnvironment([&](const char* name) -> const char* {
              const auto found = variables.find(name);
              return found == variables.end() ? nullptr : found->second.c_str();
            }),
            GetParam().expected);
}

// The cases fix the order of precedence: LANGUAGE beats LANG, and LC_ALL and LC_MESSAGES each beat
// LANG. Within LANGUAGE the first entry decides, so "en_US:ja" gives English even with a Japanese
// LANG. An empty variable counts as unset, and with nothing set the result is English.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageOfEnvironmentTest,
    testing::Values(
        EnvironmentCase{"none", {}, WindowLanguage::English},
        EnvironmentCase{"japaneseLang", {{"LANG", "ja_JP.UTF-8"}}, WindowLanguage::Japanese},
        EnvironmentCase{"englishLang", {{"LANG", "en_GB.UTF-8"}}, WindowLanguage::English},
        EnvironmentCase{"cLang", {{"LANG", "C.UTF-8"}}, WindowLanguage::English},
        EnvironmentCase{"languageFirst", {{"LANGUAGE", "ja:en"}, {"LANG", "C.UTF-8"}}, WindowLanguage::Japanese},
        EnvironmentCase{"languageEnglishOverJapanese", {{"LANGUAGE", "en_US:ja"}, {"LANG", "ja_JP.UTF-8"}},
                        WindowLanguage::English},
        EnvironmentCase{"lcAllOverLang", {{"LC_ALL", "ja_JP.eucJP"}, {"LANG", "en_US.UTF-8"}}, WindowLanguage::Japanese},
        EnvironmentCase{"lcMessagesOverLang", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}},
                        WindowLanguage::English},
        EnvironmentCase{"emptyPassedOver", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}},
                        WindowLanguage::Japanese}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests each UTF-16 unit, so an ideograph outside the basic plane, stored as two surrogates, is
// not found. The first range starts at the ideographic space, so a lone full-width space counts as
// Japanese, while "°" and "←" do not.
bool HoldsJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Kana, the ideographs and the full-width forms.
    if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
  }
  return false;
}

// Check boxes and push buttons both come through the QAbstractButton branch. Any other widget
// gives an empty string, which the layout tests use to skip widgets without a caption.
QString CaptionOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

// Where a widget's caption is drawn, in its parent's coordinates: after a check box's indicator,
// within a button's frame, from a label's left; the font's line height, centred.
QRect CaptionRect(const QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  const int width = metrics.horizontalAdvance(CaptionOf(widget));
  const QStyle* style = widget->style();
  int left = 0;
  int room = widget->width();
  if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    // The indicator and the gap after it come from the style in use, so the text's start follows
    // whatever style the tests run under.
    left = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    room -= left;
  } else if (qobject_cast<const QPushButton*>(widget) != nullptr) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    room -= 2 * frame;
    // A button 100 wide with a frame of 2 and a caption of 40 has room 96, so the text starts at 2
    // + 28 = 30. A caption wider than the room starts at the frame and keeps its full width, so
    // the rectangle can run past the button's right edge and show the clipping.
    left = frame + std::max(0, (room - width) / 2);
  }
  const int top = (widget->height() - metrics.height()) / 2;
  // The height is cut to the widget's, so a font taller than its control does not count as
  // clipped; only the width can make the rectangle stick out.
  return QRect(widget->x() + left, widget->y() + std::max(0, top), width, std::min(metrics.height(), widget->height()));
}

// A window in the extended mode, every control shown, in the language of the test's parameter.
class WindowLanguageTest : public testing::TestWithParam<WindowLanguage> {
 protected:
  // The working directory and the optional Kolbrane7.exe have to be in place before the window is
  // built. Events are processed after showing so that geometry is settled when a test measures it.
  void Start(bool extended) {
    std::filesystem::current_path(dir.path());
    if (extended) test::WriteFile(dir.File("Kolbrane7.exe"), {});
    form = std::make_unique<MainWindow>(prompter);
    form->show();
    QApplication::processEvents();
  }
  // The window goes first, while its prompter, language and directory still exist. The working
  // directory is then moved back before the members are destroyed, so the process is not left
  // inside the temporary directory.
  ~WindowLanguageTest() override {
    form.reset();
    std::filesystem::current_path(previous);
  }
  bool English() const { return GetParam() == WindowLanguage::English; }

  // Declared first, so the language is in force before the window is made and is destroyed after
  // it. The old working directory is likewise read before Start can change it.
  InstalledLanguage language{GetParam()};
  std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  test::FakePrompter prompter;
  std::unique_ptr<MainWindow> form;
};

TEST_P(WindowLanguageTest, EveryCaptionAndHintInTheLanguage) {
  ASSERT_TRUE(language.complete());
  Start(true);
  EXPECT_EQ(form->windowTitle(),
            English() ? "Kolbrane7 test version: splitting and joining waves, rewriting them as a sine wave."
                      : QString::fromUtf8(kWindowCaption.data(), static_cast<qsizetype>(kWindowCaption.size())));
  for (const DesignedControl& recipe : MainWindowControls()) {
    SCOPED_TRACE(std::string(recipe.name));
    const QWidget* widget = FindControl(*form, recipe.control);
    const QString designed = QString::fromUtf8(recipe.text.data(), static_cast<qsizetype>(recipe.text.size()));
    if (recipe.kind == ControlKind::Label || recipe.kind == ControlKind::Button || recipe.kind == ControlKind::CheckBox) {
      // A designed caption without Japanese must appear verbatim in both languages. One with
      // Japanese is only required, in the English window, to be non-empty and free of Japanese, so
      // rewording a translation does not break this test.
      if (!English() || !HoldsJapanese(designed)) {
        EXPECT_EQ(CaptionOf(widget), designed);
      } else {
        EXPECT_FALSE(CaptionOf(widget).isEmpty());
        EXPECT_FALSE(HoldsJapanese(CaptionOf(widget))) << CaptionOf(widget).toStdString();
      }
    }
    if (English()) {
      EXPECT_FALSE(HoldsJapanese(widget->toolTip())) << widget->toolTip().toStdString();
    } else {
      EXPECT_TRUE(widget->toolTip().toStdString().starts_with(recipe.hint));  // the keys follow
    }
  }
  // A few by name, in full.
  const std::pair<Control, const char*> english[] = {{Control::Quit, "Quit"},
                                                     {Control::OpenSource, "Open the file to split"},
                                                     {Control::Play, "PLAY"},
                                                     {Control::PhaseDifferenceUnit, "°"}};
  for (const auto& [control, text] : english) {
    if (English()) {
      EXPECT_EQ(CaptionOf(FindControl(*form, control)), QString::fromUtf8(text));
    }
  }
  if (English()) {
    const QString back = FindControl(*form, Control::Back60)->toolTip();
    // Only the two ends of the hint are fixed: the translated text with its first key, and the
    // closing remark. The keys listed between them may change.
    EXPECT_TRUE(back.startsWith("60 seconds back (keys: Ctrl+←")) << back.toStdString();
    EXPECT_TRUE(back.endsWith(", with Alt over the table)")) << back.toStdString();
  }
}

// Nothing the window holds, the band's tools and the dialogs' filters included, is left Japanese.
TEST_P(WindowLanguageTest, NoJapaneseLeftInEnglish) {
  Start(true);
  // The search is recursive, so widgets nested in the band and in dialogs are reached as well as
  // the window's direct children.
  for (const QWidget* widget : form->findChildren<QWidget*>()) {
    SCOPED_TRACE(widget->objectName().toStdString());
    if (English()) {
      EXPECT_FALSE(HoldsJapanese(CaptionOf(widget))) << CaptionOf(widget).toStdString();
      EXPECT_FALSE(HoldsJapanese(widget->toolTip())) << widget->toolTip().toStdString();
    }
    if (const auto* dialog = qobject_cast<const QFileDialog*>(widget); dialog != nullptr && English()) {
      // The filters are joined with a plain space, which lies outside the Japanese ranges and so
      // cannot cause a failure itself.
      EXPECT_FALSE(HoldsJapanese(dialog->nameFilters().join(' '))) << dialog->nameFilters().join(' ').toStdString();
    }
  }
  // Actions are not widgets, so the loop above does not reach them.
  for (const QAction* action : form->findChildren<QAction*>()) {
    if (English()) {
      EXPECT_FALSE(HoldsJapanese(action->text())) << action->text().toStdString();
    }
  }
}

// Each caption is drawn whole within its control, and no control made after it (which lies
// on top of it) covers any of an English one.
TEST_P(WindowLanguageTest, NoCaptionIsClipped) {
  Start(true);
  // The list holds direct children in stacking order, bottom first, and includes objects that are
  // not widgets, hence the null checks. Siblings share one coordinate system, so their rectangles
  // can be compared as they are.
  const QObjectList& stacked = form->children();
  for (qsizetype i = 0; i < stacked.size(); ++i) {
    const auto* widget = qobject_cast<const QWidget*>(stacked[i]);
    if (widget == nullptr || widget->isHidden() || CaptionOf(widget).isEmpty()) continue;
    SCOPED_TRACE(widget->objectName().toStdString() + " " + CaptionOf(widget).toStdString());
    const QRect caption = CaptionRect(widget);
    EXPECT_TRUE(widget->geometry().contains(caption)) << "needs " << caption.width() << " of " << widget->width();
    // The designed captions lie as designed ("ファイル名　　　サンプリング周波数　　チャネル数" runs under
    // "全クリア"); the edges of neighbours may touch a caption's box but not its glyphs.
    if (!English()) continue;
    for (qsizetype j = i + 1; j < stacked.size(); ++j) {
      const auto* above = qobject_cast<const QWidget*>(stacked[j]);
      if (above == nullptr || above->isHidden()) continue;
      // Shrinking by one pixel a side lets edges touch: a caption covering x 10 to 49 is tested as
      // 11 to 48, so a neighbour starting at 49 passes and one starting at 48 fails if they also
      // overlap vertically.
      EXPECT_FALSE(above->geometry().intersects(caption.adjusted(1, 1, -1, -1))) << "covered by " << above->objectName().toStdString();
    }
  }
  // The band's tools are laid out: each gets the room its caption asks.
  for (const QWidget* tool : form->waveBand()->findChildren<QWidget*>()) {
    if (tool->isHidden() || CaptionOf(tool).isEmpty()) continue;
    SCOPED_TRACE(tool->objectName().toStdString() + " " + CaptionOf(tool).toStdString());
    EXPECT_GE(tool->width(), tool->sizeHint().width());
  }
}

// A box text as the program composes it, and what the English window must show for it.
struct BoxCase {
  const char* name;
  std::string designed;
  std::string english;
};

class BoxTextTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxTextTest, JapaneseLinesInEnglishTheRestAsTheyStand) {
  {
    // The block ends this object's life before the Japanese one is created, so the two languages
    // are never installed at once.
    const InstalledLanguage english(WindowLanguage::English);
    EXPECT_EQ(BoxText(GetParam().designed).toStdString(), GetParam().english);
  }
  const InstalledLanguage japanese(WindowLanguage::Japanese);
  // Under Japanese the text must come back unchanged, whatever the case.
  EXPECT_EQ(BoxText(GetParam().designed).toStdString(), GetParam().designed);
}

// Translation goes line by line and keeps what was filled in: a Japanese path or a quoted '千'
// survives inside an English message. A quoted line break must not split its pattern, an added
// period must not prevent the match, and Japanese text that is no known message passes through
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTextTest,
    testing::Values(
        BoxCase{"title", std::string(msg::kJapaneseErrorTitle), "Error"},
        BoxCase{"englishAsItIs", std::string(msg::kCannotOpenWave), std::string(msg::kCannotOpenWave)},
        BoxCase{"withAReasonLine", std::string(msg::kCannotOpenOutput) + "\n/tmp/出力.wav: Permission denied",
                "Cannot open the output file.\n/tmp/出力.wav: Permission denied"},
        BoxCase{"guardsPeriod", std::string(msg::kNoDevice) + ".", "No sound device is open."},
        BoxCase{"filledPattern", "'1O' は整数ではありません.", "'1O' is not a whole number."},
        BoxCase{"filledWithJapanese", "'千' は浮動小数点数ではありません.", "'千' is not a number."},
        // A cell's editor takes a pasted line break.
        BoxCase{"filledWithALineBreak", "'1\n2' は整数ではありません.", "'1\n2' is not a whole number."},
        BoxCase{"notOurs", "ファイル: 壊れています", "ファイル: 壊れています"}),
    [](const auto& info) { return std::string(info.param.name); });

// The status line keeps its designed part; the no-sound notice after the mode is the user's.
TEST(StatusText, TheNoSoundNoticeInTheLanguage) {
  const std::string silent = "0 : 01 / 0 : 03 ; 1000 / 3000 Playing" + std::string(msg::kNoSoundNotice);
  {
    const InstalledLanguage english(WindowLanguage::English);
    EXPECT_EQ(StatusText(silent).toStdString(), "0 : 01 / 0 : 03 ; 1000 / 3000 Playing (no sound output)");
    // Without the notice the line is returned as it is, with nothing appended.
    EXPECT_EQ(StatusText("0 : 01 / 0 : 03 ; 1000 / 3000 Playing").toStdString(), "0 : 01 / 0 : 03 ; 1000 / 3000 Playing");
  }
  const InstalledLanguage japanese(WindowLanguage::Japanese);
  EXPECT_EQ(StatusText(silent).toStdString(), silent);
}

TEST_P(WindowLanguageTest, BoxesInTheLanguageAndTheLogAsDesigned) {
  Start(false);
  // Asserted rather than expected, because the next lines index into the boxes.
  ASSERT_EQ(prompter.boxes.size(), 1u);
  if (English()) {
    EXPECT_EQ(prompter.boxes[0].title, "Please note");
    EXPECT_TRUE(prompter.boxes[0].text.starts_with("Disclaimer: ")) << prompter.boxes[0].text;
  } else {
    EXPECT_EQ(prompter.boxes[0], (Box{std::string(msg::kDisclaimer), std::string(msg::kDisclaimerTitle), BoxIcon::None}));
  }
  // The answer names a file that was never created, so the click has to end in a second box giving
  // the system's reason.
  prompter.answers = {QString::fromStdString(dir.File("absent.wav"))};
  FindControl<QPushButton>(*form, Control::OpenSource)->click();
  ASSERT_EQ(prompter.boxes.size(), 2u);
  EXPECT_EQ(prompter.boxes[1].text, "Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory");
  // The same log is required in both languages, and the failed opening leaves no further line in
  // it.
  EXPECT_EQ(FindControl<QPlainTextEdit>(*form, Control::Log)->toPlainText(), "+Start\n+File Open");
}

// The C library's messages follow LANGUAGE (here Japanese) under any locale but C: the English
// window's boxes give the system's reasons in English too.
TEST(EnglishWindowTest, SystemReasonsInEnglishUnderAJapaneseEnvironment) {
  // Copied into a string at once, since a later setlocale call may overwrite the buffer that this
  // one returns.
  const std::string messages = std::setlocale(LC_MESSAGES, nullptr);
  const QByteArray language = qgetenv("LANGUAGE");
  // Stops here if the locale is not available; nothing has been changed by then, so there is
  // nothing to restore.
  ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
  qputenv("LANGUAGE", "ja");
  const std::filesystem::path previous = std::filesystem::current_path();
  const test::TempDir dir;
  std::filesystem::current_path(dir.path());
  // Filled inside the block and checked only after the directory, LANGUAGE and locale are put
  // back, so a failing assertion cannot return early and leave them altered for later tests.
  std::vector<Box> boxes;
  {
    const InstalledLanguage english(WindowLanguage::English);
    test::FakePrompter prompter;
    // This window is never shown, yet two boxes are expected below: the opening failure is the
    // second, after one that appears without show.
    MainWindow form(prompter);
    prompter.answers = {QString::fromStdString(dir.File("absent.wav"))};
    FindControl<QPushButton>(form, Control::OpenSource)->click();
    boxes = prompter.boxes;
  }
  std::filesystem::current_path(previous);
  qputenv("LANGUAGE", language);
  std::setlocale(LC_MESSAGES, messages.c_str());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Cannot Open wave file\n" + dir.File("absent.wav") + ": No such file or directory");
}

// Runs every WindowLanguageTest once per language, with the language's name ending the test's
// name.
INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest,
                         testing::Values(WindowLanguage::Japanese, WindowLanguage::English),
                         [](const auto& info) { return info.param == WindowLanguage::English ? "English" : "Japanese"; });

}  // namespace
}  // namespace k7
