// The resident host against its peers, in one run: relay throughput of a
// large `cat` (shell-like text and curses-style output, 80x24 and 200x50),
// CPU per MB, resident memory while idle, the latency a keystroke gains, and
// the hot key to a complete planner screen and back.
//
// Usage: resident_bench [megabytes=200] [path of calvora]
// (the times from the hot key include the 150 ms of quiet that end them:
// they are measured to the last byte before it)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "resident/pty_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kEnd = "__BENCH_END__";

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Scratch() {
  char dir[] = "/tmp/calvora-bench-XXXXXX";
  return ::mkdtemp(dir) ? dir : "/tmp";
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0700);
}

// Shell-like text: listings with colours, as `ls -l --color` writes them.
void MakeText(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string line;
  size_t n = 0;
  for (uint32_t i = 0; n < bytes; ++i) {
    line = "-rw-r--r-- 1 user user " + std::to_string(1000 + i % 90000) + " Dec 20 18:0" +
           std::to_string(i % 10) + " \x1b[01;3" + std::to_string(1 + i % 6) + "mfile-" + std::to_string(i) +
           ".txt\x1b[0m some words of a line\n";
    out << line;
    n += line.size();
  }
}

// Curses-style output: full-screen frames of cursor moves, colours, erases.
void MakeCurses(const std::string& path, size_t bytes, int rows, int cols) {
  std::ofstream out(path, std::ios::binary);
  size_t n = 0;
  for (uint32_t f = 0; n < bytes; ++f) {
    std::string frame = "\x1b[H";
    for (int r = 1; r <= rows; ++r) {
      frame += "\x1b[" + std::to_string(r) + ";1H\x1b[3" + std::to_string((r + f) % 8) + ";4" +
               std::to_string((r * 3 + f) % 8) + "m";
      const int w = std::min(cols - 1, 60);
      for (int c = 0; c < w; ++c) frame += static_cast<char>('a' + (c + r + f) % 26);
      frame += "\x1b[0m\x1b[K";
    }
    out << frame;
    n += frame.size();
  }
}

struct Spawned {
  pid_t pid = -1;
  int master = -1;
};

// Runs `child` on a new pseudo-terminal of the given size, as its session.
Spawned Spawn(int rows, int cols, const std::function<void()>& child) {
  Spawned s;
  s.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(s.master);
  ::unlockpt(s.master);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(s.master, TIOCSWINSZ, &ws);
  const std::string slaveName = ::ptsname(s.master);
  s.pid = ::fork();
  if (s.pid == 0) {
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    ::close(s.master);
    ::setenv("TERM", "xterm-256color", 1);
    child();
    ::_exit(127);
  }
  return s;
}

// Reads the master until `marker` came (true) or `timeoutS` passed.
bool ReadUntil(int master, const std::string& marker, double timeoutS, uint64_t* total = nullptr) {
  const auto start = Clock::now();
  std::string tail;
  char buf[65536];
  while (Seconds(start, Clock::now()) < timeoutS) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return false;
    if (total) *total += static_cast<uint64_t>(n);
    tail.append(buf, static_cast<size_t>(n));
    if (tail.find(marker) != std::string::npos) return true;
    if (tail.size() > 4 * marker.size()) tail.erase(0, tail.size() - 2 * marker.size());
  }
  return false;
}

// A relay without anything else: the floor for every host.
[[noreturn]] void BareRelay(const std::string& script) {
  const int m = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(m);
  ::unlockpt(m);
  winsize ws{};
  ::ioctl(0, TIOCGWINSZ, &ws);
  ::ioctl(m, TIOCSWINSZ, &ws);
  const std::string name = ::ptsname(m);
  termios raw{};
  ::tcgetattr(0, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(0, TCSANOW, &raw);
  if (::fork() == 0) {
    ::setsid();
    const int s = ::open(name.c_str(), O_RDWR);
    ::ioctl(s, TIOCSCTTY, 0);
    ::dup2(s, 0);
    ::dup2(s, 1);
    ::dup2(s, 2);
    ::execl(script.c_str(), script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  char buf[65536];
  for (;;) {
    pollfd p[2] = {{m, POLLIN, 0}, {0, POLLIN, 0}};
    ::poll(p, 2, -1);
    if (p[0].revents) {
      const ssize_t n = ::read(m, buf, sizeof buf);
      if (n <= 0) ::_exit(0);
      for (ssize_t done = 0; done < n;) done += std::max<ssize_t>(0, ::write(1, buf + done, n - done));
    }
    if (p[1].revents) {
      const ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) ::_exit(0);
      (void)!::write(m, buf, static_cast<size_t>(n));
    }
  }
}

struct Peer {
  std::string name;
  std::function<void(const std::string& script)> exec;  // runs in the child
  std::function<void()> stop;                           // after a run
};

std::vector<Peer> Peers(const std::string& dir) {
  std::vector<Peer> peers;
  peers.push_back({"calvora host",
                   [](const std::string& script) {
                     calvora::resident::PtyHost host(0, 0x080F, 25);
                     std::string why;
                     if (!host.start(script, {}, &why)) ::_exit(1);
                     ::_exit(host.run());
                   },
                   [] {}});
  peers.push_back({"bare relay", [](const std::string& script) { BareRelay(script); }, [] {}});
  if (Have("tmux")) {
    peers.push_back({"tmux",
                     [](const std::string& script) {
                       ::execlp("tmux", "tmux", "-L", "calvora-bench", "-f", "/dev/null", "new-session",
                                script.c_str(), static_cast<char*>(nullptr));
                     },
                     [] { (void)!std::system("tmux -L calvora-bench kill-server >/dev/null 2>&1"); }});
  }
  if (Have("dtach")) {
    const std::string sock = dir + "/dtach.sock";
    peers.push_back({"dtach",
                     [sock](const std::string& script) {
                       ::execlp("dtach", "dtach", "-c", sock.c_str(), "-z", "-r", "none", script.c_str(),
                                static_cast<char*>(nullptr));
                     },
                     [sock] {
                       (void)!std::system(("pkill -f 'dtach -c " + sock + "' >/dev/null 2>&1").c_str());
                       ::unlink(sock.c_str());
                     }});
  }
  return peers;
}

void Finish(Spawned& s, const Peer& peer) {
  peer.stop();
  ::kill(-s.pid, SIGHUP);
  ::kill(s.pid, SIGHUP);
  // Drain so that nothing blocks on a full terminal while it ends.
  bool reaped = false;
  for (int i = 0; i < 100 && !reaped; ++i) {
    reaped = ::waitpid(s.pid, nullptr, WNOHANG) == s.pid;
    char buf[65536];
    pollfd p{s.master, POLLIN, 0};
    if (!reaped && ::poll(&p, 1, 20) > 0) (void)!::read(s.master, buf, sizeof buf);
  }
  if (!reaped) {
    ::kill(s.pid, SIGKILL);
    ::waitpid(s.pid, nullptr, 0);
  }
  ::close(s.master);
}

double ChildCpu() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Throughput {
  double mbs = 0, cpuPerMb = 0;
  bool ok = false;
};

Throughput RunCat(const Peer& peer, const std::string& script, double mb, int rows, int cols) {
  Throughput t;
  const double cpu0 = ChildCpu();
  const auto start = Clock::now();
  Spawned s = Spawn(rows, cols, [&] { peer.exec(script); });
  t.ok = ReadUntil(s.master, kEnd, 300);
  const double secs = Seconds(start, Clock::now());
  Finish(s, peer);
  t.mbs = mb / secs;
  t.cpuPerMb = (ChildCpu() - cpu0) / mb;  // the tmux server and the dtach master are not our children
  return t;
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long kb = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) kb = std::atol(line.c_str() + 6);
  }
  return kb;
}

pid_t ServerPid(const Peer& peer, pid_t child, const std::string& dir) {
  std::string cmd;
  if (peer.name == "tmux") cmd = "tmux -L calvora-bench display-message -p '#{pid}' 2>/dev/null";
  if (peer.name == "dtach") cmd = "pgrep -f 'dtach -c " + dir + "/dtach.sock' | head -1";
  if (cmd.empty()) return child;
  FILE* p = ::popen(cmd.c_str(), "r");
  long pid = child;
  if (p && std::fscanf(p, "%ld", &pid) != 1) pid = child;
  if (p) ::pclose(p);
  return static_cast<pid_t>(pid);
}

// Idle memory of the host and the median round trip of a key echoed by the
// hosted program.
void IdleAndLatency(const Peer& peer, const std::string& script, const std::string& dir, long* rss,
                    double* latencyUs) {
  Spawned s = Spawn(24, 80, [&] { peer.exec(script); });
  ReadUntil(s.master, "READY", 10);
  ::usleep(500000);
  *rss = RssKb(ServerPid(peer, s.pid, dir));
  std::vector<double> us;
  char buf[4096];
  for (int i = 0; i < 300; ++i) {
    const auto t0 = Clock::now();
    (void)!::write(s.master, "x", 1);
    for (;;) {
      pollfd p{s.master, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = ::read(s.master, buf, sizeof buf);
      if (n <= 0 || std::memchr(buf, 'x', static_cast<size_t>(n))) break;
    }
    us.push_back(Seconds(t0, Clock::now()) * 1e6);
  }
  std::sort(us.begin(), us.end());
  *latencyUs = us[us.size() / 2];
  Finish(s, peer);
}

// Seconds from `t0` to the last byte that came before `quietMs` without
// output, once `mustSee` has come; -1 when it never came.
double UntilQuiet(int master, Clock::time_point t0, const std::string& mustSee, int quietMs = 150) {
  std::string seen;
  Clock::time_point last = t0;
  bool found = mustSee.empty();
  char buf[65536];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, found ? quietMs : 10000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    last = Clock::now();
    if (!found) {
      seen.append(buf, static_cast<size_t>(n));
      found = seen.find(mustSee) != std::string::npos;
    }
  }
  return found ? Seconds(t0, last) : -1;
}

// The hot key to a complete planner screen, and back to the hosted screen.
void HotKeyTimes(const std::string& planner, const std::string& dir) {
  if (planner.empty() || ::access(planner.c_str(), X_OK) != 0) {
    std::printf("\nhot key: no planner given\n");
    return;
  }
  Spawned s = Spawn(25, 80, [&] {
    ::chdir(dir.c_str());
    ::setenv("SHELL", "/bin/sh", 1);
    ::setenv("PS1", "$ ", 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::unsetenv("CALVORA_TSR");
    ::execl(planner.c_str(), planner.c_str(), static_cast<char*>(nullptr));
  });
  UntilQuiet(s.master, Clock::now(), "Go Resident");
  (void)!::write(s.master, "\r", 1);
  UntilQuiet(s.master, Clock::now(), "$ ");
  std::vector<double> up, back;
  for (int i = 0; i < 10; ++i) {
    auto t0 = Clock::now();
    (void)!::write(s.master, "\x1b\t", 2);
    up.push_back(UntilQuiet(s.master, t0, "Help") * 1e3);
    t0 = Clock::now();
    (void)!::write(s.master, "\x1bx", 2);
    back.push_back(UntilQuiet(s.master, t0, "$ ") * 1e3);
  }
  std::sort(up.begin(), up.end());
  std::sort(back.begin(), back.end());
  std::printf("\nhot key to a complete planner screen: %.1f ms (median of 10; goal < 30)\n", up[5]);
  std::printf("back to the exact hosted screen:      %.1f ms (median of 10; goal < 10)\n", back[5]);
  (void)!::write(s.master, "exit\r", 5);
  Peer none{"", nullptr, [] {}};
  Finish(s, none);
}

}  // namespace

int main(int argc, char** argv) {
  const double mb = argc > 1 ? std::atof(argv[1]) : 200;
  const std::string dir = Scratch();
  const size_t bytes = static_cast<size_t>(mb * 1e6);
  std::printf("resident host benchmark: %.0f MB per run\n\n", mb);
  struct Size {
    int rows, cols;
  } sizes[] = {{24, 80}, {50, 200}};
  const std::vector<Peer> peers = Peers(dir);
  std::printf("%-14s %-8s %-7s %10s %10s\n", "host", "content", "size", "MB/s", "CPU s/MB");
  std::vector<std::vector<double>> rates(peers.size());
  for (const Size& z : sizes) {
    const std::string text = dir + "/text", curses = dir + "/curses";
    MakeText(text, bytes);
    MakeCurses(curses, bytes, z.rows, z.cols);
    for (const auto& [content, file] : {std::pair{"text", text}, std::pair{"curses", curses}}) {
      const std::string script = dir + "/cat.sh";
      WriteScript(script, "cat '" + file + "'; printf '\\n" + std::string(kEnd) + "\\n'; sleep 1");
      for (size_t i = 0; i < peers.size(); ++i) {
        const Throughput t = RunCat(peers[i], script, mb, z.rows, z.cols);
        rates[i].push_back(t.mbs);
        std::printf("%-14s %-8s %3dx%-3d %10.1f %10.4f%s\n", peers[i].name.c_str(), content, z.cols, z.rows,
                    t.mbs, t.cpuPerMb, t.ok ? "" : "  (end not seen)");
        std::fflush(stdout);
      }
    }
    ::unlink(text.c_str());
    ::unlink(curses.c_str());
  }
  std::printf("\n%-14s %12s %14s\n", "host", "idle RSS KB", "key echo us");
  const std::string echo = dir + "/echo.sh";
  WriteScript(echo, "stty raw -echo; printf READY; exec cat");
  std::vector<double> latency(peers.size());
  for (size_t i = 0; i < peers.size(); ++i) {
    long rss = 0;
    IdleAndLatency(peers[i], echo, dir, &rss, &latency[i]);
    std::printf("%-14s %12ld %14.0f\n", peers[i].name.c_str(), rss, latency[i]);
  }
  // The floor: the program straight on the pseudo-terminal.
  Peer direct{"no host", [](const std::string& s) { ::execl(s.c_str(), s.c_str(), nullptr); }, [] {}};
  long rss = 0;
  double base = 0;
  IdleAndLatency(direct, echo, dir, &rss, &base);
  std::printf("%-14s %12s %14.0f\n\nratios (same run):\n", "no host", "-", base);
  for (size_t i = 1; i < peers.size(); ++i) {
    std::printf("  calvora host / %-10s", peers[i].name.c_str());
    for (size_t k = 0; k < rates[0].size(); ++k) std::printf(" %5.2f", rates[0][k] / rates[i][k]);
    std::printf("   added latency %+.0f us vs %+.0f us\n", latency[0] - base, latency[i] - base);
  }
  std::printf("  calvora host added latency: %+.0f us\n", latency[0] - base);
  HotKeyTimes(argc > 2 ? argv[2] : "", dir);
  (void)!std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
