#include "resident/install_query.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/temp_dir.h"

namespace calvora::resident {
namespace {

namespace fs = std::filesystem;

// A server answering on a thread of its own while the test asks.
struct QueryTest : testing::Test {
  TempDir run;
  InstallServer server;
  std::atomic<bool> stop{false};
  std::thread answering;
  std::vector<int> open;  // the connections the server has us watch
  void SetUp() override {
    ::chmod(run.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    std::string why;
    ASSERT_TRUE(server.open("QZ/TSR", &why)) << why;
    ::setenv(kTsrVariable, server.path().c_str(), 1);
    server.onConnectionOpened = [this](int fd) { open.push_back(fd); };
    server.onConnectionClosed = [this](int fd) { std::erase(open, fd); };
    answering = std::thread([this] {
      while (!stop) {
        std::vector<pollfd> fds = {{server.fd(), POLLIN, 0}};
        for (int fd : open) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (const pollfd& p : fds) {
          if (p.revents == 0) continue;
          if (p.fd == server.fd()) {
            server.serve();
          } else {
            server.serveConnection(p.fd);
          }
        }
      }
    });
  }
  void TearDown() override {
    stop = true;
    answering.join();
    ::unsetenv(kTsrVariable);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
};

TEST_F(QueryTest, TheCopyIsFoundByNameAndAnswersItsRecord) {
  struct stat st {};
  ASSERT_EQ(::stat(server.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::path(server.path()).parent_path(), fs::path(run.path()));
  std::optional<IdentificationRecord> r = FindResidentCopy("QZ/TSR");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->word, 1024);
  EXPECT_FALSE(r->entry) << "no unload service yet";
  EXPECT_EQ(r->showSwapMessages, 1);
  EXPECT_FALSE(FindResidentCopy("OTHER"));
  EXPECT_EQ(CallUnloadEntry(*r), 0) << "a zero entry counts as result 0";
}

TEST_F(QueryTest, UnloadEntryAndSwapMessagesGoThroughTheSocket) {
  int calls = 0;
  server.onUnload = [&] {
    ++calls;
    return uint8_t{2};
  };
  std::optional<IdentificationRecord> r = FindResidentCopy("QZ/TSR");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->entry);
  ASSERT_TRUE(SetShowSwapMessages(*r, 0));
  EXPECT_EQ(FindResidentCopy("QZ/TSR")->showSwapMessages, 0);
  EXPECT_EQ(CallUnloadEntry(*r), 2);
  EXPECT_EQ(calls, 1);
}

TEST_F(QueryTest, AClosedCopyLeavesNothingAndIsNotFound) {
  const std::string path = server.path();
  stop = true;
  // The thread uses the server's descriptor, so it must have ended before close().
  answering.join();
  server.close();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(FindResidentCopy("QZ/TSR"));
  stop = false;
  // TearDown() joins answering again, and joining a thread that is not joinable throws; an empty
  // thread gives it something to join.
  answering = std::thread([] {});
}

// A client connected to the socket and silent (same user).
int IdleClient(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Idle connections never hold the server: each serve() returns at once, a
// later query is answered, an idle client that speaks at last is answered
// too, and only kMaxConnections stay open (the oldest go first).
TEST(InstallServerTest, IdleConnectionsHoldNoOneUpAndAreCapped) {
  TempDir run;
  ::chmod(run.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  InstallServer server;
  std::string why;
  ASSERT_TRUE(server.open("QZ/TSR", &why)) << why;
  std::vector<int> idle, served;  // our ends, the server's ends
  server.onConnectionOpened = [&](int fd) { served.push_back(fd); };
  for (int i = 0; i < 20; ++i) {
    idle.push_back(IdleClient(server.path()));
    ASSERT_GE(idle.back(), 0);
    server.serve();
  }
  EXPECT_EQ(server.connectionCount(), kMaxConnections);
  char byte;
  EXPECT_EQ(::read(idle.front(), &byte, 1), 0) << "the oldest was closed";
  // The newest speaks: answered on the next look at its connection.
  const int last = idle.back();
  ASSERT_EQ(::write(last, "QUERY QZ/TSR\n", 13), 13);
  server.serveConnection(served.back());
  char reply[64] = {};
  pollfd p{last, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  ASSERT_GT(::read(last, reply, sizeof reply - 1), 0);
  EXPECT_EQ(std::string(reply).rfind("RECORD QZ/TSR 1024", 0), 0u) << reply;
  for (int fd : idle) ::close(fd);
  server.close();
  EXPECT_EQ(server.connectionCount(), 0u);
  ::unsetenv("XDG_RUNTIME_DIR");
}

// A client that connects and never finishes its line is closed once it has
// been idle for the bound, without another client coming: the timer wakes
// the loop for it.
TEST(InstallServerTest, AnIdleConnectionIsClosedAfterTheBound) {
  TempDir run;
  ::chmod(run.path().c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  InstallServer server;
  server.connectionIdleMs = 50;
  std::string why;
  ASSERT_TRUE(server.open("QZ/TSR", &why)) << why;
  ASSERT_GE(server.timerFd(), 0);
  const int client = IdleClient(server.path());
  ASSERT_EQ(::write(client, "QUE", 3), 3);  // a line begun, never ended
  server.serve();
  ASSERT_EQ(server.connectionCount(), 1u);
  pollfd timer{server.timerFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&timer, 1, 2000), 1) << "the timer wakes the loop";
  server.expire();
  EXPECT_EQ(server.connectionCount(), 0u);
  char byte;
  EXPECT_EQ(::read(client, &byte, 1), 0) << "closed";
  pollfd quiet{server.timerFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&quiet, 1, 100), 0) << "disarmed with no connection left";
  ::close(client);
  server.close();
  ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(PrivateDirTest, AnUnsafeRuntimeDirectoryIsNotUsedAndStaleSocketsGo) {
  TempDir open, tmp;
  ::chmod(open.path().c_str(), 0755);
  ::setenv("XDG_RUNTIME_DIR", open.path().c_str(), 1);
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string dir = PrivateRuntimeDir();
  // Mode 0755 lets others in, so XDG_RUNTIME_DIR is passed over and a directory under TMPDIR is
  // created instead.
  EXPECT_EQ(dir, tmp.path() + "/calvora-" + std::to_string(::getuid()));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A socket left by a copy that was killed (no such process).
  const std::string stale = dir + "/calvora-tsr-999999999.sock";
  // The clean-up goes by the name alone, so a plain file can stand for the socket.
  std::ofstream(stale) << "";
  InstallServer server;
  std::string why;
  ASSERT_TRUE(server.open("QZ/TSR", &why)) << why;
  EXPECT_FALSE(fs::exists(stale));
  server.close();
  ::chmod(dir.c_str(), 0777);
  EXPECT_EQ(PrivateRuntimeDir(&why), "") << "a directory others can enter is refused";
  EXPECT_NE(why.find("not a private directory"), std::string::npos) << why;
  ::chmod(dir.c_str(), 0700);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace calvora::resident
