#pragma once
// A sound file opened for playback through libsndfile: whatever it decodes (8/16/24/32-bit,
// float, extensible headers).
//
// Threads: opened by the player on the user-interface thread; from then on its samples are read
// (SeekFrame, ReadFrames) by the output's reader thread only. The format figures do not change
// after Open and may be read by any thread.
// Ownership: shared by the player and the reader; closed by whichever lets go last.
// Locks: none; one reader at a time by the rule above.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;  // libsndfile's SNDFILE

namespace k7 {

class SoundFile {
 public:
  SoundFile() = default;
  SoundFile(SoundFile&&) noexcept;
  SoundFile& operator=(SoundFile&&) noexcept;
  ~SoundFile();

  // Opens `path`; on failure returns false and leaves the decoder's error text in error().
  bool Open(const std::string& path);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  const std::string& error() const { return error_; }

  std::int64_t frames() const { return frames_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  bool SeekFrame(std::int64_t frame);
  // Reads up to `frames` interleaved 16-bit frames; float data maps ±1.0 to the integer range.
  std::int64_t ReadFrames(std::int16_t* out, std::int64_t frames);

 private:
  sf_private_tag* file_ = nullptr;
  std::string error_;
  std::int64_t frames_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
  bool isFloat_ = false;
  std::vector<float> floats_;  // float data on its way to 16 bits
};

}  // namespace k7
