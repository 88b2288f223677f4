/*
 * Shows the working day as a column of slots that hold a time but no appointment. LoadItems builds
 * the slots from the configuration; whenever a line is asked for, ItemText broadcasts to the
 * desktop for the appointment covering its slot, and SlotLine lays out the answer. Edit and Delete
 * put the same question and pass the appointment found to the appointment window. The day window
 * then redraws itself, since its own slots do not change.
 */
#include "kinds/time_window.h"

#include <algorithm>

#include "config/config_block.h"
#include "kinds/line_text.h"
#include "shell/commands.h"
#include "shell/help_contexts.h"
#include "tui/application.h"
#include "tui/objstream.h"

namespace calvora::kinds {
namespace {

constexpr DaySeconds kLastSecond = 86399;

tui::View* Desktop() {
  tui::Application* app = tui::Application::instance();
  return app ? app->desktop : nullptr;
}

bool HandsOver(const tui::Event& e) {
  if (e.what != tui::evCommand) return false;
  uint16_t c = e.message.command;
  return c == shell::cmBrowseAdd || c == shell::cmBrowseEdit || c == shell::cmBrowseDelete;
}

}  // namespace

// The time takes 9 columns, the marks 2 and the blank 1, which leaves width - 12 for the topic.
// The topic goes in the slot where the appointment starts: for 9:10 (33000) the 9:00 slot passes
// 32400 <= 33000 < 33300, while a covered 9:15 slot shows the marks alone. A start at exactly 9:15
// belongs to the 9:15 slot.
std::string SlotLine(DaySeconds time, const ApptRecord* appt, int width) {
  std::string line = FormatTime("hh:mm te ", time);
  if (appt != nullptr) {
    line += std::string(2, kSlotMark);
    DaySeconds start = appt->StartTime();
    if (time <= start && start < time + kSlotLength) {
      line += " " + CutLine(appt->Topic(), width - 12);
    }
  }
  return CutLine(line, width);
}

AppointmentItem* AppointmentAt(const TimeSlotItem& slot) {
  void* info = const_cast<TimeSlotItem*>(&slot);
  tui::View* answer = tui::message(Desktop(), tui::evBroadcast, cmFindAppointmentAt, info);
  return dynamic_cast<AppointmentItem*>(answer);
}

void TimeSlotList::LoadItems() {
  freeAll();
  ConfigBlock config = Config();
  // A damaged block cannot make the day longer than a day.
  DaySeconds first = std::clamp<DaySeconds>(config.DayStartTime(), 0, kLastSecond);
  DaySeconds last = std::clamp<DaySeconds>(config.DayEndTime(), 0, kLastSecond);
  // A slot that begins no later than the end time is included: 8:00 to 9:10 gives five, the last
  // at 9:00. An end before the start gives none.
  for (DaySeconds t = first; t <= last; t += kSlotLength) {
    insert(std::make_unique<TimeSlotItem>(t));
  }
}

std::string TimeSlotList::ItemText(const tui::Object* item, int width) const {
  const auto* slot = dynamic_cast<const TimeSlotItem*>(item);
  if (slot == nullptr) return {};
  AppointmentItem* a = AppointmentAt(*slot);
  return SlotLine(slot->time, a ? &a->record : nullptr, width);
}

std::unique_ptr<tui::Object> TimeSlotList::NewItem(tui::Point origin) {
  (void)origin;
  ApptWindow* w = FindApptWindow();
  // The focused slot is not passed along; the appointment window gets a plain Add.
  if (w != nullptr) tui::message(w, tui::evCommand, shell::cmBrowseAdd);
  return nullptr;
}

void TimeSlotList::EditItem(tui::Point origin, tui::Object* item) {
  (void)origin;
  auto* slot = dynamic_cast<TimeSlotItem*>(item);
  AppointmentItem* a = slot ? AppointmentAt(*slot) : nullptr;
  // An uncovered slot leaves `a` null, so the window is not looked for and nothing is edited.
  ApptWindow* w = a ? FindApptWindow() : nullptr;
  if (w != nullptr) w->EditFor(a);
}

std::unique_ptr<tui::Object> TimeSlotList::RemoveItem(tui::Object* item) {
  auto* slot = dynamic_cast<TimeSlotItem*>(item);
  AppointmentItem* a = slot ? AppointmentAt(*slot) : nullptr;
  ApptWindow* w = a ? FindApptWindow() : nullptr;
  if (w != nullptr) w->RemoveFor(a);
  return nullptr;
}

uint16_t TimeWindow::FindCommand() const { return shell::cmFindTimeWindow; }

std::unique_ptr<shell::RecordHooks> TimeWindow::NewList() const { return std::make_unique<TimeSlotList>(); }

void TimeWindow::handleEvent(tui::Event& event) {
  // Asked before the base handler runs, which may clear the event and with it the command.
  bool hand_over = HandsOver(event);
  RecordWindow::handleEvent(event);
  if (hand_over) drawView();
}

std::unique_ptr<tui::View> MakeTimeWindow() {
  const tui::Rect bounds(40, 0, 80, 23);
  // "Topic" begins at column 12 of the heading, where SlotLine puts the topic.
  auto w = std::make_unique<TimeWindow>(
      bounds, "Day",
      shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete | shell::boHeading,
      std::make_unique<TimeSlotList>(), "Time        Topic");
  w->helpCtx = shell::hcTimeWindow;
  return w;
}

shell::ResourceEntries TimeResources() {
  return {{shell::kTimeWindowKey, [] { return MakeTimeWindow(); }}};
}

void RegisterTimeStreams(tui::StreamRegistry& registry) {
  registry.add<tui::Object, TimeSlotList>(
      kTimeSlotListKind, "TimeSlotList", [](tui::ObjStream& s, TimeSlotList& l) { l.load(s); },
      [](tui::ObjStream& s, const TimeSlotList& l) { l.store(s); });
  registry.add<tui::View, TimeWindow>(
      kTimeWindowKind, "TimeWindow", [](tui::ObjStream& s, TimeWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const TimeWindow& w) { shell::StoreRecordWindow(s, w); });
  registry.add<tui::Object, TimeSlotItem>(
      kTimeSlotKind, "TimeSlotItem",
      [](tui::ObjStream& s, TimeSlotItem& i) {
        // Reads in the order in which the storing function below writes. A change to one needs the
        // same change in the other, or the time is taken from the wrong bytes.
        tui::loadView(s, i);
        i.time = s.getI32();
        i.flag = s.getU8();
      },
      [](tui::ObjStream& s, const TimeSlotItem& i) {
        tui::storeView(s, i);
        s.putI32(i.time);
        s.putU8(i.flag);
      });
}

}  // namespace calvora::kinds
