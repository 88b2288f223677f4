// sync_bench: `calvdb sync` over a vdir of 10 000 events (one file each,
// dated over the year from today) and the tables in step with it, beside
// khal listing the same vdir in the same run. Prints, each as one run of
// the built programs:
//   - the first sync, which brings the 10 000 files into the tables;
//   - a sync with nothing changed, beside `khal list` of the whole year
//     (khal's first run, which builds its cache, and a second one);
//   - a sync of 100 files changed (as vdirsyncer writes them);
//   - a sync of 100 records changed in the tables (100 files written).
// Targets: nothing changed <= 0.2 s and <= 1.0 x khal list; 100 changed
// items <= 0.5 s.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/table_records.h"
#include "platform/temp_dir.h"
#include "records/appt_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "store/store.h"
#include "tools/calvdb/program_run_test_util.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kItems = 10000;
constexpr int kChanged = 100;

std::string Ymd(calvora::DayNumber day) {
  calvora::DateParts p = calvora::SplitDayNumber(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
  return buf;
}

std::string Event(int i, const std::string& summary) {
  std::string day = Ymd(calvora::TodayNumber() + i % 365);
  char start[8], end[8];
  std::snprintf(start, sizeof start, "%02d%02d00", 6 + i % 12, (i * 15) % 60);
  std::snprintf(end, sizeof end, "%02d%02d00", 7 + i % 12, (i * 15) % 60);
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:bench-" +
         std::to_string(i) + "@example.org\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + day + "T" + start +
         "\r\nDTEND:" + day + "T" + end + "\r\nSUMMARY:" + summary + "\r\nLOCATION:Room " + std::to_string(i % 40) +
         "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

void PutFile(const fs::path& dir, int i, const std::string& text) {
  fs::path temp = dir / (".bench-" + std::to_string(i));
  std::ofstream(temp, std::ios::binary) << text;
  fs::rename(temp, dir / ("bench-" + std::to_string(i) + ".ics"));
}

// Seconds a program takes in `dir` (its output kept in `io`); < 0 when it
// fails. OUT: first (its first line of output).
double Timed(const fs::path& dir, const fs::path& io, const std::vector<std::string>& args, std::string& first) {
  auto start = Clock::now();
  calvora::testing::Ran ran = calvora::testing::RunIn(dir, io, args);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  first = ran.out.substr(0, ran.out.find('\n'));
  return ran.rc == 0 ? seconds : -1;
}

// Changes the Topic of `n` appointments in one frame.
bool ChangeRecords(const fs::path& tables, int n) {
  fs::path old = fs::current_path();
  fs::current_path(tables);
  bool ok = calvora::StartStore(calvora::kPlannerReserve).ok();
  std::vector<calvora::ApptRecord> all;
  ok = ok && calvora::interchange::ReadWholeTable(calvora::TableId::Appts, all).ok();
  {
    calvora::TableFrame f(calvora::TableId::Appts);
    for (int i = 0; ok && i < n && i < static_cast<int>(all.size()); ++i) {
      calvora::ApptRecord now = all[i];
      now.SetTopic(now.Topic() + " (changed here)");
      ok = calvora::RewriteWithKeys(f.handle(), calvora::TableId::Appts, all[i].bytes(), now.bytes()).ok();
    }
  }
  calvora::StopStore();
  fs::current_path(old);
  return ok;
}

void Line(const char* what, double seconds, const char* target) {
  std::printf("%-52s %8.3f s   %s\n", what, seconds, target);
}

}  // namespace

int main() {
  calvora::TempDir dir;
  const fs::path root = dir.path(), tables = root / "tables", vdir = root / "vdir", io = root / "io";
  fs::create_directories(tables);
  fs::create_directories(io);
  fs::create_directories(vdir);
  for (int i = 0; i < kItems; ++i) PutFile(vdir, i, Event(i, "Meeting number " + std::to_string(i)));
  std::ofstream(root / "khal.conf") << "[calendars]\n[[bench]]\npath = " << vdir.string()
                                    << "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                                       "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                                       "longdatetimeformat = %Y-%m-%d %H:%M\n[sqlite]\npath = "
                                    << (root / "khal.db").string() << "\n";
  const std::vector<std::string> sync = {CALVDB_PATH, "sync", "--calendar", vdir.string()};
  const std::vector<std::string> khal = {"khal", "-c", (root / "khal.conf").string(), "list", "today", "365d"};

  std::printf("calvdb sync over %d events in a vdir (one run each)\n", kItems);
  std::string said, same_line;
  double first = Timed(tables, io, sync, said);
  Line("first sync (10 000 files into the tables)", first, said.c_str());
  double same = Timed(tables, io, sync, same_line);
  double khal_cold = Timed(root, io, khal, said);
  double khal_warm = Timed(root, io, khal, said);
  Line("sync, nothing changed", same, "target <= 0.200 s");
  Line("khal list of the year, first run (builds its cache)", khal_cold, "");
  Line("khal list of the year, second run", khal_warm, "");
  if (same > 0 && khal_cold > 0 && khal_warm > 0) {
    std::printf("%-52s %8.3f x (first run) %6.3f x (second run)   target <= 1.0 x\n", "ratio sync / khal list",
                same / khal_cold, same / khal_warm);
  }
  std::printf("  (%s)\n", same_line.c_str());

  for (int i = 0; i < kChanged; ++i) PutFile(vdir, i * 97 % kItems, Event(i * 97 % kItems, "Moved on the phone"));
  double files = Timed(tables, io, sync, said);
  Line("sync, 100 files changed (100 records rewritten)", files, "target <= 0.500 s");
  std::printf("  (%s)\n", said.c_str());

  if (!ChangeRecords(tables, kChanged)) {
    std::printf("the records could not be changed\n");
    return 1;
  }
  double records = Timed(tables, io, sync, said);
  Line("sync, 100 records changed (100 files written)", records, "target <= 0.500 s");
  std::printf("  (%s)\n", said.c_str());
  return 0;
}
