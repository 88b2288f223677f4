// The controlling terminal as the program's screen, keyboard and mouse.
//
// open() puts the terminal in raw mode (no echo, no signals from keys: Ctrl+C
// and Ctrl+Z are keys), switches to the alternate screen, turns on mouse
// reporting (xterm 1000/1002 with SGR 1006) and modifyOtherKeys level 1.
// present() writes only the cells that changed since the last frame. poll()
// returns decoded input, resize notices, and MouseAuto events while a button
// is held.
//
// The terminal is restored (modes, cursor, main screen, termios) by close(),
// by the destructor, and on fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGQUIT, SIGSYS, SIGTRAP) before the signal goes on to the handler
// that was there before open() (or its default action). close() is a step of
// the exit chain while the terminal is open, so exit() and SIGHUP, SIGTERM and
// SIGINT (routed to the chain at open) restore it too; poll() is a safe point
// of the chain and wakes for those signals. SIGTSTP suspends (terminal
// restored) and SIGCONT resumes with a full redraw.
//
// States: closed -> open (open) -> suspended (suspend / SIGTSTP) -> open
// (resume / SIGCONT) -> closed (close). Only one Terminal is open at a time.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/cell_buffer.h"
#include "platform/terminal/input_event.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_tracker.h"
#include "platform/terminal/screen_mode.h"
#include "platform/terminal/screen_renderer.h"

#include <termios.h>

namespace calvora {

struct TerminalOptions {
  std::optional<ScreenMode> mode;  // nullopt: detectScreenMode()
  bool rows50 = false;             // ask the terminal for 50 rows (restored at close)
  bool mouse = true;
  std::optional<int> escdelay_ms;  // nullopt: $ESCDELAY, else 25
  std::optional<bool> utf8;        // nullopt: from the locale variables
  bool ctrl_l_redraws = true;      // Ctrl+L redraws the screen and is not delivered
  bool handle_signals = true;      // SIGWINCH, SIGTSTP/SIGCONT, fatal signals
  MouseTimings mouse_timings;
  int fd = -1;  // a terminal to use instead of /dev/tty (kept open)
};

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens the terminal. False with a readable reason in `error` when there is no
  // terminal, it is not a tty, or another Terminal is open.
  bool open(const TerminalOptions& options = {}, std::string* error = nullptr);
  // Restores the terminal as it was before open(). Safe to call twice.
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool isSuspended() const { return suspended_; }

  int width() const { return width_; }
  int height() const { return height_; }
  ScreenMode mode() const { return render_.mode; }
  bool utf8() const { return render_.utf8; }
  int fd() const { return fd_; }

  // Shows `screen`: the cells that differ from the last frame. A buffer of
  // another size than the last is drawn in full. The bytes go out with the
  // cursor, at the next setCursor(), flush(), poll() or suspend(), so that
  // present-then-place-the-cursor sends no cursor move twice.
  void present(const CellBuffer& screen);
  // Moves the cursor and sets its visibility and shape, and sends the frame.
  void setCursor(int x, int y, bool visible, CursorShape shape = CursorShape::Underline);
  // Sends what present() has prepared, with the cursor where it belongs.
  void flush();
  // Draws the last presented screen again in full, now.
  void redraw();
  // Makes the next present() draw everything.
  void invalidate() { have_shown_ = false; }

  // The next input: waits up to timeout_ms (-1: no limit, 0: no wait). nullopt
  // on timeout, after wake(), or while suspended.
  std::optional<InputEvent> poll(int timeout_ms);
  // Makes a waiting poll() return. Async-signal-safe and thread-safe.
  void wake();
  // Rings the terminal's bell (BEL), unless suspended.
  void bell();

  // Gives the terminal back (to a shell we run) / takes it again and redraws
  // the last screen. With keep_raw the terminal stays in raw mode while our
  // screen modes are undone, for a program that relays the bytes itself (a
  // terminal host); it is still restored in full on every way out.
  void suspend(bool keep_raw = false);
  void resume();

  KeyDecoder& decoder() { return decoder_; }
  MouseTracker& mouse() { return mouse_; }
  // Total bytes written to the terminal since open().
  uint64_t bytesWritten() const { return bytes_written_; }

  // Restores the open terminal from a signal handler: async-signal-safe, does
  // nothing when no terminal is open.
  static void emergencyRestore() noexcept;

 private:
  bool enterScreen();
  void updateRestoreBytes();
  void leaveScreen(bool keep_raw = false);
  void writeAll(const std::string& bytes);
  void hangUp();
  void readSize();
  void readInput(int64_t now);
  bool drainWakePipe();
  void onResize();
  void onStop();
  void onContinue();
  bool waitInput(int timeout_ms);
  void collect(int64_t now);
  int nextTimeout(int timeout_ms, int64_t start, int64_t now) const;

  TerminalOptions options_;
  RenderOptions render_;
  int fd_ = -1;
  bool own_fd_ = false;
  bool suspended_ = false;
  bool hung_up_ = false;
  bool skip_cont_ = false;
  bool frame_pending_ = false;  // out_ holds cells still to be sent
  int wake_pipe_[2] = {-1, -1};
  int exit_step_ = 0;  // close() in the exit chain while open
  termios saved_termios_{};
  int width_ = 80, height_ = 25;
  int saved_width_ = 0, saved_height_ = 0;  // size before a 50-row request
  CellBuffer shown_;
  bool have_shown_ = false;
  CursorState cursor_;
  TerminalScreenState screen_state_;
  KeyDecoder decoder_;
  MouseTracker mouse_;
  std::deque<InputEvent> queue_;
  uint64_t bytes_written_ = 0;
  std::string out_;
};

}  // namespace calvora
