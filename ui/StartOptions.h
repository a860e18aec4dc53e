#pragma once
// The window program's command line. --help and --version are answered before the toolkit
// connects to a display, so that they work with none; the rest is read once the toolkit has
// taken its own options (-platform NAME and the like) out of the arguments.

#include <QString>
#include <QStringList>
#include <optional>

#include "session/StartUp.h"
#include "ui/WindowLanguage.h"

namespace k7 {

struct StartOptions {
  ModeRequest mode = ModeRequest::ByWorkingDirectory;
  QString source;  // a wave file to open once the window is up; empty for none
  std::optional<WindowLanguage> language;  // --language; nothing: the environment's
};

// The help text or the version line when the arguments (the program's name first) ask for
// one, else nothing. The toolkit's own options may still be among them and are passed over.
std::optional<QString> AnswerWithoutDisplay(const QStringList& arguments);

// The options of the arguments left by the toolkit; nothing, with `error` set, for an unknown
// option or language. A FILE after the first is passed over.
std::optional<StartOptions> ReadStartOptions(const QStringList& arguments, QString& error);

}  // namespace k7
