/*
 * Plays a range of a sound file as 16-bit samples on the default audio device, or keeps time
 * silently when there is no device or it refuses the format. The sink pulls its bytes from a
 * RangeReader, which reads the file as asked. The position comes from the sink, the silent clock,
 * or heldMicros_, which freezes it during a pause and after a device stop.
 */
#include "media/AudioDeviceOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

#include "media/SoundFile.h"

namespace k7 {
namespace {
constexpr std::int64_t kReadFrames = 4096;
}

RangeReader::RangeReader(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame, QObject* parent)
    : QIODevice(parent), file_(file), next_(fromFrame), end_(toFrame) {
  // Later reads continue from this position without seeking again, so nothing else may move the
  // file's position while the reader is in use.
  file_.SeekFrame(fromFrame);
  open(QIODevice::ReadOnly);
}

qint64 RangeReader::bytesAvailable() const {
  return (end_ - next_) * file_.channels() * 2 + QIODevice::bytesAvailable();
}

qint64 RangeReader::readData(char* data, qint64 maxSize) {
  const std::int64_t frameBytes = file_.channels() * 2;
  // Only whole frames are handed out: room for 10 bytes in stereo gives 2 frames, or 8 bytes.
  const std::int64_t wanted = std::min<std::int64_t>({maxSize / frameBytes, end_ - next_, kReadFrames});
  if (wanted <= 0) return 0;
  frames_.resize(static_cast<std::size_t>(wanted * file_.channels()));
  std::int64_t got = file_.ReadFrames(frames_.data(), wanted);
  if (got < wanted) {
    // A file shorter than it said: silence to the end of the range keeps the clock honest.
    std::fill(frames_.begin() + got * file_.channels(), frames_.end(), std::int16_t{0});
    got = wanted;
  }
  next_ += got;
  std::memcpy(data, frames_.data(), static_cast<std::size_t>(got * frameBytes));
  return got * frameBytes;
}

AudioDeviceOutput::~AudioDeviceOutput() { Stop(); }

void AudioDeviceOutput::Start(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame) {
  Stop();
  // A reversed range counts as empty; 22050 frames at 44100 Hz give 500000 microseconds.
  durationMicros_ = std::max<std::int64_t>(0, toFrame - fromFrame) * 1'000'000 / file.sampleRate();
  heldMicros_ = -1;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  QAudioFormat format;
  format.setSampleRate(file.sampleRate());
  format.setChannelCount(file.channels());
  format.setSampleFormat(QAudioFormat::Int16);
  if (device.isNull()) {
    silent_.Start(file, fromFrame, toFrame);
    return;
  }
  reader_ = std::make_unique<RangeReader>(file, fromFrame, toFrame);
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->start(reader_.get());
  if (sink_->error() != QAudio::NoError) {
    // The device would not take this format: keep time silently rather than not at all.
    sink_.reset();
    reader_.reset();
    silent_.Start(file, fromFrame, toFrame);
  }
}

void AudioDeviceOutput::Pause() {
  if (!UsingDevice()) {
    silent_.Pause();
    return;
  }
  if (heldMicros_ >= 0) return;
  // Read while heldMicros_ is still negative, so the value comes from the running sink; a second
  // Pause returns earlier and keeps it.
  heldMicros_ = PlayedMicros();
  sink_->suspend();
}

void AudioDeviceOutput::Resume() {
  if (!UsingDevice()) {
    silent_.Resume();
    return;
  }
  if (heldMicros_ < 0) return;
  sink_->resume();
  heldMicros_ = -1;
}

void AudioDeviceOutput::Stop() {
  silent_.Stop();
  if (!UsingDevice()) return;
  // The position must be taken before the sink goes; after a pause this keeps the held value.
  heldMicros_ = PlayedMicros();
  // The sink stops and goes first because it reads from reader_.
  sink_->stop();
  sink_.reset();
  reader_.reset();
}

std::int64_t AudioDeviceOutput::PlayedMicros() const {
  if (!UsingDevice()) return heldMicros_ >= 0 ? heldMicros_ : silent_.PlayedMicros();
  if (heldMicros_ >= 0) return heldMicros_;
  return std::min<std::int64_t>(sink_->processedUSecs(), durationMicros_);
}

bool AudioDeviceOutput::Finished() const {
  // A device that failed mid-way (unplugged, server gone) plays no more: the playback is over.
  const bool failed = UsingDevice() && sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError;
  return failed || PlayedMicros() >= durationMicros_;
}

}  // namespace k7
