// A CalDAV/CardDAV server of the test's own: Radicale in the foreground on
// a free loopback port, its configuration and collections in a private
// directory, no authentication (any user name is taken; the test uses
// "user" with an empty password, as a phone would send it). The destructor
// stops the server and removes the directory.
#pragma once
#include <sys/types.h>

#include <string>

namespace calvora::e2e {

struct HttpReply {
  int status = 0;  // 0: no answer
  std::string body;
};

class PrivateRadicale {
 public:
  PrivateRadicale() = default;
  ~PrivateRadicale();
  PrivateRadicale(const PrivateRadicale&) = delete;
  PrivateRadicale& operator=(const PrivateRadicale&) = delete;

  // Where radicale is installed, or "".
  static std::string RadicalePath();

  // Starts the server. False with the reason.
  bool Start(std::string* error);
  void Stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // "http://127.0.0.1:PORT".
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::string& dir() const { return dir_; }

  // One HTTP/1.1 request on `path` as user "user" (Connection: close).
  HttpReply Request(const std::string& method, const std::string& path, const std::string& body = "",
                    const std::string& content_type = "", const std::string& depth = "") const;

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace calvora::e2e
