/*
 * Shows one day's appointments in a list window, edits them in a dialog and keeps the day window's
 * marks in step. ApptWindow takes the events and ApptList holds the items and runs the editor; the
 * list can only request a re-read, which its window then carries out. The two windows know each
 * other through desktop broadcasts: the day window's question about a slot is answered from
 * CoveringAt, and a change to the list ends in RedrawTimeWindow.
 */
#include "kinds/appt_kind.h"

#include "datetime/text.h"
#include "kinds/editor_place.h"
#include "kinds/line_text.h"
#include "kinds/new_entry_time.h"
#include "kinds/project_kind.h"
#include "kinds/time_window.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/working_date.h"
#include "tui/application.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/objstream.h"

namespace calvora::kinds {
namespace {

// Each field limit serves the input line and both passes over the DialogRecord in RunEditor, so
// that all of them agree on the length.
constexpr int kDateFieldMax = 10;
constexpr int kTimeFieldMax = 10;
constexpr int kWithFieldMax = 40;
constexpr int kTopicFieldMax = 80;
constexpr int kLocationFieldMax = 40;
constexpr int kDialogHeight = 22;
constexpr int kProjectRow = 8;

// The order of the AddField calls is the order of the fields in RunEditor's data record; moving a
// field here means moving it there, in the filling and in the reading. `pick` is set to a view
// that the dialog owns, so it is good only while the dialog lives.
std::unique_ptr<tui::Dialog> BuildDialog(tui::Point origin, shell::PickList*& pick) {
  auto d = shell::MakeEditorDialog(origin, "Appointment", kDialogHeight);
  KeepOnDesktop(*d);
  d->helpCtx = shell::hcApptEditor;
  shell::AddField(*d, std::make_unique<shell::DateInputLine>(tui::Rect(2, 2, 14, 3), kDateFieldMax),
                  tui::Rect(2, 2, 14, 3), "~D~ate");
  shell::AddField(*d, std::make_unique<shell::TimeInputLine>(tui::Rect(2, 5, 14, 6), kTimeFieldMax),
                  tui::Rect(2, 5, 14, 6), "~S~tart");
  shell::AddField(*d, std::make_unique<shell::TimeInputLine>(tui::Rect(24, 5, 38, 6), kTimeFieldMax),
                  tui::Rect(24, 5, 38, 6), "~E~nd Time");
  std::unique_ptr<shell::PickList> p = MakeProjectPickList(kProjectRow);
  pick = p.get();
  // Taken before the call below, because arguments are evaluated in no fixed order and `p` could
  // already be moved from when its bounds are asked for.
  tui::Rect pick_bounds = p->getBounds();
  shell::AddField(*d, std::move(p), pick_bounds, "~P~roject");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 11, 38, 12), kWithFieldMax),
                  tui::Rect(2, 11, 38, 12), "~W~ith");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 14, 38, 15), kTopicFieldMax),
                  tui::Rect(2, 14, 38, 15), "~T~opic");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 17, 38, 18), kLocationFieldMax),
                  tui::Rect(2, 17, 38, 18), "~L~ocation");
  d->add<tui::Button>(tui::Rect(2, 19, 12, 21), " ~O~k ", tui::cmOK, tui::bfNormal);
  d->add<tui::Button>(tui::Rect(26, 19, 39, 21), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  return d;
}

tui::View* Desktop() {
  tui::Application* app = tui::Application::instance();
  return app ? app->desktop : nullptr;
}

// True for the events after which the list may differ: the re-read broadcast and the add, edit and
// delete commands. A cancelled edit counts as well, which costs no more than a redraw.
bool ChangesList(const tui::Event& e) {
  if (e.what == tui::evBroadcast) return e.message.command == shell::cmReloadRecords;
  if (e.what != tui::evCommand) return false;
  uint16_t c = e.message.command;
  return c == shell::cmBrowseAdd || c == shell::cmBrowseEdit || c == shell::cmBrowseDelete;
}

bool ClosesWindow(uint16_t command) {
  return command == tui::cmClose || command == tui::cmOK || command == tui::cmCancel;
}

}  // namespace

// The end is exclusive, so of two appointments that meet at 15:00 just the second covers that
// slot. Equal times cover nothing, and neither does an end before the start: no time is both at or
// after 23:00 and before 01:00.
bool AppointmentItem::Covers(DaySeconds time) const {
  return record.StartTime() <= time && time < record.EndTime();
}

std::string ApptLine(const ApptRecord& record, int width) {
  std::string topic = record.Topic();
  // The time takes 9 columns, so 10 is the least width that leaves room for a character of the
  // topic.
  if (width < 10) return CutLine(topic, width);
  return CutLine(FormatTime("hh:mm te ", record.StartTime()) + CutLine(topic, width - 9), width);
}

std::string ApptList::ItemText(const tui::Object* item, int width) const {
  const auto* a = dynamic_cast<const AppointmentItem*>(item);
  return a ? ApptLine(a->record, width) : std::string();
}

// The search runs on after a match so that the last one wins: with 14:00-15:00 and 14:30-15:30 in
// the list, 14:30 gives the second. The item still belongs to the list, and the pointer must not
// be kept over a removal or re-read.
AppointmentItem* ApptList::CoveringAt(DaySeconds time) const {
  AppointmentItem* found = nullptr;
  for (int i = 0; i < count(); ++i) {
    auto* a = dynamic_cast<AppointmentItem*>(items().at(i));
    if (a != nullptr && a->Covers(time)) found = a;
  }
  return found;
}

void ApptList::SetDefaults(ApptRecord& record) {
  record.SetDate(shell::WorkingDate());
  // Read once, so that start and end are equal. The value is never on a full minute while the
  // fields hold hours and minutes, so a start of 09:30:01 comes back as 09:30:00 and even an
  // untouched OK changes the record.
  DaySeconds now = NewEntryTime();
  record.SetStartTime(now);
  record.SetEndTime(now);
}

// The record is written to only after OK; on any other ending it is as it was passed in. The
// project travels as an index into the pick list, so both conversions need the dialog that owns
// `pick` to be alive.
bool ApptList::RunEditor(tui::Point origin, ApptRecord& record) {
  shell::PickList* pick = nullptr;
  std::unique_ptr<tui::Dialog> d = BuildDialog(origin, pick);
  shell::DialogRecord data;
  data.Text(shell::DateField(record.Date()), kDateFieldMax)
      .Text(shell::TimeField(record.StartTime()), kTimeFieldMax)
      .Text(shell::TimeField(record.EndTime()), kTimeFieldMax)
      .I16(ProjectPickIndex(*pick, record.Project()))
      .Text(record.With(), kWithFieldMax)
      .Text(record.Topic(), kTopicFieldMax)
      .Text(record.Location(), kLocationFieldMax);
  if (shell::RunEditorDialog(*d, data) != tui::cmOK) return false;
  // Filling and reading share one position, which has to return to the date before the fields are
  // taken out in the same order.
  data.Rewind();
  record.SetDate(shell::DateOfField(data.NextText(kDateFieldMax), record.Date()));
  record.SetStartTime(shell::TimeOfField(data.NextText(kTimeFieldMax)));
  record.SetEndTime(shell::TimeOfField(data.NextText(kTimeFieldMax)));
  record.SetProject(ProjectPickCode(*pick, data.NextI16()));
  record.SetWith(data.NextText(kWithFieldMax));
  record.SetTopic(data.NextText(kTopicFieldMax));
  record.SetLocation(data.NextText(kLocationFieldMax));
  return true;
}

uint16_t ApptWindow::FindCommand() const { return shell::cmFindAppointmentWindow; }

std::unique_ptr<shell::RecordHooks> ApptWindow::NewList() const { return std::make_unique<ApptList>(); }

void ApptWindow::handleEvent(tui::Event& event) {
  if (event.what == tui::evBroadcast && event.message.command == cmFindAppointmentAt) {
    const auto* slot = static_cast<const TimeSlotItem*>(event.message.infoPtr);
    ApptList* list = appointments();
    AppointmentItem* found = slot && list ? list->CoveringAt(slot->time) : nullptr;
    if (found != nullptr) {
      event.what = tui::evNothing;
      // An AppointmentItem has two bases, so its View part may lie at another address than the
      // item. The asker gets a bare pointer back as a View*, hence the cast before it is stored.
      // With no match the event is left as it came and the question stays unanswered.
      event.message.infoPtr = static_cast<tui::View*>(found);
    }
    return;
  }
  // A closing window takes its appointments with it: the day window's
  // marks go at its next redraw, which happens after the close.
  if (event.what == tui::evCommand && ClosesWindow(event.message.command)) RedrawTimeWindow();
  // Decided before the base class handles the event, since handling may clear it and the command
  // would be lost.
  bool changes = ChangesList(event);
  RecordWindow::handleEvent(event);
  if (changes) RedrawTimeWindow();
}

namespace {

// Null or an item of another type gives false, so the callers can pass on whatever they have
// without a test.
bool OffTheDay(const tui::Object* item) {
  auto* a = dynamic_cast<const AppointmentItem*>(item);
  return a != nullptr && a->record.Date() != shell::WorkingDate();
}

}  // namespace

std::unique_ptr<tui::Object> ApptList::NewItem(tui::Point origin) {
  std::unique_ptr<tui::Object> item = TableRecordList::NewItem(origin);
  // SetDefaults starts from the working date, so this happens when the date was changed in the
  // editor. The item is still returned; the later re-read drops it from the list.
  if (OffTheDay(item.get())) RequestReload();
  return item;
}

void ApptList::EditItem(tui::Point origin, tui::Object* item) {
  TableRecordList::EditItem(origin, item);
  if (OffTheDay(item)) RequestReload();
}

void ApptWindow::EditFor(AppointmentItem* item) {
  ApptList* list = appointments();
  if (list == nullptr || item == nullptr) return;
  list->EditItem(tui::Point(1, 1), item);
  // This edit does not pass through handleEvent, so a request left by EditItem has to be carried
  // out here.
  if (list->TakeReloadRequest()) Reload();
  drawView();
}

void ApptWindow::RemoveFor(AppointmentItem* item) {
  ApptList* list = appointments();
  if (list == nullptr || item == nullptr) return;
  // Cleared first, because the item is destroyed below and the window would keep a dangling
  // pointer.
  if (chosen_item == item) chosen_item = nullptr;
  list->RemoveItem(item);  // disposes of the item it hands back
  // The request is taken and dropped: the re-read below happens in any case, and a request left
  // standing would cause another.
  list->TakeReloadRequest();
  // The list box still counts the removed line: read the day again.
  Reload();
}

ApptWindow* FindApptWindow() {
  return dynamic_cast<ApptWindow*>(tui::message(Desktop(), tui::evBroadcast, shell::cmFindAppointmentWindow));
}

// Drawing is enough, with no re-read of the slots, because the day window asks for the covering
// appointments anew.
void RedrawTimeWindow() {
  tui::View* w = tui::message(Desktop(), tui::evBroadcast, shell::cmFindTimeWindow);
  if (w != nullptr) w->drawView();
}

std::unique_ptr<tui::View> MakeApptWindow() {
  const tui::Rect bounds(0, 0, 40, 23);
  auto w = std::make_unique<ApptWindow>(
      bounds, "Appointments",
      shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete | shell::boHeading,
      std::make_unique<ApptList>(), "Start    Topic");
  w->helpCtx = shell::hcApptWindow;
  return w;
}

shell::ResourceEntries ApptResources() {
  return {{shell::kApptWindowKey, [] { return MakeApptWindow(); }}};
}

void RegisterApptStreams(tui::StreamRegistry& registry) {
  registry.add<tui::Object, ApptList>(
      kApptListKind, "ApptList", [](tui::ObjStream& s, ApptList& l) { l.load(s); },
      [](tui::ObjStream& s, const ApptList& l) { l.store(s); });
  registry.add<tui::View, ApptWindow>(
      kApptWindowKind, "ApptWindow", [](tui::ObjStream& s, ApptWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const ApptWindow& w) { shell::StoreRecordWindow(s, w); });
  registry.add<tui::Object, AppointmentItem>(
      kApptItemKind, "AppointmentItem",
      [](tui::ObjStream& s, AppointmentItem& i) {
        // Loading must take the parts in the order in which the function below stores them, the
        // view first and then the record.
        tui::loadView(s, i);
        shell::LoadRecordItem(s, i);
      },
      [](tui::ObjStream& s, const AppointmentItem& i) {
        tui::storeView(s, i);
        shell::StoreRecordItem(s, i);
      });
}

}  // namespace calvora::kinds
