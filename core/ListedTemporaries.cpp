#include "core/ListedTemporaries.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/TemporaryNames.h"

namespace k7 {
namespace {

// A slot is filled by its owner alone, then published as Listed; the handler takes a Listed slot
// before it reads the path, so a path is never rewritten while the handler reads it.
enum SlotState : int { kFree, kFilling, kListed, kTakenByHandler };

// Set by the handler before it walks the table: a file not yet claimed then is never made.
std::atomic<bool> gDying{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler may use only lock-free atomics");
// How long the handler waits for another thread to finish making a file (its open) before the
// process dies regardless.
constexpr int kFillingWaits = 2000;
constexpr long kFillingWaitNanos = 1'000'000;

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may use only lock-free atomics");

// Outputs are written one at a time; the table leaves room for many more.
std::array<Slot, 64> gSlots;

// Every signal whose default action ends the process and that a user or the system sends to
// stop it (a terminal's quit key, an expired alarm or CPU limit, a stray kill -USR1); those of
// a fault (SIGSEGV, SIGBUS, ...) come from a state in which nothing should be trusted.
constexpr std::array<int, 9> kFatalSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,
                                              SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU};

sigset_t FatalSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFatalSignals) sigaddset(&set, signal);
  return set;
}

// While it lives, the fatal signals wait on this thread; the kernel then hands them to another
// thread, whose handler waits until the file being made here is listed.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld() {
    const sigset_t set = FatalSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~FatalSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t saved_{};
};

int ClaimSlot(const std::string& path) {
  for (std::size_t i = 0; i < gSlots.size(); ++i) {
    int expected = kFree;
    if (gSlots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::atomic<bool> gEraseLine{false};

// Only async-signal-safe calls from here on.
void RemoveListedFilesAndDie(int signal) {
  gDying.store(true);
  if (gEraseLine.load()) {
    constexpr char kEraseLine[] = "\r\033[K";
    if (::write(STDERR_FILENO, kEraseLine, sizeof kEraseLine - 1) < 0) {
      // Nothing to be done about a terminal that cannot be written while dying.
    }
  }
  for (Slot& slot : gSlots) {
    // A slot being filled belongs to a thread that holds these signals back, so never this one.
    for (int wait = 0; wait < kFillingWaits && slot.state.load() == kFilling; ++wait) {
      const timespec pause{0, kFillingWaitNanos};
      ::nanosleep(&pause, nullptr);
    }
    int expected = kListed;
    if (slot.state.compare_exchange_strong(expected, kTakenByHandler)) ::unlink(slot.path);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal);
  ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
  ::raise(signal);
}

}  // namespace

FileHandle CreateListedFile(const std::string& path, mode_t mode, int& slot) {
  slot = -1;
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return {};
  }
  FatalSignalsHeld held;
  slot = ClaimSlot(path);
  if (gDying.load()) {
    // The process is dying by a signal another thread took: make nothing it cannot remove.
    if (slot >= 0) gSlots[static_cast<std::size_t>(slot)].state.store(kFree);
    slot = -1;
    errno = EINTR;
    return {};
  }
  FileHandle file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  const int openError = errno;
  if (slot >= 0) {
    gSlots[static_cast<std::size_t>(slot)].state.store(file.valid() ? kListed : kFree);
    if (!file.valid()) slot = -1;
  }
  errno = openError;
  return file;
}

FileHandle CreateListedTemporary(const std::string& directory, const std::string& targetName, mode_t mode, int& slot,
                                 std::string& path) {
  constexpr int kNameAttempts = 100;
  FileHandle file;
  for (int attempt = 0; attempt < kNameAttempts && !file.valid(); ++attempt) {
    path = (std::filesystem::path(directory) / TemporaryNameFor(targetName)).string();
    file = CreateListedFile(path, mode, slot);
    if (!file.valid() && errno != EEXIST) break;
  }
  return file;
}

void Unlist(int slot) {
  if (slot < 0) return;
  // Fails only when the handler has taken the slot: the process is dying, the slot stays taken.
  int expected = kListed;
  gSlots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected, kFree);
}

void EraseLineOnFatalSignals(bool drawn) { gEraseLine.store(drawn); }

void RemoveListedFilesOnFatalSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveListedFilesAndDie;
  action.sa_mask = FatalSignalSet();  // one handler at a time
  for (int signal : kFatalSignals) {
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace k7
