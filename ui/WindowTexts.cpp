#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <optional>

#include "core/Messages.h"
#include "ui/QtText.h"

namespace k7 {
namespace {

constexpr char kControlsContext[] = "Form1";
constexpr char kBoxContext[] = "Messages";
constexpr char kFilled[] = "%s";

// The box texts with a value filled in where "%s" stands.
constexpr std::array kPatterns = {msg::kNotAnInteger, msg::kNotAFloat};

QString Looked(const char* context, const QString& text) {
  return QCoreApplication::translate(context, text.toUtf8().constData());
}

// The pattern's translation with the value of `line` filled in, and what follows the pattern
// kept; nothing when `line` is not the pattern filled in.
std::optional<QString> FilledPattern(std::string_view pattern, const QString& line) {
  const QString designed = Q(pattern);
  const qsizetype at = designed.indexOf(QLatin1String(kFilled));
  const QString before = designed.left(at);
  const QString after = designed.mid(at + 2);
  const qsizetype end = line.lastIndexOf(after);
  if (!line.startsWith(before) || end < before.size()) return std::nullopt;
  QString english = Looked(kBoxContext, designed);
  english.replace(QLatin1String(kFilled), line.mid(before.size(), end - before.size()));
  return english + line.mid(end + after.size());
}

QString BoxLine(const QString& line) {
  if (const QString looked = Looked(kBoxContext, line); looked != line) return looked;
  if (line.endsWith(QLatin1Char('.'))) {
    const QString bare = line.chopped(1);
    if (const QString looked = Looked(kBoxContext, bare); looked != bare) return looked + QLatin1Char('.');
  }
  for (const std::string_view pattern : kPatterns) {
    if (const std::optional<QString> filled = FilledPattern(pattern, line)) return *filled;
  }
  return line;
}

}  // namespace

QString StatusText(std::string_view line) {
  const QString text = Q(line);
  const QString notice = Q(msg::kNoSoundNotice);
  if (!text.endsWith(notice)) return text;
  return text.chopped(notice.size()) + Looked(kBoxContext, notice);
}

QString DesignedText(std::string_view text) { return Looked(kControlsContext, Q(text)); }

QString BoxText(std::string_view text) {
  // A pattern's value may hold a line break (pasted into a cell): the whole text is tried first.
  for (const std::string_view pattern : kPatterns) {
    if (const std::optional<QString> filled = FilledPattern(pattern, Q(text))) return *filled;
  }
  QStringList lines = Q(text).split(QLatin1Char('\n'));
  for (QString& line : lines) line = BoxLine(line);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace k7
