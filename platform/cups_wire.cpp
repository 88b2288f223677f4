#include "platform/cups_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace calvora {
namespace {

// Appends exactly `size` bytes to `out`, grown as they arrive (a damaged
// length allocates no more than was sent). False at the end or on an error.
bool ReadExactly(int fd, size_t size, std::string* out, std::string* error) {
  char buf[65536];
  while (size > 0) {
    const ssize_t n = read(fd, buf, size < sizeof buf ? size : sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n == 0 ? "the message ends early" : std::strerror(errno);
      return false;
    }
    out->append(buf, static_cast<size_t>(n));
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A decimal number of at most `digits` digits ended by "\n", not above `max`.
// OUT: value. A clean end before its first byte leaves error "".
bool ReadNumber(int fd, size_t digits, size_t max, size_t* value, std::string* error) {
  *value = 0;
  for (size_t i = 0;; ++i) {
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      --i;
      continue;
    }
    if (n <= 0) {
      *error = n < 0 ? std::strerror(errno) : i == 0 ? "" : "the message ends early";
      return false;
    }
    if (c == '\n' && i > 0) return true;
    if (c < '0' || c > '9' || i == digits) break;
    *value = *value * 10 + static_cast<size_t>(c - '0');
    if (*value > max) break;
  }
  *error = "a damaged message";
  return false;
}

}  // namespace

std::string EncodeWire(const std::vector<std::string>& message) {
  std::string out = std::to_string(message.size()) + "\n";
  for (const std::string& s : message) out += std::to_string(s.size()) + "\n" + s;
  return out;
}

bool WriteWire(int fd, const std::vector<std::string>& message) {
  const std::string bytes = EncodeWire(message);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // A pipe (the helper run by hand) is written plainly.
    if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadWire(int fd, std::vector<std::string>* message, std::string* error) {
  message->clear();
  size_t count = 0;
  if (!ReadNumber(fd, 4, kMaxWireStrings, &count, error)) return false;
  if (count == 0) {
    *error = "a damaged message";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    size_t size = 0;
    if (!ReadNumber(fd, 10, kMaxWireBytes, &size, error)) {
      if (error->empty()) *error = "the message ends early";
      return false;
    }
    message->emplace_back();
    if (!ReadExactly(fd, size, &message->back(), error)) return false;
  }
  return true;
}

}  // namespace calvora
