/*
 * Keeps a line of text and edits it by key, mouse or data record. handleEvent() sends keys to
 * editKey() and mouse presses to trackMouse(), then scrolls with adjustFirst(), redraws and clears
 * the event. The cursor, the selection ends and firstPos are byte offsets into data, so code that
 * shortens data has to bring them back into range before the next draw.
 */
#include "tui/input_line.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

namespace {
constexpr uint8_t kLeftArrow = 0x11;
constexpr uint8_t kRightArrow = 0x10;

// Only a space separates words: "a-b" counts as one word.
bool isWordChar(char c) { return c != ' '; }
}  // namespace

InputLine::InputLine(const Rect& bounds, int max) : View(bounds), maxLen(std::clamp(max, 0, 255)) {
  state |= sfCursorVis;
  options |= ofSelectable | ofFirstClick;
  eventMask |= evMouseAuto;
}

const Palette* InputLine::getPalette() const {
  static const Palette p = {19, 19, 20, 21};
  return &p;
}

void InputLine::draw() {
  uint8_t color = mapColor(getState(sfFocused) ? 2 : 1);
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', color, size.x);
  int visible = std::max(0, size.x - 2);
  int len = static_cast<int>(data.size());
  // The test also keeps substr() from throwing, which it does for a start past the end.
  if (firstPos < len) b.moveStr(1, std::string_view(data).substr(firstPos, visible), color);
  if (getState(sfFocused) && hasSelection()) {
    uint8_t sel = mapColor(3);
    // Clips the selection to the shown part. With firstPos 4 and 10 visible, a selection from 2 to
    // 9 becomes 0 to 5 and colours columns 1 to 5.
    int l = std::max(selStart - firstPos, 0);
    int r = std::min(selEnd - firstPos, visible);
    for (int i = l; i < r; ++i) b.putAttribute(i + 1, sel);
  }
  if (firstPos > 0) b.moveChar(0, kLeftArrow, mapColor(4), 1);
  if (len - firstPos > visible) b.moveChar(size.x - 1, kRightArrow, mapColor(4), 1);
  writeLine(0, 0, size.x, size.y, b);
  setCursor(curPos - firstPos + 1, 0);
}

void InputLine::adjustFirst() {
  if (firstPos > curPos) firstPos = curPos;
  int i = curPos - size.x + 3;
  if (firstPos < i) firstPos = i;
  firstPos = std::max(0, firstPos);
}

// The cursor goes to the end even when enable is false. With the anchor at 0, a following
// Shift+Left shortens the selection from its right end.
void InputLine::selectAll(bool enable) {
  selStart = 0;
  curPos = static_cast<int>(data.size());
  selEnd = enable ? curPos : 0;
  anchor_ = 0;
  firstPos = 0;
  adjustFirst();
  drawView();
}

// anchor_ may keep its old value here, because moveCursor() sets it anew when a selection begins.
void InputLine::setText(const std::string& t) {
  data = t.substr(0, static_cast<size_t>(maxLen));
  selStart = selEnd = 0;
  curPos = static_cast<int>(data.size());
  firstPos = 0;
  adjustFirst();
  drawView();
}

void InputLine::setState(uint16_t aState, bool enable) {
  View::setState(aState, enable);
  // Becoming selected marks the whole text, so that typing replaces it; losing that state drops
  // the marking. A change of sfActive counts just for the line that is selected.
  if (aState == sfSelected || (aState == sfActive && getState(sfSelected))) selectAll(enable);
  if (aState & sfFocused) drawView();
}

// rec must have room for dataSize() bytes. They are zeroed first so that the bytes behind the text
// have a defined value.
void InputLine::getData(void* rec) const {
  auto* p = static_cast<uint8_t*>(rec);
  std::memset(p, 0, dataSize());
  p[0] = static_cast<uint8_t>(data.size());
  std::memcpy(p + 1, data.data(), data.size());
}

void InputLine::setData(const void* rec) {
  const auto* p = static_cast<const uint8_t*>(rec);
  // Bounds the copy by maxLen, whatever the length byte says: 200 in a line of 20 reads 20 bytes.
  int len = std::min<int>(p[0], maxLen);
  data.assign(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(len));
  selectAll(true);
}

// Leaves scrolling and redrawing to the caller.
void InputLine::deleteSelect() {
  if (!hasSelection()) return;
  data.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
  curPos = selStart;
  selEnd = selStart;
  anchor_ = curPos;
}

// Moves the cursor; with extend the selection runs from the anchor to it.
void InputLine::moveCursor(int pos, bool extend) {
  int len = static_cast<int>(data.size());
  // Callers rely on this clamp: Left at the start asks for -1.
  pos = std::clamp(pos, 0, len);
  if (extend) {
    // The anchor is set only when a selection begins. From cursor 4, two Shift+Left keep anchor 4
    // and select 3 to 4, then 2 to 4.
    if (!hasSelection()) anchor_ = curPos;
    curPos = pos;
    selStart = std::min(anchor_, curPos);
    selEnd = std::max(anchor_, curPos);
  } else {
    curPos = pos;
    selStart = selEnd = 0;
    anchor_ = curPos;
  }
}

// Column 1 shows the character at firstPos. A click behind the text gives its end.
int InputLine::mousePos(const Event& e) {
  Point p = makeLocal(e.mouse.where);
  int pos = p.x - 1 + firstPos;
  return std::clamp(pos, 0, static_cast<int>(data.size()));
}

// Gives the scroll direction: -1 at or beyond the left arrow column, 1 at or beyond the right one,
// 0 over the text.
int InputLine::mouseDelta(const Event& e) {
  Point p = makeLocal(e.mouse.where);
  if (p.x <= 0) return -1;
  if (p.x >= size.x - 1) return 1;
  return 0;
}

void InputLine::trackMouse(Event& event) {
  if (event.mouse.doubleClick) {
    selectAll(true);
    return;
  }
  // A copy, because mouseEvent() puts each following event into it. The loop ends when that call
  // returns false.
  Event e = event;
  anchor_ = mousePos(e);
  moveCursor(anchor_, false);
  do {
    int len = static_cast<int>(data.size());
    if (e.what == evMouseAuto) {
      // Held beyond an end: scroll that way, extending the selection.
      int d = mouseDelta(e);
      if (d) {
        // The upper limit equals what adjustFirst() gives for a cursor at the end: 15 characters
        // in 12 columns stop at 6.
        firstPos = std::clamp(firstPos + d, 0, std::max(0, len - size.x + 3));
        moveCursor(d < 0 ? firstPos : std::min(len, firstPos + size.x - 2), true);
      }
    } else {
      int pos = mousePos(e);
      if (pos != curPos) moveCursor(pos, true);
    }
    adjustFirst();
    drawView();
  } while (mouseEvent(e, evMouseMove | evMouseAuto));
}

// Skips spaces, then the word before them: in "one two three" the end, 13, leads to 8 and then to
// 4.
int InputLine::wordLeft() const {
  int p = curPos;
  while (p > 0 && !isWordChar(data[p - 1])) --p;
  while (p > 0 && isWordChar(data[p - 1])) --p;
  return p;
}

// Skips the rest of the word and the spaces after it, and so stops at the next word's start or at
// the end of the text.
int InputLine::wordRight() const {
  int p = curPos, len = static_cast<int>(data.size());
  while (p < len && isWordChar(data[p])) ++p;
  while (p < len && !isWordChar(data[p])) ++p;
  return p;
}

// pos is ignored while there is a selection. A pos outside the text, such as -1 from Backspace at
// the start, does nothing.
void InputLine::deleteAt(int pos) {
  if (hasSelection()) {
    deleteSelect();
  } else if (pos >= 0 && pos < static_cast<int>(data.size())) {
    data.erase(static_cast<size_t>(pos), 1);
    moveCursor(pos, false);
  }
}

// Removing the selection first makes room in a full line. Overwriting at the end falls through to
// the insert branch. In a full line an inserted character is dropped, though editKey() still
// counts the key as used.
void InputLine::typeChar(uint8_t c) {
  deleteSelect();
  int len = static_cast<int>(data.size());
  if (overwrite && curPos < len) {
    data[curPos] = static_cast<char>(c);
    moveCursor(curPos + 1, false);
  } else if (len < maxLen) {
    data.insert(data.begin() + curPos, static_cast<char>(c));
    moveCursor(curPos + 1, false);
  }
}

bool InputLine::editKey(const KeyEvent& key) {
  bool shifted = (key.shift & (kShiftLeft | kShiftRight)) != 0;
  int len = static_cast<int>(data.size());
  switch (key.keyCode) {
    case kbLeft: moveCursor(curPos - 1, shifted); break;
    case kbRight: moveCursor(curPos + 1, shifted); break;
    case kbHome: moveCursor(0, shifted); break;
    case kbEnd: moveCursor(len, shifted); break;
    case kbCtrlLeft: moveCursor(wordLeft(), shifted); break;
    case kbCtrlRight: moveCursor(wordRight(), shifted); break;
    case kbBack: deleteAt(hasSelection() ? curPos : curPos - 1); break;
    case kbDel: deleteAt(curPos); break;
    case kbIns:
      overwrite = !overwrite;
      setState(sfCursorIns, overwrite);
      break;
    case kbCtrlY:
      data.clear();
      // Resets the cursor and selection, whose old offsets would lie past the end of the emptied
      // text.
      moveCursor(0, false);
      break;
    default:
      // Keys such as Tab, Enter and Esc are refused here, so handleEvent() leaves them uncleared
      // for other views.
      if (key.charCode() < ' ' || key.charCode() == 0x7F) return false;  // not ours
      typeChar(key.charCode());
      break;
  }
  return true;
}

void InputLine::handleEvent(Event& event) {
  View::handleEvent(event);
  if (!getState(sfSelected)) return;
  if (event.what == evMouseDown) {
    trackMouse(event);
  } else if (event.what != evKeyDown || !editKey(event.keyDown)) {
    return;
  }
  adjustFirst();
  drawView();
  clearEvent(event);
}

// --- stored form ---

void storeInputLine(ObjStream& s, const InputLine& l) {
  storeView(s, l);
  s.putU8(static_cast<uint8_t>(std::clamp(l.maxLen, 0, 255)));
  s.writeText(l.data);
  for (int v : {l.curPos, l.firstPos, l.selStart, l.selEnd}) s.putI16(static_cast<int16_t>(v));
}

void loadInputLine(ObjStream& s, InputLine& l) {
  loadView(s, l);
  // Read before the text, since it limits how much text is accepted.
  l.maxLen = s.getU8();
  l.data = readTextAtMost(s, static_cast<size_t>(l.maxLen));
  l.curPos = s.getI16();
  l.firstPos = s.getI16();
  l.selStart = s.getI16();
  l.selEnd = s.getI16();
  int n = static_cast<int>(l.data.size());
  // Drawing and editing index data with these offsets, so a stored form with one outside the text,
  // or with the selection ends reversed, must not pass.
  checkStored(s, inRange(l.curPos, 0, n) && inRange(l.firstPos, 0, n) && inRange(l.selStart, 0, n) &&
                     inRange(l.selEnd, l.selStart, n));
}

void RegisterInputLineKind(StreamRegistry& r) {
  r.add<View, InputLine>(kInputLineKind, loadInputLine, storeInputLine);
}

}  // namespace calvora::tui
