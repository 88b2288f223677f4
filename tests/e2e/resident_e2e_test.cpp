// The resident planner end to end: the built calvora goes resident in a
// pseudo-terminal, hosts a shell, pops up over a full-screen program on the
// hot key, puts that program's screen back cell by cell, and unloads.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"
#include "tests/e2e/screen_snapshot.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// The process is gone or a zombie nobody has reaped yet.
bool Gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

bool GoneWithin(pid_t pid, int ms) {
  for (int i = 0; i < ms / 20; ++i) {
    if (Gone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Gone(pid);
}

class ResidentE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    planner_ = path;
    ::chmod(run.path().c_str(), 0700);
    std::ofstream(data / "notes.txt") << [] {
      std::string t;
      for (int i = 1; i <= 200; ++i) t += "line " + std::to_string(i) + " of the notes\n";
      return t;
    }();
  }
  void TearDown() override {
    if (s && s->running()) s->kill(SIGKILL);
  }
  // The planner over /bin/sh, in the data directory.
  SessionOptions Options() const {
    SessionOptions o;
    o.cwd = data.path();
    o.env = {"SHELL=/bin/sh",
             "PS1=$ ",
             "ENV",
             "CALVORA_TSR",
             "XDG_RUNTIME_DIR=" + run.path(),
             "NO_COLOR=1",
             "LESS",
             "TERM=xterm-256color"};
    return o;
  }
  // Starts the planner without a switch and takes it resident over /bin/sh.
  void GoResident() { StartResident(s, planner_, Options()); }
  void Shell(const std::string& line, const std::string& shows) { RunInShell(*s, line, shows); }
  // The hosted shell's process id, as it says.
  pid_t ShellPid() {
    Shell("clear; echo p\"\"id=$$", "pid=");
    const std::string row = s->row(s->screen().find("pid=")->second);
    return std::stoi(row.substr(row.find("pid=") + 4));
  }
  std::vector<std::string> RuntimeFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(run.path())) {
      names.push_back(e.path().filename());
    }
    return names;
  }

  TempDir data, run;
  std::unique_ptr<PtySession> s;
  std::string planner_;
};

TEST_F(ResidentE2e, PopsUpOverAFullScreenProgramAndPutsItsScreenBackExactly) {
  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_NO_FATAL_FAILURE(Shell("echo p\"\"id=$$; printf '\\033[31mred\\033[0m\\n'", "red"));
  const std::string pidRow = s->row(s->screen().find("pid=")->second);
  const pid_t shellPid = std::stoi(pidRow.substr(pidRow.find("pid=") + 4));
  EXPECT_EQ(RuntimeFiles().size(), 1u) << "the query socket";
  ASSERT_NO_FATAL_FAILURE(Shell(ThenSay("less notes.txt", "less ended"), "line 20 of the notes"));
  ASSERT_TRUE(s->press("Space"));
  ASSERT_TRUE(s->waitForText("line 30 of the notes")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const Snapshot before = Take(*s);

  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  // An appointment, added in the pop-up.
  ASSERT_TRUE(s->press("F3"));
  ASSERT_TRUE(s->waitForText(" Day ")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Ins"));
  ASSERT_TRUE(s->waitForText(" Appointment ")) << s->text();
  ASSERT_TRUE(s->waitStable());
  for (const char* field : {"09:00 am", "10:00 am", "", "Road Runner", "Resident review"}) {
    ASSERT_TRUE(s->press("Tab"));
    s->type(field);
  }
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+O"));
  ASSERT_TRUE(s->waitForText("Resident review")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(Difference(Take(*s), before, s->screen().width()), "") << s->text();
  EXPECT_TRUE(s->screen().altScreen()) << "less is still on the alternate screen";

  // The program still answers, and the planner kept what was added.
  ASSERT_TRUE(s->press("q"));
  ASSERT_TRUE(s->waitForText("red")) << s->text();
  ASSERT_TRUE(s->waitForText("less ended")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("09:00 am Resident rev")) << "the windows come back from the image\n"
                                                       << s->text();
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());

  // A second start in the hosted shell refuses; /X runs beside the copy.
  ASSERT_NO_FATAL_FAILURE(Shell("clear; '" + planner_ + "'; echo code=$?", "code=1"));
  EXPECT_NE(s->text().find("Calvora/TSR is already loaded. Aborting..."), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Shell(ThenSay("'" + planner_ + "' /x", "beside ended"), "Version"));
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Version"));
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitForText("beside ended")) << s->text();

  // Unload, cancelled first, then confirmed.
  ASSERT_NO_FATAL_FAILURE(Shell("clear; '" + planner_ + "' /u", "Unload"));
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitForText("Unload cancelled by user")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Shell("'" + planner_ + "' /u", "Take the resident"));
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("Calvora/TSR unloaded")) << s->text();
  ASSERT_TRUE(s->waitStable());
  EXPECT_TRUE(RuntimeFiles().empty()) << "the socket is gone";
  // A plain relay now: the hot key reaches the shell, nothing pops up.
  ASSERT_TRUE(s->press("Alt+Tab"));
  EXPECT_FALSE(s->waitForText("Records", 600));
  ASSERT_TRUE(s->press("Ctrl+U"));  // the Esc and Tab the shell got
  ASSERT_NO_FATAL_FAILURE(Shell("'" + planner_ + "' /u", "Calvora/TSR not Installed"));
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  const auto st = s->waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->code, 0);
  EXPECT_EQ(::kill(shellPid, 0), -1) << "the hosted shell is gone";
  EXPECT_TRUE(RuntimeFiles().empty());
}

// Keys typed while the copy goes resident (after the question, before the
// shell's first prompt) are kept: the line reaches the shell, and the hot
// key pops the planner up.
TEST_F(ResidentE2e, KeysTypedWhileGoingResidentAreKept) {
  std::string error;
  s = std::make_unique<PtySession>();
  ASSERT_TRUE(s->start(planner_, {}, Options(), &error)) << error;
  ASSERT_TRUE(s->waitForText("Go Resident")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Go Resident")) << s->text();
  s->type("echo type''d-ahead");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("Records")) << "the hot key is lost\n" << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitForText("typed-ahead")) << "the line is lost\n" << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit()) << s->text();
}

// A hang-up (the terminal closed, or SIGHUP) and SIGTERM end the copy and
// its shell alike whether the planner is in front or put away: the shell
// gets its hang-up, the socket goes, a hang-up ends with 0, SIGTERM by it.
TEST_F(ResidentE2e, AHangUpOrSigtermEndsTheCopyAndItsShellInBothStates) {
  enum class How { Sighup, Sigterm, TerminalClosed };
  for (const How how : {How::Sighup, How::Sigterm, How::TerminalClosed}) {
    for (const bool poppedUp : {false, true}) {
      SCOPED_TRACE(std::string(how == How::Sighup    ? "SIGHUP"
                               : how == How::Sigterm ? "SIGTERM"
                                                     : "hang-up") +
                   (poppedUp ? ", popped up" : ", in the shell"));
      ASSERT_NO_FATAL_FAILURE(GoResident());
      pid_t shellPid = 0;
      ASSERT_NO_FATAL_FAILURE(shellPid = ShellPid());
      if (poppedUp) {
        ASSERT_TRUE(s->press("Alt+Tab"));
        ASSERT_TRUE(s->waitForText("Records")) << s->text();
        ASSERT_TRUE(s->waitStable());
      }
      if (how == How::TerminalClosed) {
        s->hangUp();
      } else {
        s->kill(how == How::Sighup ? SIGHUP : SIGTERM);
      }
      const auto st = s->waitExit();
      ASSERT_TRUE(st) << "the copy is still running\n" << s->text();
      if (how == How::Sigterm) {
        EXPECT_EQ(st->signal, SIGTERM);
      } else {
        EXPECT_EQ(st->code, 0);
        EXPECT_EQ(st->signal, 0);
      }
      EXPECT_TRUE(GoneWithin(shellPid, 2000)) << "the hosted shell is still running";
      EXPECT_TRUE(RuntimeFiles().empty()) << "the socket is left behind";
      if (!Gone(shellPid)) ::kill(shellPid, SIGKILL);
      s.reset();
    }
  }
}

// Ctrl+P as the hot key, written into a copy of the program where calvset
// writes it: "x" and Ctrl+P in one read pop the planner up, and the shell
// gets the "x" alone.
TEST_F(ResidentE2e, AOneByteHotKeyArrivingWithOtherInputPopsUp) {
  const fs::path bin = data.path() + "/bin";
  fs::create_directory(bin);
  for (const char* name : {"CALVORA.REZ", "CALVORA.HLP"}) {
    fs::copy_file(fs::path(planner_).parent_path() / name, bin / name);
  }
  std::ifstream in(planner_, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string id = std::string("\x10") + "Printer Codes   ";  // the block's identification
  const size_t at = bytes.rfind(id);
  ASSERT_NE(at, std::string::npos);
  constexpr size_t kHotKeyOffset = 531;  // in the block, low byte first
  bytes[at + kHotKeyOffset] = 0x19;
  bytes[at + kHotKeyOffset + 1] = 0x04;
  planner_ = (bin / "calvora").string();
  std::ofstream(planner_, std::ios::binary) << bytes;
  fs::permissions(planner_, fs::perms::owner_all);
  const CommandRun config = RunIn(data.path(), "'" + planner_ + "' --config");
  ASSERT_NE(config.out.find("0x0419"), std::string::npos) << config.out;

  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_NO_FATAL_FAILURE(Shell(ThenSay("clear", "cleared"), "cleared"));
  s->sendBytes("x\x10");
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Shell("yz", "xyz"));
  EXPECT_EQ(s->text().find("^P"), std::string::npos) << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

// vim sets the cursor-key and keypad modes, colours and a scroll region;
// after a pop-up its keys still work as it set them.
TEST_F(ResidentE2e, VimKeepsItsScreenAndModesAcrossAPopup) {
  ASSERT_NO_FATAL_FAILURE(GoResident());
  ASSERT_NO_FATAL_FAILURE(Shell(
      ThenSay("vim -u NONE -i NONE -N -c 'syntax on' -c 'set number' notes.txt", "vim ended"), "line 1 of"));
  ASSERT_TRUE(s->press("Down"));
  ASSERT_TRUE(s->press("Down"));
  ASSERT_TRUE(s->waitStable(300));
  const Snapshot before = Take(*s);
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable(300));
  EXPECT_EQ(Difference(Take(*s), before, s->screen().width()), "") << s->text();
  // Cursor keys in the mode vim set reach it: three lines down, then a
  // change it shows.
  ASSERT_TRUE(s->press("Down"));
  s->type("Ax-marks-the-line");
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitForText("line 4 of the notesx-marks-the-line")) << s->text();
  s->type(":q!");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("vim ended")) << s->text();
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

TEST_F(ResidentE2e, WindowSizeIsFollowedAndTheShellsEndEndsTheHost) {
  ASSERT_NO_FATAL_FAILURE(GoResident());
  s->resize(100, 30);
  ASSERT_NO_FATAL_FAILURE(Shell("stty size", "30 100"));
  ASSERT_TRUE(s->press("Alt+Tab"));
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitStable());
  s->resize(90, 28);  // while popped up
  ASSERT_TRUE(s->waitStable());
  ASSERT_TRUE(s->press("Alt+X"));
  ASSERT_TRUE(s->waitForNoText("Records")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Shell("clear; stty size", "28 90"));
  // Tab and Ctrl+Alt+Tab are not the hot key: they reach the shell.
  s->type("echo ab");
  ASSERT_TRUE(s->press("Tab"));
  s->type("cd");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForText("ab cd")) << s->text();
  s->type("exit 3");
  ASSERT_TRUE(s->press("Enter"));
  const auto st = s->waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->code, 0) << "the planner ends with 0 whatever the shell's status";
  EXPECT_TRUE(RuntimeFiles().empty());
}

// Keys typed right after a resize reach the shell after the new size: a
// command run at once sees it, every time.
TEST_F(ResidentE2e, ACommandTypedRightAfterAResizeSeesTheNewSize) {
  ASSERT_NO_FATAL_FAILURE(GoResident());
  for (int i = 0; i < 50; ++i) {
    const int width = 70 + i % 20, height = 20 + i % 7;
    s->resize(width, height);
    const std::string tag = "size" + std::to_string(i) + "=";
    s->type("echo " + tag + "$(stty size)");
    ASSERT_TRUE(s->press("Enter"));
    ASSERT_TRUE(s->waitForText(tag + std::to_string(height) + " " + std::to_string(width))) << s->text();
  }
  s->type("exit");
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitExit());
}

}  // namespace
}  // namespace calvora::e2e
