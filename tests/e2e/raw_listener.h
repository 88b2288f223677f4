// A printer's raw port on loopback: a listening socket on a free
// 127.0.0.1 port whose every connection's bytes, read to the end, are one
// job. A thread serves it until the object goes.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calvora::e2e {

class RawListener {
 public:
  RawListener();
  ~RawListener();
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  int port() const { return port_; }
  // The jobs received so far, oldest first.
  std::vector<std::string> jobs();

 private:
  void Serve();

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> jobs_;
};

}  // namespace calvora::e2e
