// The record windows and report commands over a year of dense data (10 000
// appointments, 5 000 work entries, 2 000 open things to do, 2 000
// expenses, 50 projects), driven on a headless screen through the
// planner's application and CALVORA.REZ, each figure from the key press
// (or the broadcast) to the redrawn screen, the median of several runs:
//
//   open appointments   F3 opens the list window and the day window
//   next working date   the date picker's outcome: a new working date and
//                       cmReloadRecords, both windows read and redrawn
//   mark done / undone  Alt+O in the to-do editor: the record moves between
//                       TODO and DONE, the window redraws
//   report <name>       Enter in the report dialog until the file is
//                       written, against `calvdb report` of the same report
//                       (in process) as the peer
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/todo_kind.h"
#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/project_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/table_reader.h"
#include "records/todo_record.h"
#include "reports/report_cli.h"
#include "shell/commands.h"
#include "shell/planner_app.h"
#include "shell/report_dialogs.h"
#include "shell/working_date.h"
#include "startup/planner_start.h"
#include "tui/headless_screen.h"

#ifndef CALVORA_REZ_PATH
#define CALVORA_REZ_PATH "CALVORA.REZ"
#endif

namespace calvora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kYear = 1992;
const DayNumber kFirstDay = DayNumberOf(1, 1, kYear);
const DayNumber kWorkingDate = DayNumberOf(17, 6, kYear);

std::string Stamp(int n) { return "CMP" + DateSortKey(100000 + n / 86400) + TimeSortKey(n % 86400); }
std::string Code(int i) { return "PRJ" + std::to_string(100 + i % 50); }

// Inserts into a table opened without the journal (set-up speed only).
class Filler {
 public:
  explicit Filler(TableId id) : id_(id) {
    { TableFrame create(id); }
    if (!StoreOpenTable(handle_, TableName(id), false).ok()) std::exit(1);
  }
  ~Filler() { StoreCloseTable(handle_); }
  template <class R>
  void Add(const R& r) {
    uint32_t n = 0;
    if (!InsertWithKeys(handle_, id_, r.bytes(), n).ok()) std::exit(1);
  }

 private:
  TableId id_;
  TableHandle handle_ = nullptr;
};

void BuildYear() {
  int stamp = 0;
  {
    Filler f(TableId::Projects);
    for (int i = 0; i < 50; ++i) {
      ProjectRecord p;
      p.SetCode(Code(i));
      p.SetName("Project " + std::to_string(i));
      f.Add(p);
    }
  }
  {
    Filler f(TableId::Todo);
    for (int i = 0; i < 2000; ++i) {
      TodoRecord r = TodoRecord::Blank(Stamp(++stamp));
      r.SetDate(kFirstDay + i % 366);
      r.SetDueDate(kFirstDay + i % 366 + 7);
      r.SetItem("Thing to do number " + std::to_string(i));
      r.SetProject(Code(i));
      f.Add(r);
    }
  }
  {
    Filler f(TableId::Appts);
    for (int i = 0; i < 10000; ++i) {
      ApptRecord r = ApptRecord::Blank(Stamp(++stamp));
      r.SetDate(kFirstDay + i % 366);
      DaySeconds start = SecondsOf(6, 0, 0) + (i / 366) * 1800;
      r.SetStartTime(start);
      r.SetEndTime(start + 2700);
      r.SetTopic("Appointment " + std::to_string(i));
      r.SetWith("Someone");
      f.Add(r);
    }
  }
  {
    Filler f(TableId::DailyLog);
    for (int i = 0; i < 5000; ++i) {
      DailyLogRecord r = DailyLogRecord::Blank(Stamp(++stamp));
      r.SetDate(kFirstDay + i % 366);
      DaySeconds start = SecondsOf(7, 0, 0) + (i / 366) * 2400;
      r.SetStartTime(start);
      r.SetEndTime(start + 1800);
      r.SetProject(Code(i));
      r.SetTask("Work entry " + std::to_string(i));
      f.Add(r);
    }
  }
  {
    Filler f(TableId::Expense);
    for (int i = 0; i < 2000; ++i) {
      ExpenseRecord r = ExpenseRecord::Blank(Stamp(++stamp));
      r.SetDate(kFirstDay + i % 366);
      (void)r.SetAmount(5.5 + i % 90);
      r.SetCategory(static_cast<uint8_t>(i % 9));
      r.SetProject(Code(i));
      r.SetNote("Expense " + std::to_string(i));
      f.Add(r);
    }
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

class Bench {
 public:
  Bench() {
    RegisterPlannerStreams();
    auto rez = tui::ResourceFile::open(CALVORA_REZ_PATH);
    if (!rez || !rez->ok() || rez->count() == 0) {
      std::fprintf(stderr, "cannot read %s\n", CALVORA_REZ_PATH);
      std::exit(1);
    }
    shell::PlannerStart start;
    start.resident = true;  // no about dialog
    app = std::make_unique<shell::PlannerApp>(std::move(rez), &screen, start);
    shell::SetWorkingDate(kWorkingDate);
    app->flush();
  }
  // Handles the script to its end, then what the last handlers put.
  void Pump() {
    while (!screen.scriptEmpty()) {
      tui::Event e;
      app->getEvent(e);
      if (e.what != tui::evNothing) app->handleEvent(e);
    }
    for (int i = 0; i < 16; ++i) {
      tui::Event e;
      app->getEvent(e);
      if (e.what == tui::evNothing) break;
      app->handleEvent(e);
    }
    app->flush();
  }
  void CloseWindows() {
    for (tui::View* v : std::vector<tui::View*>(app->desktop->subviews())) {
      if (dynamic_cast<tui::Window*>(v) != nullptr) app->desktop->remove(v);
    }
    app->flush();
  }
  // From `key` to the screen drawn after it.
  double KeyToScreen(uint16_t key) {
    Clock::time_point t0, t1;
    screen.pushCall([&] { t0 = Clock::now(); });
    screen.pushKey(key);
    screen.pushCall([&] { t1 = Clock::now(); });
    Pump();
    return Ms(t0, t1);
  }

  double OpenAppointments() {
    CloseWindows();
    return KeyToScreen(kbF3);
  }
  double NextWorkingDate(int i) {
    auto t0 = Clock::now();
    shell::SetWorkingDate(kWorkingDate + 1 + i % 30);
    tui::message(app->desktop, tui::evBroadcast, shell::cmReloadRecords);
    app->flush();
    return Ms(t0, Clock::now());
  }
  // The first thing to do, done (Up to Yes) or not done (Down to No).
  double MarkFirst(bool done) {
    screen.pushKey(kbHome);
    screen.pushKey(kbEnter);
    for (int i = 0; i < 3; ++i) screen.pushKey(kbTab);
    screen.pushKey(done ? kbUp : kbDown);
    Clock::time_point t0, t1;
    screen.pushCall([&] { t0 = Clock::now(); });
    screen.pushKey(kbAltO);
    screen.pushCall([&] { t1 = Clock::now(); });
    Pump();
    return Ms(t0, t1);
  }
  // Enter in the report's dialog, filled as `request`, until it is printed.
  double ReportFromDialog(uint16_t command, const ReportRequest& request) {
    screen.pushCall([request] {
      std::vector<uint8_t> rec = shell::ReportDialogRecord(request);
      tui::Group::theTopView->setData(rec.data());
    });
    Clock::time_point t0;
    screen.pushCall([&] { t0 = Clock::now(); });
    screen.pushKey(kbEnter);
    tui::Event e = tui::Event::command(command);
    app->handleEvent(e);
    auto t1 = Clock::now();
    Pump();
    return Ms(t0, t1);
  }

  tui::HeadlessScreen screen{80, 25};
  std::unique_ptr<shell::PlannerApp> app;
};

// Peers of the window steps: their table work alone.
double ReadDayBare(DayNumber day) {
  auto t0 = Clock::now();
  TableFrame f(TableId::Appts);
  std::vector<ApptRecord> out;
  ReadDay(f.handle(), TableId::Appts, day, out);
  f.Close();
  return Ms(t0, Clock::now());
}

double MoveBare(TodoRecord& r) {
  TodoRecord moved = r;
  moved.SetDone(!r.Done());
  auto t0 = Clock::now();
  kinds::MoveToDo(r, moved);
  auto t1 = Clock::now();
  r = moved;
  return Ms(t0, t1);
}

double CalvdbReport(const ReportRequest& r) {
  std::vector<std::string> args = {std::string(ReportName(r.kind)), "--working-date",
                                   FormatDate("mm/dd/yy", r.working_date), "-o", "cli.txt"};
  std::ostringstream out, err;
  auto t0 = Clock::now();
  int rc = RunReportCommand(args, out, err);
  auto t1 = Clock::now();
  if (rc != 0) std::fprintf(stderr, "calvdb report %s: %s", args[0].c_str(), err.str().c_str());
  return Ms(t0, t1);
}

void Row(const char* name, double ms, double peer = 0) {
  if (peer > 0) {
    std::printf("%-24s %10.3f %10.3f %8.2f\n", name, ms, peer, ms / peer);
  } else {
    std::printf("%-24s %10.3f %10s %8s\n", name, ms, "-", "-");
  }
}

void Run() {
  Bench b;
  constexpr int kRuns = 15;
  std::printf("\n%-24s %10s %10s %8s\n", "step (headless)", "ms", "peer ms", "ratio");
  std::printf("(peers: the day read bare, the move between TODO and DONE bare, calvdb report)\n");
  std::vector<double> open, next, mark, read_day, read_next, move;
  for (int i = 0; i < kRuns; ++i) {
    open.push_back(b.OpenAppointments());
    read_day.push_back(ReadDayBare(kWorkingDate));
  }
  Row("open appointments", Median(open), Median(read_day));
  if (!b.screen.find("Day") || !b.screen.find("Appointme")) {
    std::printf("  (the appointment windows did not show the working day)\n");
  }
  for (int i = 0; i < kRuns; ++i) {
    next.push_back(b.NextWorkingDate(i));
    read_next.push_back(ReadDayBare(kWorkingDate + 1 + i % 30));
  }
  Row("next working date", Median(next), Median(read_next));
  shell::SetWorkingDate(kWorkingDate);
  b.CloseWindows();
  b.KeyToScreen(kbF2);
  // An odd number of runs: the first thing to do ends done.
  for (int i = 0; i < kRuns; ++i) mark.push_back(b.MarkFirst(i % 2 == 0));
  TodoRecord other = TodoRecord::Blank(Stamp(999999));
  other.SetItem("Moved bare");
  {
    TableFrame f(TableId::Todo);
    uint32_t n = 0;
    InsertWithKeys(f.handle(), TableId::Todo, other.bytes(), n);
  }
  for (int i = 0; i < kRuns + 1; ++i) move.push_back(MoveBare(other));
  Row("mark done / undone", Median(mark), Median(move));
  {
    TableFrame done(TableId::Done);
    uint32_t n = StoreLiveCount(done.handle());
    if (n != 1) std::printf("  (DONE holds %u records, not the one marked)\n", n);
  }
  b.CloseWindows();
  struct Report {
    ReportKind kind;
    uint16_t command;
  };
  const Report reports[] = {
      {ReportKind::Daily, shell::cmDailyReport},      {ReportKind::Weekly, shell::cmWeeklyReport},
      {ReportKind::Work, shell::cmWorkReport},        {ReportKind::Time, shell::cmTimeReport},
      {ReportKind::Projects, shell::cmProjectReport}, {ReportKind::ToDo, shell::cmToDoReport},
      {ReportKind::Expenses, shell::cmExpenseReport}};
  for (const Report& r : reports) {
    ReportRequest request = PresetRequest(r.kind, kWorkingDate);
    request.destination = "dialog.txt";
    std::vector<double> dialog, cli;
    for (int i = 0; i < 7; ++i) {
      dialog.push_back(b.ReportFromDialog(r.command, request));
      cli.push_back(CalvdbReport(request));
    }
    std::string name = "report " + std::string(ReportName(r.kind));
    Row(name.c_str(), Median(dialog), Median(cli));
  }
}

}  // namespace
}  // namespace calvora

int main() {
  using namespace calvora;
  TempDir dir;
  if (chdir(dir.path().c_str()) != 0) return 1;
  if (!StartStore(kPlannerReserve).ok()) return 1;
  auto t0 = Clock::now();
  BuildYear();
  std::printf("built a year of data in %.1f s\n", Ms(t0, Clock::now()) / 1000);
  Run();
  StopStore();
  return 0;
}
