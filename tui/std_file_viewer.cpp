/*
 * Loads a text file into memory as lines with tabs expanded and shows the part that starts at
 * delta. readFile() fills lines and widest, which set the scroll limits. Keys, the wheel and
 * scroll bar broadcasts all work out a wanted position in handleEvent() and hand it to scrollTo(),
 * which clamps it and brings the bars into step. scrollTo() does not draw, so its callers redraw
 * where needed. FileWindow builds the bars and the viewer together, and the stored form keeps the
 * file's name and position, not its text.
 */
#include "tui/std_file_viewer.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/scroll_bar.h"
#include "tui/stream_file.h"
#include "tui/stream_views.h"

namespace calvora::tui {

// A line is pushed only at its LF, or at the end of the text if something is left over, so "a\n"
// gives one line and not two. The limit is tested before each push: exactly kMaxViewerLines lines
// still return true, and one more returns false with the first ones kept. A CR that is not
// directly before an LF stays in the line.
bool SplitViewerLines(std::string_view text, std::vector<std::string>* lines) {
  lines->clear();
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      if (lines->size() == kMaxViewerLines) return false;
      lines->push_back(std::move(cur));
      // A moved-from string has no specified content, so it is emptied before the next line is
      // built.
      cur.clear();
    } else if (c == '\t') {
      // With 1 character so far this adds 7 blanks; with 8 it adds a full 8, so a tab always takes
      // at least one column.
      cur.append(8 - cur.size() % 8, ' ');
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) {
    if (lines->size() == kMaxViewerLines) return false;
    lines->push_back(std::move(cur));
  }
  return true;
}

FileViewer::FileViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, const std::string& name)
    : View(bounds), hScrollBar(hBar), vScrollBar(vBar) {
  options |= ofSelectable;
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast | evMouseWheel;
  readFile(name);
}

bool FileViewer::readFile(const std::string& name) {
  fileName = name;
  lines.clear();
  widest = 0;
  truncated = false;
  FileStream in(name, FileStreamMode::Read);
  // Capped to the stream's size because readBytes() fails, rather than returning less, when asked
  // for more than remains.
  size_t n = std::min<size_t>(in.size(), kMaxViewerBytes);
  std::vector<uint8_t> bytes = in.readBytes(n);
  // An error code from 1 to 999 is kept and any other is replaced by 30, so loadError is never 0
  // after a failed read.
  loadError = in.ok() ? 0 : (in.errorInfo() > 0 && in.errorInfo() < 1000 ? in.errorInfo() : 30);
  if (loadError == 0) {
    truncated = in.size() > n;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!SplitViewerLines(text, &lines)) truncated = true;
  }
  // One byte takes one column, so the length of an expanded line is its width.
  for (const auto& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
  delta = {};
  scrollTo(delta);
  drawView();
  return loadError == 0;
}

// Only cmValid is refused after a failed read; other commands, such as those that close a window,
// are not held up.
bool FileViewer::valid(uint16_t command) { return command != cmValid || loadError == 0; }

const Palette* FileViewer::getPalette() const {
  static const Palette p = {6};
  return &p;
}

// With 61 lines in a view of 10 rows, delta.y runs from 0 to 51. A text smaller than the view
// gives a limit of 0. The bars are set even when delta stays the same, since the limits may have
// changed.
void FileViewer::scrollTo(Point d) {
  int maxY = std::max(static_cast<int>(lines.size()) - size.y, 0);
  int maxX = std::max(widest - size.x, 0);
  delta = {std::clamp(d.x, 0, maxX), std::clamp(d.y, 0, maxY)};
  syncBars();
}

void FileViewer::syncBars() {
  if (vScrollBar) {
    vScrollBar->setParams(delta.y, 0, std::max(static_cast<int>(lines.size()) - size.y, 0),
                          std::max(size.y - 1, 1), 1);
  }
  if (hScrollBar) {
    hScrollBar->setParams(delta.x, 0, std::max(widest - size.x, 0), std::max(size.x / 2, 1), 1);
  }
}

void FileViewer::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  scrollTo(delta);
}

void FileViewer::draw() {
  uint8_t c = mapColor(1);
  for (int y = 0; y < size.y; ++y) {
    DrawBuffer b(size.x);
    b.moveChar(0, ' ', c, size.x);
    size_t line = static_cast<size_t>(delta.y + y);
    // The column test also keeps substr() in range, as it throws for a start beyond the end of the
    // string.
    if (line < lines.size() && static_cast<size_t>(delta.x) < lines[line].size()) {
      b.moveStr(0, std::string_view(lines[line]).substr(static_cast<size_t>(delta.x)), c);
    }
    writeLine(0, y, size.x, 1, b);
  }
}

void FileViewer::handleEvent(Event& event) {
  View::handleEvent(event);
  int page = std::max(size.y - 1, 1);
  // The cases change a copy without checking limits, because scrollTo() clamps it. End, for
  // example, asks for widest and gets widest - size.x.
  Point d = delta;
  if (event.what == evKeyDown) {
    switch (event.keyDown.keyCode) {
      case kbUp: --d.y; break;
      case kbDown: ++d.y; break;
      case kbPgUp: d.y -= page; break;
      case kbPgDn: d.y += page; break;
      case kbLeft: --d.x; break;
      case kbRight: ++d.x; break;
      case kbHome: d.x = 0; break;
      case kbEnd: d.x = widest; break;
      case kbCtrlPgUp: d = {0, 0}; break;
      case kbCtrlPgDn: d = {0, static_cast<int>(lines.size())}; break;
      // Returns without clearing the event, so a key not used here stays available to others.
      default: return;
    }
    clearEvent(event);
  } else if (event.what == evMouseWheel) {
    d.y += 3 * event.mouse.wheel;
    clearEvent(event);
  } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged) {
    if (event.message.infoPtr == vScrollBar)
      d.y = vScrollBar->value;
    else if (event.message.infoPtr == hScrollBar)
      d.x = hScrollBar->value;
    else
      return;
  } else {
    return;
  }
  if (d != delta) {
    scrollTo(d);
    drawView();
  }
}

FileWindow::FileWindow(const std::string& name, const Rect& bounds)
    : Window(bounds, name.substr(0, 79), wnNoNumber) {
  options |= ofTileable;
  Rect r = getExtent();
  r.grow(-1, -1);
  // The bars are made first because the viewer's constructor already reads the file and sets them.
  ScrollBar* v = standardScrollBar(true, true);
  ScrollBar* h = standardScrollBar(false, true);
  viewer = add<FileViewer>(r, h, v, name);
  viewer->select();
}

void RegisterFileViewerKinds(StreamRegistry& r) {
  r.add<View, FileViewer>(
      kFileViewerKind,
      [](ObjStream& s, FileViewer& v) {
        loadView(s, v);
        readPeer(s, v.hScrollBar);
        readPeer(s, v.vScrollBar);
        // Fields are read in the order they were written. readFile() resets the position, so the
        // stored one is applied after it, and clamped in case the file has become shorter.
        std::string name = s.readText();
        int x = s.getI32();
        int y = s.getI32();
        if (!s.ok()) return;
        v.readFile(name);
        v.scrollTo({x, y});
      },
      [](ObjStream& s, const FileViewer& v) {
        storeView(s, v);
        writePeer(s, v.hScrollBar);
        writePeer(s, v.vScrollBar);
        s.writeText(v.fileName);
        s.putI32(v.delta.x);
        s.putI32(v.delta.y);
      });
  r.add<View, FileWindow>(
      kFileWindowKind,
      [](ObjStream& s, FileWindow& w) {
        loadWindow(s, w);
        readSubView(s, w, w.viewer);
      },
      [](ObjStream& s, const FileWindow& w) {
        storeWindow(s, w);
        writeSubView(s, w, w.viewer);
      });
}

}  // namespace calvora::tui
