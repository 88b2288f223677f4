#include "resident/pty_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

#include "platform/temp_dir.h"
#include "resident/pty_pair_fixture.h"

namespace calvora::resident {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal standing in for the user's terminal, and a shell script
// for the host to run on its own.
struct PtyHostTest : testing::Test, PtyPair {
  TempDir dir;
  std::string output;
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open()); }
  void TearDown() override { Close(); }
  std::string Script(const std::string& body) {
    const std::string path = dir / "shell";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0700);
    return path;
  }
  // Reads the terminal until `text` came or `done` is ready.
  bool ReadUntil(const std::string& text, std::future<int>* done = nullptr) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    char buf[4096];
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (done && done->wait_for(0s) == std::future_status::ready) return false;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
};

// Both directions relayed, the hot key taken out of the input, and the end
// of the shell noticed although a program it left behind still holds the
// hosted terminal (no end of file comes, only SIGCHLD).
TEST_F(PtyHostTest, RelaysBothWaysAndEndsWithTheShellNotWithItsLastReader) {
  PtyHost host(slave, 0x080F, 25);
  std::string why;
  ASSERT_TRUE(host.start(
      Script("trap '' HUP; sleep 30 & echo bg:$! ready; IFS= read -r line; echo \"got:$line\"; exit 7"), {},
      &why))
      << why;
  std::future<int> done = std::async(std::launch::async, [&] { return host.run(); });
  ASSERT_TRUE(ReadUntil("ready", &done)) << output;
  const pid_t left = std::atoi(output.c_str() + output.find("bg:") + 3);
  ASSERT_GT(left, 0);
  const std::string keys = "ab\x1b\tc\r";
  ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_TRUE(ReadUntil("got:abc", &done)) << output;
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "the host waits for the program left behind";
  EXPECT_EQ(done.get(), 7);
  ::kill(left, SIGKILL);
}

// What the user typed before the host started (while the planner went
// resident) is relayed to the shell on the first turn, not thrown away.
TEST_F(PtyHostTest, KeysTypedBeforeTheStartReachTheShell) {
  const std::string keys = "early\r";
  ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  PtyHost host(slave, 0x080F, 25);
  std::string why;
  ASSERT_TRUE(host.start(Script("IFS= read -r line; echo \"got:$line\""), {}, &why)) << why;
  std::future<int> done = std::async(std::launch::async, [&] { return host.run(); });
  const bool got = ReadUntil("got:early", &done);
  if (!got) ::kill(host.shellPid(), SIGKILL);  // it waits for a line that never comes
  EXPECT_TRUE(got) << output;
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(done.get(), 0);
}

}  // namespace
}  // namespace calvora::resident
