/*
 * Opens a sound file and hands out its frames as interleaved 16-bit samples. When the wave header
 * yields a PcmLayout, the samples are read straight from the descriptor and converted here;
 * otherwise libsndfile decodes them. Which of `codec_` and `pcm_` is held decides the path that
 * SeekFrame and ReadFrames take. A failed open goes through Refuse, which leaves the object closed
 * with a reason in `error_`.
 */
#include "media/SoundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <utility>

#include "core/NullToolkit.h"
#include "core/WaveHeader.h"

namespace k7 {
namespace {

// A float sample, on ReadSample32's scale, at 16 bits with full scale at ±32767 as every player
// takes it.
std::int16_t FloatTo16(std::int32_t sample) {
  // The lowest value, -2147483648, becomes -32767, and the highest rounds to 32767, so the result
  // always fits 16 bits.
  return static_cast<std::int16_t>(std::lrint(static_cast<double>(sample) * (32767.0 / 2147483648.0)));
}

std::int16_t SampleTo16(const std::uint8_t* bytes, const PcmLayout& layout) {
  // The shift keeps the upper 16 bits without rounding: 0x12345678 becomes 0x1234.
  if (!layout.Float) return static_cast<std::int16_t>(ReadSample32(bytes, layout.BytesPerSample) >> 16);
  return FloatTo16(layout.BytesPerSample == 8 ? FloatSample32<double>(bytes) : FloatSample32<float>(bytes));
}

}  // namespace

SoundFile::SoundFile(SoundFile&& other) noexcept { *this = std::move(other); }

SoundFile& SoundFile::operator=(SoundFile&& other) noexcept {
  if (this != &other) {
    Close();
    pcm_ = std::move(other.pcm_);
    layout_ = other.layout_;
    dataStart_ = other.dataStart_;
    next_ = other.next_;
    bytes_ = std::move(other.bytes_);
    // The decoder handle is a raw pointer, so the source must give it up, or both objects would
    // close it.
    codec_ = std::exchange(other.codec_, nullptr);
    error_ = std::move(other.error_);
    frames_ = other.frames_;
    sampleRate_ = other.sampleRate_;
    channels_ = other.channels_;
  }
  return *this;
}

SoundFile::~SoundFile() { Close(); }

bool SoundFile::Refuse(std::string reason) {
  // Close leaves `error_` alone, so the reason outlasts this and later closes, until an open
  // succeeds or another is refused.
  Close();
  error_ = std::move(reason);
  return false;
}

bool SoundFile::Open(const std::string& path) {
  Close();
  FileHandle source = FileHandle::OpenRegularForReading(path);
  if (!source.valid()) return Refuse("not a regular file that can be read");
  WaveHeader header;
  NullToolkit quiet;
  if (!ParseWaveHeader(source, header, quiet)) return Refuse("not a wave file the header reader takes");
  // The samples are taken to start where the header reader stopped, so the position must be read
  // after parsing.
  const std::int64_t dataStart = source.Tell();
  return Open(path, dataStart, header);
}

bool SoundFile::Open(const std::string& path, std::int64_t dataStart, const WaveHeader& header) {
  Close();
  // Opened as the window checked its source: a file replaced by a FIFO since would hold the
  // window's thread in the open.
  FileHandle source = FileHandle::OpenRegularForReading(path);
  if (!source.valid()) return Refuse("not a regular file that can be read");
  const std::optional<PcmLayout> layout = PcmLayoutOf(header);
  return layout ? OpenPcm(std::move(source), dataStart, header, *layout) : OpenCodec(std::move(source));
}

bool SoundFile::OpenPcm(FileHandle source, std::int64_t dataStart, const WaveHeader& header, const PcmLayout& layout) {
  // The rate is kept as an int, so a larger one is refused before the cast.
  if (header.SampleRate == 0 || header.SampleRate > INT_MAX) return Refuse("unsupported sample rate or channel count");
  pcm_ = std::move(source);
  layout_ = layout;
  dataStart_ = dataStart;
  next_ = 0;
  error_.clear();
  // Only whole frames count: 1003 bytes at 4 bytes a frame make 250 frames, and the last 3 bytes
  // are ignored.
  frames_ = static_cast<std::int64_t>(header.DataPresent / static_cast<std::uint64_t>(layout.BlockAlign));
  sampleRate_ = static_cast<int>(header.SampleRate);
  channels_ = layout.Channels;
  return true;
}

bool SoundFile::OpenCodec(FileHandle source) {
  SF_INFO info{};
  // The decoder owns a copy of the descriptor, which it closes whether it opens or refuses.
  codec_ = sf_open_fd(::fcntl(source.fd(), F_DUPFD_CLOEXEC, 0), SFM_READ, &info, SF_TRUE);
  if (codec_ == nullptr) return Refuse(sf_strerror(nullptr));
  if (info.samplerate <= 0 || info.channels <= 0) return Refuse("unsupported sample rate or channel count");
  error_.clear();
  frames_ = info.frames;
  sampleRate_ = info.samplerate;
  channels_ = info.channels;
  return true;
}

// Can be called repeatedly: the decoder pointer is nulled as it is closed, so it is never closed
// twice.
void SoundFile::Close() {
  pcm_ = FileHandle();
  layout_.reset();
  if (codec_ != nullptr) sf_close(std::exchange(codec_, nullptr));
  frames_ = 0;
  sampleRate_ = 0;
  channels_ = 0;
}

bool SoundFile::SeekFrame(std::int64_t frame) {
  if (codec_ != nullptr) return sf_seek(codec_, frame, SEEK_SET) == frame;
  // The end itself is a valid position; a read from there returns 0 frames. Only `next_` moves,
  // since each read names its own file offset.
  if (!pcm_.valid() || frame < 0 || frame > frames_) return false;
  next_ = frame;
  return true;
}

std::int64_t SoundFile::ReadFrames(std::int16_t* out, std::int64_t frames) {
  if (codec_ != nullptr) return ReadCodec(out, frames);
  return pcm_.valid() ? ReadPcm(out, frames) : 0;
}

std::int64_t SoundFile::ReadPcm(std::int16_t* out, std::int64_t frames) {
  const PcmLayout& layout = *layout_;
  // `next_` never passes `frames_`, so the upper bound is not negative; a negative request reads
  // nothing.
  const std::int64_t wanted = std::clamp<std::int64_t>(frames, 0, frames_ - next_);
  bytes_.resize(static_cast<std::size_t>(wanted * layout.BlockAlign));
  std::size_t done = 0;
  while (done < bytes_.size()) {
    // pread may return less than asked, so the loop resumes after the bytes it has. With data at
    // 44, 4-byte frames, `next_` 100 and 10 bytes done, it reads from 44 + 400 + 10 = 454.
    const ssize_t got = ::pread(pcm_.fd(), bytes_.data() + done, bytes_.size() - done,
                                dataStart_ + next_ * layout.BlockAlign + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of a file cut short, or an error: silence from here on
    done += static_cast<std::size_t>(got);
  }
  // A frame cut off by the end is dropped, and `next_` advances by whole frames only, which keeps
  // the next read on a frame boundary.
  const std::int64_t read = static_cast<std::int64_t>(done) / layout.BlockAlign;
  const std::int64_t samples = read * layout.Channels;
  for (std::int64_t i = 0; i < samples; ++i) out[i] = SampleTo16(bytes_.data() + i * layout.BytesPerSample, layout);
  next_ += read;
  return read;
}

std::int64_t SoundFile::ReadCodec(std::int16_t* out, std::int64_t frames) {
  // libsndfile converts to 16 bits and keeps its own position, so `next_` plays no part here.
  return sf_readf_short(codec_, out, frames);
}

}  // namespace k7
