// The work log: what was worked on, when and for which project, in
// DAILYLOG. The work-log window ("DalyDialog") lists the entries of the
// working date in order of start time (key 2). A line is Task padded to
// w - 15, then " hh:mm" and "-hh:mm" on the 24-hour clock, cut to w.
//
// Editor "Work Record" (built in code, 40 x 18); its data record:
//   Date text (<= 10), Task (<= 80), started and finished texts (<= 8,
//   "hh:mm te"), project index (i16), billable choice (u16: 0 Yes, 1 No).
// The two times are not compared: a finish before the start is stored as
// typed.
#pragma once
#include <memory>
#include <string>

#include "records/daily_log_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

class WorkItem : public shell::RecordItem<DailyLogRecord> {
 public:
  using RecordItem::RecordItem;
};

class WorkList : public shell::TableRecordList<WorkItem> {
 public:
  WorkList() : TableRecordList(TableId::DailyLog, shell::ReadWay::Day) {}
  std::string ItemText(const tui::Object* item, int width) const override;

 protected:
  void SetDefaults(DailyLogRecord& record) override;
  bool RunEditor(tui::Point origin, DailyLogRecord& record) override;
};

class WorkWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "WorkWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
};

// The line of a work entry at width w.
std::string WorkLine(const DailyLogRecord& record, int width);
std::unique_ptr<tui::View> MakeWorkWindow();  // "DalyDialog"
shell::ResourceEntries WorkResources();
void RegisterWorkStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
