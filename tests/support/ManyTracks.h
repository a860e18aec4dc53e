#pragma once
// A CUE sheet of more tracks than the window's table holds, as a test writes one: track k
// (from 1) titled "tk" and starting `secondsApart` × (k − 1) seconds into `soundFile`.

#include <cstdio>
#include <string>

namespace k7::test {

inline std::string CueSheetOfTracks(const std::string& soundFile, int tracks, int secondsApart) {
  std::string text = "FILE \"" + soundFile + "\" WAVE\n";
  for (int k = 1; k <= tracks; ++k) {
    const int seconds = (k - 1) * secondsApart;
    char index[32];
    std::snprintf(index, sizeof index, "%02d:%02d:00", seconds / 60, seconds % 60);
    text += "  TRACK " + std::to_string(k) + " AUDIO\n    TITLE \"t" + std::to_string(k) + "\"\n    INDEX 01 " +
            index + "\n";
  }
  return text;
}

}  // namespace k7::test
