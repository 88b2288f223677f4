/*
 * Runs a cupsd child process for the tests, with all its files in a temporary directory. Start
 * writes the configuration, forks the scheduler, polls its port until a connection succeeds and
 * only then adds the queues with lpadmin. Everything after that goes through Command, which points
 * a CUPS tool at this scheduler by CUPS_SERVER; WaitIdle is built on it. pid_ is above 0 while
 * there is a child to stop and reap, and Stop ends that child before the directory is removed.
 */
#include "tests/e2e/private_cupsd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// The configuration and the spool are covered by private copies inside the mount namespace. The
// PPD and the backend are used as installed, and all four must exist for a PDF queue.
constexpr const char* kCupsPdfConf = "/etc/cups/cups-pdf.conf";
constexpr const char* kCupsPdfSpool = "/var/spool/cups-pdf";
constexpr const char* kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// A file that cannot be read gives an empty string, so the messages built from logs work even when
// the scheduler never wrote one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Searches fixed directories instead of PATH, because cupsd lives in an sbin directory that a
// normal user's PATH often lacks. The first executable match wins, and an empty string means not
// found.
std::string OnPath(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    std::string p = std::string(dir) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// Runs argv with `env` ("NAME=value") added; standard output and error into *out.
int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    // putenv keeps the pointer instead of a copy. That is fine here, as the strings live in the
    // child until exec replaces it.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must give up its write end, or read below would never see the end of the output.
  close(fds[1]);
  std::string text;
  char buf[4096];
  // Reads to the end before waiting for the child. The other way round, a child with more output
  // than the pipe holds would block for good.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out != nullptr) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 from the initialisation, which lets the kernel choose a free port;
  // getsockname then tells which. The result stays 0 if either call fails.
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

std::string PrivateCupsd::CupsdPath() { return OnPath("cupsd"); }

PrivateCupsd::~PrivateCupsd() { Stop(); }

bool PrivateCupsd::WriteConfig(std::string* error) {
  // Under /tmp, whatever TMPDIR says: the scheduler's own user reaches it.
  try {
    temp_.emplace("/tmp");
  } catch (const std::runtime_error&) {
    *error = "mkdtemp failed";
    return false;
  }
  dir_ = temp_->path();
  // The scheduler's filters run as its own user: the tree must be searchable.
  chmod(dir_.c_str(), 0755);
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "pdf", "cups-pdf-spool"}) {
    fs::create_directories(dir_ + "/" + sub);
    // Set explicitly because the umask may have taken bits away when the directory was created.
    chmod((dir_ + "/" + sub).c_str(), 0755);
  }
  port_ = FreeLoopbackPort();
  // Listens on loopback only. No authentication is asked for, and the policy puts no limit on
  // operations, so lpadmin, cupsdisable and cupsreject work without a password prompt.
  const std::string conf =
      "Listen 127.0.0.1:" + std::to_string(port_) +
      "\nLogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
      "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
      "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
  const std::string files = "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                            "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/spool/tmp\nErrorLog " +
                            dir_ + "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                            "/log/page_log\nPrintcap /dev/null\n";
  // Out and AnonDirName name the same directory, so the PDFs land in pdf_dir() for named and
  // anonymous job owners alike.
  const std::string pdf = "Out " + dir_ + "/pdf\nAnonDirName " + dir_ + "/pdf\nSpool " + dir_ +
                          "/cups-pdf-spool\nLog " + dir_ + "/log\nGrp root\n";
  if (!WriteFile(dir_ + "/cupsd.conf", conf) || !WriteFile(dir_ + "/cups-files.conf", files) ||
      !WriteFile(dir_ + "/cups-pdf.conf", pdf)) {
    *error = "cannot write the configuration in " + dir_;
    return false;
  }
  return true;
}

bool PrivateCupsd::Launch(std::string* error) {
  const std::string cupsd = CupsdPath();
  const std::string unshare = OnPath("unshare");
  // -f keeps cupsd in the foreground. Otherwise it would detach and pid_ would no longer be the
  // scheduler.
  std::vector<std::string> argv = {cupsd, "-f", "-c", dir_ + "/cupsd.conf", "-s", dir_ + "/cups-files.conf"};
  pdf_queue_ = false;
  if (geteuid() != 0) {
    no_pdf_reason_ = "cups-pdf runs only under a root cupsd";
  } else if (unshare.empty() || access(kCupsPdfConf, F_OK) != 0 || access(kCupsPdfPpd, F_OK) != 0 ||
             access(kCupsPdfSpool, F_OK) != 0 || access(kCupsPdfBackend, F_OK) != 0) {
    no_pdf_reason_ = "printer-driver-cups-pdf or unshare is not installed";
  } else {
    pdf_queue_ = true;
    // The five arguments after the script become $0 to $4, so paths need no quoting inside it. The
    // private propagation keeps the two bind mounts out of the rest of the system. unshare and the
    // shell's exec both replace the process, so pid_ ends up as cupsd itself and Stop signals the
    // right one.
    argv = {unshare,
            "--mount",
            "--propagation",
            "private",
            "sh",
            "-c",
            "mount --bind \"$0\" " + std::string(kCupsPdfConf) + " && mount --bind \"$1\" " + kCupsPdfSpool +
                " && exec \"$2\" -f -c \"$3\" -s \"$4\"",
            dir_ + "/cups-pdf.conf",
            dir_ + "/cups-pdf-spool",
            cupsd,
            dir_ + "/cupsd.conf",
            dir_ + "/cups-files.conf"};
  }
  const std::string log = dir_ + "/log/stdout";
  pid_ = fork();
  if (pid_ == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
    // the test process.
    _exit(127);
  }
  if (pid_ < 0) {
    *error = "fork failed";
    return false;
  }
  return true;
}

bool PrivateCupsd::WaitReady(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // Notices a scheduler that has already ended instead of waiting out the time. The child is
    // reaped here, and pid_ becomes -1 so that Stop does not signal it and Start can tell an exit
    // from a timeout.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    // Every attempt takes a new socket, since one whose connect failed cannot be relied on for
    // another try.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    const bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool PrivateCupsd::Start(int raw_port, std::string* error) {
  if (!WriteConfig(error) || !Launch(error)) return false;
  if (!WaitReady(15000) && pdf_queue_) {
    // The mount namespace was refused (a container without the right):
    // the scheduler alone, without cups-pdf.
    Stop();
    if (!WriteConfig(error)) return false;
    if (!Launch(error)) return false;
    pdf_queue_ = false;
    no_pdf_reason_ = "a mount namespace cannot be made here (unshare refused)";
    if (!WaitReady(15000)) {
      *error = "cupsd did not start: " + ReadFile(dir_ + "/log/stdout") + Log();
      return false;
    }
  } else if (pid_ < 0) {
    *error = "cupsd did not start: " + ReadFile(dir_ + "/log/stdout") + Log();
    return false;
  }
  std::string out;
  const std::string raw_uri = "socket://127.0.0.1:" + std::to_string(raw_port);
  // No PPD or model is given, which makes this a raw queue. -E after -p enables it and makes it
  // accept jobs.
  if (Command({"lpadmin", "-p", "RAW", "-E", "-v", raw_uri}, &out) != 0) {
    *error = "lpadmin RAW: " + out;
    return false;
  }
  if (pdf_queue_ && Command({"lpadmin", "-p", "PDF", "-E", "-v", "cups-pdf:/", "-P", kCupsPdfPpd, "-o",
                             "pdftops-renderer-default=pdftocairo"},
                            &out) != 0) {
    *error = "lpadmin PDF: " + out;
    return false;
  }
  return true;
}

void PrivateCupsd::Stop() {
  // May be called again or without a start, as nothing is signalled unless pid_ is above 0.
  // SIGTERM gets 200 rounds of 50 ms, about 10 seconds, before SIGKILL.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  // Comes last, because a running scheduler would still be writing into this directory.
  temp_.reset();
  dir_.clear();
}

std::vector<std::string> PrivateCupsd::Pdfs() const {
  std::vector<std::string> all;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(pdf_dir(), ec)) {
    if (e.path().extension() == ".pdf") all.push_back(e.path().string());
  }
  std::sort(all.begin(), all.end());
  return all;
}

bool PrivateCupsd::WaitIdle(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    std::string out;
    // lpstat -o lists the jobs still pending, so no output at all means idle. Run collects
    // standard error too, so a message from lpstat also counts as not idle yet.
    if (Command({"lpstat", "-o"}, &out) == 0 && out.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string PrivateCupsd::Log() const { return ReadFile(dir_ + "/log/error_log"); }

int PrivateCupsd::Command(const std::vector<std::string>& argv, std::string* output) const {
  // The arguments go straight to exec without a shell, so a URI or option needs no quoting.
  return Run(argv, {"CUPS_SERVER=" + server()}, output);
}

}  // namespace calvora::e2e
