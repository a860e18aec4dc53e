#include "media/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/FrameRing.h"
#include "media/PlaybackOutput.h"
#include "media/ReadAhead.h"

namespace k7 {
namespace {

// What the server holds ahead of the speaker: enough to ride out a loaded machine. It delays
// neither start nor stop (a new stream starts as soon as it is filled; a stop drops it).
constexpr pa_usec_t kBufferMicros = 150'000;
constexpr auto kServerWait = std::chrono::seconds(2);
// How often the server is asked where the sound is, at most.
constexpr std::int64_t kAskEveryMicros = 4'000;
static_assert(ReadAhead::kMostStreamChannels == PA_CHANNELS_MAX);

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// The server the library is told to reach: the client's default when PULSE_SERVER is unset.
std::string ServerAskedFor() {
  const char* server = std::getenv("PULSE_SERVER");
  return server != nullptr && *server != '\0' ? std::string("PULSE_SERVER=") + server : "PULSE_SERVER unset";
}

// The library's error text as the middle of a log line: "Connection refused" reads
// "connection refused".
std::string LowerFirst(const char* text) {
  std::string lowered = text != nullptr ? text : "unknown error";
  if (!lowered.empty()) lowered[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[0])));
  return lowered;
}

}  // namespace

PulseConnection::PulseConnection(const Clock& clock, const std::atomic<bool>& givingUp, MissCounter& misses,
                                 std::function<void()> news)
    : clock_(clock), givingUp_(givingUp), misses_(misses), newsCallback_(std::move(news)) {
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
    if (givingUp_.load() || std::chrono::steady_clock::now() >= deadline) return false;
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

void PulseConnection::NoteFailure(const char* what) {
  const int error = context_ != nullptr ? pa_context_errno(context_) : PA_ERR_INTERNAL;
  const std::string reason = LowerFirst(error == PA_OK ? "no answer in time" : pa_strerror(error));
  failure_ = ServerAskedFor() + " / " + (what != nullptr ? std::string(what) + ": " : std::string()) + reason;
}

bool PulseConnection::Connect() {
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
  DropContext();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kolbrane7");
  if (context_ == nullptr) {
    NoteFailure();
    return false;
  }
  // Never start a server of our own: with none running, the play is a silent clock.
  bool ready = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
  ready = ready && WaitUntil([this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                                             pa_context_get_state(context_) == PA_CONTEXT_READY; });
  ready = ready && pa_context_get_state(context_) == PA_CONTEXT_READY;
  if (!ready) NoteFailure();
  return ready;
}

bool PulseConnection::Open(std::shared_ptr<FrameRing> ring, int sampleRate) {
  Close();
  if (loop_ == nullptr) {
    failure_ = ServerAskedFor() + " / no client thread";
    return false;
  }
  LoopLock lock(loop_);
  if (!Connect()) return false;
  const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sampleRate),
                              static_cast<std::uint8_t>(ring->channels())};
  if (!pa_sample_spec_valid(&format)) {
    failure_ = ServerAskedFor() + " / stream refused: " + std::to_string(sampleRate) + " Hz, " +
               std::to_string(ring->channels()) + " channels";
    return false;
  }
  pa_channel_map map;
  pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(context_, "Kolbrane7 playback", &format, &map);
  if (stream_ == nullptr) {
    NoteFailure("stream refused");
    return false;
  }
  ring_ = std::move(ring);
  rate_ = static_cast<int>(format.rate);
  channels_ = format.channels;
  corked_ = false;
  written_ = 0;
  gaps_.Clear();
  drained_ = false;
  asked_ = 0;
  answered_ = 0;
  latest_ = Reading();
  pa_stream_set_write_callback(stream_, &PulseConnection::OnWritable, this);
  pa_stream_set_underflow_callback(stream_, &PulseConnection::OnUnderflow, this);
  const std::uint32_t unset = static_cast<std::uint32_t>(-1);
  const pa_buffer_attr buffer{unset, static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMicros, &format)), unset, unset,
                              unset};
  // The heard position is asked for by us and taken as the server answers it: no guess of the
  // library's carries it over a stall, and a later answer may take an earlier one back.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_NOT_MONOTONIC);
  bool ready = pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) == 0;
  ready = ready && WaitUntil([this] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
                                             pa_stream_get_state(stream_) == PA_STREAM_READY; });
  ready = ready && pa_stream_get_state(stream_) == PA_STREAM_READY;
  if (!ready) NoteFailure("stream refused");
  return ready;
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
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  ring_.reset();
}

std::uint64_t PulseConnection::SetPaused(bool paused) {
  if (loop_ == nullptr) return 0;
  LoopLock lock(loop_);
  if (stream_ == nullptr) return 0;
  if (pa_operation* cork = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(cork);
  corked_ = paused;
  // Corked, the stream was given only what the ring held: what it asked for meanwhile is owed.
  if (!paused && pa_stream_get_state(stream_) == PA_STREAM_READY) {
    const std::size_t owed = pa_stream_writable_size(stream_);
    if (owed != static_cast<std::size_t>(-1)) Feed(owed);
  }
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
  if (!reading.alive && !reading.drained) NoteFailure();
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
    const auto streamFrames = static_cast<std::int64_t>(micros * static_cast<pa_usec_t>(connection.rate_) / 1'000'000);
    Reading& latest = connection.latest_;
    latest.answer = connection.answered_;
    // Silence played for a late reader is no part of the play: the play stood still meanwhile.
    latest.frames = connection.gaps_.PlayFrames(streamFrames);
    latest.stampMicros = connection.clock_.NowMicros();
    latest.sounding = timing->playing != 0 && !connection.gaps_.IsSilent(streamFrames);
    // The server's read index is where the device's part of the stream ends; unknown, the heard
    // position is all that is sure.
    const std::int64_t frameBytes = std::int64_t{connection.channels_} * 2;
    const bool known = !timing->read_index_corrupt && timing->read_index >= 0;
    const std::int64_t readFrames = known ? timing->read_index / frameBytes : 0;
    latest.delivered = std::max(latest.frames, connection.gaps_.PlayFrames(readFrames));
  }
  connection.newsCallback_();
}

void PulseConnection::OnWritable(pa_stream*, std::size_t bytes, void* self) {
  static_cast<PulseConnection*>(self)->Feed(bytes);
}

void PulseConnection::OnUnderflow(pa_stream* stream, void* self) {
  auto& connection = *static_cast<PulseConnection*>(self);
  // Running dry after the last frame is the end of the play, not a gap in it.
  if (stream != connection.stream_ || connection.drain_ != nullptr || connection.drained_) return;
  connection.misses_.serverUnderflows.fetch_add(1);
}

void PulseConnection::Feed(std::size_t bytes) {
  if (drain_ != nullptr || drained_ || ring_ == nullptr) return;
  const std::int64_t frameBytes = std::int64_t{channels_} * 2;
  // Read before taking: once the play is wholly written, what the ring holds is all that is left.
  const bool wholeInRing = ring_->finished();
  // What the reader has not delivered is played as silence, so the server never runs dry; not
  // when corked, as nothing plays, and not at the end, as nothing follows.
  const bool fillWithSilence = !wholeInRing && !corked_;
  const std::int64_t asked = static_cast<std::int64_t>(bytes) / frameBytes;
  const std::int64_t wanted = fillWithSilence ? asked : std::min(asked, ring_->Available());
  if (wanted > 0) {
    void* data = nullptr;
    std::size_t size = static_cast<std::size_t>(wanted * frameBytes);
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return;
    const std::int64_t room = std::min<std::int64_t>(wanted, static_cast<std::int64_t>(size) / frameBytes);
    auto* samples = static_cast<std::int16_t*>(data);
    const std::int64_t taken = room > 0 ? ring_->Take(samples, room) : 0;
    const std::int64_t frames = fillWithSilence ? room : taken;
    if (frames <= 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    if (frames > taken) {
      std::fill(samples + taken * channels_, samples + frames * channels_, std::int16_t{0});
      gaps_.Add(written_ + taken, frames - taken);
      misses_.misses.fetch_add(1);
      misses_.silentFrames.fetch_add(frames - taken);
    }
    pa_stream_write(stream_, data, static_cast<std::size_t>(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE);
    written_ += frames;
  }
  if (wholeInRing && ring_->Available() == 0) drain_ = pa_stream_drain(stream_, &PulseConnection::OnDrained, this);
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
