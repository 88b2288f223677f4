// Planner figures, each beside a peer measured in the same run and beside
// the goal (the best framework peer's published figure where there is one):
//   start     `calvora /X` in a pseudo-terminal with 1 000 records in every
//             table, from exec to the last byte of the first complete screen
//             (the about dialog drawn), and its peak resident memory; peer:
//             tui-demo to its first screen.
//   key       terminal bytes and time from one key press to the last byte of
//             the redrawn screen, in the pseudo-terminal: F10, Tab and Down
//             in the names window; peer: F10 and Tab in tui-demo's dialog.
//   redraw    a full redraw of the planner's screen (every view drawn,
//             every cell turned into terminal bytes) at 80x25 and 200x60;
//             peer: the framework's demo application.
//   open      opening the names window on a table of 10 000 records; peer:
//             reading the same records straight from the table.
//   save      Ok in a new appointment's editor until the list window is
//             redrawn (the record and its keys durable); peer: the same
//             insert and rewrite with keys straight on the table.
//   dense     on a year of dense data (10 000 appointments, 5 000 work
//             entries, 2 000 things to do, 2 000 expenses, 50 projects)
//             in the pseudo-terminal, from the key press to the last byte
//             of the redrawn screen: F3 opening the day window (with the
//             list window); Ctrl+D, Right and Enter in the date picker (Enter
//             sets the working date and the day windows redraw); Alt+O
//             (Ok) in a to-do editor whose Done is set to Yes, the thing
//             moving from TODO to DONE. Goal: 20 ms each.
// Only built with -DCALVORA_BENCH=ON. Run from the build tree; the figures
// to run may be named on the command line (default: all of them). With
// BENCH_DUMP set, each key's bytes go to standard error; BENCH_QUIET sets
// the quiet time (ms) that ends a key's output (default 40).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "records/appt_record.h"
#include "records/daily_log_record.h"
#include "records/data_set.h"
#include "records/expense_record.h"
#include "records/name_record.h"
#include "records/project_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/table_reader.h"
#include "records/todo_record.h"
#include "shell/commands.h"
#include "shell/data_files.h"
#include "shell/planner_app.h"
#include "shell/working_date.h"
#include "startup/planner_start.h"
#include "store/store.h"
#include "tests/e2e/pty_session.h"
#include "tui/byte_counting_screen.h"
#include "tui/demo/demo_app.h"
#include "tui/headless_screen.h"
#include "tui/resource_file.h"

namespace calvora {
namespace {

using Clock = std::chrono::steady_clock;

// The best framework peer's published figures.
constexpr double kPeerStartMs = 3.8;
constexpr double kPeerStartRssKb = 4.9 * 1024;
constexpr double kGoalStartMs = 5.0;
constexpr double kGoalStartRssKb = 6.0 * 1024;
constexpr double kPeerF10Bytes = 24;
constexpr double kPeerTabBytes = 90;
constexpr double kPeerRedrawUs[] = {200, 630};
constexpr double kPeerRedrawBytes[] = {5.9 * 1024, 35.7 * 1024};
constexpr double kGoalOpenMs = 20;
constexpr double kGoalSaveMs = 20;
constexpr double kGoalDenseMs = 20;
constexpr int kRecordsEach = 1000;
constexpr int kOpenRecords = 10000;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// What a program wrote after a point: bytes, and the time from the point to
// the last byte, once `quiet_ms` pass without output.
struct Burst {
  size_t bytes = 0;
  double ms = 0;
};

Burst ReadBurst(e2e::PtySession& s, Clock::time_point from, size_t before, int quiet_ms = 40) {
  Clock::time_point last = from;
  while (MsSince(last) < quiet_ms) {
    if (s.pump(1)) last = Clock::now();
  }
  return {s.transcript().size() - before, std::chrono::duration<double, std::milli>(last - from).count()};
}

Burst KeyBurst(e2e::PtySession& s, const char* key) {
  s.waitStable(40, 2000);
  const size_t before = s.transcript().size();
  const auto t = Clock::now();
  s.press(key);
  const char* quiet = std::getenv("BENCH_QUIET");
  Burst b = ReadBurst(s, t, before, quiet ? std::atoi(quiet) : 40);
  if (std::getenv("BENCH_DUMP")) {
    std::string x;
    for (char c : s.transcript().substr(before)) {
      if (c == 27)
        x += "\\e";
      else
        x += c;
    }
    std::fprintf(stderr, "%s: %s\n", key, x.c_str());
  }
  return b;
}

struct StartFigure {
  double ms = -1;
  long rssKb = -1;
};

// Median of `runs` starts of `program` to the last byte of the first screen,
// which shows `text`.
StartFigure MeasureStart(const std::string& program, const std::vector<std::string>& args,
                         const std::string& text, const std::string& cwd, int runs) {
  std::vector<double> times;
  StartFigure f;
  for (int i = 0; i < runs; ++i) {
    e2e::PtySession s;
    e2e::SessionOptions o;
    o.cwd = cwd;
    const auto t = Clock::now();
    if (!s.start(program, args, o)) return f;
    // The last byte before the screen falls quiet with `text` on it.
    Clock::time_point last = t;
    bool shown = false;
    while (!shown || MsSince(last) < 50) {
      if (s.pump(1)) last = Clock::now();
      shown = shown || s.text().find(text) != std::string::npos;
      if (MsSince(t) > 10000) return f;
    }
    times.push_back(std::chrono::duration<double, std::milli>(last - t).count());
    f.rssKb = std::max(f.rssKb, PeakRssKb(s.pid()));
    s.press("Enter");
    s.press("Alt+X");
    s.waitExit(5000);
  }
  f.ms = Median(times);
  return f;
}

// Inserts into a table opened without the journal (set-up speed only).
class Filler {
 public:
  explicit Filler(TableId id) : id_(id) {
    { TableFrame create(id); }
    ok_ = StoreOpenTable(handle_, TableName(id), false).ok();
  }
  ~Filler() {
    if (ok_) StoreCloseTable(handle_);
  }
  template <class R>
  bool Add(const R& r) {
    uint32_t n = 0;
    return ok_ && InsertWithKeys(handle_, id_, r.bytes(), n).ok();
  }

 private:
  TableId id_;
  TableHandle handle_ = nullptr;
  bool ok_ = false;
};

std::string Stamp(int n) {
  char s[16];
  std::snprintf(s, sizeof s, "CMP%08d", n);
  return s;
}

std::string Code(int i) { return "PRJ" + std::to_string(1000 + i); }

// Names `first` to `last` - 1, their names in a shuffled order.
bool FillNames(int first, int last, int spread) {
  Filler f(TableId::Names);
  for (int i = first; i < last; ++i) {
    NameRecord r = NameRecord::Blank(Stamp(i));
    char name[40];
    std::snprintf(name, sizeof name, "Name %05d", (i * 7919) % spread);
    r.SetName(name);
    r.SetSortName(name);
    r.SetFreeText(6, "555-0100");
    if (!f.Add(r)) return false;
  }
  return true;
}

template <class R>
bool FillDated(TableId id, int n, DayNumber first, const std::function<void(R&, int)>& set) {
  Filler f(id);
  for (int i = 0; i < n; ++i) {
    R r = R::Blank(Stamp(i));
    r.SetDate(first + i % 366);
    set(r, i);
    if (!f.Add(r)) return false;
  }
  return true;
}

// kRecordsEach records in every table, spread over the year of the
// working date.
bool FillEveryTable(DayNumber working) {
  const DayNumber first = working - 183;
  {
    Filler f(TableId::Projects);
    for (int i = 0; i < kRecordsEach; ++i) {
      ProjectRecord p;
      p.SetCode(Code(i));
      p.SetName("Project " + std::to_string(i));
      if (!f.Add(p)) return false;
    }
  }
  auto todo = [](TodoRecord& r, int i) {
    r.SetItem("Thing to do number " + std::to_string(i));
    r.SetProject(Code(i % 50));
  };
  auto done = [](TodoRecord& r, int i) {
    r.SetItem("Thing done number " + std::to_string(i));
    r.SetDone(true);
  };
  auto appt = [](ApptRecord& r, int i) {
    const DaySeconds start = SecondsOf(8, 0, 0) + (i / 366) * 3600;
    r.SetStartTime(start);
    r.SetEndTime(start + 2700);
    r.SetTopic("Appointment " + std::to_string(i));
  };
  auto work = [](DailyLogRecord& r, int i) {
    const DaySeconds start = SecondsOf(7, 0, 0) + (i / 366) * 2400;
    r.SetStartTime(start);
    r.SetEndTime(start + 1800);
    r.SetTask("Work entry " + std::to_string(i));
  };
  auto expense = [](ExpenseRecord& r, int i) {
    (void)r.SetAmount(5.5 + i % 90);
    r.SetNote("Expense " + std::to_string(i));
  };
  return FillDated<TodoRecord>(TableId::Todo, kRecordsEach, first, todo) &&
         FillDated<TodoRecord>(TableId::Done, kRecordsEach, first, done) &&
         FillDated<ApptRecord>(TableId::Appts, kRecordsEach, first, appt) &&
         FillDated<DailyLogRecord>(TableId::DailyLog, kRecordsEach, first, work) &&
         FillDated<ExpenseRecord>(TableId::Expense, kRecordsEach, first, expense) &&
         FillNames(0, kRecordsEach, kRecordsEach);
}

void StartFigures(const std::string& dir) {
  const std::string calvora = e2e::ProgramPath("calvora");
  const std::string demo = e2e::ProgramPath("tui-demo");
  if (calvora.empty() || demo.empty()) {
    std::printf("start     calvora or tui-demo is not built\n");
    return;
  }
  StartFigure p = MeasureStart(calvora, {"/X"}, "Version", dir, 15);
  StartFigure d = MeasureStart(demo, {}, "Alt+X Exit", dir, 15);
  std::printf(
      "start     calvora /X to its first screen (%d records in each table): %.2f ms, "
      "peak RSS %ld KB\n"
      "          tui-demo %.2f ms, %ld KB: ratio %.2f (time), %.2f (memory)\n"
      "          peer %.1f ms, %.0f KB: ratio %.2f (time), %.2f (memory); "
      "goal %.0f ms, %.0f KB: ratio %.2f, %.2f\n",
      kRecordsEach, p.ms, p.rssKb, d.ms, d.rssKb, Ratio(p.ms, d.ms), Ratio(double(p.rssKb), double(d.rssKb)),
      kPeerStartMs, kPeerStartRssKb, Ratio(p.ms, kPeerStartMs), Ratio(double(p.rssKb), kPeerStartRssKb),
      kGoalStartMs, kGoalStartRssKb, Ratio(p.ms, kGoalStartMs), Ratio(double(p.rssKb), kGoalStartRssKb));
}

struct KeyFigure {
  std::vector<double> bytes, ms;
  void add(const Burst& b) {
    bytes.push_back(double(b.bytes));
    ms.push_back(b.ms);
  }
};

void PrintKey(const char* what, const KeyFigure& k, const KeyFigure* peer, double published) {
  const double b = Median(k.bytes), t = Median(k.ms);
  std::printf("key       %-32s %5.0f bytes, %.2f ms", what, b, t);
  if (peer) {
    std::printf("; tui-demo %.0f bytes, %.2f ms: ratio %.2f, %.2f", Median(peer->bytes), Median(peer->ms),
                Ratio(b, Median(peer->bytes)), Ratio(t, Median(peer->ms)));
  }
  if (published > 0) std::printf("; peer %.0f bytes: ratio %.2f", published, Ratio(b, published));
  std::printf("\n");
}

// In the names window: F10 opens the menu (Esc shuts it), Tab moves the
// focus from the list to the first button and back round, Down moves one
// line in the list.
void KeyFigures(const std::string& dir) {
  const std::string calvora = e2e::ProgramPath("calvora");
  const std::string demo = e2e::ProgramPath("tui-demo");
  if (calvora.empty() || demo.empty()) return;
  constexpr int kRounds = 9;
  KeyFigure f10, tab, down, demoF10, demoTab;
  {
    e2e::PtySession s;
    e2e::SessionOptions o;
    o.cwd = dir;
    if (!s.start(calvora, {"/X"}, o) || !s.waitForText("Version", 5000)) return;
    s.press("Enter");
    s.press("F9");
    if (!s.waitForText("Telephone", 5000)) {
      std::printf("key       the names window did not open\n");
      return;
    }
    for (int i = 0; i < kRounds; ++i) {
      f10.add(KeyBurst(s, "F10"));
      KeyBurst(s, "Esc");
      down.add(KeyBurst(s, "Down"));
    }
    for (int i = 0; i < kRounds; ++i) tab.add(KeyBurst(s, "Tab"));
    s.press("Alt+X");
    s.waitExit(5000);
  }
  {
    e2e::PtySession s;
    e2e::SessionOptions o;
    o.cwd = dir;
    if (!s.start(demo, {}, o) || !s.waitForText("Alt+X Exit", 5000)) return;
    for (int i = 0; i < kRounds; ++i) {
      demoF10.add(KeyBurst(s, "F10"));
      KeyBurst(s, "Esc");
    }
    s.press("F2");
    s.waitStable(50, 2000);
    for (int i = 0; i < kRounds; ++i) demoTab.add(KeyBurst(s, "Tab"));
    s.press("Esc");
    s.press("Alt+X");
    s.waitExit(5000);
  }
  PrintKey("F10 in the names window:", f10, &demoF10, kPeerF10Bytes);
  PrintKey("Tab in the names window:", tab, &demoTab, kPeerTabBytes);
  PrintKey("Down in the names window:", down, nullptr, 0);
}

struct RedrawFigure {
  double us = 0;
  size_t bytes = 0;
};

RedrawFigure MeasureRedraw(tui::Application& app, tui::ByteCountingScreen& screen, int rounds) {
  app.flush();
  const auto t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    app.redrawScreen();
    app.drawView();
    app.flush();
  }
  return {MsSince(t) * 1000.0 / rounds, screen.lastBytes};
}

std::unique_ptr<tui::ResourceFile> PlannerRez() {
  const std::string path = shell::FindDataFile(shell::kResourceFileName);
  if (path.empty()) return nullptr;
  auto rez = tui::ResourceFile::open(path);
  return rez->ok() ? std::move(rez) : nullptr;
}

shell::PlannerStart Quiet() {
  shell::PlannerStart start;
  start.resident = true;  // no about dialog
  return start;
}

void RedrawFigures() {
  const std::pair<int, int> sizes[] = {{80, 25}, {200, 60}};
  for (int i = 0; i < 2; ++i) {
    auto [w, h] = sizes[i];
    auto rez = PlannerRez();
    if (!rez) {
      std::printf("redraw    CALVORA.REZ not found\n");
      return;
    }
    tui::ByteCountingScreen ps(w, h);
    shell::PlannerApp planner(std::move(rez), &ps, Quiet());
    planner.openRecordWindow(shell::cmFindNameWindow, shell::kNameWindowKey);
    planner.openRecordWindow(shell::cmFindToDoWindow, shell::kToDoWindowKey);
    RedrawFigure p = MeasureRedraw(planner, ps, 500);
    tui::ByteCountingScreen ds(w, h);
    RedrawFigure d;
    {
      tui::demo::DemoApp demo;
      demo.attach(&ds);
      demo.openList();
      d = MeasureRedraw(demo, ds, 500);
    }
    std::printf(
        "redraw    %dx%d: planner %.1f us, %zu bytes; demo %.1f us, %zu bytes: "
        "ratio %.2f, %.2f; peer %.0f us, %.0f bytes: ratio %.2f, %.2f\n",
        w, h, p.us, p.bytes, d.us, d.bytes, Ratio(p.us, d.us), Ratio(double(p.bytes), double(d.bytes)),
        kPeerRedrawUs[i], kPeerRedrawBytes[i], Ratio(p.us, kPeerRedrawUs[i]),
        Ratio(double(p.bytes), kPeerRedrawBytes[i]));
  }
}

void OpenFigure() {
  if (!FillNames(kRecordsEach, kOpenRecords, kOpenRecords)) {
    std::printf("open      could not fill the NAMES table\n");
    return;
  }
  std::vector<double> open, read;
  size_t count = 0;
  for (int i = 0; i < 7; ++i) {
    auto rez = PlannerRez();
    if (!rez) return;
    tui::ByteCountingScreen screen(80, 25);
    shell::PlannerApp app(std::move(rez), &screen, Quiet());
    app.flush();
    const auto t = Clock::now();
    tui::View* w = app.openRecordWindow(shell::cmFindNameWindow, shell::kNameWindowKey);
    app.flush();
    open.push_back(MsSince(t));
    if (!w) {
      std::printf("open      the names window is not in CALVORA.REZ\n");
      return;
    }
    const auto r = Clock::now();
    count = 0;
    {
      TableFrame frame(TableId::Names);
      ReadTable(frame.handle(), kKeySortName, [&](uint32_t, std::span<const uint8_t>) {
        ++count;
        return true;
      });
    }
    read.push_back(MsSince(r));
  }
  const double o = Median(open), r = Median(read);
  std::printf(
      "open      names window on %d records: %.2f ms; reading them from the table "
      "%.2f ms (%zu read): ratio %.2f; goal %.0f ms: ratio %.2f\n",
      kOpenRecords, o, r, count, Ratio(o, r), kGoalOpenMs, Ratio(o, kGoalOpenMs));
}

// Alt+A (Add) in the appointment list window, a topic typed, then Ok: from Ok to
// the next event read after the list window is redrawn.
double SaveAppointment(tui::HeadlessScreen& screen, tui::Application& app, int i) {
  Clock::time_point t0, t1;
  screen.pushKey(kbAltA);
  screen.pushKey(kbAltT);
  screen.pushText("Meeting " + std::to_string(i));
  screen.pushCall([&] { t0 = Clock::now(); });
  screen.pushKey(kbAltO);
  screen.pushCall([&] { t1 = Clock::now(); });
  while (!screen.scriptEmpty()) {
    tui::Event e;
    app.getEvent(e);
    if (e.what != tui::evNothing) app.handleEvent(e);
  }
  app.flush();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// What the list window's Add and Ok ask of the table: a blank appointment
// with its keys, then the filled one over it with its keys, one frame each.
double SaveBare(int i) {
  const auto t = Clock::now();
  ApptRecord blank = ApptRecord::Blank(Stamp(900000 + i));
  blank.SetDate(shell::WorkingDate());
  uint32_t number = 0;
  {
    TableFrame f(TableId::Appts);
    if (!InsertWithKeys(f.handle(), TableId::Appts, blank.bytes(), number).ok()) return -1;
  }
  ApptRecord filled = blank;
  filled.SetTopic("Bare " + std::to_string(i));
  {
    TableFrame f(TableId::Appts);
    if (!RewriteWithKeys(f.handle(), TableId::Appts, blank.bytes(), filled.bytes()).ok()) return -1;
  }
  return MsSince(t);
}

uint32_t LiveAppointments() {
  TableFrame f(TableId::Appts);
  return f.ok() ? StoreLiveCount(f.handle()) : 0;
}

void SaveFigure() {
  auto rez = PlannerRez();
  if (!rez) return;
  tui::HeadlessScreen screen(80, 25);
  shell::PlannerApp app(std::move(rez), &screen, Quiet());
  tui::Event e = tui::Event::command(shell::cmAppointmentWindows);
  app.handleEvent(e);
  app.flush();
  if (!tui::message(app.desktop, tui::evBroadcast, shell::cmFindAppointmentWindow, nullptr)) {
    std::printf("save      the appointment windows did not open\n");
    return;
  }
  // The list window, not the day window, takes Ins.
  tui::message(app.desktop, tui::evBroadcast, shell::cmFindAppointmentWindow, nullptr)->select();
  std::vector<double> save, bare;
  const uint32_t before = LiveAppointments();
  for (int i = 0; i < 9; ++i) {
    save.push_back(SaveAppointment(screen, app, i));
    bare.push_back(SaveBare(i));
  }
  if (LiveAppointments() != before + 18) std::printf("save      (not every appointment was stored)\n");
  const double s = Median(save), b = Median(bare);
  std::printf(
      "save      Ok in a new appointment's editor to the redrawn list: %.2f ms; "
      "the insert and rewrite with keys bare %.2f ms: ratio %.2f; goal %.0f ms: "
      "ratio %.2f\n",
      s, b, Ratio(s, b), kGoalSaveMs, Ratio(s, kGoalSaveMs));
}

// The dense year around the working date, in the current directory.
bool FillDenseYear(DayNumber working) {
  const DayNumber first = working - 183;
  {
    Filler f(TableId::Projects);
    for (int i = 0; i < 50; ++i) {
      ProjectRecord p;
      p.SetCode(Code(i));
      p.SetName("Project " + std::to_string(i));
      if (!f.Add(p)) return false;
    }
  }
  auto todo = [first](TodoRecord& r, int i) {
    r.SetDueDate(first + i % 366 + 7);
    r.SetItem("Thing to do number " + std::to_string(i));
    r.SetProject(Code(i % 50));
  };
  auto appt = [](ApptRecord& r, int i) {
    const DaySeconds start = SecondsOf(6, 0, 0) + (i / 366) * 1800;
    r.SetStartTime(start);
    r.SetEndTime(start + 2700);
    // The number first: the day windows' narrow columns show each day's own.
    r.SetTopic(std::to_string(i) + " meeting");
    r.SetWith("Someone");
  };
  auto work = [](DailyLogRecord& r, int i) {
    const DaySeconds start = SecondsOf(7, 0, 0) + (i / 366) * 2400;
    r.SetStartTime(start);
    r.SetEndTime(start + 1800);
    r.SetProject(Code(i % 50));
    r.SetTask("Work entry " + std::to_string(i));
  };
  auto expense = [](ExpenseRecord& r, int i) {
    (void)r.SetAmount(5.5 + i % 90);
    r.SetCategory(static_cast<uint8_t>(i % 9));
    r.SetProject(Code(i % 50));
    r.SetNote("Expense " + std::to_string(i));
  };
  return FillDated<TodoRecord>(TableId::Todo, 2000, first, todo) &&
         FillDated<ApptRecord>(TableId::Appts, 10000, first, appt) &&
         FillDated<DailyLogRecord>(TableId::DailyLog, 5000, first, work) &&
         FillDated<ExpenseRecord>(TableId::Expense, 2000, first, expense);
}

void PrintDense(const char* what, const KeyFigure& k) {
  const double t = Median(k.ms);
  std::printf("dense     %-36s %7.2f ms, %6.0f bytes; goal %.0f ms: ratio %.2f\n", what, t, Median(k.bytes),
              kGoalDenseMs, Ratio(t, kGoalDenseMs));
}

// The working date the planner's top line shows (columns 60-67).
std::string ShownDate(const e2e::PtySession& s) { return s.row(0).substr(60, 8); }

void DenseFigures(const std::string& dir) {
  const std::string calvora = e2e::ProgramPath("calvora");
  if (calvora.empty()) return;
  constexpr int kRounds = 7;
  e2e::PtySession s;
  e2e::SessionOptions o;
  o.cwd = dir;
  if (!s.start(calvora, {"/X"}, o) || !s.waitForText("Version", 5000)) return;
  s.press("Enter");
  s.waitForNoText("Version", 5000);
  KeyFigure f3, picker, right, enter, done;
  for (int i = 0; i < kRounds; ++i) {
    f3.add(KeyBurst(s, "F3"));
    if (s.text().find(" Day ") == std::string::npos) {
      std::printf("dense     F3 did not open the day window\n");
      return;
    }
    if (i + 1 < kRounds) {
      s.press("Alt+F3");
      s.press("Alt+F3");
    }
  }
  bool moved = true;
  for (int i = 0; i < kRounds; ++i) {
    const std::string before = ShownDate(s);
    picker.add(KeyBurst(s, "Ctrl+D"));
    right.add(KeyBurst(s, "Right"));
    enter.add(KeyBurst(s, "Enter"));
    moved = moved && ShownDate(s) != before;
    s.press("Esc");
    s.waitForNoText("Select Date", 2000);
  }
  if (!moved) std::printf("dense     (Enter in the date picker left the working date)\n");
  s.press("Alt+F3");
  s.press("Alt+F3");
  s.press("F2");
  if (!s.waitForText("Things To Do", 5000)) {
    std::printf("dense     the to-do window did not open\n");
    return;
  }
  for (int i = 0; i < kRounds; ++i) {
    s.press("Home");
    s.press("Enter");
    if (!s.waitForText("To Do Item", 5000)) {
      std::printf("dense     the to-do editor did not open\n");
      return;
    }
    for (int t = 0; t < 3; ++t) s.press("Tab");
    s.press("Up");  // Yes is above No
    done.add(KeyBurst(s, "Alt+O"));
    if (s.text().find("To Do Item") != std::string::npos) {
      std::printf("dense     Ok left the to-do editor open\n");
      return;
    }
  }
  s.press("Alt+X");
  s.waitExit(5000);
  PrintDense("F3, the day window opened:", f3);
  PrintDense("Ctrl+D, the date picker opened:", picker);
  PrintDense("Right in the date picker:", right);
  PrintDense("Enter, the working date and day:", enter);
  PrintDense("Alt+O, a thing to do marked done:", done);
}

bool Wanted(int argc, char** argv, const char* name) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace
}  // namespace calvora

int main(int argc, char** argv) {
  using namespace calvora;
  shell::SetProgramPath(e2e::ProgramPath("calvora"));
  RegisterPlannerStreams();
  TempDir dir;
  if (chdir(dir.path().c_str()) != 0) return 1;
  if (!StartStore(kPlannerReserve).ok()) return 1;
  const bool filled = FillEveryTable(shell::WorkingDate());
  StoreCloseAll();
  if (!filled) {
    std::printf("could not fill the tables\n");
    return 1;
  }
  if (Wanted(argc, argv, "start")) StartFigures(dir.path());
  if (Wanted(argc, argv, "key")) KeyFigures(dir.path());
  if (Wanted(argc, argv, "redraw")) RedrawFigures();
  if (Wanted(argc, argv, "open")) OpenFigure();
  if (Wanted(argc, argv, "save")) SaveFigure();
  if (Wanted(argc, argv, "dense")) {
    const std::string dense = dir.path() + "/dense";
    StoreCloseAll();
    if (mkdir(dense.c_str(), 0700) != 0 || chdir(dense.c_str()) != 0) return 1;
    const bool ok = FillDenseYear(shell::WorkingDate());
    StoreCloseAll();
    if (chdir(dir.path().c_str()) != 0) return 1;
    if (ok) {
      DenseFigures(dense);
    } else {
      std::printf("dense     could not fill the tables\n");
    }
  }
  StopStore();
  return 0;
}
