#pragma once
// A sound file opened for playback. The samples the player plays are the bytes the window's
// header reader found (its data offset and data size), decoded by the same layout code that
// draws and scans them (analysis/PcmLayout): 8/16/24/32-bit integer and 32/64-bit float PCM,
// classic or extensible, any channel count, RIFF or RF64. So what plays is what splits, frame for
// frame. Codecs the project does not decode itself (A-law, µ-law, ADPCM...) are left to
// libsndfile, which reads their header on its own.
//
// Threads: opened by the player on the user-interface thread; from then on its samples are read
// (SeekFrame, ReadFrames) by the output's reader thread only. The format figures do not change
// after Open and may be read by any thread.
// Ownership: shared by the player and the reader; closed by whichever lets go last.
// Locks: none; one reader at a time by the rule above.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/PcmLayout.h"
#include "core/FileHandle.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace k7 {

struct WaveHeader;

class SoundFile {
 public:
  SoundFile() = default;
  SoundFile(SoundFile&&) noexcept;
  SoundFile& operator=(SoundFile&&) noexcept;
  ~SoundFile();

  // Opens `path`, whose header was read as `header` with its first sample at byte `dataStart`;
  // on failure returns false and leaves the reason in error().
  bool Open(const std::string& path, std::int64_t dataStart, const WaveHeader& header);
  // The same, reading the header itself first.
  bool Open(const std::string& path);
  void Close();
  bool isOpen() const { return pcm_.valid() || codec_ != nullptr; }
  const std::string& error() const { return error_; }

  std::int64_t frames() const { return frames_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  bool SeekFrame(std::int64_t frame);
  // Reads up to `frames` interleaved 16-bit frames: integer samples as their top 16 bits, float
  // ones with ±1.0 as ±32767, louder ones clipped.
  std::int64_t ReadFrames(std::int16_t* out, std::int64_t frames);

 private:
  bool Refuse(std::string reason);
  bool OpenPcm(FileHandle source, std::int64_t dataStart, const WaveHeader& header, const PcmLayout& layout);
  bool OpenCodec(FileHandle source);
  std::int64_t ReadPcm(std::int16_t* out, std::int64_t frames);
  std::int64_t ReadCodec(std::int16_t* out, std::int64_t frames);

  // The project's own decoding: the file, where frame 0 lies and the next frame to read.
  FileHandle pcm_;
  std::optional<PcmLayout> layout_;
  std::int64_t dataStart_ = 0;
  std::int64_t next_ = 0;
  std::vector<std::uint8_t> bytes_;  // frames on their way to 16 bits
  // libsndfile, for the codecs above.
  sf_private_tag* codec_ = nullptr;

  std::string error_;
  std::int64_t frames_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
};

}  // namespace k7
