#include "tui/menu_bar.h"

#include "platform/terminal/key_codes.h"
#include "tui/alt_keys.h"
#include "tui/application.h"
#include "tui/commands.h"
#include "tui/menu_box.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

MenuBar::MenuBar(const Rect& bounds, std::shared_ptr<Menu> m) : MenuView(bounds, std::move(m), nullptr) {
  growMode = gfGrowHiX;
  options |= ofPreProcess;
}

Rect MenuBar::itemRect(int index) const {
  if (!menu || index < 0 || index >= static_cast<int>(menu->items.size())) return Rect();
  int x = 1;
  for (int i = 0; i < index; ++i) x += cstrLen(menu->items[i].name) + 2;
  return Rect(x, 0, x + cstrLen(menu->items[index].name) + 2, 1);
}

void MenuBar::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', mapColor(1), size.x);
  if (menu) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItem& it = menu->items[i];
      Rect r = itemRect(static_cast<int>(i));
      if (r.a.x >= size.x) break;
      bool sel = static_cast<int>(i) == current;
      uint16_t colors = it.disabled ? (sel ? getColor(0x0505) : getColor(0x0202))
                                    : (sel ? getColor(0x0604) : getColor(0x0301));
      b.moveChar(r.a.x, ' ', static_cast<uint8_t>(colors & 0xFF), r.width());
      b.moveCStr(r.a.x + 1, it.name, colors);
    }
  }
  writeLine(0, 0, size.x, 1, b);
}

std::unique_ptr<MenuBox> MenuBar::boxFor(int index) {
  Rect r = itemRect(index);
  Point at = makeGlobal(Point(r.a.x, 1));
  Rect limits = owner ? owner->getExtent() : Rect(0, 0, 80, 25);
  if (owner) at = owner->makeLocal(at);
  return std::make_unique<MenuBox>(Rect(at, at + Point(1, 1)), menu->items[index].subMenu, this, limits);
}

// One step of the bar with no box open: reads an event. Returns true when
// tracking ends (OUT: cmd, 0 for none); sets open to open the current box.
bool MenuBar::barStep(bool* open, uint16_t* cmd) {
  Event e;
  getEvent(e);
  Application* app = Application::instance();
  *cmd = 0;
  if (e.what == evNothing) return app && app->inputClosed();
  if (e.what == evKeyDown) {
    uint16_t k = e.keyDown.keyCode;
    if (k == kbEsc || k == kbF10) return true;
    if (k == kbLeft) {
      step(-1);
    } else if (k == kbRight) {
      step(1);
    } else if (k == kbEnter || k == kbDown) {
      *open = true;
    } else {
      uint8_t ch = altLetter(k);
      int i = findShortcut(ch ? ch : e.keyDown.charCode());
      if (i >= 0) {
        current = i;
        *open = true;
      } else if (MenuItem* it = findHotKey(k)) {
        *cmd = it->command;
        return true;
      }
    }
  } else if (e.what == evMouseDown) {
    if (!mouseInView(e.mouse.where)) return true;
    int i = itemAt(makeLocal(e.mouse.where));
    if (i >= 0) {
      current = i;
      *open = true;
    }
  } else if (e.what == evCommand) {
    // F10 (cmMenu) leaves the menu; any other command (a key or a click the
    // status line turned into one) closes it and is handled as usual.
    if (e.message.command != cmMenu) putEvent(e);
    return true;
  }
  return false;
}

// Opens the current title: its box, or its command for a title without
// one. Returns true when tracking ends (OUT: cmd).
bool MenuBar::openStep(bool* open, uint16_t* cmd) {
  MenuItem& it = menu->items[current];
  *cmd = 0;
  if (!it.subMenu) {
    if (!it.disabled && it.command) {
      *cmd = it.command;
      return true;
    }
    *open = false;
    return false;
  }
  MenuBox* box = static_cast<MenuBox*>(owner->insert(boxFor(current)));
  MenuTrack t = box->track();
  owner->remove(box);  // the unique_ptr returned deletes it
  tracking = this;
  switch (t.kind) {
    case MenuTrack::Command: *cmd = t.command; return true;
    case MenuTrack::CloseAll: return true;
    // Esc in a box leaves the bar too: one key takes the user out of the
    // menu (a sub-menu's Esc closes only that one, inside its box).
    case MenuTrack::Close: return true;
    case MenuTrack::Left: step(-1); break;
    case MenuTrack::Right: step(1); break;
    case MenuTrack::BarItem:
      if (selectable(t.item)) current = t.item;
      break;
  }
  return false;
}

uint16_t MenuBar::track(int start, bool open) {
  if (!menu || menu->items.empty() || !owner) return 0;
  updateMenu(menu.get());
  current = selectable(start) ? start : 0;
  const int first = current;
  MenuView* savedTracking = tracking;
  tracking = this;
  uint16_t cmd = 0;
  entered_ = !open;
  for (;;) {
    if (open || current != first) entered_ = false;
    drawView();
    if (open ? openStep(&open, &cmd) : barStep(&open, &cmd)) break;
  }
  entered_ = false;
  current = -1;
  tracking = savedTracking;
  drawView();
  return cmd;
}

void MenuBar::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown:
      if (mouseInView(event.mouse.where)) {
        int i = itemAt(makeLocal(event.mouse.where));
        clearEvent(event);
        if (i >= 0) {
          uint16_t cmd = track(i, true);
          if (cmd) putEvent(Event::command(cmd));
        }
      }
      break;
    case evKeyDown: {
      uint8_t ch = altLetter(event.keyDown.keyCode);
      int i = ch ? findShortcut(ch) : -1;
      if (i >= 0) {
        clearEvent(event);
        uint16_t cmd = track(i, true);
        if (cmd) putEvent(Event::command(cmd));
      } else if (MenuItem* it = findHotKey(event.keyDown.keyCode)) {
        event = Event::command(it->command);
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) {
        clearEvent(event);
        uint16_t cmd = track(0, false);
        if (cmd) putEvent(Event::command(cmd));
      }
      break;
    case evBroadcast:
      if (event.message.command == cmCommandSetChanged && updateMenu(menu.get())) drawView();
      break;
    default: break;
  }
}

// --- stored form ---

void RegisterMenuBarKind(StreamRegistry& r) {
  r.add<View, MenuBar>(
      kMenuBarKind, [](ObjStream& s, MenuBar& m) { loadMenuView(s, m); },
      [](ObjStream& s, const MenuBar& m) { storeMenuView(s, m); });
}

}  // namespace calvora::tui
