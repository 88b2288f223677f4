// For the resident tests: a pseudo-terminal pair of 24x80 that stands for
// the real terminal a host runs on.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace calvora::resident {

struct PtyPair {
  int master = -1, slave = -1;
  // Call under ASSERT_NO_FATAL_FAILURE.
  void Open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &ws);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
  }
  void Close() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    master = slave = -1;
  }
};

}  // namespace calvora::resident
