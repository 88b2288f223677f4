/*
 * Reaches CUPS through a separate helper process, exchanging lists of strings over a socket pair
 * that serves as the helper's stdin and stdout. Each session starts one helper and must be started
 * before it is asked anything. Available uses a session for a single question and remembers the
 * answer, while Find hands its session to the destination it returns, so that later questions go
 * to the same helper.
 */
#include "platform/cups_helper_client.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/cups_wire.h"
#include "platform/process.h"

namespace calvora {
namespace {

constexpr const char* kHelperName = "calvora-cups";

// One running helper. The socket's closing ends it; the destructor waits
// for it, so no helper outlives the request that started it.
class HelperSession {
 public:
  ~HelperSession() {
    // Close before waiting: the helper ends when the socket closes, so the other order would wait
    // forever. The -1 defaults let a session that never started pass through here.
    if (fd_ >= 0) close(fd_);
    int status = 0;
    if (pid_ > 0) WaitProcess(pid_, &status);
  }
  // False with the reason when the helper cannot be started.
  bool Start(std::string* reason);
  // Sends `request`, reads the answer. False with the reason when the helper
  // does not answer.
  bool Ask(const std::vector<std::string>& request, std::vector<std::string>* answer, std::string* reason);

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

bool HelperSession::Start(std::string* reason) {
  const std::string path = CupsHelperClient::HelperPath();
  if (path.empty()) {
    *reason = std::string("the printing helper ") + kHelperName + " is not installed";
    return false;
  }
  int sv[2];
  // Close-on-exec keeps stray copies of either end out of other programs started meanwhile; a
  // stray copy of our end would keep the helper from seeing the close.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  // Its messages must not reach the screen of a full-screen program.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  SpawnOptions o;
  o.argv = {path};
  o.stdinFd = o.stdoutFd = sv[1];
  o.stderrFd = null;
  o.closeOthers = true;
  const bool started = SpawnProcess(o, &pid_, reason);
  // The helper has its own copy by now. If ours stayed open, a read would not see the end of the
  // stream when the helper dies.
  close(sv[1]);
  if (null >= 0) close(null);
  if (!started) {
    close(sv[0]);
    return false;
  }
  // From here the destructor closes this end; on the failure paths above it is closed by hand.
  fd_ = sv[0];
  return true;
}

bool HelperSession::Ask(const std::vector<std::string>& request, std::vector<std::string>* answer,
                        std::string* reason) {
  std::string error;
  if (!WriteWire(fd_, request)) {
    error = std::strerror(errno);
  } else if (ReadWire(fd_, answer, &error) && !answer->empty()) {
    return true;
  }
  *reason = std::string("the printing helper ") + kHelperName + " stopped" + (error.empty() ? "" : ": " + error);
  return false;
}

// The destination the helper found; the helper lives as long as it.
class HelperDest : public CupsDest {
 public:
  explicit HelperDest(std::unique_ptr<HelperSession> session) : session_(std::move(session)) {}

  std::vector<std::string> Formats() override {
    std::vector<std::string> answer;
    std::string reason;
    // A helper failure also gives an empty list, and its reason is dropped.
    if (!session_->Ask({"formats"}, &answer, &reason) || answer[0] != "formats") return {};
    return std::vector<std::string>(answer.begin() + 1, answer.end());
  }

  int Submit(const std::string& title, const std::string& format, const PrintOptions& options,
             std::string_view bytes, std::string* reason) override {
    // The request is the word, title and format, then a key and a value per option, then the
    // document as the last string: two options make 8 strings.
    std::vector<std::string> request = {"submit", title, format};
    for (const auto& [key, value] : options) {
      request.push_back(key);
      request.push_back(value);
    }
    request.emplace_back(bytes);
    std::vector<std::string> answer;
    if (!session_->Ask(request, &answer, reason)) return 0;
    if (answer.size() == 2 && answer[0] == "job") {
      // atoi gives 0 for text that is not a number, so {"job", "42"} returns 42 and {"job", "x"}
      // ends in the general reason below. 0 is the failure result.
      const int job = std::atoi(answer[1].c_str());
      if (job > 0) return job;
    }
    *reason = answer.size() == 2 && answer[0] == "error" ? answer[1] : "the printing helper gave no job";
    return 0;
  }

 private:
  std::unique_ptr<HelperSession> session_;
};

}  // namespace

CupsHelperClient& CupsHelperClient::Instance() {
  static CupsHelperClient client;
  return client;
}

std::string CupsHelperClient::HelperPath() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = self.parent_path();
  // For a program in /usr/bin this tries /usr/bin/calvora-cups, then
  // /usr/libexec/calvora/calvora-cups. The first one that may be executed wins.
  for (const fs::path& p : {dir / kHelperName, dir.parent_path() / "libexec" / "calvora" / kHelperName}) {
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

bool CupsHelperClient::Available() {
  const char* file = std::getenv("CALVORA_LIBCUPS");
  // Set but empty means no libcups, answered without starting a helper.
  if (file != nullptr && *file == '\0') return false;
  // "\n" stands for unset: no file name holds one.
  const std::string wanted = file != nullptr ? file : "\n";
  // The remembered answer holds only for the same value of the variable; a changed value asks
  // again.
  if (asked_ && wanted == asked_for_) return available_;
  HelperSession session;
  std::vector<std::string> answer;
  std::string reason;
  // A helper that fails to start or answer is not remembered, so the next call tries again.
  if (!session.Start(&reason) || !session.Ask({"available"}, &answer, &reason)) return false;
  asked_ = true;
  asked_for_ = wanted;
  available_ = answer[0] == "yes";
  return available_;
}

std::unique_ptr<CupsDest> CupsHelperClient::Find(const std::string& name, std::string* reason) {
  auto session = std::make_unique<HelperSession>();
  std::vector<std::string> answer;
  if (!session->Start(reason) || !session->Ask({"find", name}, &answer, reason)) return nullptr;
  if (answer.size() == 3 && answer[0] == "ok") {
    // The session moves into the destination, which keeps the helper running. On the other paths
    // it goes out of scope here and the helper ends.
    auto dest = std::make_unique<HelperDest>(std::move(session));
    dest->name = answer[1];
    dest->raw_queue = answer[2] == "1";
    return dest;
  }
  *reason = answer.size() == 2 && answer[0] == "error" ? answer[1] : "the printing helper gave no destination";
  return nullptr;
}

}  // namespace calvora
