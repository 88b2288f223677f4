/*
 * Runs a Radicale server as a child process and speaks HTTP to it over plain sockets. Start makes
 * a temporary directory, writes the configuration into it, forks, and polls the port until a
 * connection succeeds; Request then opens a new connection to that port for each call. Stop ends
 * the child, removes the directory and resets pid_ and dir_, so calling it again, as the
 * destructor does, has no effect. When Start fails after making the directory, cleaning up is left
 * to Stop.
 */
#include "tests/e2e/private_radicale.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/private_cupsd.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// The caller owns the returned descriptor. Start reads -1 as "not listening yet" and tries again,
// Request as "no answer".
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

std::string PrivateRadicale::RadicalePath() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string p = std::string(dir) + "radicale";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

PrivateRadicale::~PrivateRadicale() { Stop(); }

bool PrivateRadicale::Start(std::string* error) {
  char pattern[] = "/tmp/calvora-radicale-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *error = "mkdtemp failed";
    return false;
  }
  dir_ = pattern;
  port_ = FreeLoopbackPort();
  std::ofstream(dir_ + "/config") << "[server]\nhosts = 127.0.0.1:" << port_
                                  << "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                     "[storage]\nfilesystem_folder = "
                                  << dir_ << "/collections\n[web]\ntype = none\n[logging]\nlevel = warning\n";
  // With no radicale found this is "", execl fails, the child exits with 127, and the loop below
  // reports that it ended at start.
  const std::string radicale = RadicalePath();
  const std::string config = dir_ + "/config", log = dir_ + "/log";
  pid_ = fork();
  if (pid_ == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    setenv("HOME", dir_.c_str(), 1);
    execl(radicale.c_str(), radicale.c_str(), "--config", config.c_str(), static_cast<char*>(nullptr));
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // Checked before connecting, so a server that fails early is reported with its log at once,
    // not after 20 seconds. waitpid has collected the child here, so pid_ is reset to keep Stop
    // from signalling a reused number.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *error = "radicale ended at start: " + ReadText(log);
      return false;
    }
    int fd = Connect(port_);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *error = "radicale did not listen: " + ReadText(log);
  return false;
}

void PrivateRadicale::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 200 rounds of 25 ms give the server about 5 seconds to end on SIGTERM; after that
    // SIGKILL and a blocking wait make sure it is collected.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
      if (pid_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    dir_.clear();
  }
}

HttpReply PrivateRadicale::Request(const std::string& method, const std::string& path, const std::string& body,
                                   const std::string& content_type, const std::string& depth) const {
  HttpReply reply;
  int fd = Connect(port_);
  if (fd < 0) return reply;
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                        "\r\nAuthorization: Basic dXNlcjo=\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n";
  if (!content_type.empty()) request += "Content-Type: " + content_type + "\r\n";
  if (!depth.empty()) request += "Depth: " + depth + "\r\n";
  request += "\r\n" + body;
  for (size_t done = 0; done < request.size();) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the server into an error return instead of a SIGPIPE that would end the test.
    ssize_t n = send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd);
      return reply;
    }
    done += static_cast<size_t>(n);
  }
  std::string answer;
  char buf[8192];
  // The request asks for Connection: close, so the end of the stream marks the end of the answer.
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
  close(fd);
  std::istringstream head(answer);
  std::string version;
  // "HTTP/1.1 207 Multi-Status" gives 207; an empty answer leaves status at 0.
  head >> version >> reply.status;
  size_t at = answer.find("\r\n\r\n");
  if (at != std::string::npos) reply.body = answer.substr(at + 4);
  return reply;
}

}  // namespace calvora::e2e
