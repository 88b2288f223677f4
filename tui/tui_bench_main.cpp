// Framework figures: terminal bytes for one keystroke in a dialog (against a
// full repaint of the same screen), and the time of a full redraw (every
// view drawn, every cell turned into terminal output) at 80x25 and 200x60.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/terminal/key_codes.h"
#include "tui/application.h"
#include "tui/button.h"
#include "tui/byte_counting_screen.h"
#include "tui/check_boxes.h"
#include "tui/dialog.h"
#include "tui/headless_screen.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"

namespace calvora::tui {
namespace {

// Measures the framework on an off-screen terminal that counts output bytes. Each measurement
// attaches a fresh application to its own counting screen, fills it with the same windows and
// dialog, then reads lastBytes after a flush. The benchmarks give averages per iteration, while
// main adds a single keystroke comparison and a summary from the times the reporter kept. The list
// boxes share one item list by address, so it is static and outlives every application.
StringList& items() {
  static StringList list = [] {
    StringList l;
    for (int i = 0; i < 200; ++i) l.items.push_back("Item number " + std::to_string(i));
    return l;
  }();
  return list;
}

// Windows with lists filling the desktop, and a dialog with every control
// in front.
std::unique_ptr<Dialog> populate(Application& app) {
  Rect area = app.desktop->getExtent();
  for (int i = 0; i < 4; ++i) {
    // The windows are staggered and overlap. On an 80x23 desktop i = 0 gives (0, 0, 68, 23) and i
    // = 3 gives (40, 8, 80, 23).
    Rect r(i * area.width() / 6, i * area.height() / 8, area.width() - (3 - i) * 4, area.height());
    auto w = std::make_unique<Window>(r, "List " + std::to_string(i + 1), static_cast<int16_t>(i + 1));
    ScrollBar* bar = w->standardScrollBar(true, false);
    Rect inner = w->getExtent();
    // One cell in on each side, so the list leaves the frame and the scroll bar on it uncovered.
    inner.grow(-1, -1);
    w->add<ListBox>(inner, 2, bar)->newList(&items());
    app.insertWindow(std::move(w));
  }
  auto d = std::make_unique<Dialog>(Rect(5, 2, 55, 20), "Every control");
  auto* name = d->add<InputLine>(Rect(12, 2, 40, 3), 30);
  d->add<Label>(Rect(2, 2, 11, 3), "~N~ame", name);
  d->add<CheckBoxes>(Rect(3, 5, 22, 8), std::vector<std::string>{"~B~old", "~I~talic", "~U~nderline"});
  d->add<RadioButtons>(Rect(25, 5, 45, 8), std::vector<std::string>{"S~m~all", "M~e~dium", "~L~arge"});
  auto* bar = d->add<ScrollBar>(Rect(22, 10, 23, 15));
  d->add<ListBox>(Rect(3, 10, 22, 15), 1, bar)->newList(&items());
  d->add<StaticText>(Rect(25, 10, 48, 14),
                     "\x03"
                     "Some centred text\rover lines");
  d->add<Button>(Rect(25, 15, 35, 17), "~O~K", cmOK, bfDefault);
  d->add<Button>(Rect(37, 15, 49, 17), "Cancel", cmCancel, bfNormal);
  return d;
}

// Runs until the script is empty, not until the first evNothing, since a script step may yield no
// event.
void handleAll(Application& app, HeadlessScreen& screen) {
  while (!screen.scriptEmpty()) {
    Event e;
    app.getEvent(e);
    if (e.what != evNothing) app.handleEvent(e);
  }
  // Handlers only mark the screen dirty; rendering here makes lastBytes reflect the input just
  // handled.
  app.flush();
}

struct KeystrokeFigures {
  size_t keystrokeBytes = 0;
  size_t fullBytes = 0;
};

KeystrokeFigures measureKeystroke() {
  // Declared before the application, so it is destroyed after the application that points to it.
  ByteCountingScreen screen(80, 25);
  Application app;
  app.attach(&screen);
  std::unique_ptr<Dialog> d = populate(app);
  app.desktop->insert(std::unique_ptr<View>(d.release()));
  // Lets a pending command set broadcast go out now, so that its redrawing is not counted with the
  // keystroke.
  app.idle();
  app.flush();
  KeystrokeFigures f;
  app.redrawScreen();
  app.flush();
  // Must be read before the key is handled, as the next output replaces the count.
  f.fullBytes = screen.lastBytes;
  screen.pushKey('a');
  handleAll(app, screen);
  f.keystrokeBytes = screen.lastBytes;
  return f;
}

void BM_KeystrokeInDialog(benchmark::State& state) {
  ByteCountingScreen screen(80, 25);
  Application app;
  app.attach(&screen);
  std::unique_ptr<Dialog> d = populate(app);
  app.desktop->insert(std::unique_ptr<View>(d.release()));
  app.flush();
  size_t bytes = 0;
  int n = 0;
  for (auto _ : state) {
    // Even turns type a letter and odd turns delete it, so the text does not grow with the
    // iteration count.
    screen.pushKey((n++ % 2) ? kbBack : 'a');
    handleAll(app, screen);
    bytes += screen.lastBytes;
  }
  // A plain average, not a rate: total bytes over the iterations run.
  state.counters["bytes/key"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_KeystrokeInDialog);

void BM_FullRedraw(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  ByteCountingScreen screen(w, h);
  Application app;
  app.attach(&screen);
  std::unique_ptr<Dialog> d = populate(app);
  app.desktop->insert(std::unique_ptr<View>(d.release()));
  app.flush();
  size_t bytes = 0;
  for (auto _ : state) {
    app.redrawScreen();
    app.flush();
    bytes += screen.lastBytes;
  }
  state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
// The arguments become part of the run names, as in BM_FullRedraw/80/25, which main looks up;
// microseconds match its printed unit.
BENCHMARK(BM_FullRedraw)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// Keeps the time of each run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A repeated name keeps its last time.
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // in each run's time unit
};

}  // namespace
}  // namespace calvora::tui

int main(int argc, char** argv) {
  using namespace calvora::tui;
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Runs outside the benchmark loop, so a filter on the command line does not skip it.
  KeystrokeFigures k = measureKeystroke();
  std::printf(
      "\nKeystroke in a dialog at 80x25: %zu bytes to the terminal; full repaint %zu bytes "
      "(ratio %.4f)\n",
      k.keystrokeBytes, k.fullBytes,
      k.fullBytes ? static_cast<double>(k.keystrokeBytes) / static_cast<double>(k.fullBytes) : 0.0);
  // A run that was filtered out has no entry, so the lookup gives 0 and the summary below is left
  // out.
  double small = reporter.times["BM_FullRedraw/80/25"];
  double large = reporter.times["BM_FullRedraw/200/60"];
  if (small > 0 && large > 0) {
    // Microseconds times 1000 over the cell count gives nanoseconds a cell: 100 us at 80x25 is
    // 100000 / 2000 = 50 ns. The larger screen has 12000 / 2000 = 6 times the cells, so a time
    // ratio near 6 means the cost grows in line with the area.
    std::printf(
        "Full redraw: 80x25 %.1f us, 200x60 %.1f us (ratio %.2f for %.2f times the cells; "
        "%.1f ns and %.1f ns a cell)\n",
        small, large, large / small, (200.0 * 60) / (80.0 * 25), small * 1000 / (80 * 25),
        large * 1000 / (200 * 60));
  }
  benchmark::Shutdown();
  return 0;
}
