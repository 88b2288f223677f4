// The pseudo-terminal host: the user's shell on a new pseudo-terminal,
// relayed both ways to the real terminal until it ends, with the resident
// kernel on the keyboard and timer side.
//
// Design notes
// 1. States: not started -> relaying (start) -> popped up (popup: the
//    planner has the real terminal; the hosted program's output goes into
//    the mirror only) -> relaying -> ended (the shell is gone; run returns).
// 2. Output bytes go to the real terminal as they came and into the mirror;
//    input bytes go to the hosted side as they came, hot key sequences taken
//    out (HotKeyFilter).
// 3. Kernel mapping: the relay's output standing inside an escape sequence
//    or a UTF-8 character counts as InDOS (no pop-up); a tick every 55 ms is
//    the timer; a tick without output from the hosted program is DOS idle.
// 4. The window size of the real terminal is followed: the pseudo-terminal
//    gets it (its foreground programs get SIGWINCH) and the mirror too,
//    before any key typed after the resize is relayed.
// 5. The mirror is fed beside the relay (MirrorFeeder), after the bytes went
//    out; the relay counts as inside a sequence until the mirror has caught
//    up and stands between sequences.
// 6. One turn of the relay loop: one poll over a set rebuilt only when the
//    watches change, the clock read once after it, the shell looked for
//    (waitpid) only after SIGCHLD or the end of the hosted side. The timer
//    ticks only while a request is pending; it starts with a tick at the
//    moment the hot key is accepted, so the pop-up need not wait for a
//    tick of a timer that ran free.
// 7. While it waits the host keeps little: after a second without input or
//    output (and so after its start and each pop-up) the buffers of the
//    last burst, the program's code pages and the free heap go back
//    (TrimIdleMemory); what the relay needs comes back on its next turn.
// 8. A hang-up (of the real terminal, or SIGHUP) and SIGTERM belong to the
//    program's exit chain: the relay loop and, inside a pop-up, the
//    planner's own event loop act on them at their safe points. The host's
//    step in the chain gives the terminal its settings back and the hosted
//    shell its hang-up, whichever of the two loops runs.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resident/hot_key_filter.h"
#include "resident/mirror_feeder.h"
#include "resident/resident_kernel.h"

namespace calvora::resident {

inline constexpr int kTickMs = 55;
inline constexpr int kIdleTrimMs = 1000;

class PtyHost : public KernelPlatform {
 public:
  // `ttyFd`: the real terminal (kept open by the caller).
  PtyHost(int ttyFd, uint16_t hotKey, int escDelayMs);
  ~PtyHost() override;
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;

  // Starts `shell` (argv[0] is its path) on a new pseudo-terminal with the
  // real terminal's size and settings; the environment is ours plus `env`
  // ("NAME=value"). False with the reason in `error`.
  bool start(const std::string& shell, const std::vector<std::string>& env, std::string* error);
  // Relays until the shell ends; returns its exit status (0 when it ended
  // by a signal).
  int run();
  // Runs `body` with the real terminal handed over: the hosted program's
  // output is kept in the mirror meanwhile; afterwards the hosted screen is
  // painted again and the window size looked at.
  void popup(const std::function<void()>& body);
  // Watches `fd`: `onReadable` runs in the relay loop when it can be read.
  void watch(int fd, std::function<void()> onReadable);
  void unwatch(int fd);
  // Asks for a pop-up of kernel `slot` as the hot key does (the kernel
  // starts it at a safe tick: not inside an escape sequence). False when
  // one is pending already or pop-ups are not ready.
  bool requestPopup(int slot);
  // Milliseconds since the user last typed (to the hosted program).
  int64_t msSinceInput() const;
  // The hot key is no longer looked for (after an unload).
  void dropHotKey() {
    filter_.disable();
    hotKeyLive_ = false;
  }

  // The bytes that paint the hosted screen, once the mirror has caught up.
  std::string repaintHosted();
  int rows() const { return rows_; }
  ResidentKernel& kernel() { return kernel_; }
  const ResidentKernel& kernel() const { return kernel_; }
  // The mirror, for reading once it has caught up (syncMirror).
  ScreenMirror& mirror() { return feeder_->mirror(); }
  void syncMirror() { feeder_->sync(); }
  pid_t shellPid() const { return child_; }
  int ttyFd() const { return tty_; }

  // --- KernelPlatform ---
  uint8_t inDos() override { return feeder_->atGround() ? 0 : 1; }
  uint8_t criticalError() override { return 0; }

 private:
  enum class Read { Data, Empty, Closed };
  Read relayOutput(int64_t now);
  void relayInput(int64_t now);
  void tick(int64_t now);
  void followSize();
  void writeTty(std::string_view bytes);
  void writePty(std::string_view bytes);
  bool shellEnded();
  void takeSignals();
  void serveWatches();
  int pollTimeout(int64_t now) const;
  void drainDuringPopup(int stopFd);
  void installSignals();
  void trimIdle();
  void endForExit();

  int tty_;
  int master_ = -1;
  pid_t child_ = -1;
  int exitStatus_ = 0;
  bool ended_ = false;
  bool ttyGone_ = false;  // the real terminal hung up: not polled any more
  int exitStep_ = 0;      // our step in the exit chain while the shell runs
  static constexpr int kShellGoneWaitMs = 1000;
  bool childChanged_ = true;  // SIGCHLD came (or not yet looked): waitpid
  termios saved_{};
  bool raw_ = false;
  int rows_ = 24, cols_ = 80;
  uint16_t hotKey_;
  bool hotKeyLive_ = true;
  HotKeyFilter filter_;
  ResidentKernel kernel_;
  std::unique_ptr<MirrorFeeder> feeder_;
  int64_t nextTick_ = 0;
  int64_t lastOutput_ = 0;    // when the hosted program last wrote
  int64_t lastActivity_ = 0;  // the last input or output
  int64_t lastInput_ = 0;     // the last input
  bool trimDue_ = false;      // activity since the last TrimIdleMemory
  struct Watch {
    int fd;
    std::function<void()> onReadable;
  };
  std::vector<Watch> watches_;
  // master, real terminal, signal pipe, exit-signal pipe, then the watches
  static constexpr size_t kFixedFds = 4;
  std::vector<pollfd> fds_;
  bool fdsStale_ = true;
  static constexpr size_t kReadChunk = 65536;
  std::unique_ptr<char[]> readBuf_;  // made on the first read after a trim
};

}  // namespace calvora::resident
