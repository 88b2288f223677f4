// The day window ("TimeDialog"): the working day as a column of 15-minute
// slots, from DayStartTime to DayEndTime of the configuration block (both
// included; 57 slots with 6:00 and 20:00). It holds no records: each line
// asks the appointment list window which appointment covers its slot, and
// Add, Edit and Delete are handed over to that window.
//
// A line: "hh:mm te " of the slot; when an appointment A covers the slot,
// two characters 178 (a dark shade); when A also starts inside the slot, a
// blank and the first w - 12 characters of its Topic. Cut to w.
//
// A time slot is a view holding 5 data bytes after the view's stored form:
//   offset size meaning
//   0      4    the slot's time, seconds since midnight, i32 LE
//   4      1    flag, always 0
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "datetime/datetime.h"
#include "kinds/appt_kind.h"
#include "shell/record_list.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"
#include "tui/view.h"

namespace calvora::kinds {

inline constexpr DaySeconds kSlotLength = 900;
inline constexpr char kSlotMark = '\xB2';

class TimeSlotItem : public tui::Object, public tui::View {
 public:
  TimeSlotItem() = default;
  explicit TimeSlotItem(DaySeconds t) : time(t) {}
  const char* kind() const override { return "TimeSlotItem"; }
  DaySeconds time = 0;
  uint8_t flag = 0;
};

class TimeSlotList : public shell::RecordList {
 public:
  // One slot every kSlotLength from DayStartTime while not past DayEndTime.
  void LoadItems() override;
  std::string ItemText(const tui::Object* item, int width) const override;
  // Hands Add to the appointment list window; yields no slot.
  std::unique_ptr<tui::Object> NewItem(tui::Point origin) override;
  // Edit and Delete of the appointment covering the slot, by the list
  // window; the slot stays.
  void EditItem(tui::Point origin, tui::Object* item) override;
  std::unique_ptr<tui::Object> RemoveItem(tui::Object* item) override;
};

class TimeWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "TimeWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
  // The lines follow the appointment list: redrawn after every hand-over.
  void handleEvent(tui::Event& event) override;
};

// The line of a slot at `time`, covered by `appt` (nullptr: none).
std::string SlotLine(DaySeconds time, const ApptRecord* appt, int width);
// The appointment covering the slot, as the list window answers.
AppointmentItem* AppointmentAt(const TimeSlotItem& slot);
std::unique_ptr<tui::View> MakeTimeWindow();  // "TimeDialog"
shell::ResourceEntries TimeResources();
void RegisterTimeStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
