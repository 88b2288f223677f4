// Planner figures, each beside a peer measured in the same run:
//   start     `calvora /X` in a pseudo-terminal, from exec to the first
//             complete screen (the about dialog drawn and quiet), and its
//             peak resident memory; peer: tui-demo to its first screen.
//   redraw    a full redraw of the planner's screen (every view drawn,
//             every cell turned into terminal bytes) at 80x25 and 200x60;
//             peer: the framework's demo application.
//   key       terminal bytes from one key press in a record window (the
//             focus moves one line) to the redrawn screen; peer: a full
//             repaint of the same screen.
//   open      opening the names window on a table of 10 000 records; peer:
//             reading the same records straight from the table.
// Only built with -DCALVORA_BENCH=ON. Run from the build tree.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/screen_renderer.h"
#include "records/data_set.h"
#include "records/name_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "records/table_reader.h"
#include "shell/commands.h"
#include "shell/data_files.h"
#include "shell/planner_app.h"
#include "startup/planner_start.h"
#include "store/store.h"
#include "tests/e2e/pty_session.h"
#include "tui/demo/demo_app.h"
#include "tui/headless_screen.h"
#include "tui/resource_file.h"

namespace calvora {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// A headless screen that turns every frame into terminal bytes as the
// terminal does: a diff against the previous frame, everything after
// invalidate().
class ByteCountingScreen : public tui::HeadlessScreen {
 public:
  using HeadlessScreen::HeadlessScreen;
  void present(const CellBuffer& cells) override {
    out_.clear();
    ScreenRenderer::renderTo(out_, have_ ? &last_ : nullptr, cells, cursor_, cursor_, options_);
    lastBytes = out_.size();
    last_ = cells;
    have_ = true;
    HeadlessScreen::present(cells);
  }
  void invalidate() override {
    have_ = false;
    HeadlessScreen::invalidate();
  }
  size_t lastBytes = 0;

 private:
  CellBuffer last_;
  bool have_ = false;
  CursorState cursor_;
  RenderOptions options_;
  std::string out_;
};

long PeakRssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct StartFigure {
  double ms = -1;
  long rssKb = -1;
};

// Median of `runs` starts of `program` until `text` is on a quiet screen.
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
    if (!s.waitForText(text, 10000) || !s.waitStable(50, 10000)) return f;
    times.push_back(MsSince(t) - 50);
    f.rssKb = PeakRssKb(s.pid());
    s.press("Enter");
    s.press("Alt+X");
    s.waitExit(5000);
  }
  std::sort(times.begin(), times.end());
  f.ms = times[times.size() / 2];
  return f;
}

struct RedrawFigure {
  double us = 0;
  size_t bytes = 0;
};

RedrawFigure MeasureRedraw(tui::Application& app, ByteCountingScreen& screen, int rounds) {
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

void RedrawFigures() {
  for (auto [w, h] : {std::pair{80, 25}, std::pair{200, 60}}) {
    auto rez = PlannerRez();
    if (!rez) {
      std::printf("redraw    CALVORA.REZ not found\n");
      return;
    }
    ByteCountingScreen ps(w, h);
    shell::PlannerApp planner(std::move(rez), &ps, {});
    planner.openRecordWindow(shell::cmFindNameWindow, shell::kNameWindowKey);
    planner.openRecordWindow(shell::cmFindToDoWindow, shell::kToDoWindowKey);
    RedrawFigure p = MeasureRedraw(planner, ps, 200);
    ByteCountingScreen ds(w, h);
    RedrawFigure d;
    {
      tui::demo::DemoApp demo;
      demo.attach(&ds);
      demo.openList();
      d = MeasureRedraw(demo, ds, 200);
    }
    std::printf("redraw    %dx%d: planner %.1f us, %zu bytes; demo %.1f us, %zu bytes; "
                "ratio %.2f (time), %.2f (bytes)\n",
                w, h, p.us, p.bytes, d.us, d.bytes, Ratio(p.us, d.us),
                Ratio(double(p.bytes), double(d.bytes)));
  }
}

void KeyFigure(shell::PlannerApp& app, ByteCountingScreen& screen) {
  if (!app.openRecordWindow(shell::cmFindNameWindow, shell::kNameWindowKey)) {
    std::printf("key       the names window is not in CALVORA.REZ\n");
    return;
  }
  app.flush();
  screen.pushKey(kbDown);
  tui::Event e;
  app.getEvent(e);
  app.handleEvent(e);
  app.flush();
  const size_t key = screen.lastBytes;
  app.redrawScreen();
  app.flush();
  const size_t full = screen.lastBytes;
  std::printf("key       one Down in the names window: %zu bytes; full repaint %zu bytes; "
              "ratio %.3f\n",
              key, full, Ratio(double(key), double(full)));
}

bool FillNames(int n) {
  TableFrame frame(TableId::Names);
  if (!frame.ok()) return false;
  for (int i = 0; i < n; ++i) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "CMP%08d", i);
    NameRecord r = NameRecord::Blank(stamp);
    char name[40];
    std::snprintf(name, sizeof name, "Name %05d", (i * 7919) % n);
    r.SetName(name);
    r.SetSortName(name);
    uint32_t number = 0;
    if (!InsertWithKeys(frame.handle(), TableId::Names, r.bytes(), number).ok()) return false;
  }
  return frame.Close().ok();
}

void OpenFigure(int n) {
  if (!FillNames(n)) {
    std::printf("open      could not fill the NAMES table\n");
    return;
  }
  auto rez = PlannerRez();
  if (!rez) return;
  ByteCountingScreen screen(80, 25);
  shell::PlannerApp app(std::move(rez), &screen, {});
  const auto t = Clock::now();
  tui::View* w = app.openRecordWindow(shell::cmFindNameWindow, shell::kNameWindowKey);
  app.flush();
  const double openMs = MsSince(t);
  if (!w) {
    std::printf("open      the names window is not in CALVORA.REZ\n");
    return;
  }
  const auto r = Clock::now();
  size_t count = 0;
  {
    TableFrame frame(TableId::Names);
    ReadTable(frame.handle(), 2, [&](uint32_t, std::span<const uint8_t>) {
      ++count;
      return true;
    });
  }
  const double readMs = MsSince(r);
  std::printf("open      names window on %d records: %.1f ms; reading them from the table "
              "%.1f ms (%zu read); ratio %.2f\n",
              n, openMs, readMs, count, Ratio(openMs, readMs));
  KeyFigure(app, screen);
}

void StartFigures(const std::string& dir) {
  const std::string calvora = e2e::ProgramPath("calvora");
  const std::string demo = e2e::ProgramPath("tui-demo");
  if (calvora.empty() || demo.empty()) {
    std::printf("start     calvora or tui-demo is not built\n");
    return;
  }
  StartFigure p = MeasureStart(calvora, {"/X"}, "Version", dir, 7);
  StartFigure d = MeasureStart(demo, {}, "Alt+X Exit", dir, 7);
  std::printf("start     calvora /X to its first screen: %.1f ms, peak RSS %ld KB; "
              "tui-demo %.1f ms, %ld KB; ratio %.2f (time), %.2f (memory)\n",
              p.ms, p.rssKb, d.ms, d.rssKb, Ratio(p.ms, d.ms),
              Ratio(double(p.rssKb), double(d.rssKb)));
}

}  // namespace
}  // namespace calvora

int main() {
  using namespace calvora;
  shell::SetProgramPath(e2e::ProgramPath("calvora"));
  RegisterPlannerStreams();
  TempDir dir;
  if (chdir(dir.path().c_str()) != 0) return 1;
  StartFigures(dir.path());
  if (!StartStore(kPlannerReserve).ok()) return 1;
  RedrawFigures();
  OpenFigure(10000);
  StopStore();
  return 0;
}
