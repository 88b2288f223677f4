// Test fixture: a fresh directory of tables (TableFixture), appointments and
// things to do written through the data set, and a time zone of the test's
// choosing (a POSIX rule, so no zone database is needed).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "records/appt_record.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"
#include "records/todo_record.h"

namespace calvora {

// Central Europe: summer time from the last Sunday of March 02:00 to the
// last Sunday of October 03:00 (2027: 03/28 and 10/31).
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

class AgendaFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    const char* tz = std::getenv("TZ");
    saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    UseZone(kCentralEurope);
  }
  void TearDown() override {
    if (saved_tz_) {
      ::setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    TableFixture::TearDown();
  }
  static void UseZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // An appointment; `end` NoTime for none. Returns its stamp.
  std::string Appt(DayNumber day, DaySeconds start, DaySeconds end, const std::string& topic,
                   const std::string& location = "", const std::string& with = "") {
    TableFrame f(TableId::Appts);
    EXPECT_TRUE(f.ok());
    const std::string stamp = "CMP" + DateSortKey(day) + TimeSortKey(next_++);
    ApptRecord r = ApptRecord::Blank(stamp);
    r.SetDate(day);
    r.SetStartTime(start);
    r.SetEndTime(end);
    r.SetTopic(topic);
    r.SetLocation(location);
    r.SetWith(with);
    uint32_t no = 0;
    EXPECT_TRUE(InsertWithKeys(f.handle(), TableId::Appts, r.bytes(), no).ok());
    return stamp;
  }
  std::string ToDo(DayNumber due, const std::string& item) {
    TableFrame f(TableId::Todo);
    EXPECT_TRUE(f.ok());
    const std::string stamp = "CMP" + DateSortKey(due) + TimeSortKey(next_++);
    TodoRecord r = TodoRecord::Blank(stamp);
    r.SetDate(due);
    r.SetDueDate(due);
    r.SetItem(item);
    uint32_t no = 0;
    EXPECT_TRUE(InsertWithKeys(f.handle(), TableId::Todo, r.bytes(), no).ok());
    return stamp;
  }
  static DaySeconds At(int h, int m) { return SecondsOf(h, m, 0); }

  int next_ = 1;
  std::optional<std::string> saved_tz_;
};

}  // namespace calvora
