#include "reports/spooler_sink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cups_printer.h"
#include "platform/process.h"

namespace calvora {
namespace {

struct SpoolerCommand {
  const char* program;
  std::vector<std::string> args;
};

// lp and lpr read PRINTER and LPDEST themselves, but not CALVORA_PRINTER: the
// chosen destination goes on the command line.
std::vector<SpoolerCommand> Commands() {
  const std::string chosen = CupsPrinter::ChosenName();
  SpoolerCommand lp{"lp", {"-o", "raw"}}, lpr{"lpr", {"-l"}};
  if (!chosen.empty()) {
    lp.args.insert(lp.args.begin(), {"-d", chosen});
    lpr.args.insert(lpr.args.begin(), {"-P", chosen});
  }
  return {lp, lpr};
}

// The spooler's input is one end of a socket pair rather than a pipe, so a
// spooler that dies early gives EPIPE on send (MSG_NOSIGNAL), not SIGPIPE.
bool StartProcess(const std::string& path, const SpoolerCommand& cmd, int* fd, int* err_fd, pid_t* pid,
                  std::string* reason) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  shutdown(sv[0], SHUT_RD);
  shutdown(sv[1], SHUT_WR);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) {
    *reason = std::strerror(errno);
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  // The spooler's messages must not reach the screen of a full-screen
  // program: its output is dropped, its errors kept for the failure message.
  SpawnOptions options;
  options.argv = {path};
  options.argv0 = cmd.program;
  for (const std::string& a : cmd.args) options.argv.push_back(a);
  options.stdinFd = sv[1];
  options.nullOutput = true;
  options.stderrFd = err[1];
  const bool started = SpawnProcess(options, pid, reason);
  close(sv[1]);
  close(err[1]);
  if (!started) {
    close(sv[0]);
    close(err[0]);
    return false;
  }
  *fd = sv[0];
  *err_fd = err[0];
  return true;
}

// The first line the spooler wrote to its error output, read to its end.
std::string FirstErrorLine(int fd) {
  std::string text;
  char buf[512];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the cap the text is dropped but reading goes on, so a talkative spooler cannot block on
    // a full pipe.
    if (text.size() < 4096) text.append(buf, static_cast<size_t>(n));
  }
  size_t end = text.find('\n');
  return text.substr(0, end == std::string::npos ? text.size() : end);
}

}  // namespace

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets an empty last entry count: for "/bin:" start becomes 5, the size, and the current
  // directory is tried.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string full = dir + "/" + program;
    if (access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return {};
}

std::string SpoolerSink::CommandText() {
  std::string text;
  for (const SpoolerCommand& cmd : Commands()) {
    text += text.empty() ? "" : ", else ";
    text += cmd.program;
    for (const std::string& a : cmd.args) text += " " + a;
  }
  return text;
}

std::unique_ptr<SpoolerSink> SpoolerSink::Start(std::string* reason) {
  for (const SpoolerCommand& cmd : Commands()) {
    std::string path = FindOnPath(cmd.program);
    if (path.empty()) continue;
    int fd = -1, err_fd = -1;
    pid_t pid = -1;
    if (!StartProcess(path, cmd, &fd, &err_fd, &pid, reason)) return nullptr;
    return std::unique_ptr<SpoolerSink>(new SpoolerSink(fd, err_fd, pid, cmd.program));
  }
  *reason = "no print spooler (lp or lpr) is installed";
  return nullptr;
}

SpoolerSink::~SpoolerSink() {
  if (fd_ >= 0) Finish();
}

void SpoolerSink::Write(std::string_view bytes) {
  if (!error_.empty()) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) {
    Send(buffer_);
    buffer_.clear();
  }
}

void SpoolerSink::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = name_ + " stopped taking the report: " + std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string SpoolerSink::Finish() {
  if (fd_ < 0) return error_;
  if (error_.empty()) Send(buffer_);
  buffer_.clear();
  close(fd_);
  fd_ = -1;
  std::string message = FirstErrorLine(err_fd_);
  close(err_fd_);
  err_fd_ = -1;
  int status = 0;
  if (!WaitProcess(pid_, &status)) {
    if (error_.empty()) error_ = name_ + ": " + std::strerror(errno);
    return error_;
  }
  // A spooler that failed early also ends the sending: its own exit and
  // message say why, not the broken connection.
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    error_ = WIFEXITED(status) ? name_ + " failed with exit code " + std::to_string(WEXITSTATUS(status))
                               : name_ + " ended by signal " + std::to_string(WTERMSIG(status));
    if (!message.empty()) error_ += " (" + message + ")";
  }
  return error_;
}

}  // namespace calvora
