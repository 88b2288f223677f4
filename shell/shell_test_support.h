// Shared by the shell's tests: a record list of plain texts with hooks that
// record their calls, and an application on a headless screen with the
// framework's and the shell's stream kinds registered.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/record_list.h"
#include "shell/shell_streams.h"
#include "tui/collection.h"
#include "tui/framework_kinds.h"
#include "tui/tui_test_fixture.h"

namespace calvora::shell {

// A list whose hooks leave traces for a test to check: NewItem, EditItem and LoadItems record
// their calls and open no dialog.
class TextRecordList : public RecordList {
 public:
  explicit TextRecordList(std::vector<std::string> texts = {}) {
    for (auto& t : texts) insert(std::make_unique<tui::TextItem>(t));
  }
  std::string ItemText(const tui::Object* item, int width) const override {
    auto* t = dynamic_cast<const tui::TextItem*>(item);
    std::string s = t ? t->text : std::string();
    // A negative width becomes 0 before the cast; cast directly, -1 would turn into a huge size
    // and return the whole text. "alpha" at width 3 gives "alp".
    return s.substr(0, static_cast<size_t>(std::max(width, 0)));
  }
  std::unique_ptr<tui::Object> NewItem(tui::Point origin) override {
    // Recorded before the empty check, so a request that yields no item leaves its origin too.
    new_origins.push_back(origin);
    if (next_new.empty()) return nullptr;
    return std::make_unique<tui::TextItem>(next_new);
  }
  void EditItem(tui::Point origin, tui::Object* item) override {
    (void)origin;
    // Keeps a copy of the text as it is now, so later changes to the item leave the record alone.
    edited.push_back(ItemText(item, 255));
  }
  // Counts the request without touching the items, so the constructor's texts survive it.
  void LoadItems() override { ++loads; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i) out.push_back(itemText(i, 255));
    return out;
  }

  std::string next_new;  // what NewItem yields (nothing when empty)
  std::vector<tui::Point> new_origins;
  std::vector<std::string> edited;
  int loads = 0;
};

// Unlike TextRecordList, NewItem here yields an item even when next_new is empty, and no calls are
// recorded.
class TextSortedList : public SortedRecordList {
 public:
  explicit TextSortedList(std::vector<std::string> texts = {}) {
    for (auto& t : texts) insert(std::make_unique<tui::TextItem>(t));
  }
  std::string ItemText(const tui::Object* item, int width) const override {
    auto* t = dynamic_cast<const tui::TextItem*>(item);
    std::string s = t ? t->text : std::string();
    return s.substr(0, static_cast<size_t>(std::max(width, 0)));
  }
  std::unique_ptr<tui::Object> NewItem(tui::Point) override {
    return std::make_unique<tui::TextItem>(next_new);
  }
  std::string next_new = "new";
};

class ShellTest : public tui::TuiTest {
 public:
  void SetUp() override {
    tui::TuiTest::SetUp();
    tui::RegisterFrameworkKinds();
    // Called without an argument, this fills the global registry, not one private to the test.
    RegisterShellStreams();
  }
};

}  // namespace calvora::shell
