// Test support: a fresh temporary directory made current for the test, the
// record store started, and helpers that add records through the data set.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "platform/temp_dir.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/project_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/todo_record.h"
#include "reports/report_run.h"
#include "store/store.h"

namespace calvora::testing {

// Base of the report tests. Records are added through handles that stay open between calls, and
// Render closes them before a report opens the same tables. A derived fixture calls this SetUp
// first and this TearDown last, since its own steps need the directory and the store.
class TableDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.emplace();
    dir_ = temp_->path();
    // Saved before the change, so TearDown can go back.
    old_ = std::filesystem::current_path();
    // Tables and relative report paths land in the current directory, so each test starts without
    // any.
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
  }
  void TearDown() override {
    // The order matters: tables are closed while the store still runs, and the old directory is
    // made current again before the temporary one is removed.
    CloseTables();
    StopStore();
    std::filesystem::current_path(old_);
    temp_.reset();
  }

  // A stamp unique within every table of the test.
  std::string NextStamp() {
    // Only the time part changes from stamp to stamp; the date part is fixed. The first stamp
    // carries second 1.
    ++stamps_;
    return "CMP" + DateSortKey(143000) + TimeSortKey(stamps_);
  }

  // Inserts with every key, through the data set's writer. The table stays
  // open (without the journal, whose forced writes only slow the set-up)
  // until a report is rendered.
  template <class Record>
  void Add(TableId id, const Record& r) {
    TableHandle& h = open_[static_cast<size_t>(id)];
    // The first record for a table creates it. The TableFrame lives only inside its braces, so it
    // is gone before the table is opened again without the journal.
    if (h == nullptr) {
      { TableFrame create(id); }
      ASSERT_TRUE(StoreOpenTable(h, TableName(id), false).ok());
    }
    uint32_t n = 0;
    ASSERT_TRUE(InsertWithKeys(h, id, r.bytes(), n).ok());
  }
  void CloseTables() {
    for (TableHandle& h : open_) {
      if (h != nullptr) StoreCloseTable(h);
    }
  }

  void AddProject(const std::string& code, const std::string& name, DayNumber due,
                  const std::string& remark = "", const std::string& manager = "") {
    ProjectRecord p;
    p.SetCode(code);
    p.SetName(name);
    p.SetDueDate(due);
    p.SetRemark(remark);
    p.SetManager(manager);
    Add(TableId::Projects, p);
  }

  void AddToDo(TableId id, DayNumber date, DayNumber due, const std::string& item,
               const std::string& project = "") {
    TodoRecord r = TodoRecord::Blank(NextStamp());
    r.SetDate(date);
    r.SetDueDate(due);
    // The done flag follows the table chosen, so an entry added to Done is always marked as done.
    r.SetDone(id == TableId::Done);
    r.SetItem(item);
    r.SetProject(project);
    Add(id, r);
  }

  void AddAppt(DayNumber date, DaySeconds start, DaySeconds end, const std::string& topic,
               const std::string& with = "", const std::string& where = "", const std::string& project = "") {
    ApptRecord r = ApptRecord::Blank(NextStamp());
    r.SetDate(date);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetTopic(topic);
    r.SetWith(with);
    r.SetLocation(where);
    r.SetProject(project);
    Add(TableId::Appts, r);
  }

  void AddWork(DayNumber date, DaySeconds start, DaySeconds end, const std::string& project,
               const std::string& task, bool billable = true) {
    DailyLogRecord r = DailyLogRecord::Blank(NextStamp());
    r.SetDate(date);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetProject(project);
    r.SetTask(task);
    r.SetBillable(billable);
    Add(TableId::DailyLog, r);
  }

  void AddExpense(DayNumber date, double amount, uint8_t category, const std::string& project,
                  const std::string& note, bool billable = true) {
    ExpenseRecord r = ExpenseRecord::Blank(NextStamp());
    r.SetDate(date);
    // An amount the record refuses fails the test and leaves the helper before anything is
    // inserted.
    ASSERT_TRUE(r.SetAmount(amount));
    r.SetCategory(category);
    r.SetProject(project);
    r.SetNote(note);
    r.SetBillable(billable);
    Add(TableId::Expense, r);
  }

  // The report as plain text (or with control strings), split at CR LF.
  std::vector<std::string> Lines(const ReportRequest& request, bool codes = false) {
    std::string text = Render(request, codes);
    std::vector<std::string> lines;
    size_t at = 0;
    // Each pass takes the text up to the next CR LF and goes on behind it. "a\r\nb\r\n" gives "a"
    // and "b" and leaves at on 6, the text's size; without the last CR LF it would stay on 3, and
    // the check below fails.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "text after the last line end";
    return lines;
  }
  // Takes the codes switch as an argument and ignores the request's options word. It calls
  // WriteReport directly, so a ReportFailure reaches the test as an exception instead of a
  // message.
  std::string Render(const ReportRequest& request, bool codes = false,
                     const PrinterDefinition& printer = PrinterDefinition::Defaults()) {
    CloseTables();
    StringSink sink;
    ReportOutput out(printer, codes, sink);
    ReportTally tally;
    WriteReport(request, out, tally);
    return sink.text();
  }

  static DaySeconds At(int h, int m) { return SecondsOf(h, m, 0); }
  static DayNumber Jan(int day) { return DayNumberOf(day, 1, 1992); }

  // Optional, so that TearDown decides when the directory goes, not the destructor.
  std::optional<TempDir> temp_;  // removed in TearDown
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_;
  int stamps_ = 0;
  // Indexed by the number of the TableId; the extra element makes kTableCount itself a valid
  // index.
  std::array<TableHandle, kTableCount + 1> open_{};
};

}  // namespace calvora::testing
