#include "media/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "media/PlaybackOutput.h"
#include "media/SoundFile.h"

namespace k7 {
namespace {

// What the server holds ahead of the speaker: enough to ride out a loaded machine. It delays
// neither start nor stop (a new stream starts as soon as it is filled; a stop drops it).
constexpr pa_usec_t kBufferMicros = 150'000;
constexpr auto kServerWait = std::chrono::seconds(2);
// How often the server is asked where the sound is, at most.
constexpr std::int64_t kAskEveryMicros = 4'000;
// Sources with more channels than the server mixes are played as their first two.
constexpr int kFoldedChannels = 2;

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

PulseConnection::PulseConnection(const Clock& clock, std::function<void()> news)
    : clock_(clock), newsCallback_(std::move(news)) {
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
  const int channels = file->channels() > static_cast<int>(PA_CHANNELS_MAX) ? kFoldedChannels : file->channels();
  const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(file->sampleRate()),
                              static_cast<std::uint8_t>(channels)};
  if (!pa_sample_spec_valid(&format)) return false;
  pa_channel_map map;
  pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(context_, "Kolbrane7 playback", &format, &map);
  if (stream_ == nullptr) return false;
  file_ = std::move(file);
  rate_ = static_cast<int>(format.rate);
  channels_ = format.channels;
  fileChannels_ = file_->channels();
  next_ = fromFrame;
  end_ = toFrame;
  drained_ = false;
  asked_ = 0;
  answered_ = 0;
  latest_ = Reading();
  file_->SeekFrame(fromFrame);
  pa_stream_set_write_callback(stream_, &PulseConnection::OnWritable, this);
  const std::uint32_t unset = static_cast<std::uint32_t>(-1);
  const pa_buffer_attr buffer{unset, static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMicros, &format)), unset, unset,
                              unset};
  // The heard position is asked for by us and taken as the server answers it: no guess of the
  // library's carries it over a stall, and a later answer may take an earlier one back.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_NOT_MONOTONIC);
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

std::uint64_t PulseConnection::SetPaused(bool paused) {
  if (loop_ == nullptr) return 0;
  LoopLock lock(loop_);
  if (stream_ == nullptr) return 0;
  if (pa_operation* cork = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(cork);
  // The server takes commands in order: the question asked now is answered after the cork.
  AskTiming();
  return asked_;
}

void PulseConnection::AskTiming() {
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  if (pa_operation* question = pa_stream_update_timing_info(stream_, &PulseConnection::OnTiming, this)) {
    ++asked_;
    askedAtMicros_ = clock_.NowMicros();
    pa_operation_unref(question);
  }
}

PulseConnection::Reading PulseConnection::Read() {
  if (loop_ == nullptr) return {};
  LoopLock lock(loop_);
  Reading reading = latest_;
  reading.drained = drained_;
  reading.alive = context_ != nullptr && stream_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY &&
                  pa_stream_get_state(stream_) == PA_STREAM_READY;
  if (reading.alive && answered_ == asked_ && clock_.NowMicros() - askedAtMicros_ >= kAskEveryMicros) AskTiming();
  return reading;
}

void PulseConnection::OnTiming(pa_stream* stream, int success, void* self) {
  auto& connection = *static_cast<PulseConnection*>(self);
  if (stream != connection.stream_) return;  // a stream closed since
  ++connection.answered_;
  pa_usec_t micros = 0;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  // Neither interpolated nor held monotonic, this is the server's answer as it stands: the frame
  // at the speaker as it answered, or, corked, the last one that went out.
  if (success && timing != nullptr && pa_stream_get_time(stream, &micros) == 0) {
    Reading& latest = connection.latest_;
    latest.answer = connection.answered_;
    latest.frames = static_cast<std::int64_t>(micros * static_cast<pa_usec_t>(connection.rate_) / 1'000'000);
    latest.stampMicros = connection.clock_.NowMicros();
    latest.sounding = timing->playing != 0;
  }
  connection.newsCallback_();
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
    const std::int64_t got = std::max<std::int64_t>(0, ReadFrames(samples, frames));
    // A file shorter than it said: silence to the end of the range keeps the clock honest.
    std::fill(samples + got * channels_, samples + frames * channels_, std::int16_t{0});
    pa_stream_write(stream_, data, static_cast<std::size_t>(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE);
    next_ += frames;
  }
  if (next_ >= end_) drain_ = pa_stream_drain(stream_, &PulseConnection::OnDrained, this);
}

std::int64_t PulseConnection::ReadFrames(std::int16_t* out, std::int64_t frames) {
  if (fileChannels_ == channels_) return file_->ReadFrames(out, frames);
  wide_.resize(static_cast<std::size_t>(frames * fileChannels_));
  const std::int64_t got = std::max<std::int64_t>(0, file_->ReadFrames(wide_.data(), frames));
  for (std::int64_t frame = 0; frame < got; ++frame) {
    std::copy_n(wide_.begin() + frame * fileChannels_, channels_, out + frame * channels_);
  }
  return got;
}

void PulseConnection::OnDrained(pa_stream*, int success, void* self) {
  auto& connection = *static_cast<PulseConnection*>(self);
  pa_operation_unref(connection.drain_);
  connection.drain_ = nullptr;
  if (!success) return;
  connection.drained_ = true;
  connection.newsCallback_();
}

}  // namespace k7
