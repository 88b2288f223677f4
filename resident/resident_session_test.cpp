#include "resident/resident_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "resident/pty_pair_fixture.h"

namespace calvora::resident {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The planner as a script: each pop-up looks at what the swap holds and
// either keeps going (its image grows by one byte) or ends for good.
struct ScriptedPlanner : PlannerSide {
  std::string swapFile;
  std::atomic<int> popups{0};
  std::atomic<bool> endAtSecond{true};
  std::atomic<bool> swapFileDuringPopup{false};
  std::mutex mutex;
  std::vector<uint8_t> lastImage;
  std::vector<uint8_t> last() {
    std::lock_guard<std::mutex> lock(mutex);
    return lastImage;
  }
  bool popup(std::vector<uint8_t>& image) override {
    swapFileDuringPopup = fs::exists(swapFile);
    {
      std::lock_guard<std::mutex> lock(mutex);
      lastImage = image;
    }
    const int n = ++popups;
    if (n == 2 && endAtSecond) return false;
    image.push_back(static_cast<uint8_t>(n));
    return true;
  }
  bool confirmUnload(std::vector<uint8_t>&) override { return true; }
};

struct SessionTest : testing::Test, PtyPair {
  TempDir run, swapDir;
  std::string output;  // what reached the "real terminal"
  void SetUp() override {
    ::chmod(run.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(Open());
  }
  void TearDown() override {
    Close();
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  // Reads the terminal until `pred` holds or five seconds passed.
  template <class Pred>
  bool Until(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    char buf[4096];
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) output.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  // A hosted "shell" that says it is ready, then echoes two lines.
  std::string ShellScript() {
    const std::string script = swapDir / "shell.sh";
    std::ofstream(script) << "#!/bin/sh\necho ready\nread a\necho got-$a\nread b\necho got-$b\n";
    ::chmod(script.c_str(), 0700);
    return script;
  }
  // Registered, bound and given `planner`, swapping to files.
  void Register(ResidentSession& session, PlannerSide& planner) {
    session.useMemoryFile = false;
    ASSERT_TRUE(session.InitResidentKernel());
    std::string why;
    ASSERT_TRUE(session.RegisterResidentCopy(&why)) << why;
    ASSERT_TRUE(session.DefinePopup());
    session.setPlanner(&planner);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// The swap files through pop-ups, and a planner that ends inside one: the
// shell goes on, nothing of the planner is left, the hot key reaches the
// shell.
TEST_F(SessionTest, PlannerEndingInAPopupLeavesTheShellRunningAndNothingBehind) {
  const std::string script = ShellScript();
  ScriptedPlanner planner;
  planner.swapFile = swapDir / kSwapFile1;
  ResidentSession session(slave, 0x080F, 25);
  ASSERT_NO_FATAL_FAILURE(Register(session, planner));
  std::string why;
  const std::string socket = session.server().path();
  const std::vector<uint8_t> image(1000, 0x5A);
  std::atomic<int> result{-1};
  std::thread host([&] {
    result = static_cast<int>(session.GoResident(image, swapDir.path() + "/", script, nullptr, &why));
  });
  ASSERT_TRUE(Until([&] { return output.find("ready") != std::string::npos; })) << output;
  EXPECT_TRUE(fs::exists(planner.swapFile));
  EXPECT_TRUE(fs::exists(socket));

  Send("\x1b\t");  // the first pop-up: the planner keeps going
  ASSERT_TRUE(Until([&] { return planner.popups == 1; }));
  ASSERT_TRUE(Until([&] { return output.find("\x1b[?25h") != std::string::npos; }));
  EXPECT_TRUE(planner.swapFileDuringPopup) << "the hosted screen waits in the first file";
  EXPECT_EQ(planner.last(), image);
  EXPECT_FALSE(fs::exists(swapDir / kSwapFile2));

  Send("\x1b\t");  // the second: it ends for good
  ASSERT_TRUE(Until([&] { return planner.popups == 2; }));
  EXPECT_EQ(planner.last().size(), image.size() + 1) << "the image kept the first pop-up";
  Send("one\r");
  ASSERT_TRUE(Until([&] { return output.find("got-one") != std::string::npos; })) << output;
  EXPECT_FALSE(fs::exists(planner.swapFile));
  EXPECT_FALSE(fs::exists(socket));
  // No hot key any more: Alt+Tab is the shell's now.
  Send("\x1b\ttwo\r");
  ASSERT_TRUE(Until([&] { return output.find("two") != std::string::npos; })) << output;
  EXPECT_EQ(planner.popups, 2);
  host.join();
  EXPECT_EQ(result, static_cast<int>(ResidentSession::GoResult::Ended));
  EXPECT_TRUE(fs::is_empty(run.path()));
  EXPECT_FALSE(fs::exists(swapDir / kSwapFile1));
}

// The user cancels the unload and the image cannot be written back (the
// disk is full): the planner is dropped, as after a failed pop-up, nothing
// of it is left, the shell goes on and the user is told.
TEST_F(SessionTest, AFailedSwapOutAfterACancelledUnloadDropsThePlanner) {
  struct CancellingPlanner : ScriptedPlanner {
    bool confirmUnload(std::vector<uint8_t>&) override {
      FaultReset();
      FaultFailNth(FileOp::Write, 1, ENOSPC);  // the swap-out's first write
      return false;
    }
  } planner;
  const std::string script = ShellScript();
  ResidentSession session(slave, 0x080F, 25);
  ASSERT_NO_FATAL_FAILURE(Register(session, planner));
  std::string why;
  const std::string socket = session.server().path();
  std::thread host([&] {
    session.GoResident(std::vector<uint8_t>(1000, 0x5A), swapDir.path() + "/", script, nullptr, &why);
  });
  ASSERT_TRUE(Until([&] { return output.find("ready") != std::string::npos; })) << output;
  ::setenv(kTsrVariable, socket.c_str(), 1);
  const std::optional<IdentificationRecord> copy = FindResidentCopy(kResidentName);
  ASSERT_TRUE(copy);
  std::atomic<int> result{-1};
  std::thread unload([&] { result = CallUnloadEntry(*copy); });
  ASSERT_TRUE(Until([&] { return result != -1; })) << output;
  unload.join();
  FaultReset();
  ::unsetenv(kTsrVariable);
  EXPECT_EQ(result, 1) << "the copy is unloaded after all";
  ASSERT_TRUE(Until([&] { return output.find(kSwapErrorMessage) != std::string::npos; })) << output;
  EXPECT_FALSE(fs::exists(swapDir / kSwapFile1));
  EXPECT_FALSE(fs::exists(swapDir / kSwapFile2));
  EXPECT_FALSE(fs::exists(socket));
  Send("\x1b\tone\r");  // the hot key is the shell's now
  ASSERT_TRUE(Until([&] { return output.find("got-") != std::string::npos; })) << output;
  EXPECT_EQ(planner.popups, 0);
  Send("two\r");
  host.join();
}

TEST_F(SessionTest, NoRoomForTheImageMeansNoShellIsStarted) {
  ResidentSession session(slave, 0x080F, 25);
  session.useMemoryFile = false;
  std::string why;
  const std::string tooLong = "/" + std::string(80, 'x') + "/";
  EXPECT_EQ(session.GoResident(std::vector<uint8_t>(10, 1), tooLong, "/bin/sh", nullptr, &why),
            ResidentSession::GoResult::NoSwap);
  EXPECT_EQ(session.host().shellPid(), -1);
}

}  // namespace
}  // namespace calvora::resident
