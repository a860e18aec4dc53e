/*
 * Reads the command line in two passes over one set of option descriptions. AnswerWithoutDisplay
 * looks only for help and version and ignores parse errors; ReadStartOptions takes the arguments
 * left afterwards and turns an unknown option or language into an error text. Both return their
 * result to the caller and neither prints nor exits.
 */
#include "ui/StartOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace k7 {
namespace {

const QString kExtended = QStringLiteral("extended");
const QString kLanguage = QStringLiteral("language");
const QString kProgram = QStringLiteral("kolbrane7");

// Used by both passes, so an option added here appears in the help and is accepted at the start
// alike.
void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QStringLiteral("Cuts a long recording into wave files, or joins wave files into one.\n"
                     "The usual Qt options (such as -platform NAME) are understood as well."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({kExtended, QStringLiteral("Starts in the extended mode (list files, raw and swapped "
                                              "writes, writing over files), whatever the working "
                                              "directory holds.")});
  parser.addOption({kLanguage,
                    QStringLiteral("The window's language: ja (the designed Japanese) or en (English). "
                                   "Without it, Japanese under a Japanese locale (LANGUAGE, LC_ALL, "
                                   "LC_MESSAGES or LANG starting with ja), English under any other."),
                    QStringLiteral("ja|en")});
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A wave file to open as the source."),
                               QStringLiteral("[FILE]"));
}

}  // namespace

std::optional<QString> AnswerWithoutDisplay(const QStringList& arguments) {
  QCommandLineParser parser;
  DescribeOptions(parser);
  // "-platformtheme" or "-reverse" read as one word each: compacted, their letters would ask
  // for the help or the version. Their unknown names are no error here.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // The result is ignored on purpose: toolkit options still among the arguments would make it
  // false.
  parser.parse(arguments);
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    // The usage line names the program as installed: with no application object yet, the
    // parser itself could not.
    QString text = parser.helpText();
    // Whatever stands before " [options]" is replaced, so the line begins "Usage: kolbrane7
    // [options]".
    return text.replace(0, text.indexOf(QStringLiteral(" [options]")), QStringLiteral("Usage: ") + kProgram);
  }
  if (parser.isSet(QStringLiteral("version"))) {
    return kProgram + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n');
  }
  return std::nullopt;
}

std::optional<StartOptions> ReadStartOptions(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  DescribeOptions(parser);
  // Unlike process(), parse() reports an unknown option by returning false and leaves the program
  // running.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  StartOptions options;
  if (parser.isSet(kExtended)) options.mode = ModeRequest::Extended;
  if (parser.isSet(kLanguage)) {
    options.language = LanguageNamed(parser.value(kLanguage));
    // A name that LanguageNamed does not know is refused, not replaced by the environment's
    // language; without the option the field stays empty.
    if (!options.language) {
      error = QStringLiteral("unknown language '%1' (ja or en)").arg(parser.value(kLanguage));
      return std::nullopt;
    }
  }
  // Gives an empty text when no file is named.
  options.source = parser.positionalArguments().value(0);
  return options;
}

}  // namespace k7
