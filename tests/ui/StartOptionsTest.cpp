/*
 * Checks how the program's command line is read. AnswerWithoutDisplay gives the text for the help
 * and version words and no value for other command lines; ReadStartOptions gives the mode, the
 * source and the language, or no value and an error text. The last test hands the mode it read to
 * a MainWindow and looks at the controls that appear.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <filesystem>

#include "support/WaveFixture.h"
#include "ui/ControlWidget.h"
#include "ui/FakePrompter.h"
#include "ui/StartOptions.h"
#include "ui/MainWindow.h"

namespace k7 {
namespace {

// Puts the program's name in front, as in argv, so the words a test gives start at the second
// place and Words({}) stands for a start without arguments.
QStringList Words(const std::vector<const char*>& words) {
  QStringList list{QStringLiteral("kolbrane7")};
  for (const char* word : words) list << QString::fromUtf8(word);
  return list;
}

enum class Answer { None, Help, Version };

// One command line and the kind of answer it should get. words leaves out the program's name,
// which Words() adds, and name becomes the suffix of the test's name.
struct AnswerCase {
  const char* name;
  std::vector<const char*> words;
  Answer answer;
};

class AnswerWithoutDisplayTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerWithoutDisplayTest, AnswersOnlyTheHelpAndTheVersion) {
  // The version is the application's own property, set here so that the expected text does not
  // depend on the build.
  QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
  const std::optional<QString> answer = AnswerWithoutDisplay(Words(GetParam().words));
  switch (GetParam().answer) {
    // The message after << is evaluated only when the check fails, which here means that there is
    // an answer to read.
    case Answer::None: EXPECT_FALSE(answer.has_value()) << answer->toStdString(); break;
    case Answer::Version: EXPECT_EQ(answer, QStringLiteral("kolbrane7 1.2.3\n")); break;
    // The help is matched by its first line and one option rather than in full, so adding an
    // option does not break the test.
    case Answer::Help:
      ASSERT_TRUE(answer.has_value());
      EXPECT_TRUE(answer->startsWith(QStringLiteral("Usage: kolbrane7 [options] [FILE]\n"))) << answer->toStdString();
      EXPECT_TRUE(answer->contains(QStringLiteral("--extended"))) << answer->toStdString();
      break;
  }
}

// Qt's own one-dash words hold the letters h and v: none of them may answer.
INSTANTIATE_TEST_SUITE_P(
    StartOptions, AnswerWithoutDisplayTest,
    testing::Values(AnswerCase{"nothing", {}, Answer::None},
                    AnswerCase{"file", {"take1.wav"}, Answer::None},
                    AnswerCase{"extended", {"--extended", "take1.wav"}, Answer::None},
                    AnswerCase{"qtWords", {"-platformtheme", "gtk3", "-reverse", "-style", "fusion"}, Answer::None},
                    AnswerCase{"help", {"--help"}, Answer::Help},
                    AnswerCase{"shortHelp", {"-h"}, Answer::Help},
                    AnswerCase{"helpAll", {"--help-all"}, Answer::Help},
                    AnswerCase{"version", {"--version"}, Answer::Version},
                    AnswerCase{"shortVersion", {"-v"}, Answer::Version},
                    AnswerCase{"versionAfterQtWords", {"-platform", "offscreen", "--version"}, Answer::Version}),
    [](const auto& info) { return std::string(info.param.name); });

// Without words the mode is left to the working directory and the source is empty. The second line
// puts the file before the option, so the order of the two must not matter.
TEST(ReadStartOptions, TakesTheModeAndTheSource) {
  QString error;
  const auto plain = ReadStartOptions(Words({}), error);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->mode, ModeRequest::ByWorkingDirectory);
  EXPECT_TRUE(plain->source.isEmpty());

  const auto extended = ReadStartOptions(Words({"take1.wav", "--extended"}), error);
  ASSERT_TRUE(extended.has_value());
  EXPECT_EQ(extended->mode, ModeRequest::Extended);
  EXPECT_EQ(extended->source, QStringLiteral("take1.wav"));
}

// The misspelt option has to come back in the error, so that the user can see which word was
// refused.
TEST(ReadStartOptions, RefusesAnUnknownOption) {
  QString error;
  EXPECT_FALSE(ReadStartOptions(Words({"--extnded"}), error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("extnded"))) << error.toStdString();
}

// Started from the menu the working directory holds no Kolbrane7.exe: --extended alone shows
// the extended controls, and no disclaimer.
TEST(ReadStartOptions, TakesTheLanguageAndRefusesAnUnknownOne) {
  QString error;
  EXPECT_EQ(ReadStartOptions(Words({}), error)->language, std::nullopt);
  EXPECT_EQ(ReadStartOptions(Words({"--language", "ja"}), error)->language, WindowLanguage::Japanese);
  // The value may follow the option as a word of its own or after an equals sign; the file behind
  // it must not be taken for the language.
  EXPECT_EQ(ReadStartOptions(Words({"--language=en", "take1.wav"}), error)->language, WindowLanguage::English);
  EXPECT_FALSE(ReadStartOptions(Words({"--language", "de"}), error).has_value());
  EXPECT_EQ(error, "unknown language 'de' (ja or en)");
  // The option without a value is refused as well, not read as no language given, which would be
  // std::nullopt as in the first check.
  EXPECT_FALSE(ReadStartOptions(Words({"--language"}), error).has_value());
}

TEST(ExtendedFromTheCommandLine, ShowsTheExtendedControlsWithoutTheFileInTheWorkingDirectory) {
  const std::filesystem::path previous = std::filesystem::current_path();
  test::TempDir dir;
  std::filesystem::current_path(dir.path());
  // The test rests on this: with the file present, the extended mode could come from the directory
  // instead of from the option.
  ASSERT_FALSE(std::filesystem::exists("Kolbrane7.exe"));
  QString error;
  const auto options = ReadStartOptions(Words({"--extended"}), error);
  ASSERT_TRUE(options.has_value());
  test::FakePrompter prompter;
  {
    MainWindow form(prompter, options->mode);
    EXPECT_TRUE(form.state().ExtendedMode);
    for (const Control name : {Control::OpenListFile, Control::SaveListFile, Control::WithoutHeader, Control::SwapBytes,
                               Control::AbsoluteValue, Control::SquareValue}) {
      // The window is never shown, so isVisible() would be false for every control; isHidden()
      // tells whether the control itself was hidden.
      EXPECT_FALSE(FindControl(form, name)->isHidden()) << ObjectName(name);
    }
  }
  // Looked at after the window is gone, so a box shown at any time from its making to its end
  // would count.
  EXPECT_TRUE(prompter.boxes.empty());
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace k7
