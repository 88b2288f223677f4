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

#include "records/todo_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

inline constexpr uint16_t kToDoListKind = 300;
inline constexpr uint16_t kToDoWindowKind = 301;
inline constexpr uint16_t kToDoItemKind = 302;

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
// Writes an edited thing to do: its old record leaves the table the old
// Done names (a record not found there is no failure) and the new record
// enters the table the new Done names, both tables open for the whole move.
// A failed step puts the old record back, so nothing is lost.
StoreStatus MoveToDo(const TodoRecord& old_record, const TodoRecord& new_record);

// The line of a thing to do at width w.
std::string ToDoLine(const TodoRecord& record, int width);
std::unique_ptr<tui::View> MakeToDoWindow();  // "ToDoDialog"
shell::ResourceEntries ToDoResources();
void RegisterToDoStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
