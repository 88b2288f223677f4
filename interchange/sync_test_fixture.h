// Test fixture of the sync: tables in a fresh current directory, a vdir
// "vdir/" inside it (UseVdir moves to another), and the whole of one `calvdb sync` run in process
// (state loaded, the collection synced, state saved) so that the file
// layer's faults reach every write.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/collection_sync.h"
#include "interchange/ical_reader.h"
#include "interchange/table_records.h"
#include "interchange/vcard_reader.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"

namespace calvora::interchange {

class SyncFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    std::filesystem::create_directory("vdir");
    vdir_path_ = std::filesystem::canonical("vdir").string();
  }

  static SyncWindow Window() {
    SyncWindow w;
    w.calendar.from = TodayNumber() - 365;
    w.calendar.to = TodayNumber() + 365;
    return w;
  }

  // One whole sync run of collection `id`. OUT: ok (false when Run failed).
  SyncReport Sync(SyncKind::Id id = SyncKind::Id::Calendar, bool dry_run = false, bool* ok = nullptr) {
    SyncState state;
    std::string why;
    EXPECT_TRUE(SyncState::Load(std::string(SyncState::kFileName), state, why)) << why;
    const SyncKind& kind = SyncKind::Of(id);
    Vdir vdir(vdir_path_, std::string(kind.extension()));
    SyncCollection next;
    SyncReport report;
    // As calvdb sync: a state kept for another directory pairs anew.
    const SyncCollection* last = state.Find(kind.name());
    if (last != nullptr && last->dir != vdir_path_) last = nullptr;
    bool ran = CollectionSync(kind, vdir, last, Window(), dry_run).Run(next, report, why);
    if (ok != nullptr) *ok = ran;
    if (!dry_run) {
      state.Put(std::move(next));
      if (!state.Save(std::string(SyncState::kFileName), why) && ok != nullptr) *ok = false;
    }
    return report;
  }

  // ---- the tables ----
  static std::string Ymd(DayNumber day) {
    DateParts p = SplitDayNumber(day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
  }
  std::string AddAppt(const std::string& topic, int day_offset = 0, DaySeconds start = 36000) {
    TableFrame f(TableId::Appts);
    ApptRecord a;
    EXPECT_TRUE(NewBlankRecord({f.handle()}, a).ok());
    a.SetDate(TodayNumber() + day_offset);
    a.SetStartTime(start);
    a.SetEndTime(start + 3600);
    a.SetTopic(topic);
    uint32_t n = 0;
    EXPECT_TRUE(InsertWithKeys(f.handle(), TableId::Appts, a.bytes(), n).ok());
    return a.Stamp();
  }
  std::vector<ApptRecord> Appts() {
    std::vector<ApptRecord> out;
    EXPECT_TRUE(ReadWholeTable(TableId::Appts, out).ok());
    return out;
  }
  ApptRecord ApptOf(const std::string& stamp) {
    for (const ApptRecord& a : Appts()) {
      if (a.Stamp() == stamp) return a;
    }
    ADD_FAILURE() << "no appointment with that stamp";
    return {};
  }
  void ChangeAppt(const std::string& stamp, const std::string& topic) {
    ApptRecord old = ApptOf(stamp), now = old;
    now.SetTopic(topic);
    TableFrame f(TableId::Appts);
    EXPECT_TRUE(RewriteWithKeys(f.handle(), TableId::Appts, old.bytes(), now.bytes()).ok());
  }
  void RemoveAppt(const std::string& stamp) {
    ApptRecord old = ApptOf(stamp);
    TableFrame f(TableId::Appts);
    EXPECT_TRUE(RemoveWithKeys(f.handle(), TableId::Appts, old.bytes()).ok());
  }
  std::vector<std::string> Topics() {
    std::vector<std::string> t;
    for (const ApptRecord& a : Appts()) t.push_back(a.Topic());
    std::sort(t.begin(), t.end());
    return t;
  }

  // ---- the vdir ----
  // A collection directory `name` (made when missing) in place of vdir/.
  void UseVdir(const std::string& name) {
    std::filesystem::create_directory(name);
    vdir_path_ = std::filesystem::canonical(name).string();
  }
  std::string PathOf(const std::string& name) const { return vdir_path_ + "/" + name; }
  // Written as vdirsyncer does: a new file renamed over the old one.
  void PutFile(const std::string& name, const std::string& text) {
    std::string temp = PathOf(".test-" + name);
    std::ofstream(temp, std::ios::binary) << text;
    std::filesystem::rename(temp, PathOf(name));
  }
  static std::string Event(const std::string& uid, const std::string& summary, int day_offset = 0,
                           const std::string& extra = "") {
    std::string day = Ymd(TodayNumber() + day_offset);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTART:" + day + "T090000\r\nDTEND:" + day + "T093000\r\nSUMMARY:" + summary + "\r\n" + extra +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(vdir_path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Slurp(const std::string& name) const {
    std::ifstream f(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The SUMMARY of every event in the vdir, sorted.
  std::vector<std::string> FileTopics() const {
    std::vector<std::string> t;
    for (const std::string& name : Files()) {
      if (!name.ends_with(".ics")) continue;
      CalendarContent c;
      std::vector<InputFault> faults;
      EXPECT_TRUE(ReadICalendar(Slurp(name), Window().calendar, c, faults)) << name;
      for (const ReadAppt& a : c.appts) t.push_back(a.record.Topic());
    }
    std::sort(t.begin(), t.end());
    return t;
  }

  std::string vdir_path_;
};

}  // namespace calvora::interchange
