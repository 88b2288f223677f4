// The messages between a program and its printing helper (calvora-cups): a
// request or an answer is a list of byte strings, the first its verb.
//
//   part    size       meaning
//   count   1-4 chars  the number of strings, decimal (1..kMaxWireStrings), "\n"
//   length  1-10 chars per string: its byte length, decimal (<= kMaxWireBytes), "\n"
//   bytes   length     the string itself, any bytes
//
// (length and bytes repeat count times). Anything else is a damaged message.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace calvora {

inline constexpr size_t kMaxWireStrings = 4096;
inline constexpr size_t kMaxWireBytes = size_t{1} << 30;

// The message's bytes.
std::string EncodeWire(const std::vector<std::string>& message);

// Writes the message to `fd` (a socket gets no SIGPIPE; a pipe may). False
// with errno set.
bool WriteWire(int fd, const std::vector<std::string>& message);

// Reads one message from `fd`. False at the end of the input or on a
// damaged message. OUT: message; error, "" at a clean end before a message.
bool ReadWire(int fd, std::vector<std::string>* message, std::string* error);

}  // namespace calvora
