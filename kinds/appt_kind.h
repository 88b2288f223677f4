// Appointments, in APPTS. The appointment list window ("ApptDialog") lists
// the appointments of the working date in order of start time (key 2); the
// day window ("TimeDialog", time_window.h) shows the same day as 15-minute
// slots and asks this window, by the broadcast cmFindAppointmentAt, which
// appointment covers each slot.
//
// An appointment item is a view (so that it can be the answer to a
// broadcast) holding its record; its stored form is the view's, then the
// 236 record bytes.
//
// A line: below 10 columns the first w characters of Topic, else the start
// time "hh:mm te " (9 characters) and the first w - 9 of Topic.
//
// Editor "Appointment" (built in code, 40 x 22); its data record:
//   Date text (<= 10), start and end texts (<= 10, "hh:mm te"), project
//   index (i16), With (<= 40), Topic (<= 80), Location (<= 40).
// The two times are not compared: an end before the start is stored as
// typed.
#pragma once
#include <memory>
#include <string>

#include "records/appt_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"
#include "tui/view.h"

namespace calvora::kinds {

// Broadcast to the desktop with a TimeSlotItem* as its information: the
// appointment list window answers with the appointment (a View*) that
// covers the slot, the last such in its list.
inline constexpr uint16_t cmFindAppointmentAt = 3065;

class AppointmentItem : public shell::RecordItem<ApptRecord>, public tui::View {
 public:
  AppointmentItem() = default;
  explicit AppointmentItem(const ApptRecord& r) : RecordItem(r) {}
  const char* kind() const override { return "AppointmentItem"; }
  // Start <= time < End (signed comparisons).
  bool Covers(DaySeconds time) const;
};

class ApptList : public shell::TableRecordList<AppointmentItem> {
 public:
  ApptList() : TableRecordList(TableId::Appts, shell::ReadWay::Day) {}
  std::string ItemText(const tui::Object* item, int width) const override;
  // The last appointment of the list that covers `time`; nullptr for none.
  AppointmentItem* CoveringAt(DaySeconds time) const;
  // The list shows one day: an appointment saved with another date asks for
  // the re-read that takes it out (it stayed, and marked the day window).
  std::unique_ptr<tui::Object> NewItem(tui::Point origin) override;
  void EditItem(tui::Point origin, tui::Object* item) override;

 protected:
  void SetDefaults(ApptRecord& record) override;
  bool RunEditor(tui::Point origin, ApptRecord& record) override;
};

class ApptWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "ApptWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
  // Answers cmFindAppointmentAt; after its own changes and re-reads the
  // day window is redrawn, so its marks follow the list.
  void handleEvent(tui::Event& event) override;
  ApptList* appointments() const { return dynamic_cast<ApptList*>(list()); }
  // Runs the list's edit or removal of `item` for the day window, then
  // brings the window in step (a removal re-reads the list).
  void EditFor(AppointmentItem* item);
  void RemoveFor(AppointmentItem* item);
};

// The open appointment list window; nullptr when there is none.
ApptWindow* FindApptWindow();
// Redraws the open day window, if any.
void RedrawTimeWindow();

// The line of an appointment at width w.
std::string ApptLine(const ApptRecord& record, int width);
std::unique_ptr<tui::View> MakeApptWindow();  // "ApptDialog"
shell::ResourceEntries ApptResources();
void RegisterApptStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
