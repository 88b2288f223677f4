/*
 * Draws the bottom row of key bindings and turns keys and clicks on them into command events.
 * update() keeps the current help context in shownCtx, and drawing, hit testing and key lookup all
 * pick their definition from it through items(), so the bindings follow a new context only once
 * update() has run. draw() and itemAt() step across the items by the same widths and must be
 * changed together. The last part stores and loads the definitions, in one field order and with
 * one pair of count limits.
 */
#include "tui/status_line.h"

#include <algorithm>

#include "tui/application.h"
#include "tui/commands.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDef> d) : View(bounds), defs(std::move(d)) {
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  // Needed for the cmCommandSetChanged broadcast, on which the line redraws.
  eventMask |= evBroadcast;
}

const Palette* StatusLine::getPalette() const {
  static const Palette p = {2, 3, 4, 5, 6, 7};
  return &p;
}

const StatusDef* StatusLine::items() const {
  // The first match wins, so narrow ranges must come before wide ones: with 5-9 ahead of 0-0xFFFF,
  // context 7 takes the first and context 12 the second. The result points into defs and does not
  // outlive a change to it.
  for (const StatusDef& d : defs) {
    if (shownCtx >= d.min && shownCtx <= d.max) return &d;
  }
  return nullptr;
}

std::string StatusLine::hint(uint16_t helpCtx) { return hintSource ? hintSource(helpCtx) : std::string(); }

void StatusLine::update() {
  Application* app = Application::instance();
  uint16_t h = app ? app->currentHelpCtx() : hcNoContext;
  if (MenuView* m = MenuView::tracking; m && m->showsHelpCtx()) h = m->getHelpCtx();
  if (h != shownCtx) {
    shownCtx = h;
    drawView();
  }
}

void StatusLine::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', mapColor(1), size.x);
  int x = 1;
  // With size.x 60 and rightReserve 11, end is 49 and columns 0-48 remain. A negative reserve
  // counts as none.
  const int end = std::max(0, size.x - std::max(0, rightReserve));  // the line's own columns
  uint16_t ctx = shownCtx == 0xFFFF ? hcNoContext : shownCtx;
  std::string h = hint(ctx);
  // While a window is moved or sized the keys of the bindings do not reach
  // them: the line shows only what the keys do then.
  if (ctx == hcDragging) {
    if (h.empty()) h = kDragHint;
    // Without the clamp to 0, a negative width would become a huge size_t and substr would return
    // the whole text.
    b.moveStr(x, h.substr(0, static_cast<size_t>(std::max(0, end - x))), mapColor(1));
    writeLine(0, 0, size.x, 1, b);
    return;
  }
  if (const StatusDef* d = items()) {
    int index = 0;
    for (const StatusItem& it : d->items) {
      if (it.text.empty()) {
        // Items without text are counted too, because pressed_ is an index into d->items.
        ++index;
        continue;
      }
      int len = cstrLen(it.text);
      if (x + len >= end) break;
      bool enabled = commandEnabled(it.command);
      bool sel = index == pressed_;
      uint16_t colors = !enabled ? (sel ? getColor(0x0505) : getColor(0x0202))
                                 : (sel ? getColor(0x0604) : getColor(0x0301));
      b.moveCStr(x, it.text, colors);
      x += len + 2;
      ++index;
    }
  }
  // The hint needs a column for the bar, a blank and at least one character before end.
  if (!h.empty() && x + 2 < end) {
    b.moveChar(x, 0xB3, mapColor(1), 1);
    b.moveStr(x + 2, h.substr(0, static_cast<size_t>(end - x - 2)), mapColor(1));
  }
  writeLine(0, 0, size.x, 1, b);
}

int StatusLine::itemAt(Point local) const {
  const StatusDef* d = items();
  if (!d || local.y != 0) return -1;
  int x = 1, index = 0;
  for (const StatusItem& it : d->items) {
    if (!it.text.empty()) {
      int len = cstrLen(it.text);
      if (local.x >= x && local.x < x + len) return index;
      x += len + 2;
    }
    ++index;
  }
  return -1;
}

void StatusLine::handleEvent(Event& event) {
  View::handleEvent(event);
  const StatusDef* d = items();
  switch (event.what) {
    case evMouseDown: {
      // Track until release; a release over an enabled item runs it.
      int hit = -1;
      Event e = event;
      do {
        // Off the line the index is -1, so a release there runs nothing.
        int i = mouseInView(e.mouse.where) ? itemAt(makeLocal(e.mouse.where)) : -1;
        if (i != pressed_) {
          pressed_ = i;
          drawView();
        }
        hit = i;
      } while (mouseEvent(e, evMouseMove));
      pressed_ = -1;
      drawView();
      clearEvent(event);
      if (d && hit >= 0 && commandEnabled(d->items[hit].command)) {
        // The event is rewritten in place, so the caller carries on with the command instead of
        // the click.
        event = Event::command(d->items[hit].command);
      }
      break;
    }
    case evKeyDown:
      if (!d) break;
      for (const StatusItem& it : d->items) {
        // Key code 0 means no key and never matches. A disabled command does not end the search: a
        // later item with the same key may still run.
        if (it.keyCode && event.keyDown.keyCode == it.keyCode && commandEnabled(it.command)) {
          event = Event::command(it.command);
          return;
        }
      }
      break;
    case evBroadcast:
      if (event.message.command == cmCommandSetChanged) drawView();
      break;
    default: break;
  }
}

// --- stored form ---

namespace {

constexpr int kMaxStatusDefs = 64;
constexpr int kMaxStatusItems = 64;

void LoadStatusLine(ObjStream& s, StatusLine& l) {
  loadView(s, l);
  loadStatusDefs(s, l);
}

void StoreStatusLine(ObjStream& s, const StatusLine& l) {
  storeView(s, l);
  storeStatusDefs(s, l);
}

}  // namespace

void storeStatusDefs(ObjStream& s, const StatusLine& l) {
  if (l.defs.size() > kMaxStatusDefs) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(l.defs.size()));
  for (const auto& d : l.defs) {
    s.putU16(d.min);
    s.putU16(d.max);
    // The range is already written by now, so a refusal here leaves a partial record in a failed
    // stream.
    if (d.items.size() > kMaxStatusItems) {
      s.fail(stWriteError, siBadCount);
      return;
    }
    s.putU8(static_cast<uint8_t>(d.items.size()));
    for (const auto& it : d.items) {
      s.writeText(it.text);
      s.putU16(it.keyCode);
      s.putU16(it.command);
    }
  }
}

void loadStatusDefs(ObjStream& s, StatusLine& l) {
  int n = s.getU8();
  // A u8 can hold up to 255, so the limit is checked before the old definitions are dropped.
  if (!checkStored(s, n <= kMaxStatusDefs)) return;
  l.defs.clear();
  for (int i = 0; i < n && s.ok(); ++i) {
    StatusDef d;
    d.min = s.getU16();
    d.max = s.getU16();
    int k = s.getU8();
    if (!checkStored(s, k <= kMaxStatusItems)) return;
    for (int j = 0; j < k && s.ok(); ++j) {
      StatusItem it;
      it.text = s.readText();
      it.keyCode = s.getU16();
      it.command = s.getU16();
      d.items.push_back(std::move(it));
    }
    l.defs.push_back(std::move(d));
  }
}

void RegisterStatusLineKind(StreamRegistry& r) {
  r.add<View, StatusLine>(kStatusLineKind, LoadStatusLine, StoreStatusLine);
}

}  // namespace calvora::tui
