// Screen output figures: time for a full redraw of 80x25 and 200x60 screens
// (rendering, and rendering plus writing into a pseudo-terminal), and the bytes
// one keystroke in a dialog sends. Peers measured in the same run: a plain
// renderer that sets the attribute for every cell and places every row, and
// the 1 ms redraw target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/terminal/screen_renderer.h"
#include "platform/terminal/terminal.h"

namespace calvora {
namespace {

// A desktop with a framed dialog holding an input line and two buttons.
CellBuffer dialogScreen(int w, int h) {
  CellBuffer b(w, h);
  b.fill({0xB1, 0x71});
  for (int x = 0; x < w; ++x) b.at(x, 0) = {' ', 0x70}, b.at(x, h - 1) = {' ', 0x70};
  int dw = 50, dh = 12, dx = (w - dw) / 2, dy = (h - dh) / 2;
  for (int y = dy; y < dy + dh; ++y) {
    for (int x = dx; x < dx + dw; ++x) {
      bool edge_y = y == dy || y == dy + dh - 1, edge_x = x == dx || x == dx + dw - 1;
      uint8_t ch = edge_y && edge_x ? 0xC9 : edge_y ? 0xCD : edge_x ? 0xBA : ' ';
      b.at(x, y) = {ch, 0x7F};
    }
  }
  for (int x = dx + 3; x < dx + 40; ++x) b.at(x, dy + 3) = {' ', 0x1F};
  const char* ok = " OK ";
  for (int i = 0; ok[i]; ++i) b.at(dx + 10 + i, dy + 8) = {static_cast<uint8_t>(ok[i]), 0x20};
  return b;
}

void put(CellBuffer& b, int x, int y, const char* text) {
  for (int i = 0; text[i]; ++i) b.at(x + i, y).ch = static_cast<uint8_t>(text[i]);
}

// The peer: every cell with its attribute in full, every row placed.
std::string plainRender(const CellBuffer& b) {
  std::string out = "\x1b[H\x1b[2J";
  for (int y = 0; y < b.height(); ++y) {
    out += "\x1b[" + std::to_string(y + 1) + "H";
    for (int x = 0; x < b.width(); ++x) {
      out += ScreenRenderer::sgrFor(b.at(x, y).attr, ScreenMode::Colour);
      ScreenRenderer::appendGlyph(out, b.at(x, y).ch, true);
    }
  }
  return out;
}

void BM_FullRedraw(benchmark::State& state) {
  CellBuffer b = dialogScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::string out;
  out.reserve(1 << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    ScreenRenderer::renderTo(out, nullptr, b, {}, {0, 0, false, CursorShape::Underline}, {});
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw)->Args({80, 25})->Args({200, 60});

void BM_PlainFullRedraw(benchmark::State& state) {
  CellBuffer b = dialogScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = plainRender(b);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlainFullRedraw)->Args({80, 25})->Args({200, 60});

// Rendering and writing into a pseudo-terminal, timed until a reader that
// drains the other end continuously (a blocking read, never a timed poll)
// holds the frame's last byte, so the figure is not a reader's wake-up
// delay; what remains beside the writer's CPU time is the kernel moving the
// bytes through the pseudo-terminal. The writer's own CPU time (render and write, not the wait) is
// reported beside the wall time as cpu_us.
void BM_FullRedrawToPty(benchmark::State& state) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::atomic<uint64_t> received{0};
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EIO once the writer's end is closed
      received.fetch_add(static_cast<uint64_t>(n), std::memory_order_release);
    }
  });
  CellBuffer b = dialogScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::string out;
  uint64_t sent = 0;
  double cpu_ns = 0;
  auto thread_cpu_ns = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
  };
  for (auto _ : state) {
    double c0 = thread_cpu_ns();
    out.clear();
    ScreenRenderer::renderTo(out, nullptr, b, {}, {0, 0, false, CursorShape::Underline}, {});
    size_t off = 0;
    while (off < out.size()) {
      ssize_t n = ::write(slave, out.data() + off, out.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    sent += off;
    cpu_ns += thread_cpu_ns() - c0;
    while (received.load(std::memory_order_acquire) < sent) std::this_thread::yield();
  }
  state.counters["cpu_us"] = benchmark::Counter(cpu_ns / 1000, benchmark::Counter::kAvgIterations);
  ::close(slave);
  reader.join();
  ::close(master);
}
BENCHMARK(BM_FullRedrawToPty)->Args({80, 25})->Args({200, 60})->UseRealTime();

// One character typed into the dialog's input line: that cell and the cursor.
// With `insert_mid_text`, the line holds "hello world" and the character goes
// after "hello", so " world" moves right.
struct Keystroke {
  size_t diff_bytes, full_bytes, plain_bytes;
};
Keystroke keystrokeBytes(bool insert_mid_text) {
  CellBuffer before = dialogScreen(80, 25);
  int x = (80 - 50) / 2 + 3 + 5, y = (25 - 12) / 2 + 3;
  if (insert_mid_text) put(before, x - 5, y, "hello world");
  CellBuffer after = before;
  if (insert_mid_text)
    put(after, x - 5, y, "helloX world");
  else
    after.at(x, y).ch = 'k';
  TerminalScreenState st;
  st.cursor = {x, y, true, CursorShape::Underline};
  st.cursor_known = true;
  st.attr = 0x1F;
  std::string diff;
  ScreenRenderer::renderState(diff, &before, after, st, {x + 1, y, true, CursorShape::Underline}, {});
  std::string full = ScreenRenderer::render(nullptr, after, {}, {x + 1, y, true, CursorShape::Underline}, {});
  return {diff.size(), full.size(), plainRender(after).size()};
}

// The same keystroke through Terminal on a pseudo-terminal, as the framework
// drives it (present, then place the cursor): the bytes it wrote.
uint64_t keystrokeThroughTerminal() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &ws);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[65536];
    pollfd p{master, POLLIN, 0};
    while (!stop) {
      if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
    }
  });
  TerminalOptions o;
  o.fd = slave;
  o.mode = ScreenMode::Colour;
  o.utf8 = true;
  o.handle_signals = false;
  Terminal t;
  uint64_t bytes = 0;
  if (t.open(o)) {
    CellBuffer screen = dialogScreen(80, 25);
    int x = (80 - 50) / 2 + 3 + 5, y = (25 - 12) / 2 + 3;
    t.present(screen);
    t.setCursor(x, y, true);
    uint64_t before = t.bytesWritten();
    screen.at(x, y).ch = 'k';
    t.present(screen);
    t.setCursor(x + 1, y, true);
    bytes = t.bytesWritten() - before;
    t.close();
  }
  stop = true;
  reader.join();
  ::close(slave);
  ::close(master);
  return bytes;
}

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  std::map<std::string, double> cpu_us;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      std::string name = r.benchmark_name();
      // UseRealTime() adds "/real_time" to the name.
      if (auto at = name.find("/real_time"); at != std::string::npos) name.erase(at);
      ns[name] = r.GetAdjustedRealTime();
      if (auto it = r.counters.find("cpu_us"); it != r.counters.end()) cpu_us[name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace calvora

int main(int argc, char** argv) {
  using namespace calvora;
  benchmark::Initialize(&argc, argv);
  Collector c;
  benchmark::RunSpecifiedBenchmarks(&c);
  std::printf("\nSummary (one run)\n");
  for (const char* size : {"80/25", "200/60"}) {
    double ours = c.ns[std::string("BM_FullRedraw/") + size];
    double plain = c.ns[std::string("BM_PlainFullRedraw/") + size];
    std::string pty_name = std::string("BM_FullRedrawToPty/") + size;
    double pty = c.ns[pty_name];
    std::printf(
        "full redraw %-6s: %8.1f us render, %8.1f us render+write until read from the pty "
        "(%.1f us CPU); target 1000 us: %.3f of target; plain renderer %.1f us: ratio %.2f\n",
        size, ours / 1000, pty / 1000, c.cpu_us[pty_name], pty / 1e6, plain / 1000, ours / plain);
  }
  for (bool mid : {false, true}) {
    Keystroke k = keystrokeBytes(mid);
    std::printf(
        "one keystroke in a dialog (80x25%s): %zu bytes; full redraw %zu bytes (ratio %.5f); "
        "plain full redraw %zu bytes (ratio %.5f)\n",
        mid ? ", inserted mid-text" : "", k.diff_bytes, k.full_bytes,
        double(k.diff_bytes) / double(k.full_bytes), k.plain_bytes,
        double(k.diff_bytes) / double(k.plain_bytes));
  }
  std::printf("one keystroke in a dialog through Terminal (present, then setCursor): %llu bytes\n",
              static_cast<unsigned long long>(keystrokeThroughTerminal()));
  benchmark::Shutdown();
  return 0;
}
