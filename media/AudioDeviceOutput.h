#pragma once
// Playback through the default audio device (Qt Multimedia's QAudioSink, pulled from our own
// reader), or, where there is no device, through a silent output that keeps the same time.

#include <QAudioSink>
#include <QIODevice>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/PlaybackOutput.h"

namespace k7 {

class SoundFile;

// Serves exactly the frames [from, to) of a sound file as 16-bit PCM, then nothing.
class RangeReader : public QIODevice {
  Q_OBJECT
 public:
  RangeReader(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame, QObject* parent = nullptr);
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  SoundFile& file_;
  std::int64_t next_;
  std::int64_t end_;
  std::vector<std::int16_t> frames_;
};

class AudioDeviceOutput : public PlaybackOutput {
 public:
  explicit AudioDeviceOutput(const Clock& clock) : silent_(clock) {}
  ~AudioDeviceOutput() override;

  void Start(SoundFile& file, std::int64_t fromFrame, std::int64_t toFrame) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  std::int64_t PlayedMicros() const override;
  bool Finished() const override;

 private:
  bool UsingDevice() const { return sink_ != nullptr; }

  SilentOutput silent_;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<RangeReader> reader_;
  std::int64_t durationMicros_ = 0;
  std::int64_t heldMicros_ = -1;  // the played time while paused, else -1
};

}  // namespace k7
