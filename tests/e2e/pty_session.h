// An end-to-end test session: a built program started in a pseudo-terminal
// of a given size, typed at and clicked like a person would, its screen read
// back through a VirtualTerminal, its exit status collected.
//
// All reading happens inside the wait functions and the screen accessors'
// callers: pump() moves what the program wrote into the screen and answers its
// terminal queries. The destructor kills a program still running.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/virtual_terminal.h"

namespace calvora::e2e {

struct SessionOptions {
  int width = 80;
  int height = 25;
  std::string cwd;               // empty: the current directory
  std::vector<std::string> env;  // "NAME=value" (overrides), "NAME" (removes)
  int escdelay_ms = 25;          // given to the program as ESCDELAY
};

struct ExitStatus {
  int code = -1;   // exit code, or -1 when ended by a signal
  int signal = 0;  // the signal that ended it, or 0
  bool exited() const { return signal == 0; }
};

// The path of a program built in this build tree, or "" when it is not built.
std::string ProgramPath(const std::string& name);

class PtySession {
 public:
  // Before start() the screen is a blank 80x25 one and input goes nowhere.
  PtySession();
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts `program` with `args` (argv[1..]). False with a reason in `error`.
  bool start(const std::string& program, const std::vector<std::string>& args,
             const SessionOptions& options = {}, std::string* error = nullptr);

  // Input. press() takes key names ("Enter", "Alt+X", "Ctrl+F2", "a"); false for
  // an unknown name. After a lone Esc it waits out the Esc delay so the next key
  // is not read as Alt+key.
  bool press(std::string_view key);
  void type(std::string_view utf8_text);
  void sendBytes(std::string_view bytes);
  // Mouse at cell (x, y); false when the program has not turned reporting on.
  bool click(int x, int y, MouseButton button = MouseButton::Left);
  bool doubleClick(int x, int y);
  bool mouseDown(int x, int y, MouseButton button = MouseButton::Left);
  bool mouseUp(int x, int y, MouseButton button = MouseButton::Left);
  bool mouseMove(int x, int y);
  bool wheel(int x, int y, int direction);  // -1 up, +1 down
  // Resizes the terminal; the program gets SIGWINCH.
  void resize(int width, int height);

  // Waiting. Each returns false on timeout (or when the program ended without
  // the condition being met). The default bound is generous: it only ends a
  // failing wait, and a sanitizer build on a busy 2-core machine can take
  // several seconds to start a program.
  static constexpr int kWaitMs = 15000;
  bool waitForText(std::string_view utf8_text, int timeout_ms = kWaitMs);
  bool waitForNoText(std::string_view utf8_text, int timeout_ms = kWaitMs);
  // No output for quiet_ms.
  bool waitStable(int quiet_ms = 150, int timeout_ms = kWaitMs);
  // The exit status once the program has ended.
  std::optional<ExitStatus> waitExit(int timeout_ms = kWaitMs);
  bool running();

  // Reads what the program wrote so far into the screen (waits up to wait_ms
  // for the first byte). True when something came.
  bool pump(int wait_ms = 0);

  const VirtualTerminal& screen() const { return *vt_; }
  std::string text() const { return vt_->text(); }
  std::string row(int y) const { return vt_->row(y); }
  ScreenCell cell(int x, int y) const { return vt_->cell(x, y); }
  CursorInfo cursor() const { return vt_->cursor(); }
  pid_t pid() const { return pid_; }
  // Everything the program wrote, for diagnostics.
  const std::string& transcript() const { return transcript_; }
  void kill(int sig);
  // Closes the terminal's side, as when the user closes the window: the
  // program (the session leader) gets SIGHUP and reads EIO.
  void hangUp();

 private:
  bool reap(bool block);
  bool waitFor(int timeout_ms, const std::function<bool()>& done);

  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::unique_ptr<VirtualTerminal> vt_;
  SessionOptions options_;
  std::string transcript_;
};

}  // namespace calvora::e2e
