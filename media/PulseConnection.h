#pragma once
// The output thread's hold on the PulseAudio server: one context, and at most one stream that
// plays a range of a sound file. The server's client thread feeds the stream from the file and
// receives the server's answers about what has been heard. Used by the output's thread only;
// every wait is bounded.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

namespace k7 {

class Clock;
class SoundFile;

class PulseConnection {
 public:
  // `news` is called on the server's client thread when a stream has played its last frame and
  // when the server has answered a question about the heard position. Readings are stamped by
  // `clock`.
  PulseConnection(const Clock& clock, std::function<void()> news);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Opens a stream playing frames [fromFrame, toFrame) of `file`; false when no server takes it.
  bool Open(std::shared_ptr<SoundFile> file, std::int64_t fromFrame, std::int64_t toFrame);
  void Close();
  // Corks or uncorks the stream; returns the number of the first answer given after the server
  // has done so.
  std::uint64_t SetPaused(bool paused);

  struct Reading {
    bool alive = false;    // the server still plays the stream
    bool drained = false;  // every frame has been played
    // The server's latest answer: `frames` of the range heard at `stampMicros`, and whether
    // sound was coming out then. Answers are numbered from 1; 0 means none yet.
    std::uint64_t answer = 0;
    std::int64_t frames = 0;
    std::int64_t stampMicros = 0;
    bool sounding = false;
  };
  // The state of the stream, and asks the server again where it is when no question is open.
  Reading Read();

 private:
  bool Connect();
  void DropContext();
  // Polls `done` with the loop locked, for at most a couple of seconds.
  bool WaitUntil(const std::function<bool()>& done);
  static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  static void OnTiming(pa_stream* stream, int success, void* self);
  void Feed(std::size_t bytes);
  // Reads frames of the file as the stream takes them: all its channels, or its first two.
  std::int64_t ReadFrames(std::int16_t* out, std::int64_t frames);
  void AskTiming();

  const Clock& clock_;
  std::function<void()> newsCallback_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  std::shared_ptr<SoundFile> file_;
  std::int64_t next_ = 0;
  std::int64_t end_ = 0;
  int rate_ = 0;
  int channels_ = 0;      // of the stream
  int fileChannels_ = 0;  // of the file
  std::vector<std::int16_t> wide_;  // frames of a file with more channels than the stream
  bool drained_ = false;
  // Questions about the heard position: answered in the order asked, so the answer to question
  // n is the n-th answer. Touched with the loop locked.
  std::uint64_t asked_ = 0;
  std::uint64_t answered_ = 0;
  std::int64_t askedAtMicros_ = 0;
  Reading latest_;
};

}  // namespace k7
