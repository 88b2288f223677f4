// A CUPS scheduler of the test's own: cupsd in the foreground on a free
// loopback port, with its configuration, spool, cache, state and logs in a
// private directory, and two queues:
//  - "PDF": cups-pdf writing into the private directory. Its backend reads
//    a fixed /etc/cups/cups-pdf.conf and runs only under a root cupsd, so the
//    scheduler then runs in a mount namespace of its own (unshare) where a
//    private file is bound over that one; elsewhere there is no PDF queue.
//  - "RAW": a raw queue whose device is a socket on another loopback port,
//    read by the test (`RawListener`).
// The destructor stops the scheduler and removes the directory.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace calvora::e2e {

class PrivateCupsd {
 public:
  PrivateCupsd() = default;
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Where cupsd is installed, or "".
  static std::string CupsdPath();

  // Starts the scheduler and adds the queues; `raw_port` is the RAW queue's
  // socket. False with the reason.
  bool Start(int raw_port, std::string* error);
  void Stop();

  // "127.0.0.1:PORT", for CUPS_SERVER.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  bool has_pdf_queue() const { return pdf_queue_; }
  // Why there is no PDF queue.
  const std::string& no_pdf_reason() const { return no_pdf_reason_; }
  const std::string& dir() const { return dir_; }
  std::string pdf_dir() const { return dir_ + "/pdf"; }
  // Every PDF cups-pdf has written, oldest first.
  std::vector<std::string> Pdfs() const;
  // Waits until the scheduler has no job left to do.
  bool WaitIdle(int timeout_ms);
  // The scheduler's error log, for diagnostics.
  std::string Log() const;
  // Runs a CUPS command (lpadmin, lp, lpstat, cupsdisable) against this
  // server. Returns its exit code. OUT: output (standard output and error).
  int Command(const std::vector<std::string>& argv, std::string* output = nullptr) const;

 private:
  bool WriteConfig(std::string* error);
  bool Launch(std::string* error);
  bool WaitReady(int timeout_ms);

  std::optional<TempDir> temp_;  // the private directory, dir_
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool pdf_queue_ = false;
  std::string no_pdf_reason_;
};

// A free TCP port on 127.0.0.1 (bound once and released).
int FreeLoopbackPort();

}  // namespace calvora::e2e
