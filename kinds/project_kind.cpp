/*
 * Lists projects by their code, edits them, and offers them as a pick list for fields that hold a
 * project code. The editor's data is five texts, whose order and sizes ProjectFields,
 * ReadProjectFields and MakeProjectEditDialog must share. OK passes through ProjectCodeFree first,
 * so an empty code or one that another project holds keeps the editor open. The pick functions
 * translate between a code and its place in the list.
 */
#include "kinds/project_kind.h"

#include "records/table_frame.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/planner_resources.h"
#include "tui/button.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/message_box.h"

namespace calvora::kinds {

namespace {

// Data record of "ProjEditDialog": the five texts in control order.
constexpr int kCodeField = 40, kNameField = 40, kRemarkField = 40, kManagerField = 10, kDueField = 10;

// Gives null for a null item as well as for one of another type, so callers test only the result.
const ProjectRecord* RecordOf(const tui::Object* item) {
  auto* p = dynamic_cast<const ProjectItem*>(item);
  return p ? &p->record : nullptr;
}

// The size of this record is also what RunEditor asks of the dialog in the resource file, so a
// changed field size calls for a newly built dialog.
shell::DialogRecord ProjectFields(const ProjectRecord& r) {
  shell::DialogRecord d;
  d.Text(r.Code(), kCodeField).Text(r.Name(), kNameField).Text(r.Remark(), kRemarkField);
  d.Text(r.Manager(), kManagerField).Text(shell::DateField(r.DueDate()), kDueField);
  return d;
}

void ReadProjectFields(shell::DialogRecord& d, ProjectRecord& r) {
  d.Rewind();
  std::string code = d.NextText(kCodeField);
  // The cut is the same as in the check in RunEditor, so the code that was checked is the code
  // that is stored.
  r.SetCode(code.substr(0, ProjectRecord::kCodeMax));
  r.SetName(d.NextText(kNameField));
  r.SetRemark(d.NextText(kRemarkField));
  r.SetManager(d.NextText(kManagerField));
  r.SetDueDate(shell::DateOfField(d.NextText(kDueField), r.DueDate()));
}

// The code field: the dialog's first input line.
void SelectCodeField(tui::Dialog& dialog) {
  // Stays the choice only if the dialog has no input line. The views run from the last inserted to
  // the first, so the loop goes backwards to meet the code field first.
  tui::View* v = dialog.lastView();
  for (auto it = dialog.subviews().rbegin(); it != dialog.subviews().rend(); ++it) {
    if (dynamic_cast<tui::InputLine*>(*it)) {
      v = *it;
      break;
    }
  }
  if (v) v->select();
}

// Sets the bounds here, so callers create the line with an empty rectangle. The line goes in
// before its label, which needs the pointer to it; taking the base type lets the due date use a
// DateInputLine.
void AddLabelled(tui::Dialog& d, std::unique_ptr<tui::InputLine> line, int y, int right, const char* label) {
  line->setBounds(tui::Rect(17, y, right, y + 1));
  tui::View* c = d.insert(std::move(line));
  d.insert(std::make_unique<tui::Label>(tui::Rect(2, y, 16, y + 1), label, c));
}

}  // namespace

std::string ProjectList::ItemText(const tui::Object* item, int width) const {
  const ProjectRecord* r = RecordOf(item);
  std::string code = r ? r->Code() : std::string();
  if (width >= 0 && code.size() > static_cast<size_t>(width)) code.resize(width);
  return code;
}

// Compares the codes exactly, so upper and lower case differ. The first match counts, and -1 means
// that no item has the code.
int ProjectList::IndexOfCode(std::string_view code) const {
  for (int i = 0; i < count(); ++i) {
    const ProjectRecord* r = RecordOf(at(i));
    if (r && r->Code() == code) return i;
  }
  return -1;
}

// The code is left empty, and the editor refuses an empty code, so a new project cannot be
// confirmed before one is typed.
StoreStatus ProjectList::MakeRecord(TableHandle handle, ProjectRecord& out) {
  (void)handle;
  out = ProjectRecord();
  out.SetDueDate(TodayNumber());  // the system date, not the working date
  return StoreStatus();
}

// Returns true only after OK with an accepted code; until then the record is untouched.
bool ProjectList::RunEditor(tui::Point origin, ProjectRecord& record) {
  (void)origin;  // the dialog keeps the position stored with it
  shell::DialogRecord fields = ProjectFields(record);
  auto dialog = shell::LoadResourceDialog(shell::kProjectEditDialogKey, fields.size());
  if (!dialog) return false;
  // Kept for the check: the project's own code is already in the table, and a lookup would report
  // it as taken.
  const std::string old_code = record.Code();
  tui::Dialog& d = *dialog;
  // Runs when the dialog is to end with OK; false keeps it open with what was typed.
  uint16_t end = shell::RunEditorDialog(d, fields, [&](shell::DialogRecord& f) {
    std::string code = f.NextText(kCodeField).substr(0, ProjectRecord::kCodeMax);
    std::string why;
    if (ProjectCodeFree(code, old_code, &why)) return true;
    // Selected before the box opens, so the user is back in the code field when it closes.
    SelectCodeField(d);
    tui::messageBox(why, tui::mfError | tui::mfOKButton);
    return false;
  });
  if (end != tui::cmOK) return false;
  ReadProjectFields(fields, record);
  return true;
}

// The empty code is refused first, even if the project had none before. An unchanged code passes
// without a lookup: with old code "A1", typing "A1" is accepted at once, while "B2" is looked up
// and refused if a project has it.
bool ProjectCodeFree(std::string_view code, std::string_view old_code, std::string* why) {
  std::string reason;
  if (code.empty()) {
    reason = std::string(kEmptyCodeText);
  } else if (code != old_code) {
    TableFrame frame(TableId::Projects);
    uint32_t number = 0;
    if (frame.ok() && StoreLookupKey(frame.handle(), kKeyProjectCode, number, code).ok()) {
      reason = std::string(kCodeTakenText) + std::string(code) + ".";
    }
  }
  // Written on success too, as an empty text, so a reason from an earlier call does not stay.
  // Callers that need no reason pass null.
  if (why) *why = reason;
  return reason.empty();
}

uint16_t ProjectWindow::FindCommand() const { return shell::cmFindProjectWindow; }

std::unique_ptr<shell::RecordHooks> ProjectWindow::NewList() const { return std::make_unique<ProjectList>(); }

// "ProjEditDialog": five fields, labels on the left, centred.
std::unique_ptr<tui::Dialog> MakeProjectEditDialog() {
  auto d = std::make_unique<tui::Dialog>(tui::Rect(0, 0, 62, 15), "Project");
  d->options |= tui::ofCentered;
  d->helpCtx = shell::hcProjectEditor;
  // The order of these five calls is the order in which ProjectFields puts its texts. The fields
  // take every second row from 2 to 10, and the buttons start at 12.
  AddLabelled(*d, std::make_unique<tui::InputLine>(tui::Rect(), kCodeField), 2, 59, "~P~roject code");
  AddLabelled(*d, std::make_unique<tui::InputLine>(tui::Rect(), kNameField), 4, 59, "~N~ame");
  AddLabelled(*d, std::make_unique<tui::InputLine>(tui::Rect(), kRemarkField), 6, 59, "~R~emark");
  AddLabelled(*d, std::make_unique<tui::InputLine>(tui::Rect(), kManagerField), 8, 30, "~M~anager");
  AddLabelled(*d, std::make_unique<shell::DateInputLine>(tui::Rect(), kDueField), 10, 30, "~D~ue date");
  d->add<tui::Button>(tui::Rect(17, 12, 27, 14), " ~O~k ", tui::cmOK, tui::bfDefault);
  d->add<tui::Button>(tui::Rect(29, 12, 41, 14), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  return d;
}

std::unique_ptr<tui::View> MakeProjectWindow() {
  uint8_t opts = shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete |
                 shell::boChooseMovesOn | shell::boHeading;
  auto w =
      std::make_unique<ProjectWindow>(tui::Rect(4, 2, 54, 20), "Projects", opts, nullptr, "Pro~j~ect codes");
  // The window is 50 wide, which gives a list width of 32.
  w->list_width = static_cast<uint8_t>(w->size.x - 18);
  w->helpCtx = shell::hcProjectWindow;
  return w;
}

shell::ResourceEntries ProjectResources() {
  return {
      {shell::kProjectWindowKey, [] { return MakeProjectWindow(); }},
      {shell::kProjectEditDialogKey, []() -> std::unique_ptr<tui::View> { return MakeProjectEditDialog(); }},
  };
}

// Builds the list that opens from a project field. The list is filled before the pick list takes
// it over; after the move it can be reached only through the pick list.
std::unique_ptr<shell::PickList> MakeProjectPickList(int row) {
  auto list = std::make_unique<ProjectList>(kProjectPickLimit, shell::kRecordListDelta);
  list->LoadItems();
  // The list has just been read, so a reload still asked for is taken off it and dropped.
  list->TakeReloadRequest();
  uint8_t opts = shell::boAdd | shell::boDelete | shell::boEdit | shell::boConfirmDelete;
  auto pick = std::make_unique<shell::PickList>(tui::Point(2, row), tui::Point(10, -16), 7, "Project", opts,
                                                std::move(list), "Projects", false);
  // The context is the browser's: on the field the editor's own holds.
  if (pick->browser()) pick->browser()->helpCtx = shell::hcProjectPick;
  return pick;
}

// A code that is not in the list gives 0, the same as the first project, so the result does not
// tell whether the code was found. With an empty list it is 0 as well, and ProjectPickCode turns
// that into an empty code.
int16_t ProjectPickIndex(const shell::PickList& pick, std::string_view code) {
  auto* list = dynamic_cast<const ProjectList*>(pick.list());
  int i = list ? list->IndexOfCode(code) : -1;
  return static_cast<int16_t>(i < 0 ? 0 : i);
}

// The index may come from a list that has become shorter since, so it is checked against the
// present count; outside it the code is empty.
std::string ProjectPickCode(const shell::PickList& pick, int16_t index) {
  const shell::RecordHooks* list = pick.list();
  if (!list || index < 0 || index >= list->count()) return std::string();
  const ProjectRecord* r = RecordOf(list->items().at(index));
  return r ? r->Code() : std::string();
}

// The item and the list are registered as plain objects, the window as a view, which is what a
// desktop can hold.
void RegisterProjectStreams(tui::StreamRegistry& r) {
  r.add<tui::Object, ProjectItem>(kProjectItemKind, "ProjectItem", shell::LoadRecordItem<ProjectItem>,
                                  shell::StoreRecordItem<ProjectItem>);
  r.add<tui::Object, ProjectList>(
      kProjectListKind, "ProjectList", [](tui::ObjStream& s, ProjectList& c) { c.load(s); },
      [](tui::ObjStream& s, const ProjectList& c) { c.store(s); });
  r.add<tui::View, ProjectWindow>(
      kProjectWindowKind, "ProjectWindow",
      [](tui::ObjStream& s, ProjectWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const ProjectWindow& w) { shell::StoreRecordWindow(s, w); });
}

}  // namespace calvora::kinds
