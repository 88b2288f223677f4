#include "kinds/editor_place.h"

#include <functional>
#include <memory>
#include <string>

#include "kinds/appt_kind.h"
#include "kinds/expense_kind.h"
#include "kinds/kind_test_fixture.h"
#include "kinds/todo_kind.h"
#include "kinds/worklog_kind.h"
#include "shell/date_time_lines.h"

namespace calvora::kinds {
namespace {

class EditorPlaceTest : public testing::KindTest {
 protected:
  // Where the editor of `list`, opened at the screen point `origin`, lies
  // on the screen: its top-left and bottom-right cells.
  tui::Rect Opened(shell::RecordHooks& list, tui::Point origin) {
    tui::Rect shown;
    Answer(
        [&shown] {
          tui::Dialog* d = TopDialog();
          ASSERT_NE(d, nullptr);
          shown = tui::Rect(d->makeGlobal({0, 0}), d->makeGlobal(d->size));
        },
        false);
    list.NewItem(origin);
    return shown;
  }
};

struct EditorCase {
  const char* name;
  std::function<std::unique_ptr<shell::RecordHooks>()> make;
};

const EditorCase kEditors[] = {
    {"appointment", [] { return std::make_unique<ApptList>(); }},
    {"to-do", [] { return std::make_unique<ToDoList>(); }},
    {"work log", [] { return std::make_unique<WorkList>(); }},
    {"expense", [] { return std::make_unique<ExpenseList>(); }},
};

// A record window gives the screen point inside its top-left corner; the
// editor opens there, not a row lower, and when that would cut it at the
// bottom it moves up just enough to stay whole above the status line.
TEST_F(EditorPlaceTest, OpensAtTheScreenPointItIsGivenAndStaysWhole) {
  const tui::Rect desk(app->desktop->makeGlobal({0, 0}), app->desktop->makeGlobal(app->desktop->size));
  for (const EditorCase& c : kEditors) {
    std::unique_ptr<shell::RecordHooks> list = c.make();
    const tui::Rect near = Opened(*list, tui::Point(5, 2));
    EXPECT_EQ(near.a, tui::Point(5, 2)) << c.name;
    const tui::Rect low = Opened(*list, tui::Point(5, 20));
    EXPECT_EQ(low.a.x, 5) << c.name;
    EXPECT_EQ(low.b.y, desk.b.y) << c.name << ": moved up only as far as needed";
    EXPECT_TRUE(desk.contains(low.a) && low.b.x <= desk.b.x && low.b.y <= desk.b.y) << c.name;
  }
}

// A date field shows the whole "mm/dd/yy" with the cursor after it, not
// scrolled by a character.
TEST_F(EditorPlaceTest, DateFieldsShowTheWholeDate) {
  for (const EditorCase& c : kEditors) {
    std::unique_ptr<shell::RecordHooks> list = c.make();
    bool whole = false;
    Answer(
        [&] {
          auto* line = Control<shell::DateInputLine>(0);
          ASSERT_NE(line, nullptr) << c.name;
          line->select();
          app->flush();
          const std::string text = line->data;
          whole = text.size() == 8 && screen.find(text);
        },
        false);
    list->NewItem(tui::Point(5, 2));
    EXPECT_TRUE(whole) << c.name;
  }
}

}  // namespace
}  // namespace calvora::kinds
