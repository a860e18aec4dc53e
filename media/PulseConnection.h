#pragma once
// The output thread's hold on the PulseAudio server: one context, and at most one stream that
// plays a range of a sound file. The server's client thread feeds the stream from the file.
// Used by the output's thread only; every wait is bounded.

#include <cstdint>
#include <functional>
#include <memory>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace k7 {

class SoundFile;

class PulseConnection {
 public:
  // `drained` is called on the server's client thread when a stream has played its last frame.
  explicit PulseConnection(std::function<void()> drained);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Opens a stream playing frames [fromFrame, toFrame) of `file`; false when no server takes it.
  bool Open(std::shared_ptr<SoundFile> file, std::int64_t fromFrame, std::int64_t toFrame);
  void Close();
  void SetPaused(bool paused);

  struct Reading {
    bool alive = false;    // the server still plays the stream
    bool drained = false;  // every frame has been played
    bool started = false;  // sound has begun to come out
    std::int64_t frames = 0;
  };
  Reading Read();

 private:
  bool Connect();
  void DropContext();
  // Polls `done` with the loop locked, for at most a couple of seconds.
  bool WaitUntil(const std::function<bool()>& done);
  static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  void Feed(std::size_t bytes);

  std::function<void()> drainedCallback_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  std::shared_ptr<SoundFile> file_;
  std::int64_t next_ = 0;
  std::int64_t end_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  bool drained_ = false;
};

}  // namespace k7
