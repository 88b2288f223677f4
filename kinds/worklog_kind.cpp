/*
 * Builds the work-log window, its list and the editor dialog for one entry, and registers them as
 * a resource and for streams. A new entry gets its defaults from SetDefaults; RunEditor copies a
 * record into a dialog data record, runs the dialog, and copies the fields back after OK. WorkLine
 * turns a record into list text, and the window's heading is laid out to the same columns. The
 * dialog's fields, the data record written and the data record read back all follow one order, so
 * a change to one needs the others changed too.
 */
#include "kinds/worklog_kind.h"

#include "datetime/text.h"
#include "kinds/editor_place.h"
#include "kinds/line_text.h"
#include "kinds/new_entry_time.h"
#include "kinds/project_kind.h"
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

// Each maximum sizes both the input line and its slot in the data record, so the two must stay
// equal. A time such as "09:30 am" fills its 8 characters exactly.
constexpr int kDateFieldMax = 10;
constexpr int kTaskFieldMax = 80;
constexpr int kTimeFieldMax = 8;
constexpr int kDialogHeight = 18;
constexpr int kProjectRow = 11;

// The caller gets the dialog and, through pick, a plain pointer to the project list inside it.
// That pointer is good only while the dialog lives.
std::unique_ptr<tui::Dialog> BuildDialog(tui::Point origin, shell::PickList*& pick) {
  auto d = shell::MakeEditorDialog(origin, "Work Record", kDialogHeight);
  KeepOnDesktop(*d);
  d->helpCtx = shell::hcWorkLogEditor;
  shell::AddField(*d, std::make_unique<shell::DateInputLine>(tui::Rect(2, 2, 14, 3), kDateFieldMax),
                  tui::Rect(2, 2, 14, 3), "~D~ate");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 5, 38, 6), kTaskFieldMax),
                  tui::Rect(2, 5, 38, 6), "~T~ask");
  shell::AddField(*d, std::make_unique<shell::TimeInputLine>(tui::Rect(2, 8, 23, 9), kTimeFieldMax),
                  tui::Rect(2, 8, 23, 9), "~S~tarted");
  shell::AddField(*d, std::make_unique<shell::TimeInputLine>(tui::Rect(25, 8, 38, 9), kTimeFieldMax),
                  tui::Rect(25, 8, 38, 9), "~F~inished");
  std::unique_ptr<shell::PickList> p = MakeProjectPickList(kProjectRow);
  pick = p.get();
  // Taken before the move below, after which p is empty.
  tui::Rect pick_bounds = p->getBounds();
  shell::AddField(*d, std::move(p), pick_bounds, "~P~roject");
  shell::AddField(*d, shell::MakeYesNoButtons(tui::Rect(2, 14, 15, 17)), tui::Rect(2, 14, 15, 17),
                  "~B~illable");
  d->add<tui::Button>(tui::Rect(28, 13, 37, 15), " ~O~k ", tui::cmOK, tui::bfNormal);
  d->add<tui::Button>(tui::Rect(26, 15, 39, 17), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  return d;
}

// The 8-character form of the dialog's times, e.g. "09:30 am".
std::string ShortTime(DaySeconds t) { return FormatTime("hh:mm te", t); }

}  // namespace

// The two times take 12 columns, so a short task leaves 3 free at the right: at width 56 the task
// fills 41 and the line ends at 53.
std::string WorkLine(const DailyLogRecord& record, int width) {
  return CutLine(PadRight(record.Task(), width - 15) + FormatTime(" hh:mm", record.StartTime()) +
                     FormatTime("-hh:mm", record.EndTime()),
                 width);
}

std::string WorkList::ItemText(const tui::Object* item, int width) const {
  // The cast gives null for a null item or one of another type, and the text is then empty.
  const auto* w = dynamic_cast<const WorkItem*>(item);
  return w ? WorkLine(w->record, width) : std::string();
}

void WorkList::SetDefaults(DailyLogRecord& record) {
  record.SetDate(shell::WorkingDate());
  // Read once, so that start and finish are equal in a new entry even if the clock moves on
  // between the two calls.
  DaySeconds now = NewEntryTime();
  record.SetStartTime(now);
  record.SetEndTime(now);
  record.SetBillable(true);
}

bool WorkList::RunEditor(tui::Point origin, DailyLogRecord& record) {
  shell::PickList* pick = nullptr;
  std::unique_ptr<tui::Dialog> d = BuildDialog(origin, pick);
  shell::DialogRecord data;
  data.Text(shell::DateField(record.Date()), kDateFieldMax)
      .Text(record.Task(), kTaskFieldMax)
      .Text(ShortTime(record.StartTime()), kTimeFieldMax)
      .Text(ShortTime(record.EndTime()), kTimeFieldMax)
      .I16(ProjectPickIndex(*pick, record.Project()))
      .U16(shell::YesNoField(record.Billable()));
  // Anything but OK leaves here before the record is touched, so a cancel changes nothing.
  if (shell::RunEditorDialog(*d, data) != tui::cmOK) return false;
  // Reading starts again at the first slot. The Next calls must match the writes above in order
  // and size, or every later field is read from the wrong place.
  data.Rewind();
  // The arguments are evaluated before SetDate runs, so record.Date() is still the stored date
  // here.
  record.SetDate(shell::DateOfField(data.NextText(kDateFieldMax), record.Date()));
  record.SetTask(data.NextText(kTaskFieldMax));
  record.SetStartTime(shell::TimeOfField(data.NextText(kTimeFieldMax)));
  record.SetEndTime(shell::TimeOfField(data.NextText(kTimeFieldMax)));
  // The index means something only in the pick list that produced it, so the dialog must still
  // exist at this point.
  record.SetProject(ProjectPickCode(*pick, data.NextI16()));
  record.SetBillable(shell::YesNoOfField(data.NextU16()));
  return true;
}

uint16_t WorkWindow::FindCommand() const { return shell::cmFindWorkLogWindow; }

std::unique_ptr<shell::RecordHooks> WorkWindow::NewList() const { return std::make_unique<WorkList>(); }

std::unique_ptr<tui::View> MakeWorkWindow() {
  const tui::Rect bounds(3, 2, 77, 21);
  // The bounds are 74 wide, which gives 56. The heading then pads to 41 as WorkLine does, putting
  // From over the start time at column 42 and To over the finish at column 48, counted from 0.
  const int list_width = bounds.b.x - bounds.a.x - 18;
  auto w = std::make_unique<WorkWindow>(
      bounds, "Work Log",
      shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete | shell::boHeading,
      std::make_unique<WorkList>(), PadRight("Task", list_width - 15) + " From  To");
  w->helpCtx = shell::hcWorkLogWindow;
  return w;
}

shell::ResourceEntries WorkResources() {
  // The lambda puts off building the window until the entry is used.
  return {{shell::kWorkLogWindowKey, [] { return MakeWorkWindow(); }}};
}

// Each load function must read what its store function writes. The list has its own pair, while
// window and item go through the shell helpers; the name "WorkWindow" is also what
// WorkWindow::kind() returns.
void RegisterWorkStreams(tui::StreamRegistry& registry) {
  registry.add<tui::Object, WorkList>(
      kWorkListKind, "WorkList", [](tui::ObjStream& s, WorkList& l) { l.load(s); },
      [](tui::ObjStream& s, const WorkList& l) { l.store(s); });
  registry.add<tui::View, WorkWindow>(
      kWorkWindowKind, "WorkWindow", [](tui::ObjStream& s, WorkWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const WorkWindow& w) { shell::StoreRecordWindow(s, w); });
  registry.add<tui::Object, WorkItem>(
      kWorkItemKind, "WorkItem", [](tui::ObjStream& s, WorkItem& i) { shell::LoadRecordItem(s, i); },
      [](tui::ObjStream& s, const WorkItem& i) { shell::StoreRecordItem(s, i); });
}

}  // namespace calvora::kinds
