/*
 * Finds, enables and steps through the items of a menu tree, and moves that tree to and from an
 * object stream. Hot key lookup and the enabling pass descend into sub-menus, while shortcut
 * letters, hit tests and highlight steps stay within one level. Levels are linked upward through
 * parentMenu, which the help lookup and rootMenu follow. The store and load functions mirror each
 * other field by field, so a change to the order in one needs the same change in the other.
 */
#include "tui/menu_view.h"

#include "platform/terminal/key_codes.h"
#include "tui/char_case.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

MenuView* MenuView::tracking = nullptr;

MenuView::MenuView(const Rect& bounds, std::shared_ptr<Menu> m, MenuView* parent)
    : View(bounds), menu(std::move(m)), parentMenu(parent) {
  eventMask |= evBroadcast;
}

const Palette* MenuView::getPalette() const {
  static const Palette p = {2, 3, 4, 5, 6, 7};
  return &p;
}

// Searches from this level outward. A helpCtx of 0 on the highlighted item counts as unset, so an
// open sub-menu falls back to the item highlighted in its parent, and in the end to this view's
// own context.
uint16_t MenuView::getHelpCtx() const {
  for (const MenuView* v = this; v; v = v->parentMenu) {
    if (v->menu && v->current >= 0 && v->current < static_cast<int>(v->menu->items.size())) {
      uint16_t h = v->menu->items[v->current].helpCtx;
      if (h) return h;
    }
  }
  return helpCtx;
}

namespace {

// Depth first, so the earliest match in item order wins. An item must pass both its stored
// disabled flag and the live command set, so one that updateMenu has marked off stays unreachable
// until the next updateMenu.
MenuItem* hotKeyIn(Menu* m, uint16_t key) {
  if (!m) return nullptr;
  for (MenuItem& it : m->items) {
    if (it.subMenu) {
      if (MenuItem* found = hotKeyIn(it.subMenu.get(), key)) return found;
    } else if (!it.isSeparator() && it.keyCode == key && it.command && !it.disabled &&
               View::commandEnabled(it.command)) {
      return &it;
    }
  }
  return nullptr;
}

}  // namespace

MenuItem* MenuView::findHotKey(uint16_t key) {
  // Without this, key 0 would match an item whose keyCode is 0.
  if (key == 0) return nullptr;
  return hotKeyIn(menu.get(), key);
}

int MenuView::findShortcut(uint8_t ch) const {
  if (!menu || ch == 0) return -1;
  ch = upperCase(ch);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (hotKey(menu->items[i].name) == ch) return static_cast<int>(i);
  }
  return -1;
}

int MenuView::itemAt(Point local) const {
  if (!menu) return -1;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (itemRect(static_cast<int>(i)).contains(local)) return static_cast<int>(i);
  }
  return -1;
}

bool MenuView::updateMenu(Menu* m) {
  if (!m) return false;
  bool changed = false;
  for (MenuItem& it : m->items) {
    if (it.subMenu) {
      // The |= evaluates its right side even when changed is already true; a short-circuiting ||
      // would leave later sub-menus with old flags.
      changed |= updateMenu(it.subMenu.get());
    } else if (it.command) {
      bool off = !commandEnabled(it.command);
      changed |= off != it.disabled;
      it.disabled = off;
    }
  }
  return changed;
}

MenuView* MenuView::rootMenu() {
  MenuView* v = this;
  while (v->parentMenu) v = v->parentMenu;
  return v;
}

bool MenuView::selectable(int index) const {
  return menu && index >= 0 && index < static_cast<int>(menu->items.size()) &&
         !menu->items[index].isSeparator();
}

void MenuView::step(int delta) {
  if (!menu || menu->items.empty()) return;
  int n = static_cast<int>(menu->items.size());
  // With no highlight the start is chosen so that one step lands on an end. For 5 items, delta 1
  // goes from -1 to 0, and delta -1 goes from 0 to 4.
  int i = current < 0 ? (delta > 0 ? -1 : 0) : current;
  // At most n tries, so a menu of nothing but separators ends the loop with the highlight
  // unchanged.
  for (int k = 0; k < n; ++k) {
    // The remainder of a negative number is negative in C++, hence the added n and second
    // remainder: (-1 % 5 + 5) % 5 is 4.
    i = ((i + delta) % n + n) % n;
    if (selectable(i)) {
      current = i;
      drawView();
      return;
    }
  }
}

// --- stored form ---

namespace {

constexpr int kMaxMenuItems = 255;

void StoreMenuAt(ObjStream& s, const Menu& m, int depth);
std::shared_ptr<Menu> LoadMenuAt(ObjStream& s, int depth);

void StoreItem(ObjStream& s, const MenuItem& it, int depth) {
  s.writeText(it.name);
  s.putU16(it.command);
  s.putU16(it.keyCode);
  s.putU16(it.helpCtx);
  s.writeText(it.param);
  s.putBool(it.disabled);
  s.putBool(it.subMenu != nullptr);
  if (it.subMenu) StoreMenuAt(s, *it.subMenu, depth + 1);
}

void StoreMenuAt(ObjStream& s, const Menu& m, int depth) {
  // The item count is stored in one byte, so more than 255 items would be cut to a wrong count.
  if (depth > kMaxMenuDepth || m.items.size() > kMaxMenuItems) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(m.items.size()));
  for (const auto& it : m.items) StoreItem(s, it, depth);
  s.putI16(static_cast<int16_t>(m.defaultIndex));
}

MenuItem LoadItem(ObjStream& s, int depth) {
  MenuItem it;
  it.name = s.readText();
  it.command = s.getU16();
  it.keyCode = s.getU16();
  it.helpCtx = s.getU16();
  it.param = s.readText();
  it.disabled = s.getBool();
  // After a failed read the flag means nothing, so no further level is entered.
  if (s.getBool() && s.ok()) it.subMenu = LoadMenuAt(s, depth + 1);
  return it;
}

std::shared_ptr<Menu> LoadMenuAt(ObjStream& s, int depth) {
  if (depth > kMaxMenuDepth) {
    s.fail(stError, siTooDeep);
    return nullptr;
  }
  auto m = std::make_shared<Menu>();
  int n = s.getU8();
  for (int i = 0; i < n && s.ok(); ++i) m->items.push_back(LoadItem(s, depth));
  m->defaultIndex = s.getI16();
  // The second alternative admits index 0 for an empty menu, where 0 < n is false.
  checkStored(s, m->defaultIndex >= 0 && (m->defaultIndex < n || m->defaultIndex == 0));
  return s.ok() ? m : nullptr;
}

}  // namespace

void storeMenu(ObjStream& s, const Menu& m) { StoreMenuAt(s, m, 0); }
std::shared_ptr<Menu> loadMenu(ObjStream& s) { return LoadMenuAt(s, 0); }

void loadMenuView(ObjStream& s, MenuView& m) {
  loadView(s, m);
  m.menu = loadMenu(s);
  m.current = s.getI16();
  int n = m.menu ? static_cast<int>(m.menu->items.size()) : 0;
  // Checked against the items just loaded: 3 items allow -1 to 2. A failed menu load leaves menu
  // null and n at 0.
  checkStored(s, inRange(m.current, -1, n - 1));
}

void storeMenuView(ObjStream& s, const MenuView& m) {
  storeView(s, m);
  if (m.menu) {
    storeMenu(s, *m.menu);
  } else {
    // The form has no mark for a null menu, so such a view loads back with an empty menu instead.
    storeMenu(s, Menu{});
  }
  s.putI16(static_cast<int16_t>(m.current));
}

}  // namespace calvora::tui
