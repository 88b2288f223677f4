/*
 * Runs a program on the slave side of a pseudo-terminal and plays its terminal from the master
 * side. start forks, and runChild makes the slave the child's controlling terminal before exec.
 * pump is the one place that reads the master: it feeds the bytes to vt_ and the transcript and
 * sends back vt_'s replies, and the wait functions call it in a loop. Input goes through
 * sendBytes, which pumps too when the terminal is full. reap stores the exit status once in
 * status_, which running, waitExit, kill and the destructor rely on.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/temp_dir.h"

extern char** environ;

namespace calvora::e2e {
namespace {

// A steady clock, so a change of the system time neither cuts nor stretches a wait.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string envName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: ours, without what describes our own terminal,
// then a UTF-8 xterm, then the caller's settings.
// A configuration home of the harness's own, with the planner's reminders
// off: a session sees neither the user's configuration file nor a reminder
// box over what it types, unless it names an XDG_CONFIG_HOME itself.
const std::string& QuietConfigHome() {
  static const TempDir dir;
  // The initializer of a static runs once, so the file is written by the first session and shared
  // by later ones in this process.
  static const bool written = [] {
    std::filesystem::create_directories(dir / "calvora");
    std::ofstream(dir / "calvora/calvora.conf") << "[reminders]\nenabled = no\n";
    return true;
  }();
  (void)written;
  return dir.path();
}

std::vector<std::string> childEnv(const SessionOptions& o) {
  static const char* const kDrop[] = {"TERM",     "COLORTERM", "NO_COLOR", "LANG",     "LC_ALL",
                                      "LC_CTYPE", "COLUMNS",   "LINES",    "ESCDELAY", "CALVORA_TSR"};
  std::map<std::string, std::string> env;
  // Keyed by name with the whole "NAME=value" as the value, so a later setting replaces an earlier
  // one and each name comes out once.
  for (char** e = environ; e && *e; ++e) {
    std::string s = *e;
    env[envName(s)] = s;
  }
  for (const char* d : kDrop) env.erase(d);
  env["TERM"] = "TERM=xterm-256color";
  env["LANG"] = "LANG=C.UTF-8";
  env["ESCDELAY"] = "ESCDELAY=" + std::to_string(o.escdelay_ms);
  env["XDG_CONFIG_HOME"] = "XDG_CONFIG_HOME=" + QuietConfigHome();
  // Applied last, so the caller wins even over the settings above: "TERM=vt100" replaces the
  // entry, a bare "TERM" removes it.
  for (const auto& s : o.env) {
    if (s.find('=') == std::string::npos)
      env.erase(s);
    else
      env[envName(s)] = s;
  }
  std::vector<std::string> out;
  for (auto& [k, v] : env) out.push_back(v);
  return out;
}

// The pointers lead into the strings of v, which must stay alive and unchanged until exec. execve
// needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  for (auto& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// After fork: only async-signal-safe calls until exec.
[[noreturn]] void runChild(const char* slave_path, int master, int err_pipe, const char* cwd,
                           char* const* argv, char* const* envp) {
  // Only a session leader without a controlling terminal can take one, so setsid must come before
  // TIOCSCTTY.
  setsid();
  int slave = ::open(slave_path, O_RDWR);
  if (slave < 0) goto fail;
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  // A slave numbered 0 to 2 is itself one of the standard streams and must stay open.
  if (slave > 2) ::close(slave);
  ::close(master);
  // Ignored signals and the blocked mask survive exec, so both are reset; otherwise the program
  // would inherit the test runner's.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  // Done before execve, so a relative program path is looked up from cwd. execve does not search
  // PATH.
  if (cwd[0] != '\0' && chdir(cwd) != 0) goto fail;
  execve(argv[0], argv, envp);
// The pipe closes on a successful exec, so start reads either this errno or the end of the pipe.
fail:
  int e = errno;
  ssize_t r = ::write(err_pipe, &e, sizeof e);
  (void)r;
  _exit(127);
}

std::string findInTree(const std::filesystem::path& root, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto opts = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(root, opts, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_directory(ec)) {
      // Programs sit at most a few folders down; object and fuzz corpus
      // folders hold thousands of files.
      std::string dir = it->path().filename().string();
      // Folders at depth 3 are not entered: root/a/b/c/prog can be found, root/a/b/c/d/prog
      // cannot.
      if (dir == "CMakeFiles" || dir.starts_with("corpus_") || it.depth() >= 3) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (it->path().filename() != name || !it->is_regular_file(ec)) continue;
    if (::access(it->path().c_str(), X_OK) == 0) return it->path().string();
  }
  return "";
}

}  // namespace

std::string ProgramPath(const std::string& name) {
  static std::mutex mu;
  static std::map<std::string, std::string> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(name);
  // A failed search is cached as "" too, so a program built later is not seen by this process.
  if (it != cache.end()) return it->second;
  std::string root;
#ifdef CALVORA_BUILD_DIR
  root = CALVORA_BUILD_DIR;
#endif
  // The environment variable wins over the directory compiled in.
  if (const char* e = std::getenv("CALVORA_BUILD_DIR")) root = e;
  std::string found = root.empty() ? "" : findInTree(root, name);
  cache[name] = found;
  return found;
}

PtySession::PtySession() : vt_(std::make_unique<VirtualTerminal>(80, 25)) {}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    // Waits after the SIGKILL so that no zombie is left behind.
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
}

bool PtySession::start(const std::string& program, const std::vector<std::string>& args,
                       const SessionOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return false;
  };
  if (pid_ > 0) return fail("a session is already started");
  options_ = options;
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    return fail(std::string("no pseudo-terminal: ") + std::strerror(errno));
  }
  std::string slave_path = ptsname(master_);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.width);
  ws.ws_row = static_cast<unsigned short>(options.height);
  // Set before the fork, so the program finds the right size at its first query.
  ioctl(master_, TIOCSWINSZ, &ws);
  vt_ = std::make_unique<VirtualTerminal>(options.width, options.height);

  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env_s = childEnv(options);
  std::vector<char*> argv = pointers(argv_s), envp = pointers(env_s);
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  pid_t pid = fork();
  if (pid < 0) {
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    return fail(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0)
    runChild(slave_path.c_str(), master_, err_pipe[1], options.cwd.c_str(), argv.data(), envp.data());
  ::close(err_pipe[1]);
  pid_ = pid;
  int child_errno = 0;
  ssize_t n;
  // Blocks until the child has called exec or failed: 0 bytes mean it runs, more mean the errno
  // from runChild.
  do n = ::read(err_pipe[0], &child_errno, sizeof child_errno);
  while (n < 0 && errno == EINTR);
  ::close(err_pipe[0]);
  if (n > 0) {
    reap(true);
    pid_ = -1;
    return fail("cannot start " + program + ": " + std::strerror(child_errno));
  }
  // pump and sendBytes count on a master that does not block: a full terminal must give EAGAIN,
  // not hang the test.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PtySession::pump(int wait_ms) {
  if (master_ < 0) {
    if (wait_ms > 0) ::usleep(static_cast<useconds_t>(wait_ms) * 1000);  // hung up: nothing comes
    return false;
  }
  bool got = false;
  char buf[16384];
  pollfd p{master_, POLLIN, 0};
  int wait = wait_ms;
  while (::poll(&p, 1, wait) > 0) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program and its children closed the terminal
    std::string_view bytes(buf, static_cast<size_t>(n));
    transcript_.append(bytes);
    vt_->feed(bytes);
    got = true;
    // Only the first poll waits; later ones just drain what is already there.
    wait = 0;
  }
  std::string replies = vt_->takeReplies();
  if (!replies.empty()) sendBytes(replies);
  return got;
}

void PtySession::sendBytes(std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // An ended program will never make room, so without this check the loop would not finish.
      if (!running()) return;
      pump(10);  // the program is busy writing: read it so it can read us
    } else {
      return;
    }
  }
}

bool PtySession::press(std::string_view key) {
  std::string bytes;
  if (!vt_->keyBytes(key, bytes)) return false;
  sendBytes(bytes);
  if (bytes == "\x1b") {
    // With the default of 25 ms this is 25 * 2 + 30 = 80 ms. Pumping instead of sleeping keeps the
    // screen current.
    int64_t until = nowMs() + options_.escdelay_ms * 2 + 30;
    while (nowMs() < until) pump(static_cast<int>(until - nowMs()));
  }
  return true;
}

void PtySession::type(std::string_view utf8_text) { sendBytes(vt_->textBytes(utf8_text)); }

bool PtySession::mouseDown(int x, int y, MouseButton button) {
  std::string b = vt_->mouseBytes(x, y, button, true);
  sendBytes(b);
  return !b.empty();
}

bool PtySession::mouseUp(int x, int y, MouseButton button) {
  std::string b = vt_->mouseBytes(x, y, button, false);
  sendBytes(b);
  return !b.empty();
}

bool PtySession::click(int x, int y, MouseButton button) {
  bool down = mouseDown(x, y, button);
  // mouseUp stands first so that the release is sent whatever mouseDown returned.
  return mouseUp(x, y, button) && down;
}

bool PtySession::doubleClick(int x, int y) { return click(x, y) && click(x, y); }

bool PtySession::mouseMove(int x, int y) {
  std::string b = vt_->mouseMoveBytes(x, y);
  sendBytes(b);
  return !b.empty();
}

bool PtySession::wheel(int x, int y, int direction) {
  return mouseDown(x, y, direction < 0 ? MouseButton::WheelUp : MouseButton::WheelDown);
}

void PtySession::resize(int width, int height) {
  // Output already written was laid out for the old size and must reach vt_ before it changes. vt_
  // is then resized ahead of the ioctl, so the redraw meets the new size.
  pump();
  vt_->resize(width, height);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(width);
  ws.ws_row = static_cast<unsigned short>(height);
  ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtySession::reap(bool block) {
  // waitpid can collect a child only once, so later calls answer from status_.
  if (status_) return true;
  if (pid_ <= 0) return false;
  int st = 0;
  pid_t r;
  do r = waitpid(pid_, &st, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  ExitStatus s;
  if (WIFEXITED(st)) s.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) s.signal = WTERMSIG(st);
  status_ = s;
  return true;
}

bool PtySession::running() { return pid_ > 0 && !reap(false); }

bool PtySession::waitFor(int timeout_ms, const std::function<bool()>& done) {
  int64_t until = nowMs() + timeout_ms;
  for (;;) {
    if (done()) return true;
    int64_t left = until - nowMs();
    if (left <= 0) return false;
    // Asked before pump, so what the program wrote just before ending is still read; only then
    // does done() get its last say.
    bool alive = running();
    bool got = pump(static_cast<int>(std::min<int64_t>(left, 20)));
    if (!alive && !got) return done();
  }
}

bool PtySession::waitForText(std::string_view utf8_text, int timeout_ms) {
  return waitFor(timeout_ms, [&] { return vt_->find(utf8_text).has_value(); });
}

bool PtySession::waitForNoText(std::string_view utf8_text, int timeout_ms) {
  return waitFor(timeout_ms, [&] { return !vt_->find(utf8_text).has_value(); });
}

bool PtySession::waitStable(int quiet_ms, int timeout_ms) {
  int64_t until = nowMs() + timeout_ms;
  for (;;) {
    int64_t left = until - nowMs();
    if (left <= 0) return false;
    // Any output starts the quiet time over: with 150 ms, bytes arriving at 100 ms move the
    // earliest success to about 250 ms.
    if (!pump(static_cast<int>(std::min<int64_t>(left, quiet_ms)))) return nowMs() <= until;
  }
}

std::optional<ExitStatus> PtySession::waitExit(int timeout_ms) {
  if (pid_ <= 0) return status_;
  if (!waitFor(timeout_ms, [&] { return !running(); })) return std::nullopt;
  // Reads the last output, so the screen and transcript are complete when the status is returned.
  while (pump(10)) {}
  return status_;
}

void PtySession::hangUp() {
  if (master_ >= 0) ::close(master_);
  // From here on pump only sleeps and sendBytes drops its input; waitExit can still collect the
  // status.
  master_ = -1;
}

void PtySession::kill(int sig) {
  // Once the status is collected, the pid may belong to another process.
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

}  // namespace calvora::e2e
