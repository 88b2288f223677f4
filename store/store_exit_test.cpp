// The store in the exit chain: an exit signal during a change ends the
// process at the change's end with every table closed and sound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/exit_chain.h"
#include "store/data_file.h"
#include "store/store_testing.h"

namespace calvora {
namespace {

using testing::ReadFileBytes;
using testing::Record;

constexpr uint32_t kLength = 40;

class StoreExitTest : public testing::StoreTest {
 protected:
  // Both tables as the killed child left them: the journaled one with its
  // journal back to 1 byte, the other with its header written back (the
  // modified mark 0); both sound.
  void ExpectClosedAndSound() {
    EXPECT_EQ(ReadFileBytes(Path("J.DIA")).size(), 1u);
    const std::vector<uint8_t> plain = ReadFileBytes(Path("P.DAT"));
    ASSERT_GT(plain.size(), store::kDataModified);
    EXPECT_EQ(plain[store::kDataModified], 0);
    for (const char* table : {"J", "P"}) {
      for (const std::string& fault : CheckTableFiles(Name(table))) ADD_FAILURE() << table << ": " << fault;
    }
  }

  // Runs `body` in a child with the exit signals routed to the chain, the
  // tables J (journal) and P (no journal) open; returns its wait status.
  template <typename F>
  int RunChild(F body, int ready_fd = -1) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      InstallExitSignals();
      TableHandle j = Make(kLength, {{10, false}}, true, "J");
      TableHandle p = Make(kLength, {{10, false}}, false, "P");
      if (j == nullptr || p == nullptr) _exit(90);
      body(j, p, ready_fd);
      _exit(91);
    }
    if (pid > 0 && killer_) killer_(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  static void Change(TableHandle h, int i) {
    uint32_t no = 0;
    const std::string tag = "r" + std::to_string(i);
    StoreInsertRecord(h, no, Record(kLength, tag));
    StoreInsertKey(h, 1, no, tag);
  }

  std::function<void(pid_t)> killer_;
};

// The signal comes while a change runs: that change completes, the chain then
// closes both tables, and the process dies of the signal.
TEST_F(StoreExitTest, SignalDuringAChangeEndsAfterIt) {
  const int status = RunChild([](TableHandle j, TableHandle p, int) {
    Change(j, 1);
    Change(p, 1);
    uint32_t no = 0;
    StoreInsertRecord(p, no, Record(kLength, "last"));
    raise(SIGTERM);  // arrives during the next operation
    StoreInsertKey(p, 1, no, "last");
    _exit(92);  // never reached
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectClosedAndSound();
  TableHandle h = nullptr;
  ASSERT_TRUE(StoreOpenTable(h, Name("P"), false).ok()) << StoreError;
  uint32_t no = 0;
  EXPECT_TRUE(StoreLookupKey(h, 1, no, "last").ok());
  EXPECT_EQ(StoreLiveCount(h), 2u);
  StoreCloseTable(h);
}

// SIGTERM from another process while the child changes both tables without pause.
TEST_F(StoreExitTest, KilledWhileChangingLeavesTablesClosed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  killer_ = [&](pid_t pid) {
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    usleep(5000);
    kill(pid, SIGTERM);
  };
  const int status = RunChild(
      [](TableHandle j, TableHandle p, int fd) {
        for (int i = 0; i < 5000; ++i) {
          Change(j, i);
          Change(p, i);
          if (i == 10 && ::write(fd, "r", 1) != 1) _exit(93);
        }
        _exit(94);
      },
      ready[1]);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectClosedAndSound();
}

// A signal during a rebuild stops it at its next safe point (a key entry
// here), never between: the table stays marked, so it does not come back
// with keys missing, and the next rebuild completes it.
TEST_F(StoreExitTest, SignalDuringARebuildStopsItWhereItCanGoOn) {
  const int status = RunChild([this](TableHandle, TableHandle, int) {
    TableHandle r = Make(kLength, {{10, false}}, true, "R");
    for (int i = 0; i < 50; ++i) Change(r, i);
    StoreCloseTable(r);
    KeyDescriptions kd;
    kd.Set(1, 10, false);
    bool raised = false;
    StoreRebuildTable(Name("R"), kLength, 1, kd, [&](std::span<const uint8_t> rec, int) {
      if (!raised) raise(SIGTERM);
      raised = true;
      const char* text = reinterpret_cast<const char*>(rec.data() + 4);
      return std::string(text, strnlen(text, 10));
    });
    _exit(95);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ExpectClosedAndSound();
  TableHandle h = nullptr;
  ASSERT_EQ(StoreOpenTable(h, Name("R"), true).code(), kErrNeedsRebuild);
  KeyDescriptions kd;
  kd.Set(1, 10, false);
  ASSERT_TRUE(StoreRebuildTable(Name("R"), kLength, 1, kd, [](std::span<const uint8_t> rec, int) {
                const char* text = reinterpret_cast<const char*>(rec.data() + 4);
                return std::string(text, strnlen(text, 10));
              }).ok());
  ASSERT_TRUE(StoreOpenTable(h, Name("R"), true).ok()) << StoreError;
  EXPECT_EQ(Entries(h, 1).size(), 50u);
  EXPECT_EQ(StoreLiveCount(h), 50u);
  StoreCloseTable(h);
}

}  // namespace
}  // namespace calvora
