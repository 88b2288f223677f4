/*
 * Checks event routing, selection, modal execution and removal in a group, using a dialog with
 * four logging probes. Scripted keys and clicks are queued on the screen, pump() lets the
 * application work through them, and the shared log then shows which probes were reached and in
 * what order. Two probes are selectable, while the other two take part only in the pre-process or
 * post-process pass.
 */
#include "tui/group.h"

#include <string>
#include <vector>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// Logs what reaches it; answers one broadcast; may refuse to lose the focus.
struct Probe : View {
  // opts takes the place of the ofSelectable default, so a probe made with ofPreProcess or
  // ofPostProcess cannot become current.
  Probe(const Rect& r, std::string n, std::vector<std::string>* l, uint16_t opts = ofSelectable)
      : View(r), name(std::move(n)), log(l) {
    options |= opts;
    eventMask |= evBroadcast;
  }
  // Keys are logged but not cleared, so one key can show up from all three passes. Clicks are
  // cleared once logged.
  void handleEvent(Event& e) override {
    View::handleEvent(e);
    if (e.what == evKeyDown) log->push_back(name);
    if (e.what == evBroadcast && e.message.command == answers) clearEvent(e);
    if (e.what == evMouseDown) {
      log->push_back(name + " click");
      clearEvent(e);
    }
  }
  bool valid(uint16_t c) override { return c != cmReleasedFocus || mayLeave; }
  std::string name;
  std::vector<std::string>* log;
  uint16_t answers = 0;
  bool mayLeave = true;
};

class GroupTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(0, 0, 40, 12), "G")));
    // first becomes current because the dialog has no current view yet, and the later probes lack
    // ofTopSelect, so they do not take over. The z-order is the reverse of insertion, with second
    // in front.
    first = d->add<Probe>(Rect(1, 1, 10, 2), "first", &log);
    pre = d->add<Probe>(Rect(1, 2, 10, 3), "pre", &log, ofPreProcess);
    post = d->add<Probe>(Rect(1, 3, 10, 4), "post", &log, ofPostProcess);
    second = d->add<Probe>(Rect(12, 1, 20, 2), "second", &log);
  }
  std::vector<std::string> log;
  Dialog* d = nullptr;
  Probe *first = nullptr, *pre = nullptr, *post = nullptr, *second = nullptr;
};

TEST_F(GroupTest, FocusedEventsPassPreCurrentPost) {
  screen.pushKey('x');
  pump();
  EXPECT_EQ(log, (std::vector<std::string>{"pre", "first", "post"}));
}

TEST_F(GroupTest, DisabledViewsGetNoInput) {
  pre->setState(sfDisabled, true);
  screen.pushKey('x');
  screen.pushClick(3, 3);  // on pre (dialog at desktop 0,0 = screen row 1; pre at row 2)
  pump();
  // Neither the key nor the click may leave a trace of pre; the other two passes go on as usual.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "post"}));
}

TEST_F(GroupTest, MessageYieldsTheViewThatClearedTheBroadcast) {
  second->answers = 3000;
  // The message enters at the desktop, so it has to pass through the dialog before it reaches the
  // probe.
  EXPECT_EQ(message(app->desktop, evBroadcast, 3000), second);
  EXPECT_EQ(message(app->desktop, evBroadcast, 3001), nullptr);
  // Broadcasts reach views that are not selectable too.
  post->answers = 3002;
  EXPECT_EQ(message(app.get(), evBroadcast, 3002), post);
}

TEST_F(GroupTest, ValidateOnReleaseKeepsTheFocus) {
  first->options |= ofValidate;
  first->mayLeave = false;
  // Both ways of leaving, Tab and a click, are tried against the refusal. The click at (14, 2) is
  // row 1 of the dialog, within second's columns 12 to 19.
  screen.pushKey(kbTab);
  screen.pushClick(14, 2);  // on second
  pump();
  EXPECT_EQ(d->current, first);
  first->mayLeave = true;
  // Tab follows insertion order and passes over pre and post, which are not selectable, so it ends
  // on second.
  screen.pushKey(kbTab);
  pump();
  EXPECT_EQ(d->current, second);
}

TEST_F(GroupTest, FocusFlagsFollowTheSelection) {
  EXPECT_TRUE(first->getState(sfFocused));
  second->select();
  EXPECT_FALSE(first->getState(sfFocused | sfSelected));
  EXPECT_TRUE(second->getState(sfFocused));
  // A view of a window behind the front one is selected but not focused.
  app->desktop->insert(std::make_unique<Window>(Rect(30, 5, 60, 15), "Front", 0));
  EXPECT_TRUE(second->getState(sfSelected));
  EXPECT_FALSE(second->getState(sfFocused));
}

TEST_F(GroupTest, ExecViewEndsWithTheCommandAndRestoresTheCurrentView) {
  Window* before = static_cast<Window*>(app->desktop->current);
  // The dialog lives on the stack, so execView must give it back without deleting it; the null
  // owner checked below shows that it has left the desktop.
  Dialog modal(Rect(5, 5, 30, 12), "M");
  // The call is run while the screen is being polled, so cmYes is posted from inside the modal
  // loop and not before it starts.
  screen.pushCall([&] { app->putEvent(Event::command(cmYes)); });
  screen.pushKey('x');
  EXPECT_EQ(app->desktop->execView(&modal), cmYes);
  EXPECT_EQ(app->desktop->current, before);
  EXPECT_FALSE(modal.getState(sfModal));
  EXPECT_EQ(modal.owner, nullptr);
  // The key went to the modal dialog only.
  EXPECT_TRUE(log.empty());
}

TEST_F(GroupTest, RemoveHandsOwnershipBackAndMovesTheSelection) {
  std::unique_ptr<View> taken = d->remove(first);
  ASSERT_EQ(taken.get(), first);
  EXPECT_EQ(first->owner, nullptr);
  EXPECT_NE(d->current, first);
  // The view is still alive in taken, but it is no longer in the list, so a second removal yields
  // null.
  EXPECT_EQ(d->remove(first), nullptr);
}

}  // namespace
}  // namespace calvora::tui

namespace calvora::tui {
namespace {

// Deleting a view directly takes the quiet way out through forget(), which selects no successor.
// Tab must then find a selectable view from an empty selection.
TEST_F(GroupTest, DeletingAViewStillInAGroupLeavesIt) {
  delete first;  // current view of the dialog
  EXPECT_EQ(d->indexOf(first), -1);
  EXPECT_EQ(d->current, nullptr);
  screen.pushKey(kbTab);  // no dangling current
  pump();
  EXPECT_NE(d->current, nullptr);
}

}  // namespace
}  // namespace calvora::tui
