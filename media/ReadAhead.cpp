#include "media/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/SourceReadTurns.h"
#include "media/FrameRing.h"
#include "media/SoundFile.h"

namespace k7 {

// A range to read, kept in ReadAhead::Shared: a type of the library, not of this file alone.
struct ReadAheadJob {
  std::shared_ptr<SoundFile> file;
  std::int64_t fromFrame = 0;
  std::int64_t toFrame = 0;
  std::shared_ptr<FrameRing> ring;
};

namespace {

// How long the destructor waits for a reader before leaving it to end on its own: a read from a
// healthy disk ends well within it.
constexpr auto kReaderEndWait = std::chrono::milliseconds(10);

std::int64_t RingFrames(int sampleRate, int channels) {
  const std::int64_t byTime = std::int64_t{sampleRate} * ReadAhead::kRingMicros / 1'000'000;
  const std::int64_t byMemory = ReadAhead::kRingBytes / (std::int64_t{channels} * 2);
  return std::max(ReadAhead::kBlockFrames, std::min(byTime, byMemory));
}

// Reads whole blocks into the ring until the range is in or the ring is abandoned.
class RangeReader {
 public:
  explicit RangeReader(const ReadAhead::BlockHook& beforeBlock) : beforeBlock_(beforeBlock) {}

  void Read(const ReadAheadJob& job) {
    FrameRing& ring = *job.ring;
    SoundFile& file = *job.file;
    const int channels = ring.channels();
    block_.resize(static_cast<std::size_t>(ReadAhead::kBlockFrames * channels));
    // Whenever the ring has room, the sound's reads go before the picture's; a play given up
    // while this reader hangs on its disk holds the picture back no longer.
    const auto givenUp = [&ring] { return ring.abandoned(); };
    std::optional<SourceReadTurns::Priority> first(std::in_place, SourceReadTurns::Shared(), givenUp);
    file.SeekFrame(job.fromFrame);
    for (std::int64_t next = job.fromFrame; next < job.toFrame;) {
      const std::int64_t frames = std::min(ReadAhead::kBlockFrames, job.toFrame - next);
      if (!ring.HasSpace(frames)) {
        first.reset();
        if (!ring.AwaitSpace(frames)) return;
        first.emplace(SourceReadTurns::Shared(), givenUp);
      }
      if (beforeBlock_) beforeBlock_(next);
      if (ring.abandoned()) return;
      const std::int64_t got = std::max<std::int64_t>(0, ReadFrames(file, channels, frames));
      // A file shorter than it said: silence to the end of the range keeps the clock honest.
      std::fill(block_.begin() + got * channels, block_.begin() + frames * channels, std::int16_t{0});
      ring.Push(block_.data(), frames);
      next += frames;
    }
    ring.Finish();
  }

 private:
  // All the file's channels, or its first `channels`.
  std::int64_t ReadFrames(SoundFile& file, int channels, std::int64_t frames) {
    const int fileChannels = file.channels();
    if (fileChannels == channels) return file.ReadFrames(block_.data(), frames);
    wide_.resize(static_cast<std::size_t>(frames * fileChannels));
    const std::int64_t got = std::max<std::int64_t>(0, file.ReadFrames(wide_.data(), frames));
    for (std::int64_t frame = 0; frame < got; ++frame) {
      std::copy_n(wide_.begin() + frame * fileChannels, channels, block_.begin() + frame * channels);
    }
    return got;
  }

  const ReadAhead::BlockHook& beforeBlock_;
  std::vector<std::int16_t> block_;
  std::vector<std::int16_t> wide_;  // frames of a file with more channels than the stream
};

}  // namespace

struct ReadAhead::Shared {
  explicit Shared(BlockHook hook) : beforeBlock(std::move(hook)) {}

  const BlockHook beforeBlock;
  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  std::optional<ReadAheadJob> pending;
  std::shared_ptr<FrameRing> current;  // the ring of the latest play, until abandoned
  bool quit = false;
  bool ended = false;  // the reader thread has let go of its job
  std::thread thread;

  void AbandonCurrent() {
    if (current) current->Abandon();
    current.reset();
    pending.reset();
  }
};

ReadAhead::ReadAhead(BlockHook beforeBlock) : shared_(std::make_shared<Shared>(std::move(beforeBlock))) {
  shared_->thread = std::thread([shared = shared_] { Run(shared); });
}

ReadAhead::~ReadAhead() {
  Quit();
  std::unique_lock lock(shared_->mutex);
  const bool ended = shared_->wake.wait_for(lock, kReaderEndWait, [this] { return shared_->ended; });
  lock.unlock();
  if (ended) {
    shared_->thread.join();
  } else {
    shared_->thread.detach();
  }
}

void ReadAhead::Run(const std::shared_ptr<Shared>& shared) {
  RangeReader reader(shared->beforeBlock);
  for (;;) {
    ReadAheadJob job;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->quit || shared->pending.has_value(); });
      if (shared->quit) break;
      job = std::move(*shared->pending);
      shared->pending.reset();
    }
    reader.Read(job);
  }
  {
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
  }
  shared->wake.notify_all();
}

std::shared_ptr<FrameRing> ReadAhead::Begin(std::shared_ptr<SoundFile> file, std::int64_t fromFrame,
                                            std::int64_t toFrame) {
  const int channels = StreamChannels(file->channels());
  auto ring = std::make_shared<FrameRing>(channels, RingFrames(file->sampleRate(), channels));
  {
    std::lock_guard lock(shared_->mutex);
    shared_->AbandonCurrent();
    if (shared_->quit) {
      ring->Abandon();
      return ring;
    }
    shared_->current = ring;
    shared_->pending = ReadAheadJob{std::move(file), fromFrame, toFrame, ring};
  }
  shared_->wake.notify_all();
  return ring;
}

void ReadAhead::Cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->AbandonCurrent();
}

void ReadAhead::Quit() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->quit = true;
    shared_->AbandonCurrent();
  }
  shared_->wake.notify_all();
}

}  // namespace k7
