/*
 * Tests the query over real sockets in temporary directories. The fixture opens a server, points
 * CALVORA_TSR at it and serves on a second thread, since the asking calls block the test's own
 * thread until an answer comes. The last test does without the fixture and checks the choice of
 * directory and the removal of stale sockets.
 */
#include "resident/install_query.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // Declared before server and so destroyed after it: the server can still remove its socket from
  // the directory.
  TempDir run;
  InstallServer server;
  std::atomic<bool> stop{false};
  std::thread answering;
  void SetUp() override {
    ::chmod(run.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    std::string why;
    ASSERT_TRUE(server.open("QZ/TSR", &why)) << why;
    ::setenv(kTsrVariable, server.path().c_str(), 1);
    answering = std::thread([this] {
      while (!stop) {
        pollfd p{server.fd(), POLLIN, 0};
        // The short poll lets the thread look at stop about every 20 ms even when no one asks.
        if (::poll(&p, 1, 20) > 0) server.serve();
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
