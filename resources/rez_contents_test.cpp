#include "resources/rez_contents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "resources/planner_menu_bar.h"
#include "shell/commands.h"
#include "tui/button.h"
#include "tui/draw_buffer.h"
#include "tui/group.h"
#include "tui/menu_bar.h"
#include "startup/planner_start.h"
#include "tui/resource_file.h"
#include "tui/stream.h"

namespace calvora::resources {
namespace {

const tui::StreamRegistry& Registry() {
  static tui::StreamRegistry r;
  // Initialising this static fills the registry exactly once; the tests after the first reuse it.
  static bool once = (calvora::RegisterPlannerStreams(r), true);
  (void)once;
  return r;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as no bytes, which the comparison then reports as a difference.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The built file is exactly what the code builds now.
TEST(CalvoraRez, HoldsEveryEntryAsBuilt) {
  tui::ResourceFile::Writer writer(Registry());
  std::string error;
  ASSERT_EQ(PutRezEntries(writer, &error), tui::stOk) << error;
  // The build goes to memory, so this test leaves no file behind.
  tui::MemoryStream now;
  ASSERT_EQ(writer.write(now), tui::stOk);
  EXPECT_TRUE(now.bytes() == FileBytes(CALVORA_REZ)) << "CALVORA.REZ is older than the code";
}

// Each entry reads back as the kind the code builds, and the file holds
// nothing else.
TEST(CalvoraRez, EveryEntryReadsBackAsItsKind) {
  auto rez = tui::ResourceFile::open(CALVORA_REZ, Registry());
  ASSERT_TRUE(rez->ok()) << CALVORA_REZ;
  std::set<std::string> keys;
  for (const shell::ResourceEntry& e : PlannerRezEntries()) {
    keys.insert(e.key);
    std::unique_ptr<tui::View> loaded = rez->get<tui::View>(e.key);
    ASSERT_NE(loaded, nullptr) << e.key;
    ASSERT_TRUE(rez->ok()) << e.key;
    // make builds a second, fresh view just to ask its kind, so the expected value follows the
    // code and not a list kept here.
    EXPECT_STREQ(loaded->kind(), e.make()->kind()) << e.key;
  }
  std::vector<std::string> in_file = rez->keys();
  // Comparing sets finds both a key missing from the file and one that the code no longer builds.
  EXPECT_EQ(std::set<std::string>(in_file.begin(), in_file.end()), keys);
}

// Alt+letter of a menu title opens its menu from anywhere: no button of a
// window that lives on the desktop (the record windows, the calculator)
// uses one of those letters, so no keystroke meant for a menu presses it.
TEST(CalvoraRez, NoDesktopWindowButtonUsesAMenuLetter) {
  std::set<uint8_t> menu_letters;
  std::unique_ptr<tui::MenuBar> bar = PlannerMenuBar();
  for (const tui::MenuItem& m : bar->menu->items) menu_letters.insert(tui::hotKey(m.name));
  EXPECT_EQ(menu_letters, (std::set<uint8_t>{'R', 'P', 'T', 'W', 'O', 'H'}));
  auto rez = tui::ResourceFile::open(CALVORA_REZ, Registry());
  ASSERT_TRUE(rez->ok()) << CALVORA_REZ;
  for (const char* key : {shell::kToDoWindowKey, shell::kExpenseWindowKey, shell::kWorkLogWindowKey,
                          shell::kApptWindowKey, shell::kTimeWindowKey, shell::kProjectWindowKey,
                          shell::kNameWindowKey, shell::kCalculatorKey}) {
    std::unique_ptr<tui::View> w = rez->get<tui::View>(key);
    auto* g = dynamic_cast<tui::Group*>(w.get());
    ASSERT_NE(g, nullptr) << key;
    for (tui::View* v : g->subviews()) {
      auto* b = dynamic_cast<tui::Button*>(v);
      if (b == nullptr) continue;
      EXPECT_EQ(menu_letters.count(tui::hotKey(b->title)), 0u) << key << ": " << b->title;
    }
  }
}

// The kinds are literals here, so a factory that starts to build another kind is noticed even when
// file and code agree with each other.
TEST(CalvoraRez, ApplicationKeysHoldTheirKinds) {
  const std::map<std::string, std::string> expected = {
      {shell::kMenuBarKey, "MenuBar"},       {shell::kStatusLineKey, "StatusLine"},
      {shell::kAboutDialogKey, "Dialog"},    {shell::kFileOpenDialogKey, "FileDialog"},
      {shell::kCalculatorKey, "Calculator"}, {shell::kColorSelectDialogKey, "ColorDialog"},
      {shell::kGoResDialogKey, "Dialog"},    {shell::kUnloadDialogKey, "Dialog"},
  };
  auto rez = tui::ResourceFile::open(CALVORA_REZ, Registry());
  ASSERT_TRUE(rez->ok());
  for (const auto& [key, kind] : expected) {
    std::unique_ptr<tui::View> v = rez->get<tui::View>(key);
    ASSERT_NE(v, nullptr) << key;
    EXPECT_EQ(v->kind(), kind) << key;
  }
}

TEST(CalvoraRez, FailuresNameTheirCause) {
  std::string error;
  // The registry is complete, so all entries are stored and only the save fails, for want of the
  // directory.
  EXPECT_NE(WriteRez("/nonexistent-dir/CALVORA.REZ", Registry(), &error), tui::stOk);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  // A kind the registry does not know is refused by name.
  tui::StreamRegistry empty;
  // The menu bar is the first entry of AppResources, so with an empty registry the build stops
  // there and its key is the one in the message.
  EXPECT_NE(WriteRez(testing::TempDir() + "x.rez", empty, &error), tui::stOk);
  EXPECT_NE(error.find("\"MenuBar\""), std::string::npos) << error;
}

}  // namespace
}  // namespace calvora::resources
