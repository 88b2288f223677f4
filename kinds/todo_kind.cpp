/*
 * Keeps things to do in two tables, picked by the record's Done flag, and provides the list,
 * editor and stored form of the to-do window. RunEditor changes a record in memory; StoreChange
 * writes it through MoveToDo, which finds source and target from the old and the new flag.
 * RemoveItem picks its table by the same flag, so an item marked done but still listed is taken
 * out of DONE.
 */
#include "kinds/todo_kind.h"

#include "datetime/text.h"
#include "kinds/editor_place.h"
#include "kinds/line_text.h"
#include "kinds/project_kind.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/working_date.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/input_line.h"

namespace calvora::kinds {
namespace {

constexpr int kItemFieldMax = 80;
constexpr int kDueFieldMax = 10;

// Dialog controls and their rectangles.
constexpr int kDialogHeight = 16;
constexpr int kProjectRow = 9;

bool NotFound(StoreStatus s) { return s.code() == kErrLookupNotFound; }

// The fields are added in the order of the data record in RunEditor: item, due date, project,
// done. Moving one here means moving it there too. `pick` comes back as a borrowed pointer, valid
// as long as the dialog that owns the pick list.
std::unique_ptr<tui::Dialog> BuildDialog(tui::Point origin, shell::PickList*& pick) {
  auto d = shell::MakeEditorDialog(origin, "To Do Item", kDialogHeight);
  KeepOnDesktop(*d);
  d->helpCtx = shell::hcToDoEditor;
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 3, 38, 4), kItemFieldMax),
                  tui::Rect(2, 3, 38, 4), "~I~tem");
  shell::AddField(*d, std::make_unique<shell::DateInputLine>(tui::Rect(2, 6, 14, 7), kDueFieldMax),
                  tui::Rect(2, 6, 14, 7), "~D~ue Date");
  std::unique_ptr<shell::PickList> p = MakeProjectPickList(kProjectRow);
  pick = p.get();
  // Taken while `p` still owns the pick list; the next call moves it away.
  tui::Rect pick_bounds = p->getBounds();
  shell::AddField(*d, std::move(p), pick_bounds, "~P~roject");
  shell::AddField(*d, shell::MakeYesNoButtons(tui::Rect(2, 12, 15, 15)), tui::Rect(2, 12, 15, 15), "do~N~e");
  d->add<tui::Button>(tui::Rect(28, 11, 37, 13), " ~O~k ", tui::cmOK, tui::bfNormal);
  d->add<tui::Button>(tui::Rect(26, 13, 39, 15), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  return d;
}

}  // namespace

TableId TableOfToDo(const TodoRecord& record) { return record.Done() ? TableId::Done : TableId::Todo; }

StoreStatus MoveToDo(const TodoRecord& old_record, const TodoRecord& new_record) {
  TableFrame todo(TableId::Todo);
  if (!todo.ok()) return todo.status();
  TableFrame done(TableId::Done);
  if (!done.ok()) return done.status();
  TableId from = TableOfToDo(old_record);
  TableId to = TableOfToDo(new_record);
  TableHandle from_handle = from == TableId::Done ? done.handle() : todo.handle();
  TableHandle to_handle = to == TableId::Done ? done.handle() : todo.handle();
  uint32_t number = 0;
  StoreStatus s = MoveWithKeys(from_handle, from, to_handle, to, old_record.bytes(), new_record.bytes(), number);
  // Not in its table any more: the edited record is stored all the same.
  if (NotFound(s)) s = PutWithKeys(to_handle, to, new_record.bytes(), number);
  if (!s.ok()) return s;
  StoreStatus closed_done = done.Close();
  StoreStatus closed_todo = todo.Close();
  return closed_done.ok() ? closed_todo : closed_done;
}

std::string ToDoLine(const TodoRecord& record, int width) {
  const std::string due = FormatDate("mm/dd/yy", record.DueDate());
  // Below 18 columns (11 for the date part, 7 for the mark) the mark is left out. At width 60 the
  // item gets 42 columns, and 42 + 7 = 49 puts the date in the same column as on an unmarked line,
  // 60 - 11.
  if (record.Done() && width >= 11 + static_cast<int>(kDoneMark.size())) {
    const int item = width - 11 - static_cast<int>(kDoneMark.size());
    return CutLine(PadRight(CutLine(record.Item(), item), item) + std::string(kDoneMark) + due, width);
  }
  return CutLine(PadRight(record.Item(), width - 11) + due, width);
}

std::string ToDoList::ItemText(const tui::Object* item, int width) const {
  const auto* t = dynamic_cast<const ToDoItem*>(item);
  return t ? ToDoLine(t->record, width) : std::string();
}

std::unique_ptr<tui::Object> ToDoList::RemoveItem(tui::Object* object) {
  auto* item = dynamic_cast<ToDoItem*>(object);
  // After a failed removal the list and the table may no longer agree, so a fresh read is
  // requested; the item is passed on for removal from the list in either case.
  if (item != nullptr && !shell::RemoveStoredRecord(TableOfToDo(item->record), item->record.bytes())) {
    RequestReload();
  }
  return shell::RecordHooks::RemoveItem(object);
}

void ToDoList::SetDefaults(TodoRecord& record) {
  DayNumber day = shell::WorkingDate();
  record.SetDate(day);
  // Due the day after the working date. NoDate is kept as it is, since adding 1 would turn it into
  // another value.
  record.SetDueDate(day == NoDate ? NoDate : day + 1);
  record.SetDone(false);
}

bool ToDoList::RunEditor(tui::Point origin, TodoRecord& record) {
  shell::PickList* pick = nullptr;
  std::unique_ptr<tui::Dialog> d = BuildDialog(origin, pick);
  shell::DialogRecord data;
  // Filled in the dialog's field order and, after Rewind, read back in the same order; each Next
  // call steps over one field, so none may be skipped or swapped. On Cancel the record is left
  // untouched.
  data.Text(record.Item(), kItemFieldMax)
      .Text(shell::DateField(record.DueDate()), kDueFieldMax)
      .I16(ProjectPickIndex(*pick, record.Project()))
      .U16(shell::YesNoField(record.Done()));
  if (shell::RunEditorDialog(*d, data) != tui::cmOK) return false;
  data.Rewind();
  record.SetItem(shell::TextOfField(data.NextText(kItemFieldMax), record.Item(), kItemFieldMax));
  record.SetDueDate(shell::DateOfField(data.NextText(kDueFieldMax), record.DueDate()));
  // The index counts the pick list's own items, which may have gained projects while the dialog
  // was up, so the code is looked up there. With no projects the index is -1 and the code empty.
  record.SetProject(ProjectPickCode(*pick, data.NextI16()));
  record.SetDone(shell::YesNoOfField(data.NextU16()));
  return true;
}

bool ToDoList::StoreChange(const TodoRecord& old_record, const TodoRecord& new_record) {
  StoreStatus s = MoveToDo(old_record, new_record);
  if (!s.ok()) shell::ShowStoreFailure("The thing to do was not saved.", s);
  return s.ok();
}

uint16_t ToDoWindow::FindCommand() const { return shell::cmFindToDoWindow; }

std::unique_ptr<shell::RecordHooks> ToDoWindow::NewList() const { return std::make_unique<ToDoList>(); }

std::unique_ptr<tui::View> MakeToDoWindow() {
  const tui::Rect bounds(1, 1, 79, 20);
  // The list is as wide as the window less 18 columns; the due date ends it.
  const int list_width = bounds.b.x - bounds.a.x - 18;
  auto w = std::make_unique<ToDoWindow>(
      bounds, "Things To Do",
      shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete | shell::boHeading,
      std::make_unique<ToDoList>(), PadRight("Item", list_width - 11) + "Due");
  w->helpCtx = shell::hcToDoWindow;
  return w;
}

shell::ResourceEntries ToDoResources() {
  return {{shell::kToDoWindowKey, [] { return MakeToDoWindow(); }}};
}

void RegisterToDoStreams(tui::StreamRegistry& registry) {
  registry.add<tui::Object, ToDoList>(
      kToDoListKind, "ToDoList", [](tui::ObjStream& s, ToDoList& l) { l.load(s); },
      [](tui::ObjStream& s, const ToDoList& l) { l.store(s); });
  registry.add<tui::View, ToDoWindow>(
      kToDoWindowKind, "ToDoWindow", [](tui::ObjStream& s, ToDoWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const ToDoWindow& w) { shell::StoreRecordWindow(s, w); });
  registry.add<tui::Object, ToDoItem>(
      kToDoItemKind, "ToDoItem", [](tui::ObjStream& s, ToDoItem& i) { shell::LoadRecordItem(s, i); },
      [](tui::ObjStream& s, const ToDoItem& i) { shell::StoreRecordItem(s, i); });
}

}  // namespace calvora::kinds
