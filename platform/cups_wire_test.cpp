/*
 * Checks the wire format through a real socket pair: encoded messages must come back unchanged,
 * and damaged bytes must stop the reader with the expected error. ReadAll feeds raw bytes in from
 * a thread and collects messages until ReadWire returns false.
 */
#include "platform/cups_wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace calvora {
namespace {

// The messages ReadWire finds in `bytes`, and the error it stopped with.
std::pair<std::vector<std::vector<std::string>>, std::string> ReadAll(const std::string& bytes) {
  int sv[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // A thread writes because the 200000-byte case may not fit the socket buffer, and the write
  // would then block before reading began.
  std::thread writer([&] {
    EXPECT_EQ(write(sv[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing this end gives the reader its end of input; without it the last ReadWire would wait
    // forever.
    close(sv[1]);
  });
  std::vector<std::vector<std::string>> got;
  std::vector<std::string> m;
  std::string error;
  while (ReadWire(sv[0], &m, &error)) got.push_back(m);
  writer.join();
  close(sv[0]);
  return {got, error};
}

TEST(CupsWire, MessagesComeBackAsTheyWent) {
  const std::vector<std::vector<std::string>> cases = {
      {"available"},
      {"find", ""},
      {"submit", "Calvora todo report", "text/plain; charset=utf-8", "cpi", "10", std::string("\x1b&l0O\0\n9\n", 9)},
      {"formats", std::string(200000, 'x')},
  };
  // Two strings, then 4 bytes of "find" and 3 of "RAW"; no separator follows a string.
  EXPECT_EQ(EncodeWire({"find", "RAW"}), "2\n4\nfind3\nRAW");
  std::string bytes;
  for (const auto& m : cases) bytes += EncodeWire(m);
  const auto [got, error] = ReadAll(bytes);
  EXPECT_EQ(got, cases);
  EXPECT_EQ(error, "");
}

TEST(CupsWire, DamagedMessagesAreErrors) {
  struct Case {
    std::string bytes, error;
  };
  // 4097 is one above kMaxWireStrings, 12345 has a fifth digit where four are allowed, and
  // 1073741825 is one above kMaxWireBytes.
  const Case cases[] = {
      {"", ""},
      {"0\n", "a damaged message"},
      {"\n", "a damaged message"},
      {"x\n", "a damaged message"},
      {"4097\n", "a damaged message"},
      {"12345\n", "a damaged message"},
      {"1\n", "the message ends early"},
      {"1\n5\nab", "the message ends early"},
      {"1\n1073741825\n", "a damaged message"},
      {"1\n99999999999\n", "a damaged message"},
      {"1\n-1\n", "a damaged message"},
      {"2", "the message ends early"},
  };
  for (const Case& c : cases) {
    const auto [got, error] = ReadAll(c.bytes);
    EXPECT_TRUE(got.empty()) << c.bytes;
    EXPECT_EQ(error, c.error) << c.bytes;
  }
  // A good message before the damage is still read.
  const auto [got, error] = ReadAll(EncodeWire({"yes"}) + "1\n3\nno");
  // ASSERT stops the test here, since got[0] needs an element.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::vector<std::string>{"yes"});
  EXPECT_EQ(error, "the message ends early");
}

}  // namespace
}  // namespace calvora
