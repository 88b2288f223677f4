// The printer setup end to end: the built calvset in a pseudo-terminal finds
// a copy of the built calvora on PATH, takes a printer model from its list,
// changes the printer name, a control code, the day's first slot and the hot
// key, and writes them; that copy then lists the new values with --config,
// prints a report with the new codes and starts its day window at the new
// first slot. Quitting without writing leaves the copy's bytes as they were.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A directory "bin" holding copies of calvora and its data files, and an
// empty working directory "work" to start the programs in.
class CalvsetE2e : public testing::Test {
 protected:
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(setup, "calvset");
    CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
    calvset_ = setup;
    fs::create_directories(bin);
    fs::create_directories(work);
    const fs::path from = fs::path(planner).parent_path();
    fs::copy_file(planner, bin / "calvora");
    for (const char* f : {"CALVORA.REZ", "CALVORA.HLP"}) fs::copy_file(from / f, bin / f);
    original_ = FileText(bin / "calvora");
  }
  SessionOptions Options() const {
    SessionOptions o;
    o.cwd = work;
    o.env = {"NO_COLOR=1", "PATH=/nonexistent:" + bin.string() + ":/usr/bin:/bin"};
    return o;
  }
  void StartSetup() {
    std::string error;
    s = std::make_unique<PtySession>();
    ASSERT_TRUE(s->start(calvset_, {}, Options(), &error)) << error;
    ASSERT_TRUE(s->waitForText("F2 Write")) << s->text();
    ASSERT_TRUE(s->waitStable());
  }
  void Press(const char* key) { ASSERT_TRUE(s->press(key)) << key; }
  bool Shows(const std::string& text) { return s->waitForText(text) && s->waitStable(); }
  void Quit() {
    Press("Alt+X");
    auto ended = s->waitExit();
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->exited());
    EXPECT_EQ(ended->code, 0);
  }

  TempDir root;
  fs::path bin = fs::path(root.path()) / "bin";
  fs::path work = fs::path(root.path()) / "work";
  std::string calvset_;
  std::string original_;
  std::unique_ptr<PtySession> s;
};

TEST_F(CalvsetE2e, SettingsWrittenReachThePlannersListingReportsAndDayWindow) {
  ASSERT_NO_FATAL_FAILURE(StartSetup());
  EXPECT_NE(s->transcript().find("Locating calvora..."), std::string::npos);
  // A model from the list: the fourth in key order.
  Press("F4");
  ASSERT_TRUE(Shows("Select Printer")) << s->text();
  for (int i = 0; i < 3; ++i) Press("Down");
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Select Printer")) << s->text();
  // Its name and its bold-on code, changed in the definition.
  Press("F3");
  ASSERT_TRUE(Shows("Printer Definition")) << s->text();
  EXPECT_NE(s->text().find("Epson FX-80 9-pin ESC/P"), std::string::npos) << s->text();
  s->type("Office printer");
  for (int i = 0; i < 10; ++i) Press("Tab");
  s->type("/027G");
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Printer Definition")) << s->text();
  // The day starts at 7 and the hot key is Ctrl+F1.
  Press("F5");
  ASSERT_TRUE(Shows("Other Parameters")) << s->text();
  s->type("07:00 am");
  Press("Tab");
  Press("Tab");
  s->type("043b");
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Other Parameters")) << s->text();
  Press("F2");
  ASSERT_TRUE(s->waitStable());
  EXPECT_EQ(s->text().find("Error writing"), std::string::npos) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());

  const std::string listing = Output("'" + (bin / "calvora").string() + "' --config");
  for (const char* line : {"Office printer", "/027G", "/027@", "07:00:00", "043B"}) {
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  }
  EXPECT_EQ(FileText(bin / "calvora").size(), original_.size());

  // The copy prints with the model's codes and the changed bold code, and
  // its day window begins at the new first slot.
  std::string error;
  s = std::make_unique<PtySession>();
  ASSERT_TRUE(s->start((bin / "calvora").string(), {"/X"}, Options(), &error)) << error;
  ASSERT_TRUE(s->waitForText("Version")) << s->text();
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Version")) << s->text();
  Press("Alt+P");
  ASSERT_TRUE(s->waitStable());
  Press("d");
  ASSERT_TRUE(Shows("Daily Summary")) << s->text();
  s->type("daily.txt");
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Daily Summary")) << s->text();
  ASSERT_TRUE(s->waitStable());
  const std::string daily = FileText(work / "daily.txt");
  // Portrait, 10 pitch and 6 lines of ESC/P, then bold on for the title.
  EXPECT_EQ(daily.rfind("\x1b@\x12\x1bP\x1b"
                        "2\x1bG",
                        0),
            0u)
      << daily.substr(0, 40);
  Press("F3");
  ASSERT_TRUE(Shows(" Day ")) << s->text();
  EXPECT_NE(s->text().find("07:00 am"), std::string::npos) << s->text();
  EXPECT_EQ(s->text().find("06:45 am"), std::string::npos) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
}

TEST_F(CalvsetE2e, QuittingWithoutWritingLeavesTheProgramsBytes) {
  ASSERT_NO_FATAL_FAILURE(StartSetup());
  Press("F4");
  ASSERT_TRUE(Shows("Select Printer")) << s->text();
  Press("Enter");
  ASSERT_TRUE(s->waitForNoText("Select Printer")) << s->text();
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_TRUE(FileText(bin / "calvora") == original_);
}

TEST_F(CalvsetE2e, WithoutThePlannerItSaysSoAndEndsWithOne) {
  fs::remove(bin / "calvora");
  std::string error;
  s = std::make_unique<PtySession>();
  ASSERT_TRUE(s->start(calvset_, {}, Options(), &error)) << error;
  auto ended = s->waitExit();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 1);
  EXPECT_NE(s->text().find("Locating calvora..."), std::string::npos) << s->text();
  EXPECT_NE(s->text().find("calvora not found"), std::string::npos) << s->text();
}

}  // namespace
}  // namespace calvora::e2e
