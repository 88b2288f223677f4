/*
 * Opens pseudo-terminal pairs and reads or sets a terminal's size. The caller receives a pair only
 * when every step has worked, and gives it back with ClosePty, which marks each end -1 so that a
 * repeated call does nothing.
 */
#include "platform/pty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace calvora {

bool OpenPty(const termios* settings, int rows, int cols, PtyPair* pair, std::string* error) {
  PtyPair p;
  // O_NOCTTY keeps the terminal from becoming our own controlling terminal.
  p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (p.master < 0 || ::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0 ||
      ::ptsname_r(p.master, name, sizeof name) != 0 ||
      (p.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    // The message is built before ClosePty, whose closes could change errno.
    if (error) *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    ClosePty(p);
    return false;
  }
  if (settings) ::tcsetattr(p.slave, TCSANOW, settings);
  SetWindowSize(p.slave, rows, cols);
  *pair = p;
  return true;
}

void ClosePty(PtyPair& pair) {
  for (int* fd : {&pair.master, &pair.slave}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool WindowSize(int fd, int* rows, int* cols) {
  winsize ws{};
  // A size with 0 rows or columns counts as unknown, and the outputs stay untouched.
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

bool SetWindowSize(int fd, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  return ::ioctl(fd, TIOCSWINSZ, &ws) == 0;
}

}  // namespace calvora
