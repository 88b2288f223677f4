// Things to do: the open ones in TODO, the done ones in DONE, one layout.
// The to-do window ("ToDoDialog") lists every open thing to do in the order
// of creation (key 1, the stamp), whatever its dates; a record whose Tag is
// not "CMP" is skipped. A line is Item padded to w - 11, then the due date
// "mm/dd/yy", cut to w.
//
// Editor "To Do Item" (built in code, 40 x 16); its data record:
//   Item (<= 80), DueDate text (<= 10, "mm/dd/yy"), project index (i16),
//   done choice (u16: 0 Yes, 1 No).
//
// Marking a thing done (or not done) moves its record between the tables
// in one use of both: into DONE when done, into TODO when not. The item
// keeps its line (with its new values) until the list is read again.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "records/todo_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

class ToDoItem : public shell::RecordItem<TodoRecord> {
 public:
  using RecordItem::RecordItem;
};

class ToDoList : public shell::TableRecordList<ToDoItem> {
 public:
  ToDoList() : TableRecordList(TableId::Todo, shell::ReadWay::Key1Tagged) {}
  std::string ItemText(const tui::Object* item, int width) const override;
  // Takes the record out of the table its Done names.
  std::unique_ptr<tui::Object> RemoveItem(tui::Object* item) override;

 protected:
  void SetDefaults(TodoRecord& record) override;
  bool RunEditor(tui::Point origin, TodoRecord& record) override;
  bool StoreChange(const TodoRecord& old_record, const TodoRecord& new_record) override;
};

class ToDoWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "ToDoWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
};

// The table that holds a thing to do: DONE when it is done, else TODO.
TableId TableOfToDo(const TodoRecord& record);
// Writes an edited thing to do with both tables open: MoveWithKeys from the
// table the old Done names to the one the new Done names (a copy left in the
// target by a cut move is taken over, so the move completes); a record no
// longer in its table is stored in the target all the same. A failed step
// leaves the old record where it was, so nothing is lost.
StoreStatus MoveToDo(const TodoRecord& old_record, const TodoRecord& new_record);

// The line of a thing to do at width w.
// A thing marked done keeps its line until the list is read again; the
// mark stands just before the due date (the Item is cut to make room).
inline constexpr std::string_view kDoneMark = "[done] ";
std::string ToDoLine(const TodoRecord& record, int width);
std::unique_ptr<tui::View> MakeToDoWindow();  // "ToDoDialog"
shell::ResourceEntries ToDoResources();
void RegisterToDoStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
