#include "media/SoundFile.h"

#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FileHandle.h"

namespace k7 {

SoundFile::SoundFile(SoundFile&& other) noexcept { *this = std::move(other); }

SoundFile& SoundFile::operator=(SoundFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
    error_ = std::move(other.error_);
    frames_ = other.frames_;
    sampleRate_ = other.sampleRate_;
    channels_ = other.channels_;
    isFloat_ = other.isFloat_;
    floats_ = std::move(other.floats_);
  }
  return *this;
}

SoundFile::~SoundFile() { Close(); }

bool SoundFile::Open(const std::string& path) {
  Close();
  // Opened as the window checked its source: a file replaced by a FIFO since would hold the
  // window's thread in the decoder's own open.
  FileHandle source = FileHandle::OpenRegularForReading(path);
  if (!source.valid()) {
    error_ = "not a regular file that can be read";
    return false;
  }
  SF_INFO info{};
  // The decoder owns a copy of the descriptor, which it closes whether it opens or refuses.
  file_ = sf_open_fd(::fcntl(source.fd(), F_DUPFD_CLOEXEC, 0), SFM_READ, &info, SF_TRUE);
  if (file_ == nullptr) {
    error_ = sf_strerror(nullptr);
    return false;
  }
  if (info.samplerate <= 0 || info.channels <= 0) {
    error_ = "unsupported sample rate or channel count";
    Close();
    return false;
  }
  // Float data is read as float and converted here: libsndfile's own integer reading of it
  // either plays it as near-silence or, scaled, scans every sample first.
  const int encoding = info.format & SF_FORMAT_SUBMASK;
  isFloat_ = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
  error_.clear();
  frames_ = info.frames;
  sampleRate_ = info.samplerate;
  channels_ = info.channels;
  return true;
}

void SoundFile::Close() {
  if (file_ != nullptr) sf_close(std::exchange(file_, nullptr));
  frames_ = 0;
  sampleRate_ = 0;
  channels_ = 0;
  isFloat_ = false;
}

bool SoundFile::SeekFrame(std::int64_t frame) {
  return file_ != nullptr && sf_seek(file_, frame, SEEK_SET) == frame;
}

std::int64_t SoundFile::ReadFrames(std::int16_t* out, std::int64_t frames) {
  if (file_ == nullptr) return 0;
  if (!isFloat_) return sf_readf_short(file_, out, frames);
  floats_.resize(static_cast<std::size_t>(frames * channels_));
  const std::int64_t read = std::max<std::int64_t>(0, sf_readf_float(file_, floats_.data(), frames));
  // Full scale is ±1.0, as every player takes it; louder samples clip.
  std::transform(floats_.begin(), floats_.begin() + read * channels_, out, [](float sample) {
    return static_cast<std::int16_t>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
  });
  return read;
}

}  // namespace k7
