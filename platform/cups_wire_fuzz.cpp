// Bytes from the printing helper's socket: ReadWire never crashes and never
// makes more strings or bytes than came.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cups_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  if (size > 60000) return 0;  // within one socket buffer: no writer thread
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  if (size > 0 && write(sv[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(sv[1]);
  std::string taken;
  std::vector<std::string> m;
  std::string error;
  while (ReadWire(sv[0], &m, &error)) {
    if (m.empty() || m.size() > kMaxWireStrings) std::abort();
    taken += EncodeWire(m);
  }
  close(sv[0]);
  // Numbers may come with leading zeros, which EncodeWire does not write:
  // the messages read encode to no more than the bytes they took.
  if (taken.size() > size) std::abort();
  return 0;
}
