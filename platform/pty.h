// Pseudo-terminals: a new pair for a program to run on, and the window size
// of a terminal. The master is close-on-exec (it stays with us); the slave
// is the child's terminal (SpawnOptions::terminal) and is closed here once
// the child has it.
#pragma once
#include <termios.h>

#include <string>

namespace calvora {

struct PtyPair {
  int master = -1;
  int slave = -1;
};

// Opens a new pair, the slave set as `settings` (nullptr: the system's
// defaults) and sized rows x cols. OUT: pair. False with the reason.
bool OpenPty(const termios* settings, int rows, int cols, PtyPair* pair, std::string* error);
// Closes what is open of the pair.
void ClosePty(PtyPair& pair);

// The window size of terminal `fd`; false when it has none.
bool WindowSize(int fd, int* rows, int* cols);
// Gives terminal `fd` (a master: its foreground programs get SIGWINCH) a size.
bool SetWindowSize(int fd, int rows, int cols);

}  // namespace calvora
