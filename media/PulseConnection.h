#pragma once
// The output thread's hold on the PulseAudio server: one context, and at most one stream that
// plays the frames of one FrameRing. The server's client thread takes the stream's frames from
// the ring, never from a file, and receives the server's answers about what has been heard.
//
// Threads: every member function is called by the output's thread only. The callbacks run on the
// server's client thread (the threaded loop's own), with the loop locked.
// Ownership: owned by the output's thread; it shares the ring of the current play with the
// reader, and holds it until Close. The destructor stops the client thread, so no callback runs
// once it has returned. `clock`, `givingUp`, `misses` and `news` outlive it.
// Locks: the loop lock, then whatever `news` takes (the output's mutex). Nothing here takes the
// loop lock while holding another lock. Every wait for the server is bounded, and ends within a
// millisecond once `givingUp` is set.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/StreamGaps.h"

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace k7 {

class Clock;
class FrameRing;

// The times the server asked for frames that the reader had not delivered yet, and the silent
// frames played in their place; and the times the server ran dry though the reader had delivered
// (this program or the server was held up for longer than the server's buffer lasts), whose
// silence the server plays of its own and does not measure. Written by the server's client
// thread, read by anyone.
struct MissCounter {
  std::atomic<std::uint64_t> misses{0};
  std::atomic<std::int64_t> silentFrames{0};
  std::atomic<std::uint64_t> serverUnderflows{0};
};

class PulseConnection {
 public:
  // `news` is called when a stream has played its last frame and when the server has answered a
  // question about the heard position. Readings are stamped by `clock`.
  PulseConnection(const Clock& clock, const std::atomic<bool>& givingUp, MissCounter& misses,
                  std::function<void()> news);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Opens a stream playing the frames of `ring` at `sampleRate`; false when no server takes it,
  // and failure() says why.
  bool Open(std::shared_ptr<FrameRing> ring, int sampleRate);
  void Close();
  // Corks or uncorks the stream; returns the number of the first answer given after the server
  // has done so.
  std::uint64_t SetPaused(bool paused);

  struct Reading {
    bool alive = false;    // the server still plays the stream
    bool drained = false;  // every frame has been played
    // The server's latest answer: `frames` of the play heard at `stampMicros`, and whether the
    // play was sounding then. Answers are numbered from 1; 0 means none yet.
    std::uint64_t answer = 0;
    std::int64_t frames = 0;
    std::int64_t stampMicros = 0;
    bool sounding = false;
    // The frames of the play the server has handed to the device by then: what it plays out
    // even if the server stands still from then on.
    std::int64_t delivered = 0;
  };
  // The state of the stream, and asks the server again where it is when no question is open.
  Reading Read();
  // Why the latest Open found no server, or why a Read found it gone: the server asked for (from
  // PULSE_SERVER) and the library's reason, as "PULSE_SERVER unset / connection refused".
  const std::string& failure() const { return failure_; }

 private:
  bool Connect();
  void DropContext();
  // Keeps the reason of the library's latest error as failure(); `what` names the step that
  // failed when it is not the connection itself.
  void NoteFailure(const char* what = nullptr);
  // Polls `done` with the loop locked, for at most a couple of seconds, or until giving up.
  bool WaitUntil(const std::function<bool()>& done);
  static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  static void OnTiming(pa_stream* stream, int success, void* self);
  static void OnUnderflow(pa_stream* stream, void* self);
  // Writes up to `bytes` from the ring: silence for what the reader has not delivered, unless
  // the stream is corked or the play wholly written.
  void Feed(std::size_t bytes);
  void AskTiming();

  const Clock& clock_;
  const std::atomic<bool>& givingUp_;
  MissCounter& misses_;
  std::function<void()> newsCallback_;
  pa_threaded_mainloop* loop_ = nullptr;
  // Touched with the loop locked, from here on.
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  std::shared_ptr<FrameRing> ring_;
  int rate_ = 0;
  int channels_ = 0;
  bool corked_ = false;
  std::int64_t written_ = 0;  // frames written to the stream, silence included
  StreamGaps gaps_;
  bool drained_ = false;
  // Questions about the heard position: answered in the order asked, so the answer to question
  // n is the n-th answer.
  std::uint64_t asked_ = 0;
  std::uint64_t answered_ = 0;
  std::int64_t askedAtMicros_ = 0;
  Reading latest_;
  std::string failure_;
};

}  // namespace k7
