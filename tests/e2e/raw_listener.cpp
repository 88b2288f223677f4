/*
 * Takes connections on a loopback port one at a time and keeps the bytes of each as a job. The
 * constructor starts the thread that runs Serve; jobs copies the list under the mutex Serve holds
 * to append.
 */
#include "tests/e2e/raw_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace calvora::e2e {

RawListener::RawListener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in a is 0, so bind picks a free one and getsockname reads it back.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 8) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RawListener::~RawListener() {
  stop_ = true;
  thread_.join();
  close(fd_);
}

std::vector<std::string> RawListener::jobs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_;
}

void RawListener::Serve() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The 100 ms limit lets an idle loop notice stop_, which the destructor sets before joining.
    if (poll(&p, 1, 100) <= 0) continue;
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) continue;
    std::string bytes;
    char buf[8192];
    for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    close(c);
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(bytes);
  }
}

}  // namespace calvora::e2e
