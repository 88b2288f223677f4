// Time per report over a year of dense data (a day: 20 work entries, 5
// appointments, 3 expenses, 2 things done; 500 projects; 2 000 open things
// to do), printed with the records each report read. The peer, measured in
// the same run, replays exactly those record reads bare (open the tables,
// read each record by number): the ratio is what key navigation and
// formatting cost on top of the store's reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/temp_dir.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/expense_record.h"
#include "records/project_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/todo_record.h"
#include "reports/report_run.h"

namespace calvora {
namespace {

constexpr int kYear = 1992;
// Lies inside the year that BuildYear fills, so reports preset for this date find dense data
// around it.
const DayNumber kWorkingDate = DayNumberOf(17, 6, kYear);

class Stamps {
 public:
  // Splits a running number into a day and a second of that day, so no two stamps are equal.
  // Number 90000 would give day 100001 and second 3600.
  std::string Next() {
    int n = n_++;
    return "CMP" + DateSortKey(100000 + n / 86400) + TimeSortKey(n % 86400);
  }

 private:
  int n_ = 0;
};

// Yields PRJ1000 to PRJ1499 and then starts over: 507 gives PRJ1007. BuildYear creates a project
// for each of these codes, so entries made with them refer to a project that exists.
std::string Code(int i) { return "PRJ" + std::to_string(1000 + i % 500); }

// A table opened without the journal, for building the data fast: every
// change of a journaled table is forced to disk, which only slows set-up.
class BuildTable {
 public:
  // The inner braces end the TableFrame that creates the table before the same table is opened
  // again for building.
  explicit BuildTable(TableId id) : id_(id) {
    { TableFrame create(id); }
    if (!StoreOpenTable(handle_, TableName(id), false).ok()) {
      std::fprintf(stderr, "cannot open %s\n", TableName(id));
      std::exit(1);
    }
  }
  ~BuildTable() { StoreCloseTable(handle_); }
  TableHandle handle() const { return handle_; }
  TableId id() const { return id_; }

 private:
  TableId id_;
  TableHandle handle_ = nullptr;
};

// A failed insert ends the program, so no figures are printed for a partly built year.
template <class Record>
void Insert(BuildTable& table, TableId id, const Record& r) {
  uint32_t n = 0;
  if (!InsertWithKeys(table.handle(), id, r.bytes(), n).ok()) {
    std::fprintf(stderr, "insert into %s failed\n", TableName(id));
    std::exit(1);
  }
}

// Fills the tables the reports read. The loops run over 366 days because 1992 is a leap year,
// which gives 7320 work entries, 1830 appointments, 1098 expenses and 732 things done.
void BuildYear() {
  Stamps stamps;
  {
    BuildTable f(TableId::Projects);
    for (int i = 0; i < 500; ++i) {
      ProjectRecord p;
      p.SetCode(Code(i));
      p.SetName("Project number " + std::to_string(i));
      p.SetManager("Manager");
      // Spreads the due dates over the first days of the twelve months: project 13 is due on
      // February 1.
      p.SetDueDate(DayNumberOf(1, 1 + i % 12, kYear));
      Insert(f, TableId::Projects, p);
    }
  }
  {
    BuildTable f(TableId::Todo);
    for (int i = 0; i < 2000; ++i) {
      TodoRecord r = TodoRecord::Blank(stamps.Next());
      // 2000 items over 366 days put six on each of the first 170 days and five on each of the
      // others.
      r.SetDate(DayNumberOf(1, 1, kYear) + i % 366);
      r.SetDueDate(NoDate);
      r.SetItem("Open thing to do number " + std::to_string(i));
      r.SetProject(Code(i));
      Insert(f, TableId::Todo, r);
    }
  }
  // These four stay open together, since the loop below adds to all of them for each day.
  BuildTable log(TableId::DailyLog), appts(TableId::Appts), expenses(TableId::Expense), done(TableId::Done);
  DayNumber first = DayNumberOf(1, 1, kYear);
  for (DayNumber d = first; d < first + 366; ++d) {
    for (int i = 0; i < 20; ++i) {
      DailyLogRecord r = DailyLogRecord::Blank(stamps.Next());
      r.SetDate(d);
      // Entries start every half hour and last 25 minutes, so they never overlap; the last one
      // runs from 16:30 to 16:55.
      r.SetStartTime(SecondsOf(7, 0, 0) + i * 1800);
      r.SetEndTime(SecondsOf(7, 25, 0) + i * 1800);
      // A day uses 20 successive codes, and the next day's run starts seven codes further on, so
      // the work is spread over all projects.
      r.SetProject(Code(d * 7 + i));
      r.SetTask("Work entry " + std::to_string(i));
      r.SetBillable(i % 2 == 0);
      Insert(log, TableId::DailyLog, r);
    }
    for (int i = 0; i < 5; ++i) {
      ApptRecord r = ApptRecord::Blank(stamps.Next());
      r.SetDate(d);
      // Hour-long appointments with an hour between them, from 8:00 to the last at 16:00.
      r.SetStartTime(SecondsOf(8 + 2 * i, 0, 0));
      r.SetEndTime(SecondsOf(9 + 2 * i, 0, 0));
      r.SetTopic("Appointment " + std::to_string(i));
      r.SetWith("Someone");
      r.SetLocation("Office");
      Insert(appts, TableId::Appts, r);
    }
    for (int i = 0; i < 3; ++i) {
      ExpenseRecord r = ExpenseRecord::Blank(stamps.Next());
      r.SetDate(d);
      (void)r.SetAmount(10.25 * (i + 1));
      // Runs through the category numbers 0 to 8, with three different ones on each day.
      r.SetCategory(static_cast<uint8_t>((d + i) % 9));
      r.SetProject(Code(d + i));
      r.SetNote("Expense " + std::to_string(i));
      r.SetBillable(i != 1);
      Insert(expenses, TableId::Expense, r);
    }
    for (int i = 0; i < 2; ++i) {
      TodoRecord r = TodoRecord::Blank(stamps.Next());
      // Dated three days before it is due, so the two dates of a record differ; for the first days
      // of January the date falls in the year before.
      r.SetDate(d - 3);
      r.SetDueDate(d);
      r.SetDone(true);
      r.SetItem("Done thing " + std::to_string(i));
      Insert(done, TableId::Done, r);
    }
  }
}

// Reads the traced records by number, each table opened once, as the report did.
void Replay(const std::vector<ReportRead>& reads) {
  // Keeps each frame until the whole replay is over. A frame made for each read would add the cost
  // of opening the table to every record.
  std::map<TableId, std::unique_ptr<TableFrame>> frames;
  std::array<uint8_t, 512> buffer{};
  for (const ReportRead& r : reads) {
    auto& f = frames[r.table];
    if (!f) f = std::make_unique<TableFrame>(r.table);
    StoreReadRecord(f->handle(), r.record_number, buffer);
  }
}

ReportRequest Request(ReportKind kind) {
  ReportRequest r = PresetRequest(kind, kWorkingDate);
  return r;
}

// Writes one report to memory with control strings on. Sink and output are new on each call, so
// text does not pile up between runs and no report file is part of the time.
void RunOnce(ReportKind kind, ReportTally& tally) {
  StringSink sink;
  PrinterDefinition printer = PrinterDefinition::Defaults();
  ReportOutput out(printer, true, sink);
  WriteReport(Request(kind), out, tally);
  // Keeps the compiler from dropping the work because nobody reads the text.
  benchmark::DoNotOptimize(sink.text().data());
}

void BM_Report(benchmark::State& state, ReportKind kind) {
  uint64_t read = 0;
  for (auto _ : state) {
    // A new tally for each pass, so the counter shows the records of one report and not the sum of
    // all passes. Its trace stays unset, which keeps the listing of reads out of the measured
    // time.
    ReportTally tally;
    RunOnce(kind, tally);
    read = tally.records_read;
  }
  state.counters["records_read"] = static_cast<double>(read);
}

void BM_BareReads(benchmark::State& state, ReportKind kind) {
  std::vector<ReportRead> trace;
  ReportTally tally;
  tally.trace = &trace;
  // The traced run comes before the timed loop, so only the replay is measured.
  RunOnce(kind, tally);
  for (auto _ : state) Replay(trace);
  state.counters["records_read"] = static_cast<double>(trace.size());
}

// Takes the median so that a few slow runs do not move the figure: of 21 sorted times it returns
// index 10, with ten on either side. At least one run is needed, or there is no element to return.
double MedianMs(const std::function<void()>& f, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// One table of figures: each report against its bare reads and its target.
void PrintSummary() {
  std::printf("\n%-10s %8s %10s %10s %8s %8s %s\n", "report", "records", "report ms", "bare ms", "ratio",
              "target", "within");
  // Counts through the enum by number, so it relies on Expenses being the last ReportKind and on
  // values without gaps from 0.
  for (int k = 0; k <= static_cast<int>(ReportKind::Expenses); ++k) {
    ReportKind kind = static_cast<ReportKind>(k);
    std::vector<ReportRead> trace;
    ReportTally traced;
    traced.trace = &trace;
    // Gathers the reads for the replay and the record count; this run is not timed.
    RunOnce(kind, traced);
    double report = MedianMs(
        [&] {
          ReportTally t;
          RunOnce(kind, t);
        },
        21);
    double bare = MedianMs([&] { Replay(trace); }, 21);
    // Targets are milliseconds for one report. Just the report's own time is held against them
    // below; the ratio to the bare reads is printed for information.
    double target = (kind == ReportKind::Time || kind == ReportKind::Expenses) ? 100 : 20;
    std::printf("%-10s %8zu %10.3f %10.3f %8.2f %8.0f %s\n", std::string(ReportName(kind)).c_str(),
                trace.size(), report, bare, report / bare, target, report < target ? "yes" : "NO");
  }
}

}  // namespace
}  // namespace calvora

int main(int argc, char** argv) {
  using namespace calvora;
  TempDir dir;
  // The tables are created in the current directory, so this must come before the store starts and
  // the data is built.
  if (chdir(dir.path().c_str()) != 0) return 1;
  if (!StartStore(kPlannerReserve).ok()) return 1;
  auto t0 = std::chrono::steady_clock::now();
  BuildYear();
  std::printf("built a year of data in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  for (int k = 0; k <= static_cast<int>(ReportKind::Expenses); ++k) {
    ReportKind kind = static_cast<ReportKind>(k);
    std::string name(ReportName(kind));
    // Each kind is registered twice, as report/ and bare_reads/ with its name, so the two figures
    // can be compared or filtered by name.
    benchmark::RegisterBenchmark(("report/" + name).c_str(), BM_Report, kind)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("bare_reads/" + name).c_str(), BM_BareReads, kind)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Takes its own timings, so the table covers every kind even when a filter on the command line
  // left out some benchmarks. It needs the store, which is stopped only afterwards.
  PrintSummary();
  benchmark::Shutdown();
  StopStore();
  return 0;
}
