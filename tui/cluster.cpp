/*
 * Lays out, draws and operates a list of items in columns, leaving what a mark means to the
 * subclass through mark() and press(). Positions come from column() and row(), which both drawing
 * and mouse hits use, so they agree on where an item is. mouse() and key() move sel, then call
 * press() or movedTo() and redraw. sel must stay a valid index into strings; value belongs to the
 * subclass and is what getData(), setData() and the stored form carry.
 */
#include "tui/cluster.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/terminal/key_codes.h"
#include "tui/alt_keys.h"
#include "tui/group.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

Cluster::Cluster(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), strings(std::move(items)) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  state |= sfCursorVis;
}

const Palette* Cluster::getPalette() const {
  static const Palette p = {16, 17, 18, 18, 31};
  return &p;
}

void Cluster::getData(void* rec) const { put_u16le(static_cast<uint8_t*>(rec), value); }

void Cluster::setData(const void* rec) {
  value = get_u16le(static_cast<const uint8_t*>(rec));
  drawView();
}

void Cluster::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  if (aState == sfSelected) drawView();
}

// Columns hold size.y items each; a column is as wide as its longest item
// plus the icon (5) and a gap (1).
int Cluster::column(int item) const {
  // Item 5 with 3 rows is in column 5 / 3 = 1, so just the first column's width is added: a
  // longest text of 4 cells puts it at x = 4 + 6 = 10. The maximum with 1 avoids a division by
  // zero in a view without height.
  int rows = std::max(1, size.y);
  int x = 0;
  for (int c = 0; c < item / rows; ++c) {
    int w = 0;
    for (int i = c * rows; i < (c + 1) * rows && i < static_cast<int>(strings.size()); ++i) {
      w = std::max(w, cstrLen(strings[i]));
    }
    x += w + 6;
  }
  return x;
}

Point Cluster::itemPos(int item) const { return Point(column(item), row(item)); }

int Cluster::itemAt(Point p) const {
  if (!getExtent().contains(p)) return -1;
  int rows = std::max(1, size.y);
  // An item's cell reaches to the start of the next column, or to the view's right edge when no
  // item follows in its row. A click on the gap after a text therefore still hits that item.
  for (int i = static_cast<int>(strings.size()) - 1; i >= 0; --i) {
    if (row(i) == p.y && column(i) <= p.x &&
        (i + rows >= static_cast<int>(strings.size()) || p.x < column(i + rows))) {
      return i;
    }
  }
  return -1;
}

void Cluster::drawMultiBox(const char* icon, const char* marker) {
  // The low byte is the text's palette entry and the high byte the shortcut's. Disabled uses entry
  // 5 for both, so the shortcut does not stand out.
  uint16_t normal = getColor(0x0301);
  uint16_t selected = getColor(0x0402);
  uint16_t disabled = getColor(0x0505);
  DrawBuffer b(size.x);
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', static_cast<uint8_t>(normal & 0xFF), size.x);
    for (int i = y; i < static_cast<int>(strings.size()); i += std::max(1, size.y)) {
      if (row(i) != y) continue;
      int x = column(i);
      // Later columns lie further right, so none of them can be visible either.
      if (x >= size.x) break;
      uint16_t colors = getState(sfDisabled)                 ? disabled
                        : (i == sel && getState(sfSelected)) ? selected
                                                             : normal;
      int w = cstrLen(strings[i]) + 5;
      b.moveChar(x, ' ', static_cast<uint8_t>(colors & 0xFF), std::min(w, size.x - x));
      b.moveStr(x, icon, static_cast<uint8_t>(colors & 0xFF));
      // Offset 2 is the blank in the middle of the 5-cell icon; the cursor is put on the same cell
      // below.
      if (mark(i)) b.putChar(x + 2, static_cast<uint8_t>(marker[0]));
      b.moveCStr(x + 5, strings[i], colors);
    }
    writeLine(0, y, size.x, 1, b);
  }
  Point p = itemPos(sel);
  setCursor(p.x + 2, p.y);
}

void Cluster::handleEvent(Event& event) {
  View::handleEvent(event);
  // An empty list stops here, which key() relies on: it takes remainders by the item count.
  if (!(options & ofSelectable) || getState(sfDisabled) || strings.empty()) return;
  if (event.what == evMouseDown) {
    mouse(event);
  } else if (event.what == evKeyDown) {
    key(event);
  }
}

// Tracks the press; released on the item it went down on, that item is
// pressed.
void Cluster::mouse(Event& event) {
  Event e = event;
  int i = -1;
  do {
    i = itemAt(makeLocal(e.mouse.where));
    // The cursor follows the mouse during the drag, so the item pressed is the one under the mouse
    // at the end. Leaving the items gives -1 and presses nothing.
    if (i >= 0 && i != sel) {
      sel = i;
      drawView();
    }
  } while (mouseEvent(e, evMouseMove));
  if (i >= 0 && i == itemAt(makeLocal(e.mouse.where))) {
    press(i);
    movedTo(i);
    drawView();
  }
  clearEvent(event);
}

// Arrows and Space while focused; an item's shortcut letter from anywhere
// in the dialog (Alt+letter, or the letter after the focused view).
void Cluster::key(Event& event) {
  int n = static_cast<int>(strings.size());
  int rows = std::max(1, size.y);
  int to = -1;
  if (getState(sfFocused)) {
    switch (event.keyDown.keyCode) {
      // Adding n keeps the remainder from going negative: from item 0 of 4, (0 - 1 + 4) % 4 = 3.
      // Left and Right do not wrap: with 7 items in 3 rows, Right on item 5 would give 8 and stays
      // at 5.
      case kbUp: to = (sel - 1 + n) % n; break;
      case kbDown: to = (sel + 1) % n; break;
      case kbLeft: to = sel - rows >= 0 ? sel - rows : sel; break;
      case kbRight: to = sel + rows < n ? sel + rows : sel; break;
      case kbSpace:
        press(sel);
        drawView();
        clearEvent(event);
        return;
      default: break;
    }
  }
  if (to >= 0) {
    sel = to;
    // Arrows call movedTo() without press(), so a subclass chooses whether moving alone changes
    // value.
    movedTo(sel);
    drawView();
    clearEvent(event);
    return;
  }
  for (int i = 0; i < n; ++i) {
    uint8_t c = hotKey(strings[i]);
    if (!c) continue;
    bool alt = event.keyDown.keyCode == altCode(c);
    bool plain = owner && (owner->phase == Phase::PostProcess || getState(sfFocused)) &&
                 upperCase(event.keyDown.charCode()) == c;
    if (alt || plain) {
      // The item is pressed when the cluster gets the focus; if the focus is refused, the key is
      // consumed all the same. The first item with a matching letter wins.
      if (focus()) {
        sel = i;
        press(i);
        movedTo(i);
        drawView();
      }
      clearEvent(event);
      return;
    }
  }
}

// --- stored form ---

void storeCluster(ObjStream& s, const Cluster& c) {
  storeView(s, c);
  s.putU16(c.value);
  s.putI16(static_cast<int16_t>(c.sel));
  // The count is stored in one byte, so too long a list fails the stream before any text is
  // written.
  if (c.strings.size() > kMaxClusterItems) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(c.strings.size()));
  for (const auto& t : c.strings) s.writeText(t);
}

void loadCluster(ObjStream& s, Cluster& c) {
  loadView(s, c);
  c.value = s.getU16();
  c.sel = s.getI16();
  int n = s.getU8();
  // Checked before the texts are read, so a damaged count does not drive the loop.
  if (!checkStored(s, n <= kMaxClusterItems)) return;
  c.strings.clear();
  for (int i = 0; i < n && s.ok(); ++i) c.strings.push_back(s.readText());
  // Possible only now that the count is known; an empty list accepts 0.
  checkStored(s, inRange(c.sel, 0, std::max(n - 1, 0)));
}

}  // namespace calvora::tui
