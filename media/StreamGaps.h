#pragma once
// The silence a stream played where the reader had not delivered the frames in time, and so the
// frame of the play that each frame of the stream stands for. Positions are frames from the
// start of the stream; a gap holds none of the play's frames.
// Threads: used by the sound server's client thread, with the server's loop locked.

#include <cstdint>
#include <vector>

namespace k7 {

class StreamGaps {
 public:
  void Clear() { gaps_.clear(); }
  // `frames` silent frames were written at `at`, which is not before the end of the last gap.
  void Add(std::int64_t at, std::int64_t frames);
  // How many of the stream's first `streamFrames` frames are frames of the play.
  std::int64_t PlayFrames(std::int64_t streamFrames) const;
  // Whether the stream's frame `streamFrame` is silence played in place of the play.
  bool IsSilent(std::int64_t streamFrame) const;

 private:
  struct Gap {
    std::int64_t at = 0;
    std::int64_t frames = 0;
    std::int64_t silentBefore = 0;  // the frames of all the gaps before this one
  };
  // The last gap that begins before `streamFrame`, or nullptr.
  const Gap* GapBefore(std::int64_t streamFrame) const;

  std::vector<Gap> gaps_;  // in stream order
};

}  // namespace k7
