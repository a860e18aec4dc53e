#include "media/SoundFile.h"

#include <sndfile.h>

#include <utility>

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
  }
  return *this;
}

SoundFile::~SoundFile() { Close(); }

bool SoundFile::Open(const std::string& path) {
  Close();
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    error_ = sf_strerror(nullptr);
    return false;
  }
  if (info.samplerate <= 0 || info.channels <= 0) {
    error_ = "unsupported sample rate or channel count";
    Close();
    return false;
  }
  // Float data read as integers must be scaled, or it plays as near-silence. The scale comes
  // from a scan of every sample, so integer data, which needs none, is not scanned.
  const int encoding = info.format & SF_FORMAT_SUBMASK;
  if (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE) {
    sf_command(file_, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  }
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
}

bool SoundFile::SeekFrame(std::int64_t frame) {
  return file_ != nullptr && sf_seek(file_, frame, SEEK_SET) == frame;
}

std::int64_t SoundFile::ReadFrames(std::int16_t* out, std::int64_t frames) {
  return file_ != nullptr ? sf_readf_short(file_, out, frames) : 0;
}

}  // namespace k7
