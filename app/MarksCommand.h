#pragma once
// kolbrane7-cli's marks files: where split and marks take their rows from (our list file, a
// label file or a CUE sheet), and the marks command, which prints the table in either format.

#include <string>

#include "segments/MarksFile.h"

namespace k7 {

struct EditorState;
class CliToolkit;

struct MarksInput {
  std::string Path;  // empty: our list file beside the source
  MarksFormat Format = MarksFormat::List;
  bool SourceMarkers = false;  // the source's own cue points and regions, in place of a file
};

// The rows' file of an option (--list, --labels, --cue), or with `value` nullptr the source's
// own markers (--markers, --from markers), after `taken`: one of the others given before it is a
// usage problem (OptionValueProblem), the same one given again is replaced.
MarksInput NextMarksInput(const MarksInput& taken, const char* value, MarksFormat format);

// Loads the rows into the table. A label file, a CUE sheet or the source's markers need the
// source's length first: its header is read without logging, and a source that cannot be read
// shows its box. A list file given by name that holds no row is refused with a box: it would
// split nothing.
void LoadMarksInput(EditorState& state, CliToolkit& toolkit, const MarksInput& input);

// "kolbrane7-cli marks --to labels|cue|list [--list F | --labels F | --cue F] SOURCE".
int MarksCommand(int argc, char** argv);

}  // namespace k7
