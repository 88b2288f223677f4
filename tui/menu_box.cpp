#include "tui/menu_box.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/alt_keys.h"
#include "tui/application.h"
#include "tui/commands.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

namespace {

// Each triple is left edge, fill, right edge, the order in which line() in draw() reads it.
constexpr uint8_t kTop[3] = {0xDA, 0xC4, 0xBF};
constexpr uint8_t kBottom[3] = {0xC0, 0xC4, 0xD9};
constexpr uint8_t kSep[3] = {0xC3, 0xC4, 0xB4};
constexpr uint8_t kSide = 0xB3;
constexpr uint8_t kSubMark = 0x10;  // right-pointing triangle

}  // namespace

// The width adds two borders, two blanks on each side, the longest name and, if there is key text,
// that plus a gap of two. Names of 4 and key texts of 2 give 1+2+4+4+2+1 = 14; five items need 7
// rows.
Point MenuBox::neededSize(const Menu& m) {
  int name = 0, param = 0;
  bool sub = false;
  for (const MenuItem& it : m.items) {
    name = std::max(name, cstrLen(it.name));
    param = std::max(param, static_cast<int>(it.param.size()));
    sub |= it.subMenu != nullptr;
  }
  if (sub) param = std::max(param, 1);
  int width = 1 + 2 + name + (param ? param + 2 : 0) + 2 + 1;
  return Point(std::max(width, 8), static_cast<int>(m.items.size()) + 2);
}

// Only bounds.a counts; the size comes from the menu. A box that would overhang is shifted back:
// width 14 at x 70 within 80 columns starts at 66. One larger than the limits starts at their top
// left.
MenuBox::MenuBox(const Rect& bounds, std::shared_ptr<Menu> m, MenuView* parent, const Rect& limits)
    : MenuView(bounds, std::move(m), parent) {
  state |= sfShadow;
  Point s = menu ? neededSize(*menu) : Point(8, 2);
  Point a = bounds.a;
  if (a.x + s.x > limits.b.x) a.x = std::max(limits.a.x, limits.b.x - s.x);
  if (a.y + s.y > limits.b.y) a.y = std::max(limits.a.y, limits.b.y - s.y);
  setBounds(Rect(a, a + s));
  if (menu) current = selectable(menu->defaultIndex) ? menu->defaultIndex : -1;
  if (current < 0) step(1);
}

Rect MenuBox::itemRect(int index) const {
  if (!selectable(index)) return Rect();
  // Row 0 is the top border, so item 1 of a box 14 wide gets (1, 2, 13, 3), without the side
  // columns.
  return Rect(1, index + 1, size.x - 1, index + 2);
}

void MenuBox::draw() {
  uint8_t normal = mapColor(1);
  DrawBuffer b(size.x);
  auto line = [&](const uint8_t* chars, int y) {
    b.moveChar(0, chars[1], normal, size.x);
    b.putChar(0, chars[0]);
    b.putChar(size.x - 1, chars[2]);
    writeLine(0, y, size.x, 1, b);
  };
  line(kTop, 0);
  for (size_t i = 0; menu && i < menu->items.size(); ++i) {
    const MenuItem& it = menu->items[i];
    int y = static_cast<int>(i) + 1;
    if (it.isSeparator()) {
      line(kSep, y);
      continue;
    }
    bool sel = static_cast<int>(i) == current;
    // The low byte colours the text and the high byte the shortcut letter. The disabled pairs
    // repeat one value, so their shortcut does not stand out.
    uint16_t colors = it.disabled ? (sel ? getColor(0x0505) : getColor(0x0202))
                                  : (sel ? getColor(0x0604) : getColor(0x0301));
    // The fill covers the whole row, so the sides are put back in the normal colour to keep the
    // highlight off the frame.
    b.moveChar(0, ' ', static_cast<uint8_t>(colors & 0xFF), size.x);
    b.moveChar(0, kSide, normal, 1);
    b.moveChar(size.x - 1, kSide, normal, 1);
    b.moveCStr(3, it.name, colors);
    // The mark takes precedence: an item with a sub-menu does not show its param.
    if (it.subMenu) {
      b.putChar(size.x - 3, kSubMark);
    } else if (!it.param.empty()) {
      b.moveStr(size.x - 3 - static_cast<int>(it.param.size()), it.param,
                static_cast<uint8_t>(colors & 0xFF));
    }
    writeLine(0, y, size.x, 1, b);
  }
  line(kBottom, size.y - 1);
}

// Highlights the item and acts on it. Separators and disabled items give the -2 result, so the box
// stays open.
MenuTrack MenuBox::choose(int index) {
  MenuTrack none;
  none.kind = MenuTrack::Close;
  none.item = -2;  // "keep tracking"
  if (!selectable(index)) return none;
  current = index;
  drawView();
  MenuItem& it = menu->items[index];
  if (it.disabled) return none;
  if (!it.subMenu) {
    MenuTrack t;
    t.kind = MenuTrack::Command;
    t.command = it.command;
    return t;
  }
  // In the owner's coordinates, because the child is inserted beside this box, not in it. It
  // starts on the item's row and overlaps this box by three columns.
  Point at(origin.x + size.x - 3, origin.y + index + 1);
  Rect limits = owner->getExtent();
  auto* sub = static_cast<MenuBox*>(
      owner->insert(std::make_unique<MenuBox>(Rect(at, at + Point(1, 1)), it.subMenu, this, limits)));
  MenuTrack t = sub->track();
  owner->remove(sub);
  // The child's track() set this to itself and does not restore it.
  tracking = this;
  // These end only the child. Command, CloseAll, Right and BarItem go on to the level above.
  if (t.kind == MenuTrack::Close || t.kind == MenuTrack::Left) return none;
  return t;
}

// pressed belongs to track() and lasts across events. It keeps the release of the click that
// opened the box from choosing an item or closing the menu.
MenuTrack MenuBox::mouse(Event& e, bool* pressed) {
  MenuTrack keep;
  keep.item = -2;
  if (mouseInView(e.mouse.where)) {
    int i = itemAt(makeLocal(e.mouse.where));
    // Pressed here, or dragged in with the button held: a release chooses.
    if (e.what == evMouseDown || (e.what == evMouseMove && e.mouse.buttons)) *pressed = true;
    if (i >= 0 && i != current) {
      current = i;
      drawView();
    }
    if (e.what == evMouseUp && i >= 0 && *pressed) return choose(i);
    // A sub-menu opens on the press already, so the user can drag on into it.
    if (e.what == evMouseDown && i >= 0 && menu->items[i].subMenu) return choose(i);
    return keep;
  }
  // Over a menu level above this one?
  for (MenuView* p = parentMenu; p; p = p->parentMenu) {
    if (!p->mouseInView(e.mouse.where)) continue;
    int i = p->itemAt(p->makeLocal(e.mouse.where));
    // Moving over an upper level without a button held changes nothing there.
    bool moving = e.what == evMouseDown || (e.what != evMouseUp && e.mouse.buttons);
    if (p->isBar()) {
      if (moving && i >= 0 && i != p->current) {
        MenuTrack t;
        t.kind = MenuTrack::BarItem;
        t.item = i;
        return t;
      }
      // A press on the title whose box is open closes the menu.
      if (e.what == evMouseDown && i == p->current) {
        MenuTrack t;
        t.kind = MenuTrack::CloseAll;
        return t;
      }
      return keep;
    }
    // Closes this level only; the event put back is then read by the parent's loop, which moves
    // its highlight.
    if (moving && i != p->current) {
      putEvent(e);  // the box above handles it
      MenuTrack t;
      t.kind = MenuTrack::Close;
      return t;
    }
    return keep;
  }
  if (e.what == evMouseDown || (e.what == evMouseUp && *pressed)) {
    MenuTrack t;
    t.kind = MenuTrack::CloseAll;
    return t;
  }
  return keep;
}

MenuTrack MenuBox::key(Event& e, bool* done) {
  MenuTrack t;
  *done = true;
  uint16_t k = e.keyDown.keyCode;
  switch (k) {
    case kbUp:
      step(-1);
      *done = false;
      return t;
    case kbDown:
      step(1);
      *done = false;
      return t;
    case kbHome:
      // From -1, step(1) reaches the first selectable item and, for End, step(-1) the last.
      current = -1;
      step(1);
      *done = false;
      return t;
    case kbEnd:
      current = -1;
      step(-1);
      *done = false;
      return t;
    case kbEnter: break;
    case kbEsc: t.kind = MenuTrack::Close; return t;
    case kbF10: t.kind = MenuTrack::CloseAll; return t;
    // Only a box directly under the bar moves to the previous title; a deeper one just closes.
    case kbLeft: t.kind = (parentMenu && parentMenu->isBar()) ? MenuTrack::Left : MenuTrack::Close; return t;
    case kbRight:
      if (selectable(current) && menu->items[current].subMenu) break;
      t.kind = MenuTrack::Right;
      return t;
    default: {
      uint8_t alt = altLetter(k);
      // An Alt letter that matches no title still falls through to the hot keys below.
      if (alt) {
        int i = rootMenu()->findShortcut(alt);
        if (i >= 0) {
          t.kind = MenuTrack::BarItem;
          t.item = i;
          return t;
        }
      } else if (int i = findShortcut(e.keyDown.charCode()); i >= 0) {
        current = i;
        break;
      }
      // Hot keys of the whole menu work while it is open, as they do closed.
      if (MenuItem* it = rootMenu()->findHotKey(k)) {
        t.kind = MenuTrack::Command;
        t.command = it->command;
        return t;
      }
      *done = false;
      return t;
    }
  }
  // Reached by Enter, by Right on a sub-menu item and by a shortcut letter.
  MenuTrack r = choose(current);
  if (r.item == -2) *done = false;
  return r;
}

MenuTrack MenuBox::track() {
  tracking = this;
  bool pressed = false;
  Application* app = Application::instance();
  for (;;) {
    drawView();
    Event e;
    getEvent(e);
    // Without this the loop would never end once input is closed.
    if (e.what == evNothing && app && app->inputClosed()) {
      MenuTrack t;
      t.kind = MenuTrack::CloseAll;
      return t;
    }
    if (e.what & (evMouseDown | evMouseUp | evMouseMove | evMouseAuto)) {
      MenuTrack t = mouse(e, &pressed);
      if (t.item != -2) return t;
    } else if (e.what == evKeyDown) {
      bool done = false;
      MenuTrack t = key(e, &done);
      if (done) return t;
    } else if (e.what == evCommand) {
      // As on the bar: cmMenu (F10) leaves, another command closes the menus
      // and is handled after them.
      if (e.message.command != cmMenu) putEvent(e);
      MenuTrack t;
      t.kind = MenuTrack::CloseAll;
      return t;
    }
  }
}

// --- stored form ---

void RegisterMenuBoxKind(StreamRegistry& r) {
  // Loading and storing use the same MenuView pair as MenuBar, so a change to one side needs the
  // other.
  r.add<View, MenuBox>(
      kMenuBoxKind, [](ObjStream& s, MenuBox& m) { loadMenuView(s, m); },
      [](ObjStream& s, const MenuBox& m) { storeMenuView(s, m); });
}

}  // namespace calvora::tui
