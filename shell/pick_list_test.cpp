/*
 * Tests the pick field from its box arithmetic up to its stored form. The box cases call a static
 * function and need no application; the others use the shell fixture, which supplies an
 * application and a scripted screen. Key tests put the field between two input lines in a dialog,
 * queue keys, pump them through and then look at the focus, the text or the data record. The last
 * parts check the seed streams and the choice between plain and searching browser.
 */
#include "shell/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/bytes.h"
#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/shell_test_support.h"
#include "tui/button.h"
#include "tui/dialog.h"

namespace calvora::shell {
namespace {

using tui::Point;
using tui::Rect;

// The inputs of BrowserBox and the rectangle expected from them on a screen of 80 by 25.
struct BoxCase {
  Point position, offset;
  int rows, w;
  Rect box;
};

class PickBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PickBox, CornerIsTwiceThePositionPlusTheOffsetFittedToTheScreen) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(PickList::BrowserBox(c.position, c.offset, c.rows, c.w, Point(80, 25)), c.box);
}

// In the fourth case the corner row is 2 * 20 - 16 = 24. Six lines from there would end at 30,
// past the limit of 23, so the box starts at 17. In the fifth case 2 * 3 - 16 = -10 is raised to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickBox,
    ::testing::Values(BoxCase{{2, 10}, {10, -16}, 7, 10, Rect(14, 4, 37, 10)},   // fits as it is
                      BoxCase{{30, 10}, {10, -16}, 7, 10, Rect(57, 4, 80, 10)},  // moved left to end at 80
                      BoxCase{{2, 10}, {10, -16}, 7, 100, Rect(0, 4, 80, 10)},   // wider than the screen
                      BoxCase{{2, 20}, {10, -16}, 7, 10, Rect(14, 17, 37, 23)},  // moved up to end at 23
                      BoxCase{{2, 3}, {10, -16}, 7, 10, Rect(14, 0, 37, 6)},     // kept on the screen
                      BoxCase{{0, 0}, {0, 0}, 30, 10, Rect(0, 0, 23, 23)}));     // taller than the screen

// Builds a field over a plain text list. Without boDelete the browser keeps the height set-up
// gives it, as KeepButtonsApart leaves such a box alone.
std::unique_ptr<PickList> Pick(std::vector<std::string> texts, Point at = Point(2, 10)) {
  return std::make_unique<PickList>(at, Point(10, -16), 7, "Project", boAdd | boEdit,
                                    std::make_unique<TextRecordList>(std::move(texts)), "Projects", false);
}

// Reads the choice through the two-byte record, as a dialog would. The cast to a signed type
// brings 0xFFFF back as -1.
int16_t DataOf(const PickList& p) {
  uint8_t rec[2];
  p.getData(rec);
  return static_cast<int16_t>(get_u16le(rec));
}

// The counterpart of DataOf: -1 goes into the record as 0xFFFF.
void SetDataOf(PickList& p, int16_t index) {
  uint8_t rec[2];
  put_u16le(rec, static_cast<uint16_t>(index));
  p.setData(rec);
}

TEST_F(ShellTest, PickFieldIsAsWideAsTheLongestLineAndShowsTheFirst) {
  auto p = Pick({"alpha", "beta-longer", "c"});
  // "beta-longer" has 11 characters, which gives 11 + 4 columns here and 11 + 2 for maxLen below.
  EXPECT_EQ(p->getBounds(), Rect(2, 10, 2 + 11 + 4, 11));
  EXPECT_EQ(p->maxLen, 13);
  EXPECT_EQ(p->width, 11);
  EXPECT_EQ(p->chosen_index, 0);
  EXPECT_EQ(p->data, "alpha");
  ASSERT_NE(p->browser(), nullptr);
  // The corner is 2 * 2 + 10 = 14 and 2 * 10 - 16 = 4, and the box fits without being moved.
  EXPECT_EQ(p->browser()->origin, Point(14, 4));
  EXPECT_EQ(p->browser()->title, "Project");
}

// With Add, Edit and Delete the browser is one row higher than set-up
// gives, so Delete and its shadow stay clear of OK and Cancel.
TEST_F(ShellTest, ThePickBrowsersButtonsDoNotOverlap) {
  PickList p(Point(2, 9), Point(10, -16), 7, "Project", boAdd | boEdit | boDelete | boConfirmDelete,
             std::make_unique<TextRecordList>(std::vector<std::string>{"ACME"}), "Projects", false);
  BrowserWindow* b = p.browser();
  ASSERT_NE(b, nullptr);
  EXPECT_GE(b->size.y, 11);
  std::vector<tui::Button*> buttons;
  for (tui::View* v : b->subviews()) {
    if (auto* button = dynamic_cast<tui::Button*>(v)) buttons.push_back(button);
  }
  // The exact count keeps the loop below from passing merely because buttons were missing: Add,
  // Edit, Delete, OK and Cancel.
  ASSERT_EQ(buttons.size(), 5u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      // Both rectangles are fetched anew for each pair, because intersect overwrites `a` with the
      // common part.
      Rect a = buttons[i]->getBounds(), c = buttons[j]->getBounds();
      a.intersect(c);
      EXPECT_TRUE(a.empty()) << buttons[i]->title << " meets " << buttons[j]->title;
    }
  }
}

// `chosen` is the index held before the read, `result` the index the data record must give.
struct TypedCase {
  std::string typed;
  int16_t chosen;
  int16_t result;
};

class PickTyped : public ShellTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(PickTyped, GetDataMatchesATypedPrefixWhenNothingWasChosen) {
  const TypedCase& c = GetParam();
  auto p = Pick({"alpha", "beta", "bet", "gamma"});
  // The fields are set directly, so the case depends on getData alone and not on how keys edit the
  // line.
  p->chosen_index = c.chosen;
  p->data = c.typed;
  EXPECT_EQ(DataOf(*p), c.result);
}

// "bet" gives 1 because "beta" comes before the exact match "bet". "alphabet" gives -1: the item
// must start with the typed text, not the other way round. With index 2 already chosen, "alpha" is
// not looked up at all.
INSTANTIATE_TEST_SUITE_P(Cases, PickTyped,
                         ::testing::Values(TypedCase{"bet", 0, 1},  // first that starts so
                                           TypedCase{"bet", -1, 1}, TypedCase{"gam", 0, 3},
                                           TypedCase{"zz", 0, -1},    // none matches
                                           TypedCase{"", 0, 0},       // nothing typed
                                           TypedCase{"alpha", 2, 2},  // chosen already
                                           TypedCase{"alphabet", 0, -1}));

// Index 1 is set first so that the later move to 2 is a visible change and not a leftover.
TEST_F(ShellTest, PickSetDataTakesTheLastForNoneOrPastTheEnd) {
  auto p = Pick({"a", "b", "c"});
  SetDataOf(*p, 1);
  EXPECT_EQ(p->chosen_index, 1);
  EXPECT_EQ(p->data, "b");
  SetDataOf(*p, -1);
  EXPECT_EQ(p->chosen_index, 2);
  SetDataOf(*p, 9);
  EXPECT_EQ(p->chosen_index, 2);
  EXPECT_EQ(p->data, "c");
}

TEST_F(ShellTest, EmptyPickListShowsNothingAndRecordsNone) {
  auto p = Pick({});
  EXPECT_EQ(p->data, "");
  // Index 0 is not below a count of 0, so setData falls back to 0 - 1 = -1. The text is empty, so
  // getData returns that index without a search.
  SetDataOf(*p, 0);
  EXPECT_EQ(p->chosen_index, -1);
  EXPECT_EQ(p->data, "");
  EXPECT_EQ(DataOf(*p), -1);
}

// A dialog with an input line, the pick field and another input line.
struct PickDialog {
  // The dialog owns the three views. The raw pointers stay usable after a test moves the dialog
  // into the desktop, since the views themselves do not move.
  std::unique_ptr<tui::Dialog> dialog = std::make_unique<tui::Dialog>(Rect(0, 0, 40, 14), "D");
  tui::InputLine* before;
  PickList* pick;
  tui::InputLine* after;
  explicit PickDialog(std::vector<std::string> texts) {
    // The order of insertion is the order in which Tab visits the fields, so `before` and `after`
    // are the neighbours of `pick`.
    before = dialog->add<tui::InputLine>(Rect(2, 2, 20, 3), 10);
    pick = static_cast<PickList*>(dialog->insert(Pick(std::move(texts), Point(2, 5))));
    after = dialog->add<tui::InputLine>(Rect(2, 8, 20, 9), 10);
  }
};

TEST_F(ShellTest, EnterAndDownMoveOnUpMovesBack) {
  PickDialog d({"a", "b"});
  tui::Dialog* dlg = static_cast<tui::Dialog*>(app->desktop->insert(std::move(d.dialog)));
  dlg->select();
  d.pick->select();
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(dlg->current, d.after);
  // Each key has moved the focus away, so the field is selected again before the next one.
  d.pick->select();
  screen.pushKey(kbDown);
  pump();
  EXPECT_EQ(dlg->current, d.after);
  d.pick->select();
  screen.pushKey(kbUp);
  pump();
  EXPECT_EQ(dlg->current, d.before);
}

TEST_F(ShellTest, TypedPrefixIsTakenWhenTheFieldIsLeftWithTab) {
  PickDialog d({"alpha", "beta", "gamma"});
  tui::Dialog* dlg = static_cast<tui::Dialog*>(app->desktop->insert(std::move(d.dialog)));
  dlg->select();
  d.pick->select();
  screen.pushKey(kbCtrlY);  // clears the line
  screen.pushText("ga");
  screen.pushKey(kbTab);
  pump();
  EXPECT_EQ(dlg->current, d.after);
  // The index is still 0 from construction, so getData searches for "ga" and passes alpha and beta
  // before gamma matches at 2.
  EXPECT_EQ(DataOf(*d.pick), 2);
}

// `opener` is sent to the field, `in_browser` to the browser it opens; `chosen` and `shown` are
// what the field holds afterwards.
struct OpenCase {
  uint16_t opener;
  std::vector<uint16_t> in_browser;
  int16_t chosen;
  std::string shown;
};

class PickOpen : public ShellTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PickOpen, KeysOpenTheBrowserAndOkTakesItsChoice) {
  const OpenCase& c = GetParam();
  PickDialog d({"alpha", "beta", "gamma"});
  tui::Dialog* dlg = static_cast<tui::Dialog*>(app->desktop->insert(std::move(d.dialog)));
  dlg->select();
  d.pick->select();
  screen.pushKey(c.opener);
  // All keys are queued before the pump. The browser runs modally inside it and takes its keys
  // from the same queue, so there is no later chance to send them.
  for (uint16_t k : c.in_browser) screen.pushKey(k);
  pump();
  EXPECT_EQ(d.pick->chosen_index, c.chosen);
  EXPECT_EQ(d.pick->data, c.shown);
}

// Each browser starts on item 0, so one Down reaches beta and two reach gamma. Every opening case
// ends the browser by a key of its own; otherwise the modal loop would not return.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickOpen,
    ::testing::Values(OpenCase{kbRight, {kbDown, kbEnter}, 1, "beta"},
                      OpenCase{kbLeft, {kbDown, kbDown, kbAltO}, 2, "gamma"},
                      OpenCase{kbIns, {kbEnd, kbEnter}, 2, "gamma"},
                      OpenCase{kbCtrlF2, {kbDown, kbEsc}, 0, "alpha"},  // cancelled: unchanged
                      OpenCase{kbF2, {}, 0, "alpha"}));                 // not an opener

TEST_F(ShellTest, BrowserOpensOnTheChosenItem) {
  auto p = Pick({"a", "b", "c"});
  SetDataOf(*p, 2);
  int seen = -1;
  // The call is queued ahead of Enter, so it reads the focused item while the browser is still
  // open and before OK copies anything back.
  screen.pushCall([&] { seen = p->browser()->FocusedIndex(); });
  screen.pushKey(kbEnter);
  EXPECT_EQ(p->OpenBrowser(), tui::cmOK);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(p->chosen_index, 2);
}

TEST_F(ShellTest, PickListStoredFormRoundTrips) {
  PickDialog d({"alpha", "beta"});
  tui::MemoryStream m;
  {
    tui::ObjStream s(m);
    // The field is written as part of its dialog, so reading must also recreate it by its kind.
    s.writeObject<tui::View>(d.dialog.get());
    ASSERT_TRUE(s.ok());
  }
  // A second stream over the same bytes starts reading at their beginning.
  tui::MemoryStream in(m.bytes());
  tui::ObjStream s(in);
  auto back = s.readObjectAs<tui::View, tui::Dialog>();
  ASSERT_TRUE(s.ok()) << s.status() << " " << s.errorInfo();
  PickList* p = nullptr;
  // The dialog read back has new views, so the field is found by type; d.pick still belongs to the
  // first dialog.
  for (tui::View* v : back->subviews())
    if (auto* q = dynamic_cast<PickList*>(v)) p = q;
  ASSERT_NE(p, nullptr);
  // The width is that of "alpha", 5, and comes from the stream, as no list is there to measure.
  EXPECT_EQ(p->width, 5);
  EXPECT_FALSE(p->sorted);
  EXPECT_EQ(p->chosen_index, 0);
  EXPECT_EQ(p->list(), nullptr);
  ASSERT_NE(p->browser(), nullptr);
  EXPECT_EQ(p->browser()->size, d.pick->browser()->size);
  EXPECT_EQ(p->browser()->title, "Project");
  EXPECT_EQ(p->browser()->options, d.pick->browser()->options);
  EXPECT_EQ(p->getBounds(), d.pick->getBounds());
  p->AttachList(std::make_unique<TextRecordList>(std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(p->data, "x");
  // The field and its browser must refer to one and the same list, or the shown item and the
  // choices would differ.
  EXPECT_EQ(p->browser()->list(), p->list());
}

}  // namespace
}  // namespace calvora::shell

namespace calvora::shell {
namespace {

// The fuzz target's seeds: a browser window and a dialog holding a pick
// field, as written now (CALVORA_WRITE_SEEDS=<dir> writes them afresh).
// Each reads back as its kind.
class FuzzSeeds : public ShellTest {};

TEST_F(FuzzSeeds, ReadBackAsTheirKinds) {
  auto browser = std::make_unique<BrowserWindow>(
      Rect(2, 1, 40, 16), "Seed", boAdd | boEdit | boDelete | boConfirmDelete | boHeading,
      std::make_unique<TextRecordList>(std::vector<std::string>{"one", "two"}), "~H~eading");
  auto dialog = std::make_unique<tui::Dialog>(Rect(0, 0, 40, 12), "Pick");
  dialog->insert(std::make_unique<PickList>(
      Point(2, 8), Point(10, -16), 7, "Project", 23,
      std::make_unique<TextRecordList>(std::vector<std::string>{"code"}), "Projects", false));
  dialog->insert(std::make_unique<DateInputLine>(Rect(2, 2, 14, 3), 10));
  dialog->insert(std::make_unique<TimeInputLine>(Rect(2, 4, 14, 5), 10));
  // The array only borrows the views; `browser` and `dialog` keep them alive through the loop.
  const std::pair<const char*, tui::View*> seeds[] = {{"browser_window", browser.get()},
                                                      {"pick_dialog", dialog.get()}};
  for (auto [name, view] : seeds) {
    tui::MemoryStream m;
    tui::ObjStream s(m);
    s.writeObject<tui::View>(view);
    ASSERT_TRUE(s.ok());
    if (const char* out = std::getenv("CALVORA_WRITE_SEEDS")) {
      // The file is named after the seed and replaces an older one. The directory must exist
      // already, as fopen does not create it.
      FILE* f = std::fopen((std::string(out) + "/" + name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(m.bytes().data(), 1, m.bytes().size(), f);
      std::fclose(f);
    }
    tui::MemoryStream in(m.bytes());
    tui::ObjStream r(in);
    auto v = r.readObject<tui::View>();
    ASSERT_TRUE(r.ok()) << name;
    // The object is read as a plain view, so the kind is what shows that the right class was
    // created.
    EXPECT_STREQ(v->kind(), view->kind()) << name;
  }
}

}  // namespace
}  // namespace calvora::shell

namespace calvora::shell {
namespace {

TEST_F(ShellTest, SortedPickFieldSearchesOnlyOverASortedList) {
  PickList sorted_pick(Point(2, 8), Point(10, -16), 7, "T", boAdd,
                       std::make_unique<TextSortedList>(std::vector<std::string>{"b", "a"}), "", true);
  EXPECT_TRUE(sorted_pick.sorted);
  EXPECT_NE(dynamic_cast<SearchBrowserWindow*>(sorted_pick.browser()), nullptr);
  // The list was given as b, a; showing "a" first proves that the field follows the list's sorted
  // order.
  EXPECT_EQ(sorted_pick.data, "a");
  // The flag is passed as true here too, but a list that is not a SortedRecordList clears it.
  PickList plain(Point(2, 8), Point(10, -16), 7, "T", boAdd,
                 std::make_unique<TextRecordList>(std::vector<std::string>{"b"}), "", true);
  EXPECT_FALSE(plain.sorted);
  EXPECT_EQ(dynamic_cast<SearchBrowserWindow*>(plain.browser()), nullptr);
}

}  // namespace
}  // namespace calvora::shell
