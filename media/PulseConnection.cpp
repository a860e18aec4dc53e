#include "media/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "media/SoundFile.h"

namespace k7 {
namespace {

// What the server holds ahead of the speaker: enough to ride out a loaded machine. It delays
// neither start nor stop (a new stream starts as soon as it is filled; a stop drops it).
constexpr pa_usec_t kBufferMicros = 150'000;
constexpr auto kServerWait = std::chrono::seconds(2);

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace

PulseConnection::PulseConnection(std::function<void()> drained) : drainedCallback_(std::move(drained)) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  Close();
  {
    LoopLock lock(loop_);
    DropContext();
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kServerWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pa_threaded_mainloop_lock(loop_);
  }
  return true;
}

void PulseConnection::DropContext() {
  if (context_ == nullptr) return;
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

bool PulseConnection::Connect() {
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
  DropContext();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kolbrane7");
  if (context_ == nullptr) return false;
  // Never start a server of our own: with none running, the play is a silent clock.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  WaitUntil([this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                            pa_context_get_state(context_) == PA_CONTEXT_READY; });
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::Open(std::shared_ptr<SoundFile> file, std::int64_t fromFrame, std::int64_t toFrame) {
  Close();
  if (loop_ == nullptr) return false;
  LoopLock lock(loop_);
  if (!Connect()) return false;
  const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(file->sampleRate()),
                            static_cast<std::uint8_t>(std::min(file->channels(), 255))};
  if (file->channels() > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&format)) return false;
  pa_channel_map map;
  pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(context_, "Kolbrane7 playback", &format, &map);
  if (stream_ == nullptr) return false;
  file_ = std::move(file);
  rate_ = static_cast<int>(format.rate);
  channels_ = format.channels;
  next_ = fromFrame;
  end_ = toFrame;
  drained_ = false;
  file_->SeekFrame(fromFrame);
  pa_stream_set_write_callback(stream_, &PulseConnection::OnWritable, this);
  const std::uint32_t unset = static_cast<std::uint32_t>(-1);
  const pa_buffer_attr buffer{unset, static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMicros, &format)), unset, unset,
                              unset};
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_ADJUST_LATENCY);
  bool ready = pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) == 0;
  ready = ready && WaitUntil([this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
                                             pa_stream_get_state(stream_) == PA_STREAM_READY; });
  return ready && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseConnection::Close() {
  if (loop_ == nullptr) return;
  LoopLock lock(loop_);
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  if (stream_ != nullptr) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  file_.reset();
}

void PulseConnection::SetPaused(bool paused) {
  if (loop_ == nullptr) return;
  LoopLock lock(loop_);
  if (stream_ == nullptr) return;
  if (pa_operation* cork = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(cork);
}

PulseConnection::Reading PulseConnection::Read() {
  Reading reading;
  if (loop_ == nullptr) return reading;
  LoopLock lock(loop_);
  reading.drained = drained_;
  reading.alive = context_ != nullptr && stream_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY &&
                  pa_stream_get_state(stream_) == PA_STREAM_READY;
  pa_usec_t micros = 0;
  if (reading.alive && pa_stream_get_time(stream_, &micros) == 0) {
    reading.frames = static_cast<std::int64_t>(micros * static_cast<pa_usec_t>(rate_) / 1'000'000);
    reading.started = micros > 0;
  }
  return reading;
}

void PulseConnection::OnWritable(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseConnection*>(self)->Feed(bytes);
}

void PulseConnection::Feed(std::size_t bytes) {
  if (drain_ != nullptr || drained_) return;
  const std::int64_t frameBytes = std::int64_t{channels_} * 2;
  std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(bytes) / frameBytes, end_ - next_);
  if (frames > 0) {
    void* data = nullptr;
    std::size_t size = static_cast<std::size_t>(frames * frameBytes);
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return;
    frames = std::min<std::int64_t>(frames, static_cast<std::int64_t>(size) / frameBytes);
    if (frames <= 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    auto* samples = static_cast<std::int16_t*>(data);
    const std::int64_t got = std::max<std::int64_t>(0, file_->ReadFrames(samples, frames));
    // A file shorter than it said: silence to the end of the range keeps the clock honest.
    std::fill(samples + got * channels_, samples + frames * channels_, std::int16_t{0});
    pa_stream_write(stream_, data, static_cast<std::size_t>(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE);
    next_ += frames;
  }
  if (next_ >= end_) drain_ = pa_stream_drain(stream_, &PulseConnection::OnDrained, this);
}

void PulseConnection::OnDrained(pa_stream*, int success, void* self) {
  auto& connection = *static_cast<PulseConnection*>(self);
  pa_operation_unref(connection.drain_);
  connection.drain_ = nullptr;
  if (!success) return;
  connection.drained_ = true;
  connection.drainedCallback_();
}

}  // namespace k7
