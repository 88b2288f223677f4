// term-probe: a small program on the terminal layer for the end-to-end tests
// of that layer. It shows its size, a colour strip and box characters, and
// lists every input event it gets, one line each:
//   key CODE shift SHIFT | down X Y bBUTTONS [dbl] | up X Y bBUTTONS |
//   move X Y bBUTTONS | auto X Y | wheel X Y DIR | resize WxH
// Keys: q quits (exit code 7), s runs a shell command while suspended,
// b toggles the cursor shape, k aborts (to see the terminal restored).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/terminal/terminal.h"

namespace {

using namespace calvora;

void put(CellBuffer& b, int x, int y, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (b.contains(x + static_cast<int>(i), y)) {
      b.at(x + static_cast<int>(i), y) = {static_cast<uint8_t>(text[i]), attr};
    }
  }
}

std::string format(const char* fmt, int a, int b = 0, int c = 0, int d = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

std::string describe(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::Key: return format("key %04X shift %02X", e.key_code, e.shift);
    case InputKind::MouseDown:
      return format("down %d %d b%d", e.x, e.y, e.buttons) + (e.double_click ? " dbl" : "");
    case InputKind::MouseUp: return format("up %d %d b%d", e.x, e.y, e.buttons);
    case InputKind::MouseMove: return format("move %d %d b%d", e.x, e.y, e.buttons);
    case InputKind::MouseAuto: return format("auto %d %d", e.x, e.y);
    case InputKind::MouseWheel: return format("wheel %d %d %d", e.x, e.y, e.wheel);
    case InputKind::Resize: return format("resize %dx%d", e.width, e.height);
    default: return "none";
  }
}

void draw(CellBuffer& b, const Terminal& t, const std::deque<std::string>& log) {
  b.resize(t.width(), t.height());
  b.fill({' ', 0x17});
  const char* mode = t.mode() == ScreenMode::Colour       ? "colour"
                     : t.mode() == ScreenMode::BlackWhite ? "bw"
                                                          : "mono";
  put(b, 0, 0, format("probe %dx%d ", t.width(), t.height()) + mode, 0x1E);
  for (int i = 0; i < 16; ++i) {
    put(b, i, 1, std::string(1, "0123456789ABCDEF"[i]), static_cast<uint8_t>(i));
    put(b, i, 2, " ", static_cast<uint8_t>(((i & 7) << 4) | (i & 8 ? 0x80 : 0)));
  }
  put(b, 0, 3, "\xC9\xCD\xBB \x82", 0x1F);
  int y = 5;
  for (const auto& line : log) put(b, 0, y++, line, 0x17);
}

int runShellCommand() {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", "printf 'shell-ran\\n'; sleep 0.3", static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return st;
}

}  // namespace

int main(int argc, char** argv) {
  TerminalOptions o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--mono"))
      o.mode = ScreenMode::Monochrome;
    else if (!std::strcmp(argv[i], "--bw"))
      o.mode = ScreenMode::BlackWhite;
    else if (!std::strcmp(argv[i], "--rows50"))
      o.rows50 = true;
    else if (!std::strcmp(argv[i], "--no-mouse"))
      o.mouse = false;
  }
  Terminal t;
  std::string error;
  if (!t.open(o, &error)) {
    std::fprintf(stderr, "term-probe: %s\n", error.c_str());
    return 2;
  }
  CellBuffer screen;
  std::deque<std::string> log;
  CursorShape shape = CursorShape::Underline;
  for (;;) {
    draw(screen, t, log);
    t.present(screen);
    t.setCursor(2, t.height() - 1, true, shape);
    auto e = t.poll(-1);
    if (!e) continue;
    log.push_back(describe(*e));
    while (static_cast<int>(log.size()) > std::max(1, t.height() - 6)) log.pop_front();
    if (e->kind != InputKind::Key) continue;
    switch (e->key_code & 0xFF) {
      case 'q': t.close(); return 7;
      case 'k': std::abort();
      case 'b': shape = shape == CursorShape::Block ? CursorShape::Underline : CursorShape::Block; break;
      case 's':
        t.suspend();
        runShellCommand();
        t.resume();
        break;
      default: break;
    }
  }
}
