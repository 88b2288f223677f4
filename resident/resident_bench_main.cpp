// The resident host against its peers, in one run: relay throughput of a
// large `cat` (shell-like text and curses-style output, 80x24 and 200x50),
// CPU per MB, resident memory while idle, the latency a keystroke gains, the
// hot key to a complete planner screen and back, and the screen mirror's own
// speed beside the emulator's screen layer.
//
// Usage: resident_bench [sections] [megabytes=200] [path of calvora]
//                       [path of an earlier calvora]
//   sections: all (the default) or a comma list of throughput, latency,
//   hotkey, mirror; the planner defaults to the calvora of this build tree;
//   an earlier build given last runs beside it as "calvora before".
// The peers: the calvora executable itself (as users run it: the script is
// its shell), its host code in this process, a bare relay, tmux, screen and
// dtach; each one's server is ended by the process id it reported.
// (the times from the hot key include the 150 ms of quiet that end them:
// they are measured to the last byte before it)
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "resident/pty_host.h"
#include "resident/screen_mirror.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kEnd = "__BENCH_END__";
constexpr const char* kReady = "__BENCH_READY__";
constexpr long kRssGoalKb = 2560;
// Idle: this long without input or output (the host gives memory back
// after a quiet second).
constexpr useconds_t kIdleUs = 1500000;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteFile(const std::string& path, const std::string& body, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary) << body;
  ::chmod(path.c_str(), mode);
}

void WriteScript(const std::string& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body + "\n", 0700);
}

// Shell-like text: listings with colours, as `ls -l --color` writes them.
std::string TextContent(size_t bytes) {
  std::string out;
  out.reserve(bytes + 256);
  for (uint32_t i = 0; out.size() < bytes; ++i) {
    out += "-rw-r--r-- 1 user user " + std::to_string(1000 + i % 90000) + " Dec 20 18:0" +
           std::to_string(i % 10) + " \x1b[01;3" + std::to_string(1 + i % 6) + "mfile-" + std::to_string(i) +
           ".txt\x1b[0m some words of a line\n";
  }
  return out;
}

// Curses-style output: full-screen frames of cursor moves, colours, erases.
std::string CursesContent(size_t bytes, int rows, int cols) {
  std::string out;
  out.reserve(bytes + 16384);
  for (uint32_t f = 0; out.size() < bytes; ++f) {
    out += "\x1b[H";
    for (int r = 1; r <= rows; ++r) {
      out += "\x1b[" + std::to_string(r) + ";1H\x1b[3" + std::to_string((r + f) % 8) + ";4" +
             std::to_string((r * 3 + f) % 8) + "m";
      const int w = std::min(cols - 1, 60);
      for (int c = 0; c < w; ++c) out += static_cast<char>('a' + (c + r + f) % 26);
      out += "\x1b[0m\x1b[K";
    }
  }
  return out;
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

// Reads the master until `marker` came (true) or `timeoutS` passed; `after`
// gets what followed the marker in the same read.
bool ReadUntil(int master, const std::string& marker, double timeoutS, std::string* after = nullptr) {
  const auto start = Clock::now();
  std::string tail;
  char buf[65536];
  while (Seconds(start, Clock::now()) < timeoutS) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return false;
    tail.append(buf, static_cast<size_t>(n));
    const size_t at = tail.find(marker);
    if (at != std::string::npos) {
      if (after) *after = tail.substr(at + marker.size());
      return true;
    }
    if (tail.size() > 4 * marker.size()) tail.erase(0, tail.size() - 2 * marker.size());
  }
  return false;
}

// The process id written after a marker (" <pid>"), or `fallback`.
pid_t PidAfter(const std::string& text, pid_t fallback) {
  const long pid = std::atol(text.c_str());
  return pid > 0 ? static_cast<pid_t>(pid) : fallback;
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

// Ends a server this run started (the parent of the hosted script, which a
// daemonising host no longer has as our child) by its process id, and waits
// until it is gone.
void EndServer(pid_t server, pid_t client) {
  if (server <= 0 || server == client) return;
  ::kill(server, SIGTERM);
  for (int i = 0; i < 200 && ::kill(server, 0) == 0; ++i) ::usleep(10000);
  if (::kill(server, 0) == 0) ::kill(server, SIGKILL);
}

struct Peer {
  std::string name;
  std::function<void(const std::string& script)> exec;   // runs in the child
  std::function<void(int master)> attach;                // the parent, after the start (may be empty)
  std::function<void(pid_t server, pid_t client)> stop;  // after a run
};

// The calvora this build made, as a user runs it: the hosted "shell" is the
// script; the go-resident question is answered with Enter.
Peer PlannerPeer(const std::string& name, const std::string& planner, const std::string& dir) {
  const std::string data = dir + "/" + name + "-data";
  ::mkdir(data.c_str(), 0700);
  return {name,
          [planner, data, dir](const std::string& script) {
            if (::chdir(data.c_str()) != 0) ::_exit(126);
            ::setenv("SHELL", script.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            ::unsetenv("CALVORA_TSR");
            ::execl(planner.c_str(), planner.c_str(), static_cast<char*>(nullptr));
          },
          [](int master) {
            if (ReadUntil(master, "Go Resident", 10)) {
              ::usleep(100000);
              (void)!::write(master, "\r", 1);
            }
          },
          EndServer};
}

std::vector<Peer> Peers(const std::string& dir, const std::string& planner, const std::string& earlier) {
  std::vector<Peer> peers;
  if (!planner.empty() && ::access(planner.c_str(), X_OK) == 0)
    peers.push_back(PlannerPeer("calvora", planner, dir));
  if (!earlier.empty() && ::access(earlier.c_str(), X_OK) == 0) {
    peers.push_back(PlannerPeer("calvora before", earlier, dir));
  }
  peers.push_back({"calvora host",
                   [](const std::string& script) {
                     calvora::resident::PtyHost host(0, 0x080F, 25);
                     std::string why;
                     if (!host.start(script, {}, &why)) ::_exit(1);
                     ::_exit(host.run());
                   },
                   nullptr, EndServer});
  peers.push_back({"bare relay", [](const std::string& script) { BareRelay(script); }, nullptr, EndServer});
  // Servers of our own name, so that a run beside another one (or a user's
  // own tmux) ends only what it started.
  const std::string name = "calvora-bench-" + std::to_string(::getpid());
  if (Have("tmux")) {
    peers.push_back({"tmux",
                     [name](const std::string& script) {
                       ::execlp("tmux", "tmux", "-L", name.c_str(), "-f", "/dev/null", "new-session",
                                script.c_str(), static_cast<char*>(nullptr));
                     },
                     nullptr, EndServer});
  }
  if (Have("screen")) {
    // Its sockets in our scratch directory (SCREENDIR, set in main).
    const std::string rc = dir + "/screenrc";
    WriteFile(rc, "startup_message off\nvbell off\n");
    peers.push_back({"screen",
                     [rc, name](const std::string& script) {
                       ::execlp("screen", "screen", "-q", "-c", rc.c_str(), "-S", name.c_str(),
                                script.c_str(), static_cast<char*>(nullptr));
                     },
                     nullptr, EndServer});
  }
  if (Have("dtach")) {
    const std::string sock = dir + "/dtach.sock";
    peers.push_back({"dtach",
                     [sock](const std::string& script) {
                       ::execlp("dtach", "dtach", "-c", sock.c_str(), "-z", "-r", "none", script.c_str(),
                                static_cast<char*>(nullptr));
                     },
                     nullptr,
                     [sock](pid_t server, pid_t client) {
                       EndServer(server, client);
                       ::unlink(sock.c_str());
                     }});
  }
  return peers;
}

// Ends a run: the server by the process id the script told (`server`),
// then the client we started.
void Finish(Spawned& s, const Peer& peer, pid_t server) {
  if (peer.stop) peer.stop(server, s.pid);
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

// CPU seconds a process (all its threads, not its children) has used.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) ticks += std::atof(f.c_str());  // utime, stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The host's processes: the one on the terminal and the server the hosted
// program hangs from (the same for a host without a server).
double HostCpu(pid_t client, pid_t server) {
  return ProcessCpu(client) + (server != client ? ProcessCpu(server) : 0);
}

struct Throughput {
  double mbs = 0, cpuPerMb = 0;
  bool ok = false;
};

Throughput RunCat(const Peer& peer, const std::string& script, double mb, int rows, int cols) {
  Throughput t;
  const auto start = Clock::now();
  Spawned s = Spawn(rows, cols, [&] { peer.exec(script); });
  auto begin = start;
  if (peer.attach) {
    peer.attach(s.master);
    begin = Clock::now();  // from the moment the script can start
  }
  std::string after;
  t.ok = ReadUntil(s.master, kEnd, 300, &after);
  const double secs = Seconds(begin, Clock::now());
  // The script still sleeps: its parent, the server, is there to be read.
  const pid_t server = PidAfter(after, s.pid);
  const double cpu = HostCpu(s.pid, server);
  Finish(s, peer, server);
  t.mbs = mb / secs;
  t.cpuPerMb = cpu / mb;
  return t;
}

long StatusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  long kb = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) kb = std::atol(line.c_str() + std::strlen(key));
  }
  return kb;
}

long RssKb(pid_t pid) { return StatusKb(pid, "VmRSS:"); }

// What the resident memory is made of: anonymous, file-backed, shared.
std::string RssParts(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::map<std::string, long> kb;
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) kb[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
  }
  char out[160];
  std::snprintf(out, sizeof out, "anonymous %ld, file %ld (shared %ld), heap-like private dirty %ld",
                kb["Anonymous"], kb["Rss"] - kb["Anonymous"], kb["Shared_Clean"] + kb["Shared_Dirty"],
                kb["Private_Dirty"]);
  return out;
}

struct Latency {
  long rssKb = 0;
  std::vector<double> burst, paced;  // µs: keys one after the other; keys 10 ms apart
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One round trip of a key echoed by the hosted program, in µs.
double EchoUs(int master) {
  char buf[4096];
  const auto t0 = Clock::now();
  (void)!::write(master, "x", 1);
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0 || std::memchr(buf, 'x', static_cast<size_t>(n))) break;
  }
  return Seconds(t0, Clock::now()) * 1e6;
}

// Idle memory of the host (its server) and round trips of keys echoed by
// the hosted program, added to `into`.
void IdleAndLatency(const Peer& peer, const std::string& script, Latency& into, int keys, bool rss) {
  Spawned s = Spawn(24, 80, [&] { peer.exec(script); });
  if (peer.attach) peer.attach(s.master);
  std::string after;
  ReadUntil(s.master, kReady, 10, &after);
  const pid_t server = PidAfter(after, s.pid);
  ::usleep(rss ? kIdleUs : 300000);
  if (rss) into.rssKb = RssKb(server);
  for (int i = 0; i < keys; ++i) into.burst.push_back(EchoUs(s.master));
  for (int i = 0; i < keys; ++i) {
    ::usleep(10000);
    into.paced.push_back(EchoUs(s.master));
  }
  Finish(s, peer, server);
}

constexpr int kRounds = 3;

void ThroughputSection(const std::vector<Peer>& peers, const std::string& dir, double mb) {
  const size_t bytes = static_cast<size_t>(mb * 1e6);
  std::printf("throughput: %.0f MB per run, the best of %d turns each\n", mb, kRounds);
  std::printf("%-14s %-8s %-7s %10s %10s\n", "host", "content", "size", "MB/s", "CPU s/MB");
  struct Size {
    int rows, cols;
  } sizes[] = {{24, 80}, {50, 200}};
  std::vector<std::vector<double>> rates(peers.size());
  std::vector<std::string> columns;
  for (const Size& z : sizes) {
    const std::string text = dir + "/text", curses = dir + "/curses";
    WriteFile(text, TextContent(bytes));
    WriteFile(curses, CursesContent(bytes, z.rows, z.cols));
    for (const auto& [content, file] : {std::pair{"text", text}, std::pair{"curses", curses}}) {
      columns.push_back(std::string(content) + " " + std::to_string(z.cols) + "x" + std::to_string(z.rows));
      const std::string script = dir + "/cat.sh";
      WriteScript(script, "cat '" + file + "'; printf '\\n" + std::string(kEnd) + " %d\\n' $PPID; sleep 1");
      // The peers take turns, kRounds times: a machine that slows down for
      // a while slows them all, and each keeps its best run.
      std::vector<Throughput> best(peers.size());
      std::vector<char> ended(peers.size(), 1);
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < peers.size(); ++i) {
          const Throughput t = RunCat(peers[i], script, mb, z.rows, z.cols);
          if (!t.ok) ended[i] = 0;
          if (t.mbs > best[i].mbs) best[i] = t;
        }
      }
      for (size_t i = 0; i < peers.size(); ++i) {
        const Throughput& t = best[i];
        rates[i].push_back(t.mbs);
        std::printf("%-14s %-8s %3dx%-3d %10.1f %10.4f%s\n", peers[i].name.c_str(), content, z.cols, z.rows,
                    t.mbs, t.cpuPerMb, ended[i] ? "" : "  (end not seen in a turn)");
      }
      std::fflush(stdout);
    }
    ::unlink(text.c_str());
    ::unlink(curses.c_str());
  }
  std::printf("\nthroughput ratios, %s / peer (same run):\n%-22s", peers[0].name.c_str(), "");
  for (const std::string& c : columns) std::printf(" %14s", c.c_str());
  std::printf("\n");
  for (size_t i = 1; i < peers.size(); ++i) {
    std::printf("  / %-18s", peers[i].name.c_str());
    for (size_t k = 0; k < rates[0].size(); ++k) std::printf(" %14.2f", rates[0][k] / rates[i][k]);
    if (peers[i].name == "tmux") std::printf("   (goal >= 1.20)");
    if (peers[i].name == "bare relay") std::printf("   (goal >= 0.80)");
    std::printf("\n");
  }
}

void LatencySection(const std::vector<Peer>& peers, const std::string& dir) {
  const std::string echo = dir + "/echo.sh";
  WriteScript(echo, "stty raw -echo; printf '" + std::string(kReady) + " %d\\n' $PPID; exec cat");
  // The floor: the program straight on the pseudo-terminal.
  std::vector<Peer> all = peers;
  all.push_back(
      {"no host", [](const std::string& s) { ::execl(s.c_str(), s.c_str(), nullptr); }, nullptr, nullptr});
  // Rounds over every peer in turn, so that a drift of the machine falls on
  // all of them alike.
  std::vector<Latency> lat(all.size());
  constexpr int kRounds = 3, kKeys = 200;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t i = 0; i < all.size(); ++i) IdleAndLatency(all[i], echo, lat[i], kKeys, round == 0);
  }
  const double floorBurst = Median(lat.back().burst), floorPaced = Median(lat.back().paced);
  std::printf("\nidle memory and key echo (median of %d keys; paced: 10 ms between keys)\n", kRounds * kKeys);
  std::printf("%-14s %12s %14s %14s %12s %12s\n", "host", "idle RSS KB", "echo us", "paced us", "added us",
              "added paced");
  double screenAdded = -1, ourAdded = 0, screenPaced = -1, ourPaced = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const double b = Median(lat[i].burst), p = Median(lat[i].paced);
    const bool floor = i + 1 == all.size();
    std::printf("%-14s %12s %14.0f %14.0f %12s %12s\n", all[i].name.c_str(),
                floor ? "-" : std::to_string(lat[i].rssKb).c_str(), b, p,
                floor ? "-" : std::to_string(static_cast<int>(b - floorBurst)).c_str(),
                floor ? "-" : std::to_string(static_cast<int>(p - floorPaced)).c_str());
    if (all[i].name == "screen") screenAdded = b - floorBurst, screenPaced = p - floorPaced;
    if (i == 0) ourAdded = b - floorBurst, ourPaced = p - floorPaced;
  }
  std::printf("%s idle RSS: %ld KB (goal < %ld)\n", all[0].name.c_str(), lat[0].rssKb, kRssGoalKb);
  if (screenAdded >= 0) {
    std::printf(
        "%s added latency: %+.0f us, paced %+.0f us (goal: at most screen's %+.0f us, paced %+.0f us)\n",
        all[0].name.c_str(), ourAdded, ourPaced, screenAdded, screenPaced);
  }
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

void PrintPlannerRss(const char* when, pid_t pid) {
  std::printf("calvora resident, idle %-26s RSS %5ld KB (goal < %ld): %s\n", when, RssKb(pid), kRssGoalKb,
              RssParts(pid).c_str());
}

// The hot key to a complete planner screen, and back to the hosted screen;
// the real planner's memory while it waits resident.
void HotKeySection(const std::string& planner, const std::string& dir) {
  if (planner.empty() || ::access(planner.c_str(), X_OK) != 0) {
    std::printf("\nhot key: no planner (give its path as the third argument)\n");
    return;
  }
  const std::string data = dir + "/planner";
  ::mkdir(data.c_str(), 0700);
  std::printf("\nplanner: %s\n", planner.c_str());
  Spawned s = Spawn(25, 80, [&] {
    if (::chdir(data.c_str()) != 0) ::_exit(126);
    ::setenv("SHELL", "/bin/sh", 1);
    ::setenv("PS1", "$ ", 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::unsetenv("CALVORA_TSR");
    ::unsetenv("ENV");
    ::execl(planner.c_str(), planner.c_str(), static_cast<char*>(nullptr));
  });
  if (UntilQuiet(s.master, Clock::now(), "Go Resident") < 0) {
    std::printf("hot key: the planner did not ask to go resident\n");
    Finish(s, Peer{}, s.pid);
    return;
  }
  (void)!::write(s.master, "\r", 1);
  UntilQuiet(s.master, Clock::now(), "$ ");
  ::usleep(kIdleUs);
  PrintPlannerRss("before the first pop-up:", s.pid);
  std::vector<double> up, back;
  for (int i = 0; i < 15; ++i) {
    auto t0 = Clock::now();
    (void)!::write(s.master, "\x1b\t", 2);
    up.push_back(UntilQuiet(s.master, t0, "Help") * 1e3);
    t0 = Clock::now();
    (void)!::write(s.master, "\x1bx", 2);
    back.push_back(UntilQuiet(s.master, t0, "$ ") * 1e3);
  }
  ::usleep(kIdleUs);
  PrintPlannerRss("after 15 pop-ups:", s.pid);
  std::printf("hot key to a complete planner screen: %.1f ms (median of 15, fastest %.1f; goal < 30)\n",
              Median(up), *std::min_element(up.begin(), up.end()));
  std::printf("back to the exact hosted screen:      %.1f ms (median of 15, fastest %.1f; goal < 10)\n",
              Median(back), *std::min_element(back.begin(), back.end()));
  (void)!::write(s.master, "exit\r", 5);
  Finish(s, Peer{}, s.pid);
}

// MB/s of `feed` over `bytes` in 64 KB pieces.
double FeedRate(const std::string& bytes, const std::function<void(std::string_view)>& feed) {
  const auto t0 = Clock::now();
  for (size_t at = 0; at < bytes.size(); at += 65536) {
    feed(std::string_view(bytes).substr(at, 65536));
  }
  return static_cast<double>(bytes.size()) / 1e6 / Seconds(t0, Clock::now());
}

void MirrorSection(double mb) {
  const size_t bytes = static_cast<size_t>(mb * 1e6);
  std::printf("\nmirror: %.0f MB fed in 64 KB pieces\n", mb);
  std::printf("%-8s %-7s %14s %18s %8s\n", "content", "size", "mirror MB/s", "vterm screen MB/s", "ratio");
  for (const auto& [rows, cols] : {std::pair{24, 80}, std::pair{50, 200}}) {
    for (const char* content : {"text", "curses"}) {
      const std::string data =
          std::strcmp(content, "text") == 0 ? TextContent(bytes) : CursesContent(bytes, rows, cols);
      calvora::resident::ScreenMirror mirror(rows, cols, true);
      const double ours = FeedRate(data, [&](std::string_view b) { mirror.feed(b); });
      VTerm* vt = vterm_new(rows, cols);
      vterm_set_utf8(vt, 1);
      VTermScreen* screen = vterm_obtain_screen(vt);
      vterm_screen_reset(screen, 1);
      const double theirs =
          FeedRate(data, [&](std::string_view b) { vterm_input_write(vt, b.data(), b.size()); });
      vterm_free(vt);
      std::printf("%-8s %3dx%-3d %14.1f %18.1f %8.2f\n", content, cols, rows, ours, theirs, ours / theirs);
      std::fflush(stdout);
    }
  }
}

// The calvora of the build tree this benchmark belongs to.
std::string DefaultPlanner() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  path = path.substr(0, path.rfind('/')) + "/../startup/calvora";
  return path;
}

std::string Absolute(const std::string& path) {
  char real[PATH_MAX];
  return !path.empty() && ::realpath(path.c_str(), real) ? std::string(real) : path;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  std::string sections = "all";
  if (argc > arg && !std::isdigit(static_cast<unsigned char>(argv[arg][0]))) sections = argv[arg++];
  const double mb = argc > arg ? std::atof(argv[arg++]) : 200;
  // The planner changes directory: its path must not depend on ours.
  const std::string planner = Absolute(argc > arg ? argv[arg++] : DefaultPlanner());
  const std::string earlier = Absolute(argc > arg ? argv[arg] : "");
  auto wanted = [&](const char* name) {
    return sections == "all" ||
           ("," + sections + ",").find("," + std::string(name) + ",") != std::string::npos;
  };
  std::istringstream names(sections);
  for (std::string name; std::getline(names, name, ',');) {
    if (name != "all" && name != "throughput" && name != "latency" && name != "hotkey" && name != "mirror") {
      std::fprintf(stderr, "resident_bench: no section \"%s\" (all, throughput, latency, hotkey, mirror)\n",
                   name.c_str());
      return 2;
    }
  }
  const calvora::TempDir scratch;
  const std::string& dir = scratch.path();
  const std::string screenDir = dir + "/screen";
  ::mkdir(screenDir.c_str(), 0700);
  ::setenv("SCREENDIR", screenDir.c_str(), 1);
  std::printf("resident host benchmark (%s)\n\n", sections.c_str());
  const std::vector<Peer> peers = Peers(dir, planner, earlier);
  if (wanted("throughput")) ThroughputSection(peers, dir, mb);
  if (wanted("latency")) LatencySection(peers, dir);
  if (wanted("hotkey")) HotKeySection(planner, dir);
  if (wanted("mirror")) MirrorSection(mb);
  return 0;
}
