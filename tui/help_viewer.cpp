/*
 * Turns the current context of a help file into laid-out lines and paints the part that delta
 * exposes. Keys, wheel and mouse end either in scrollTo, which moves within the present layout, or
 * in switchTo and goBack, which change the context and call relayout. relayout reads the topic,
 * lays it out and then clamps selected and delta to the result, so those fields must be set before
 * it runs. Neither scrollTo nor relayout paints; that is left to their callers.
 */
#include "tui/help_viewer.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/group.h"
#include "tui/scroll_bar.h"

namespace calvora::tui {
namespace {

const char kNoHelp[] = "No help available in this context.";
const char kNoFile[] = "No help file is open.";

// The message becomes an ordinary topic without references, so drawing and key handling need no
// special case for it.
HelpTopic MessageTopic(const char* text) {
  HelpTopic t;
  t.title = "Help";
  t.paragraphs.push_back({text, true});
  return t;
}

}  // namespace

// Each pointer may be null; relayout and syncBars test for that. relayout comes last because it
// needs the size set by View and the members initialised here.
HelpViewer::HelpViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, HelpFile* aFile,
                       uint16_t aContext)
    : View(bounds), file(aFile), hScrollBar(hBar), vScrollBar(vBar), context(aContext) {
  options |= ofSelectable;
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast | evMouseWheel;
  relayout();
}

const Palette* HelpViewer::getPalette() const {
  static const Palette p = {6, 7, 8};
  return &p;
}

void HelpViewer::relayout() {
  std::optional<HelpTopic> t;
  if (file) t = file->topic(context);
  HelpTopic shown = t ? *t : MessageTopic(file ? kNoHelp : kNoFile);
  // One blank column stays between the text and the scroll bar.
  layout = LayoutHelpTopic(shown, std::max(size.x - 1, 1));
  // A topic with fewer references pulls selected back; with none the upper bound is max(-1, 0) =
  // 0, so selected becomes 0.
  selected = std::clamp(selected, 0, std::max(static_cast<int>(layout.refs.size()) - 1, 0));
  scrollTo(delta);
}

void HelpViewer::setFile(HelpFile* aFile) {
  file = aFile;
  relayout();
  drawView();
}

void HelpViewer::switchTo(uint16_t aContext, bool remember) {
  if (remember) {
    // Dropping the oldest entry before the push keeps the size within the bound. The place is
    // recorded before context, selected and delta are overwritten below.
    if (history.size() == kHelpHistory) history.erase(history.begin());
    history.push_back({context, selected, delta});
  }
  context = aContext;
  selected = 0;
  delta = {};
  relayout();
  drawView();
}

bool HelpViewer::goBack() {
  if (history.empty()) return false;
  Place p = history.back();
  history.pop_back();
  // All three are restored before relayout, which clamps selected and delta in case the viewer was
  // resized meanwhile. The place being left is not recorded.
  context = p.context;
  selected = p.selected;
  delta = p.delta;
  relayout();
  drawView();
  return true;
}

void HelpViewer::selectRef(int i) {
  if (layout.refs.empty()) return;
  int n = static_cast<int>(layout.refs.size());
  // Wraps at both ends. Adding n undoes the negative remainder: with n = 2, i = -1 gives (-1 + 2)
  // % 2 = 1, the last reference.
  selected = (i % n + n) % n;
  const HelpRefSpan& span = layout.refs[static_cast<size_t>(selected)].spans.front();
  Point d = delta;
  if (span.line < d.y) d.y = span.line;
  if (span.line >= d.y + size.y) d.y = span.line - size.y + 1;
  if (span.column < d.x) d.x = span.column;
  if (span.column + span.length > d.x + size.x) d.x = span.column + span.length - size.x;
  scrollTo(d);
  drawView();
}

void HelpViewer::scrollTo(Point d) {
  int maxY = std::max(static_cast<int>(layout.lines.size()) - size.y, 0);
  int widest = 0;
  for (const auto& l : layout.lines) widest = std::max(widest, static_cast<int>(l.size()));
  int maxX = std::max(widest - size.x, 0);
  // Callers may pass positions out of range: with 25 lines in 10 rows, delta.y stops at 15. delta
  // is stored before syncBars so that a broadcast from a bar finds it current.
  delta = {std::clamp(d.x, 0, maxX), std::clamp(d.y, 0, maxY)};
  syncBars();
}

void HelpViewer::syncBars() {
  int maxY = std::max(static_cast<int>(layout.lines.size()) - size.y, 0);
  if (vScrollBar) vScrollBar->setParams(delta.y, 0, maxY, std::max(size.y - 1, 1), 1);
  if (hScrollBar) {
    int widest = 0;
    for (const auto& l : layout.lines) widest = std::max(widest, static_cast<int>(l.size()));
    hScrollBar->setParams(delta.x, 0, std::max(widest - size.x, 0), std::max(size.x - 1, 1), 1);
  }
}

void HelpViewer::changeBounds(const Rect& bounds) {
  // The base call must come first, as relayout wraps to the new size.
  View::changeBounds(bounds);
  relayout();
}

void HelpViewer::draw() {
  uint8_t normal = mapColor(1);
  uint8_t keyword = mapColor(2);
  uint8_t chosen = mapColor(3);
  for (int y = 0; y < size.y; ++y) {
    DrawBuffer b(size.x);
    b.moveChar(0, ' ', normal, size.x);
    size_t line = static_cast<size_t>(delta.y + y);
    if (line < layout.lines.size()) {
      const std::string& text = layout.lines[line];
      if (static_cast<size_t>(delta.x) < text.size())
        b.moveStr(0, std::string_view(text).substr(static_cast<size_t>(delta.x)), normal);
      // References only recolour cells, so the text is written first. Spans use layout columns;
      // subtracting delta.x and testing x clips those that run past an edge.
      for (size_t r = 0; r < layout.refs.size(); ++r) {
        for (const HelpRefSpan& s : layout.refs[r].spans) {
          if (s.line != static_cast<int>(line)) continue;
          uint8_t attr = static_cast<int>(r) == selected && getState(sfFocused) ? chosen : keyword;
          for (int k = 0; k < s.length; ++k) {
            int x = s.column + k - delta.x;
            if (x >= 0 && x < size.x) b.putAttribute(x, attr);
          }
        }
      }
    }
    writeLine(0, y, size.x, 1, b);
  }
}

int HelpViewer::refAt(Point local) const {
  int line = local.y + delta.y;
  int col = local.x + delta.x;
  for (size_t r = 0; r < layout.refs.size(); ++r) {
    for (const HelpRefSpan& s : layout.refs[r].spans) {
      if (s.line == line && col >= s.column && col < s.column + s.length) return static_cast<int>(r);
    }
  }
  return -1;
}

bool HelpViewer::handleKey(Event& event) {
  // One line less than the height, so a line of the old page stays visible.
  int page = std::max(size.y - 1, 1);
  switch (event.keyDown.keyCode) {
    // Cases that return at once paint, where needed, through selectRef, switchTo or goBack; those
    // that break share the drawView below. Tab and Enter count as handled even without references.
    case kbTab: selectRef(selected + 1); return true;
    case kbShiftTab: selectRef(selected - 1); return true;
    case kbEnter:
      if (!layout.refs.empty()) switchTo(layout.refs[static_cast<size_t>(selected)].target, true);
      return true;
    case kbAltF1:
    case kbBack: goBack(); return true;
    case kbShiftF1:
      if (file && file->indexContext() != context) switchTo(file->indexContext(), true);
      return true;
    case kbUp: scrollTo({delta.x, delta.y - 1}); break;
    case kbDown: scrollTo({delta.x, delta.y + 1}); break;
    case kbPgUp: scrollTo({delta.x, delta.y - page}); break;
    case kbPgDn: scrollTo({delta.x, delta.y + page}); break;
    case kbCtrlPgUp:
    case kbHome: scrollTo({0, 0}); break;
    case kbCtrlPgDn:
    case kbEnd: scrollTo({0, static_cast<int>(layout.lines.size())}); break;
    case kbLeft: scrollTo({delta.x - 1, delta.y}); break;
    case kbRight: scrollTo({delta.x + 1, delta.y}); break;
    default: return false;
  }
  drawView();
  return true;
}

void HelpViewer::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evKeyDown:
      if (handleKey(event)) clearEvent(event);
      break;
    case evMouseDown: {
      int r = refAt(makeLocal(event.mouse.where));
      if (r >= 0) {
        // Set before switchTo so that history records the clicked reference, and going back
        // selects it.
        selected = r;
        drawView();
        switchTo(layout.refs[static_cast<size_t>(r)].target, true);
      }
      clearEvent(event);
      break;
    }
    case evMouseWheel:
      scrollTo({delta.x, delta.y + 3 * event.mouse.wheel});
      drawView();
      clearEvent(event);
      break;
    case evBroadcast:
      if (event.message.command == cmScrollBarChanged &&
          (event.message.infoPtr == vScrollBar || event.message.infoPtr == hScrollBar)) {
        Point d = delta;  // only the bar that moved: the other may not be synced yet
        if (event.message.infoPtr == vScrollBar)
          d.y = vScrollBar->value;
        else
          d.x = hScrollBar->value;
        // A bar that merely repeats the viewer's own position causes no redraw.
        if (d != delta) {
          delta = d;
          drawView();
        }
      }
      break;
    default: break;
  }
}

}  // namespace calvora::tui
