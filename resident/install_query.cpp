#include "resident/install_query.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace calvora::resident {

namespace {

// A directory that already exists goes through the same checks as a new one: it must be ours and
// have no group or other bits. 0700 passes; 0755 leaves 055 and is refused.
bool PrivateDir(const std::string& dir, bool create, std::string* error) {
  if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = dir + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    if (error) *error = dir + " is not a private directory of this user";
    return false;
  }
  return true;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool Address(const std::string& path, sockaddr_un& addr) {
  // A path that just fills sun_path is refused too, so that the terminating zero fits.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

// Reads one line ending in '\n', waiting at most `timeoutMs` for each piece
// (-1: no limit). "" on a timeout, an overlong line or a closed peer.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  char ch;
  // 128 bytes and a newline are still a line; a 129th byte before the newline ends the loop and
  // gives "".
  while (line.size() <= kMaxLine) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    const ssize_t n = ::read(fd, &ch, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    if (ch == '\n') return line;
    line += ch;
  }
  return {};
}

bool WriteLine(int fd, const std::string& line) {
  const std::string out = line + "\n";  // at most kMaxLine: the socket's buffer holds it
  return ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(out.size());
}

// One request to the copy at `path`; its answer, or "" when none came.
std::string Ask(const std::string& path, const std::string& request, int timeoutMs) {
  sockaddr_un addr;
  if (!Address(path, addr)) return {};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsUs(fd) &&
      WriteLine(fd, request)) {
    reply = ReadLine(fd, timeoutMs);
  }
  ::close(fd);
  return reply;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr const char* kSocketPrefix = "calvora-tsr-";

// Sockets of copies that ended without removing theirs (killed): their
// process no longer exists.
void RemoveStaleSockets(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(kSocketPrefix, 0) != 0) continue;
    // strtol stops at the dot: "calvora-tsr-123.sock" gives 123. Signal 0 only probes, and just
    // ESRCH counts, since EPERM means that the process exists.
    const long pid = std::strtol(name.c_str() + std::strlen(kSocketPrefix), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      ::unlink((dir + "/" + name).c_str());
    }
  }
  ::closedir(d);
}

}  // namespace

std::string PrivateRuntimeDir(std::string* error) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // No reason is reported here because the fallback below is still to be tried.
  if (xdg && *xdg == '/' && PrivateDir(xdg, false, nullptr)) return xdg;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = base + "/calvora-" + std::to_string(::getuid());
  return PrivateDir(dir, true, error) ? dir : std::string();
}

std::optional<IdentificationRecord> FindResidentCopy(const std::string& name) {
  const char* path = std::getenv(kTsrVariable);
  if (!path || !*path) return std::nullopt;
  const std::string reply = Ask(path, "QUERY " + name, 2000);
  char got[kMaxLine + 1] = {};
  unsigned word = 0, entry = 0, messages = 0;
  // The 128 must stay equal to kMaxLine, which leaves room in got for the zero. %s ends at a
  // space, so a name with a space in it is never found.
  if (std::sscanf(reply.c_str(), "RECORD %128s %u %u %u", got, &word, &entry, &messages) != 4 ||
      name != got) {
    return std::nullopt;
  }
  IdentificationRecord r;
  r.name = got;
  r.word = static_cast<uint16_t>(word);
  r.entry = entry != 0;
  r.showSwapMessages = static_cast<uint8_t>(messages != 0);
  r.socketPath = path;
  return r;
}

uint8_t CallUnloadEntry(const IdentificationRecord& record) {
  if (!record.entry) return 0;
  // No time limit: the answer comes only after the unload callback has returned.
  const std::string reply = Ask(record.socketPath, "UNLOAD", -1);
  unsigned result = 0;
  // 3 means that no readable result came back, unlike the 0 of a record without an entry.
  if (std::sscanf(reply.c_str(), "RESULT %u", &result) != 1) return 3;
  return static_cast<uint8_t>(result);
}

bool SetShowSwapMessages(const IdentificationRecord& record, uint8_t value) {
  return Ask(record.socketPath, "SWAPMSG " + std::to_string(value ? 1 : 0), 2000) == "OK";
}

InstallServer::~InstallServer() { close(); }

bool InstallServer::open(const std::string& name, std::string* error) {
  const std::string dir = PrivateRuntimeDir(error);
  if (dir.empty()) return false;
  name_ = name;
  RemoveStaleSockets(dir);
  path_ = dir + "/" + kSocketPrefix + std::to_string(::getpid()) + ".sock";
  sockaddr_un addr;
  if (!Address(path_, addr)) {
    if (error) *error = "socket path too long: " + path_;
    return false;
  }
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  ::unlink(path_.c_str());  // a socket left by a copy with our pid that died
  const mode_t old = ::umask(0177);
  const bool bound = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(old);
  if (!bound || ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd_, 4) != 0) {
    if (error) *error = path_ + ": " + std::strerror(errno);
    close();
    return false;
  }
  timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  return true;
}

void InstallServer::close() {
  while (!connections_.empty()) dropConnection(0);
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  fd_ = -1;
  if (timer_ >= 0) ::close(timer_);
  timer_ = -1;
}

// Due when the oldest connection has been open kConnectionIdleMs (none:
// disarmed); connections are answered and closed long before, as a rule.
void InstallServer::armTimer() {
  if (timer_ < 0) return;
  itimerspec at{};
  if (!connections_.empty()) {
    const int64_t left = std::max<int64_t>(connections_.front().openedMs + connectionIdleMs - NowMs(), 1);
    at.it_value.tv_sec = static_cast<time_t>(left / 1000);
    at.it_value.tv_nsec = static_cast<long>(left % 1000) * 1000000;
  }
  ::timerfd_settime(timer_, 0, &at, nullptr);
}

void InstallServer::expire() {
  uint64_t ticks;
  (void)!::read(timer_, &ticks, sizeof ticks);
  dropIdleConnections(NowMs());
  armTimer();
}

void InstallServer::dropConnection(size_t index) {
  const int fd = connections_[index].fd;
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
  if (onConnectionClosed) onConnectionClosed(fd);
  ::close(fd);
}

void InstallServer::dropIdleConnections(int64_t nowMs) {
  while (!connections_.empty() && nowMs - connections_.front().openedMs >= connectionIdleMs) {
    dropConnection(0);
  }
}

void InstallServer::serve() {
  for (;;) {
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0) return;
    if (!PeerIsUs(c)) {
      ::close(c);
      continue;
    }
    dropIdleConnections(NowMs());
    if (connections_.size() >= kMaxConnections) dropConnection(0);
    connections_.push_back({c, NowMs(), {}});
    if (onConnectionOpened) onConnectionOpened(c);
    serveConnection(c);
    armTimer();
  }
}

void InstallServer::serveConnection(int fd) {
  size_t i = 0;
  while (i < connections_.size() && connections_[i].fd != fd) ++i;
  if (i == connections_.size()) return;
  char buf[kMaxLine + 1];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest comes later
    if (n <= 0) break;                                               // the client went
    std::string& line = connections_[i].line;
    line.append(buf, static_cast<size_t>(n));
    const size_t end = line.find('\n');
    if (end == std::string::npos) {
      if (line.size() > kMaxLine) break;
      continue;
    }
    if (end > kMaxLine) break;
    // Out of the list before the answer: the unload below closes the server
    // and its connections, and this one still gets its result.
    const std::string request = line.substr(0, end);
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    if (onConnectionClosed) onConnectionClosed(fd);
    WriteLine(fd, answer(request));
    ::close(fd);
    return;
  }
  dropConnection(i);
}

std::string InstallServer::answer(const std::string& request) {
  if (request.rfind("QUERY ", 0) == 0) {
    if (request.substr(6) != name_) return "NONE";
    return "RECORD " + name_ + " 1024 " + (onUnload ? "1" : "0") + " " + std::to_string(showSwapMessages);
  }
  if (request == "SWAPMSG 0" || request == "SWAPMSG 1") {
    showSwapMessages = request.back() == '1' ? 1 : 0;
    return "OK";
  }
  if (request == "UNLOAD") {
    // Runs within serve(), so other connections wait until the callback is done.
    const uint8_t result = onUnload ? onUnload() : 0;
    return "RESULT " + std::to_string(result);
  }
  return "ERROR";
}

}  // namespace calvora::resident
