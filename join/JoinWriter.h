#pragma once
// "合体したものを書き出す": the join list's files written as one wave file, in list order, under
// one header built from the first file's, each block passing through the sample rewrite.

#include <cstdint>
#include <string>

namespace k7 {

struct JoinList;
struct WaveHeader;
class Toolkit;
class WorkProgress;

// Everything the writer takes from the window, as plain values.
struct JoinOptions {
  std::string OutputPath;
  bool SineWave = false;
  bool AllZero = false;
  bool Channel1Zero = false;
  bool Channel2Zero = false;
  bool AbsoluteValue = false;
  bool SquareValue = false;
  std::string FrequencyText = "1000";     // Hz
  std::string LevelText = "0.0";          // dB
  std::string StartPhaseText = "0";       // degrees
  std::string PhaseDifferenceText = "0";  // degrees
  bool InputMarkers = false;  // a cue point at each input's start, labelled with its name
};

// The caller's state that a join reads and changes besides its list, referred to for the
// length of one call.
struct JoinState {
  WaveHeader& Header;             // the header read last; the output's is built from the first file's
  std::int64_t& SineSampleIndex;  // frames generated so far, from 0 at the write's start
  bool ExtendedMode = false;      // an existing output is replaced rather than kept
};

// The options as the window's controls hold them, with `outputPath`.
JoinOptions ReadJoinOptions(const Toolkit& toolkit, const std::string& outputPath);

// ChooseJoinOutput, then WriteChosenJoin once the user has chosen.
// `inputMarkers` is JoinOptions::InputMarkers, which no control of the designed window holds.
void SaveJoinedFile(const JoinList& list, JoinState state, Toolkit& toolkit, WorkProgress* progress = nullptr,
                    bool inputMarkers = false);
// The save dialog, on the window's thread before the write starts: true when the user chose the
// output (SaveDialogFileName). A cancelled dialog logs the name chosen last; an empty list asks
// nothing and answers false.
bool ChooseJoinOutput(const JoinList& list, Toolkit& toolkit);
// WriteJoinedFile to SaveDialogFileName, with the options the controls hold.
void WriteChosenJoin(const JoinList& list, JoinState state, Toolkit& toolkit, WorkProgress* progress = nullptr,
                     bool inputMarkers = false);

// Writes the join of the list's files; the output keeps the first file's bext (its time as it
// is) and iXML. Every failure shows one box and leaves no file (and an existing file
// untouched); a number text that does not parse raises PlatformError, with the same effect.
// `progress` hears of every data byte; a stop it asks for drops the file and logs it.
void WriteJoinedFile(const JoinList& list, JoinState state, Toolkit& toolkit, const JoinOptions& options,
                     WorkProgress* progress = nullptr);

}  // namespace k7
