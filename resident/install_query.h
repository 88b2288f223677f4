// The installation query: a resident copy answers on a Unix-domain socket in
// the user's private runtime directory; its path is in CALVORA_TSR for the
// programs of the hosted shell, so a later start there finds the copy.
//
// Requests and answers are one line each (at most kMaxLine bytes):
//   "QUERY <name>"    -> "RECORD <name> 1024 <entry 0|1> <ShowSwapMessages>"
//                        or "NONE" when the name is another program's
//   "SWAPMSG <0|1>"   -> "OK"       (sets ShowSwapMessages)
//   "UNLOAD"          -> "RESULT <n>" after the unload pop-up
//                        (0 unable, 1 unloaded, 2 cancelled)
// Every connection is refused unless the peer runs as our own user; the
// directory is 0700 and the socket 0600.
//
// The server never waits: connections are accepted and read without
// blocking, each answered once its line is whole, so that a client that
// connects and says nothing holds up no one (the relay runs in the same
// loop). At most kMaxConnections are open at once, a new one closing the
// oldest; one that said nothing whole for kConnectionIdleMs is closed (the
// timer descriptor wakes the loop for it).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calvora::resident {

inline constexpr const char* kTsrVariable = "CALVORA_TSR";
inline constexpr size_t kMaxLine = 128;
inline constexpr size_t kMaxConnections = 8;
inline constexpr int kConnectionIdleMs = 2000;

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is ours and
// 0700, else a 0700 directory "calvora-<uid>" under $TMPDIR (or /tmp),
// created when missing. "" with the reason in `error` when neither is safe.
std::string PrivateRuntimeDir(std::string* error = nullptr);

// What a resident copy tells about itself.
struct IdentificationRecord {
  std::string name;
  uint16_t word = 1024;
  bool entry = false;  // it can run its unload service
  uint8_t showSwapMessages = 1;
  std::string socketPath;
};

// The resident copy named `name` reached through CALVORA_TSR, or none.
std::optional<IdentificationRecord> FindResidentCopy(const std::string& name);
// Asks the copy to unload; its result byte, or 0 when it cannot be asked.
uint8_t CallUnloadEntry(const IdentificationRecord& record);
// Sets the copy's ShowSwapMessages; false when it cannot be reached.
bool SetShowSwapMessages(const IdentificationRecord& record, uint8_t value);

// The answering side, held by the resident copy.
class InstallServer {
 public:
  InstallServer() = default;
  ~InstallServer();
  InstallServer(const InstallServer&) = delete;
  InstallServer& operator=(const InstallServer&) = delete;

  // Listens as `name` in the private runtime directory. False with a reason.
  bool open(const std::string& name, std::string* error);
  // Stops answering and removes the socket. Safe to call twice.
  void close();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Takes the waiting connections (the socket is readable) and reads what
  // they already sent.
  void serve();
  // Reads what connection `fd` sent (it is readable); answers and closes it
  // once its line is whole, closes it on an overlong line or its end.
  void serveConnection(int fd);
  size_t connectionCount() const { return connections_.size(); }
  // Readable when the oldest connection has been idle too long: then call
  // expire(). -1 when there is none (no timers on this system).
  int timerFd() const { return timer_; }
  void expire();

  std::function<uint8_t()> onUnload;  // nullptr: the entry is zero (result 0)
  uint8_t showSwapMessages = 1;
  // A connection to watch for serveConnection, and one that is gone.
  std::function<void(int)> onConnectionOpened, onConnectionClosed;
  int connectionIdleMs = kConnectionIdleMs;

 private:
  struct Connection {
    int fd;
    int64_t openedMs;
    std::string line;
  };
  std::string answer(const std::string& request);
  void dropConnection(size_t index);
  void dropIdleConnections(int64_t nowMs);
  void armTimer();
  std::string name_;
  std::string path_;
  int fd_ = -1;
  int timer_ = -1;
  std::vector<Connection> connections_;  // oldest first
};

}  // namespace calvora::resident
