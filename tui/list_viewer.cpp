/*
 * Draws a list in one or more columns and moves the focus through it; derived classes supply the
 * texts through getText(). Keys, wheel, mouse and the vertical bar go through focusItemNum(),
 * which clamps, to focusItem(), which scrolls and updates the bar. The bar's own broadcast comes
 * back to broadcast(), which ignores a value that is focused already. Items run down each column
 * before the next one starts.
 */
#include "tui/list_viewer.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/char_case.h"
#include "tui/collection.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/scroll_bar.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

// At least one column is forced, because drawing and hit testing divide by numCols.
ListViewer::ListViewer(const Rect& bounds, int cols, ScrollBar* h, ScrollBar* v)
    : View(bounds), hScrollBar(h), vScrollBar(v), numCols(std::max(1, cols)) {
  options |= ofFirstClick | ofSelectable;
  eventMask |= evBroadcast | evMouseWheel | evMouseAuto;
  syncBars();
}

const Palette* ListViewer::getPalette() const {
  static const Palette p = {26, 26, 27, 28, 29};
  return &p;
}

void ListViewer::syncBars() {
  int page = std::max(1, size.y * numCols);
  if (vScrollBar) {
    if (numCols == 1) {
      // A page is one row less than the height, so that a row of the old page stays in view. With
      // several columns a page is the full view and an arrow step is one column.
      vScrollBar->setParams(focused, 0, std::max(0, range - 1), std::max(1, size.y - 1), 1);
    } else {
      vScrollBar->setParams(focused, 0, std::max(0, range - 1), page, std::max(1, size.y));
    }
  }
  if (hScrollBar)
    hScrollBar->setParams(hScrollBar->value, 0, hScrollBar->maxVal, hScrollBar->pgStep, hScrollBar->arStep);
}

void ListViewer::setRange(int aRange) {
  range = std::max(0, aRange);
  // Must come before the topItem check, which uses the corrected focus. Cutting the range to 5
  // moves focus 9 to 4; an empty list gives 0.
  if (focused >= range) focused = range > 0 ? range - 1 : 0;
  if (topItem > focused) topItem = focused;
  syncBars();
  drawView();
}

// Does not check item against the range; use focusItemNum() for an index that may lie outside.
void ListViewer::focusItem(int item) {
  focused = item;
  int page = std::max(1, size.y * numCols);
  if (item < topItem) {
    // With several columns the top stays at a column's start: with 5 rows, item 13 gives 10.
    topItem = numCols == 1 ? item : item - item % std::max(1, size.y);
  } else if (item >= topItem + page) {
    // Brings the item in at the far end. One column of 5 rows puts item 7 under top 3; three such
    // columns put item 17 under top 5, in the last column.
    topItem = numCols == 1 ? item - size.y + 1 : item - item % std::max(1, size.y) - size.y * (numCols - 1);
  }
  topItem = std::max(0, topItem);
  // focused is already set, so a change broadcast caused by this call finds nothing left to do.
  if (vScrollBar && vScrollBar->value != item) vScrollBar->setValue(item);
  drawView();
}

void ListViewer::focusItemNum(int item) {
  if (range <= 0) {
    focused = 0;
    topItem = 0;
    drawView();
    return;
  }
  focusItem(std::clamp(item, 0, range - 1));
}

void ListViewer::selectItem(int item) {
  (void)item;
  // The message carries this viewer, not the index, so a receiver has to read focused.
  message(owner, evBroadcast, cmListItemSelected, this);
}

void ListViewer::changeBounds(const Rect& bounds) {
  View::changeBounds(bounds);
  syncBars();
}

void ListViewer::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  if (aState & (sfSelected | sfActive | sfVisible)) {
    // The bars are separate views and have to be shown and hidden along with the list.
    bool show = getState(sfActive) && getState(sfVisible);
    if (hScrollBar) show ? hScrollBar->show() : hScrollBar->hide();
    if (vScrollBar) show ? vScrollBar->show() : vScrollBar->hide();
  }
}

void ListViewer::draw() {
  bool active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
  uint8_t normal = mapColor(active ? 1 : 2);
  uint8_t focusedColor = mapColor(3);
  uint8_t selectedColor = mapColor(4);
  // Includes the divider cell: 21 columns split in two give 11, which is 10 for the item and 1 for
  // the divider.
  int colWidth = size.x / numCols + 1;
  int indent = hScrollBar ? hScrollBar->value : 0;
  DrawBuffer b(size.x);
  for (int row = 0; row < size.y; ++row) {
    b.moveChar(0, ' ', normal, size.x);
    for (int col = 0; col < numCols; ++col) {
      // With 5 rows and topItem 0, row 2 of the second column is item 7.
      int item = col * size.y + row + topItem;
      int x = col * colWidth;
      int w = std::min(colWidth - 1, size.x - x);
      if (w <= 0) continue;
      uint8_t color = normal;
      if (item < range && active && item == focused) {
        color = focusedColor;
        setCursor(x + 1, row);
      } else if (item < range && isSelected(item)) {
        color = selectedColor;
      }
      b.moveChar(x, ' ', color, w);
      if (item < range) {
        std::string t = getText(item, 255);
        // An indent past the text's end would make substr() throw. The cell's first column stays
        // blank, hence w > 1.
        if (indent < static_cast<int>(t.size()) && w > 1) {
          b.moveStr(x + 1, std::string_view(t).substr(indent, static_cast<size_t>(w - 1)), color);
        }
      } else if (item == 0 && row == 0) {
        b.moveStr(x + 1, "<empty>", normal);
      }
      if (col < numCols - 1 && x + colWidth - 1 < size.x) b.moveChar(x + colWidth - 1, 0xB3, mapColor(5), 1);
    }
    writeLine(0, row, size.x, 1, b);
  }
}

// Reverses the layout used in draw(); -1 means outside the view or behind the last item.
int ListViewer::itemAt(Point p) const {
  if (!getExtent().contains(p)) return -1;
  int colWidth = size.x / numCols + 1;
  int item = (p.x / colWidth) * size.y + p.y + topItem;
  return item < range ? item : -1;
}

int ListViewer::itemStartingWith(uint8_t ch, int from) const {
  uint8_t want = upperCase(ch);
  // Starts behind from and wraps, trying from itself last, so that repeating a letter steps
  // through its matches. With 4 items and from 3 the order is 0, 1, 2, 3. An empty list skips the
  // loop and so the division by range.
  for (int k = 1; k <= range; ++k) {
    int item = ((from + k) % range + range) % range;
    std::string t = getText(item, 1);
    if (!t.empty() && upperCase(static_cast<uint8_t>(t[0])) == want) return item;
  }
  return -1;
}

void ListViewer::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown: mouse(event); break;
    case evMouseWheel:
      focusItemNum(focused + event.mouse.wheel * 3);
      clearEvent(event);
      break;
    case evKeyDown: key(event); break;
    case evBroadcast: broadcast(event); break;
    default: break;
  }
}

void ListViewer::mouse(Event& event) {
  // mouseEvent() overwrites the copy; the double click flag is read from the first event after the
  // loop.
  Event e = event;
  int last = focused;
  do {
    Point p = makeLocal(e.mouse.where);
    int item = itemAt(p);
    // A button held above or below the list moves the focus one item per repeat.
    if (p.y < 0 && e.what == evMouseAuto) {
      item = focused - 1;
    } else if (p.y >= size.y && e.what == evMouseAuto) {
      item = focused + 1;
    }
    // Positions beside the list or behind its last item leave the focus alone.
    if (item >= 0 && item < range) {
      focusItemNum(item);
      last = item;
    }
  } while (mouseEvent(e, evMouseMove | evMouseAuto));
  if (event.mouse.doubleClick && last == focused && range > 0) selectItem(focused);
  clearEvent(event);
}

void ListViewer::key(Event& event) {
  uint16_t code = event.keyDown.keyCode;
  if (code == kbSpace && range > 0 && focused < range) {
    selectItem(focused);
    clearEvent(event);
    return;
  }
  int page = std::max(1, size.y * numCols);
  int item = focused;
  switch (code) {
    case kbUp: item -= 1; break;
    case kbDown: item += 1; break;
    // In a single column, Left and Right return with the event uncleared, so other views can use
    // them.
    case kbRight:
      if (numCols > 1)
        item += size.y;
      else
        return;
      break;
    case kbLeft:
      if (numCols > 1)
        item -= size.y;
      else
        return;
      break;
    case kbPgDn: item += numCols == 1 ? size.y : page; break;
    case kbPgUp: item -= numCols == 1 ? size.y : page; break;
    case kbHome:
    case kbCtrlPgUp: item = 0; break;
    case kbEnd:
    // Gives -1 for an empty list, which focusItemNum() handles.
    case kbCtrlPgDn: item = range - 1; break;
    default: {
      // A typed character (not a control, not Alt+key, which has none).
      uint8_t ch = event.keyDown.charCode();
      if (!jumpByLetter || ch <= ' ' || ch == 0x7F || range <= 0) return;
      item = itemStartingWith(ch, focused);
      // Without a match the key is left for other views.
      if (item < 0) return;
      break;
    }
  }
  focusItemNum(item);
  clearEvent(event);
}

void ListViewer::broadcast(Event& event) {
  if (!(options & ofSelectable)) return;
  if (event.message.command == cmScrollBarClicked &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
    focus();
  } else if (event.message.command == cmScrollBarChanged) {
    if (vScrollBar && event.message.infoPtr == vScrollBar) {
      // Ends the round trip between bar and focus.
      if (vScrollBar->value != focused) focusItemNum(vScrollBar->value);
    } else if (hScrollBar && event.message.infoPtr == hScrollBar) {
      // A redraw is enough, as draw() reads the indent from the bar's value.
      drawView();
    }
  }
}

// --- stored form ---

namespace {

constexpr int kMaxListColumns = 64;

}  // namespace

void storeListViewer(ObjStream& s, const ListViewer& l) {
  storeView(s, l);
  writePeer(s, l.hScrollBar);
  writePeer(s, l.vScrollBar);
  s.putI16(static_cast<int16_t>(l.numCols));
  s.putI32(l.topItem);
  s.putI32(l.focused);
  s.putI32(l.range);
}

void loadListViewer(ObjStream& s, ListViewer& l) {
  loadView(s, l);
  readPeer(s, l.hScrollBar);
  readPeer(s, l.vScrollBar);
  l.numCols = s.getI16();
  l.topItem = s.getI32();
  l.focused = s.getI32();
  l.range = s.getI32();
  // Rejects a column count of 0, by which draw() would divide. The inner max() lets an empty list
  // pass with both positions at 0.
  checkStored(s, inRange(l.numCols, 1, kMaxListColumns) && inRange(l.range, 0, kMaxCollectionSize) &&
                     inRange(l.topItem, 0, std::max(l.range - 1, 0)) &&
                     inRange(l.focused, 0, std::max(l.range - 1, 0)));
}

}  // namespace calvora::tui
