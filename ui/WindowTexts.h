#pragma once
// The window's texts in the language installed at start-up (ui/WindowLanguage). The designed
// texts are the catalogue's sources: with no catalogue installed each stands as designed.
// The log's lines are never looked up: they read the same in every language.

#include <QString>
#include <string_view>

namespace k7 {

// A caption or hint of the control table, or the window's caption.
QString DesignedText(std::string_view text);

// A box's text or title, line by line: a line that is one of core/Messages.h's texts, one of
// them with the "." the event-loop guard adds, or one of its patterns filled in, is given in the
// user's language; any other line (a file's name and the system's reason) stays as it is. A
// pattern filled with a value of several lines is given whole.
QString BoxText(std::string_view text);

// A status line in the user's language: the no-sound notice after the player's mode is
// translated; the designed part stays as it is.
QString StatusText(std::string_view line);

}  // namespace k7
