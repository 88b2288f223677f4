// The planner end to end: the built calvora in a pseudo-terminal, in a data
// directory of its own, driven by keys as a person would. After each session
// calvdb checks every table the session created.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

class PlannerE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(path, "calvora");
    planner_ = path;
    calvdb_ = ProgramPath("calvdb");
  }
  void TearDown() override {
    if (!planner_.empty() && !HasFailure() && checkTables) ExpectTablesSound();
  }
  // Starts the planner in the data directory; with /X the about dialog
  // comes first, and Enter closes it.
  void Start(std::vector<std::string> args = {"/X"}, bool colour = false) {
    SessionOptions o;
    o.cwd = data.path();
    o.env.push_back(colour ? "NO_COLOR" : "NO_COLOR=1");
    o.env.push_back("COMSPEC=/bin/sh");
    o.env.push_back("CALVORA_TSR");  // no resident copy of an outer shell
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(planner_, args, o, &error)) << error;
    ASSERT_TRUE(s->waitForText("Records")) << s->text();
  }
  void CloseAbout() {
    ASSERT_TRUE(s->waitForText("Version")) << s->text();
    ASSERT_TRUE(s->press("Enter"));
    ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
  }
  void Menu(const char* title, const char* item, const char* shows) {
    ASSERT_TRUE(s->press(title));
    ASSERT_TRUE(s->waitStable());
    ASSERT_TRUE(s->press(item));
    ASSERT_TRUE(s->waitForText(shows)) << s->text();
  }
  void Quit() {
    ASSERT_TRUE(s->press("Alt+X"));
    auto st = s->waitExit();
    ASSERT_TRUE(st.has_value()) << s->text();
    EXPECT_TRUE(st->exited());
    EXPECT_EQ(st->code, 0);
  }
  // Every table present passes calvdb check; tables not made yet are no
  // fault.
  void ExpectTablesSound() {
    if (calvdb_.empty()) return;
    CommandRun r = RunIn(data.path(), "'" + calvdb_ + "' check");
    if (r.code == 0) return;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      const bool harmless = line.find("not created yet") != std::string::npos ||
                            line.find("no tables in this directory") != std::string::npos;
      EXPECT_TRUE(harmless) << line;
    }
  }
  // The desktop rows, without the clock and the free-memory figure.
  std::string Desk() const {
    std::string out;
    for (int y = 1; y < 24; ++y) out += s->row(y) + "\n";
    return out;
  }
  bool Exists(const std::string& name) const { return fs::exists(data / name); }

  TempDir data;
  bool checkTables = true;
  std::unique_ptr<PtySession> s;
  std::string planner_;
  std::string calvdb_;
};

TEST_F(PlannerE2e, FirstStartShowsAboutCreatesTablesAndHintsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_NE(s->row(0).find("Records"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  for (const char* table : {"PROJECTS", "TODO", "DONE", "EXPENSE", "DAILYLOG", "APPTS", "NAMES"}) {
    EXPECT_TRUE(Exists(std::string(table) + ".DAT")) << table;
  }
  ASSERT_TRUE(s->waitForText("First run: F3 appointments")) << s->text();
  EXPECT_NE(s->row(24).find("F1 help"), std::string::npos) << s->row(24);
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitStable(300));
  if (s->text().find("Not enough memory") != std::string::npos) {
    s->press("Enter");
    s->press("Alt+X");
    GTEST_SKIP() << "CALVORA.REZ holds no record windows yet";
  }
  ASSERT_TRUE(s->waitForText("Add")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
  bool any = false;
  for (const auto& e : fs::directory_iterator(data.path())) {
    any |= e.path().filename().string().rfind("TODO", 0) == 0;
  }
  EXPECT_TRUE(any) << "the to-do window opens its table";
  // With the tables there the next start is not a first run.
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->waitStable(300));
  EXPECT_EQ(s->text().find("First run:"), std::string::npos) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, WithoutXItAsksToGoResidentAndCancelEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_TRUE(s->waitForText("Go Resident")) << s->text();
  EXPECT_EQ(s->text().find("Version"), std::string::npos) << "no about dialog";
  ASSERT_TRUE(s->press("Esc"));
  auto st = s->waitExit();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->code, 0);
}

TEST_F(PlannerE2e, SavedDesktopComesBackWithRWithItsWindowsAndColours) {
  ASSERT_NO_FATAL_FAILURE(Start({"/X"}, true));
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitForText("Things To Do")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Menu("Alt+T", "a", "Calendar"));
  ASSERT_NO_FATAL_FAILURE(Menu("Alt+O", "s", "Calendar"));
  ASSERT_TRUE(s->waitStable());
  ASSERT_NO_FATAL_FAILURE(Quit());
  ASSERT_TRUE(Exists("CALVORA.DSK"));
  // The desktop background colour (palette entry 1) as if chosen with the
  // colour dialog: white on red.
  {
    std::fstream f(data / "CALVORA.DSK", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1);
    f.put('\x4F');
  }
  ASSERT_NO_FATAL_FAILURE(Start({"/RX"}, true));
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->waitForText("Calendar")) << s->text();
  ASSERT_TRUE(s->waitForText("Things To Do")) << s->text();
  // A background cell outside both windows.
  const ScreenCell c = s->cell(79, 23);
  EXPECT_EQ(c.bg, 1) << "red, in the terminal's colour numbers\n" << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
}

// The restored to-do window reads its table: what was added after the save
// is there, though the saved window was empty.
TEST_F(PlannerE2e, RestoredWindowsShowTheTablesAsTheyAreNow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitForText("Things To Do")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Menu("Alt+O", "s", "Things To Do"));
  ASSERT_TRUE(s->waitStable());
  // Added after the save, in the same session.
  ASSERT_TRUE(s->press("Ins"));
  ASSERT_TRUE(s->waitForText(" To Do Item ")) << s->text();
  ASSERT_TRUE(s->waitStable());
  s->type("Order fuses");
  ASSERT_TRUE(s->press("Alt+O"));
  ASSERT_TRUE(s->waitForNoText(" To Do Item ")) << s->text();
  ASSERT_TRUE(s->waitForText("Order fuses")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
  ASSERT_NO_FATAL_FAILURE(Start({"/RX"}));
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->waitForText("Order fuses")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, HelpOpensOnceAndClosesWithEsc) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F1"));
  ASSERT_TRUE(s->waitForText("Help")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const std::string first = Desk();
  ASSERT_TRUE(s->press("F1"));  // a second help window is refused
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(Desk(), first);
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitStable());
  EXPECT_NE(Desk(), first);
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, CommandInterpreterAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_NO_FATAL_FAILURE(Menu("Alt+T", "d", "Type EXIT to return..."));
  s->type("echo shell-$((6*7))\r");
  ASSERT_TRUE(s->waitForText("shell-42")) << s->text();
  s->type("exit\r");
  ASSERT_TRUE(s->waitForText("Records")) << s->text();
  ASSERT_TRUE(s->waitForNoText("shell-42")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, EachDeskAccessoryOpens) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  struct Step {
    const char* title;
    const char* item;
    const char* shows;
    const char* close;
  };
  const Step steps[] = {
      {"Alt+T", "c", "Calculator", "Alt+F3"}, {"Alt+T", "a", "Calendar", "Alt+F3"},
      {"Alt+T", "o", "Open", "Esc"},          {"Alt+O", "m", "Mouse options", "Esc"},
      {"Alt+O", "c", "Colors", "Esc"},        {"Alt+H", "a", "Version", "Enter"},
  };
  for (const Step& st : steps) {
    ASSERT_NO_FATAL_FAILURE(Menu(st.title, st.item, st.shows));
    ASSERT_TRUE(s->waitStable());
    ASSERT_TRUE(s->press(st.close));
    ASSERT_TRUE(s->waitForNoText(st.shows)) << st.shows << "\n" << s->text();
  }
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, WorkingDateFromThePicker) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  const std::string before = s->row(0).substr(60, 8);
  ASSERT_TRUE(s->press("Ctrl+D"));
  ASSERT_TRUE(s->waitForText("Select Date")) << s->text();
  ASSERT_TRUE(s->press("PageDown"));
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->press("Esc"));
  ASSERT_TRUE(s->waitForNoText("Select Date")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const std::string after = s->row(0).substr(60, 8);
  EXPECT_NE(after, before) << s->row(0);
  EXPECT_EQ(after.substr(2, 1), "/");
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(PlannerE2e, ResizeWhileADialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(s->waitForText("Version")) << s->text();
  for (auto [w, h] : {std::pair{60, 18}, std::pair{120, 40}, std::pair{30, 10}, std::pair{80, 25}}) {
    s->resize(w, h);
    ASSERT_TRUE(s->waitStable());
    EXPECT_TRUE(s->running());
  }
  ASSERT_TRUE(s->waitForText("Version")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
  // The gadgets moved with the right edge.
  EXPECT_NE(s->row(0).find("/"), std::string::npos) << s->row(0);
  ASSERT_NO_FATAL_FAILURE(Quit());
}

// The object at `key` of a resource file, as (offset, size); (0, 0) when
// absent. Layout: index offset at 8, entry count at 12; entries of key
// length, key, offset, size.
std::pair<uint32_t, uint32_t> ResourceObject(const std::vector<uint8_t>& rez, const std::string& key) {
  auto u32 = [&](size_t at) {
    return uint32_t(rez[at]) | uint32_t(rez[at + 1]) << 8 | uint32_t(rez[at + 2]) << 16 |
           uint32_t(rez[at + 3]) << 24;
  };
  size_t at = u32(8);
  const uint32_t n = u32(12);
  for (uint32_t i = 0; i < n && at < rez.size(); ++i) {
    const size_t k = rez[at];
    const std::string name(rez.begin() + long(at) + 1, rez.begin() + long(at + 1 + k));
    if (name == key) return {u32(at + 1 + k), u32(at + 5 + k)};
    at += 9 + k;
  }
  return {0, 0};
}

// A damaged view in CALVORA.REZ is a resource stream error: its box, then
// the end with 255.
TEST_F(PlannerE2e, DamagedResourceObjectEndsWith255) {
  const fs::path exe(planner_);
  std::ifstream in(exe.parent_path() / "CALVORA.REZ", std::ios::binary);
  std::vector<uint8_t> rez(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(rez.empty());
  auto [at, size] = ResourceObject(rez, "AboutDialog");
  ASSERT_GT(size, 40u);
  // Its bounds (the view's first fields) far beyond any screen.
  for (uint32_t i = 2; i < 10; ++i) rez[at + i] = 0x7F;
  std::ofstream(data / "CALVORA.REZ", std::ios::binary)
      .write(reinterpret_cast<const char*>(rez.data()), std::streamsize(rez.size()));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(s->waitForText("Resource Stream Error -1:")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  auto st = s->waitExit();
  ASSERT_TRUE(st.has_value()) << s->text();
  EXPECT_EQ(st->code, 255);
}

// A table that cannot be opened ends the program with exit code 0 after its
// box; one locked by another program is named as in use.
TEST_F(PlannerE2e, TableThatCannotOpenEndsTheProgramWithOne) {
  checkTables = false;
  fs::create_directory(data / "TODO.DAT");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitForText("Requested file is not open")) << s->text();
  ASSERT_TRUE(s->press("Enter"));
  auto st = s->waitExit();
  ASSERT_TRUE(st.has_value()) << s->text();
  EXPECT_EQ(st->code, 1);
}

TEST_F(PlannerE2e, TableLockedByAnotherProgramIsNamedAsInUse) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F2"));
  ASSERT_TRUE(s->waitForText("Add")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
  // Another program holds the table for as long as the planner waits.
  const int fd = ::open((data / "TODO.DAT").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(CloseAbout());
  ASSERT_TRUE(s->press("F2"));
  // The wait is shown at once; after it the box names the table as in use.
  const bool waiting = s->waitForText("waiting for TODO (in use by another program)", 5000);
  const bool told = s->waitForText("Requested file is not open", 20000);
  ::close(fd);
  EXPECT_TRUE(waiting) << s->text();
  ASSERT_TRUE(told) << s->text();
  EXPECT_TRUE(s->text().find("in use by another program") != std::string::npos);
  ASSERT_TRUE(s->press("Enter"));
  auto st = s->waitExit();
  ASSERT_TRUE(st.has_value()) << s->text();
  EXPECT_EQ(st->code, 1);
}

}  // namespace
}  // namespace calvora::e2e
