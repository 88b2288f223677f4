/*
 * Drives the drop-down list of a linked input line. handleEvent() decides when to open the list or
 * record the text; openList() records, places and runs the window and writes the choice back into
 * the line. The link is a plain pointer to a sibling, and without one nothing is opened or
 * recorded. Streams keep the link and the id, not the recorded texts.
 */
#include "tui/history.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/history_window.h"
#include "tui/input_line.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

constexpr uint8_t kLeftSide = 0xDE;
constexpr uint8_t kArrow = 0x19;
constexpr uint8_t kRightSide = 0xDD;
constexpr int kListRows = 7;

}  // namespace

History::History(const Rect& bounds, InputLine* aLink, uint8_t id)
    : View(bounds), link(aLink), historyId(id) {
  construct();
}

void History::construct() {
  // Post-processing lets the button see a Down key that the focused input line has left unhandled.
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

const Palette* History::getPalette() const {
  static const Palette p = {22, 23};
  return &p;
}

void History::draw() {
  DrawBuffer b(size.x);
  uint8_t sides = mapColor(2);
  b.moveChar(0, ' ', sides, size.x);
  b.moveChar(0, kLeftSide, sides, 1);
  if (size.x > 1) b.moveChar(1, kArrow, mapColor(1), 1);
  if (size.x > 2) b.moveChar(2, kRightSide, sides, 1);
  writeLine(0, 0, size.x, size.y, b);
}

std::unique_ptr<HistoryWindow> History::initHistoryWindow(const Rect& bounds) {
  auto w = std::make_unique<HistoryWindow>(bounds, historyId, *store);
  // The list takes the line's help context, so both lead to the same help topic.
  w->helpCtx = link ? link->helpCtx : hcNoContext;
  return w;
}

void History::recordHistory(const std::string& text) { store->add(historyId, text); }

bool History::openList() {
  if (!link || !owner || !link->focus()) return false;
  // Must come before the window is made, so that the list already holds the line's present text.
  recordHistory(link->data);
  // A line at (10,5)-(30,6) gives (9,4)-(31,13), and after the last step (9,4)-(31,12): 8 rows, 6
  // of them inside the frame. That step follows the cut to the owner, so a list that reaches the
  // bottom leaves the owner's last row free.
  Rect r = link->getBounds();
  r.a.x -= 1;
  r.b.x += 1;
  r.a.y -= 1;
  r.b.y += kListRows;
  r.intersect(owner->getExtent());
  r.b.y -= 1;
  // Too little room for a frame around one row: nothing to show.
  if (r.b.x - r.a.x < 4 || r.b.y - r.a.y < 3) return false;
  auto w = initHistoryWindow(r);
  uint16_t c = owner->execView(w.get());
  if (c != cmOK) return false;
  std::string choice = w->selection();
  if (static_cast<int>(choice.size()) > link->maxLen) choice.resize(static_cast<size_t>(link->maxLen));
  link->setText(choice);
  link->selectAll(true);
  link->drawView();
  return true;
}

void History::handleEvent(Event& event) {
  View::handleEvent(event);
  // Down counts only while the linked line has the focus, as the button also sees keys meant for
  // other views.
  bool open = event.what == evMouseDown || (event.what == evKeyDown && event.keyDown.keyCode == kbDown &&
                                            link && link->getState(sfFocused));
  if (open) {
    clearEvent(event);
    openList();
    return;
  }
  if (event.what == evBroadcast && link) {
    // Losing the focus counts only for the linked line, while cmRecordHistory is obeyed whoever
    // sends it.
    bool leaving = event.message.command == cmReleasedFocus && event.message.infoPtr == link;
    if (leaving || event.message.command == cmRecordHistory) recordHistory(link->data);
  }
}

// --- stored form ---

namespace {

void LoadHistory(ObjStream& s, History& h) {
  loadView(s, h);
  readPeer(s, h.link);
  h.historyId = s.getU8();
}

void StoreHistory(ObjStream& s, const History& h) {
  storeView(s, h);
  writePeer(s, h.link);
  s.putU8(h.historyId);
}

}  // namespace

void RegisterHistoryKind(StreamRegistry& r) { r.add<View, History>(kHistoryKind, LoadHistory, StoreHistory); }

}  // namespace calvora::tui
