#include "tui/menu_view.h"

#include "platform/terminal/key_codes.h"
#include "tui/char_case.h"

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
  int i = current < 0 ? (delta > 0 ? -1 : 0) : current;
  for (int k = 0; k < n; ++k) {
    i = ((i + delta) % n + n) % n;
    if (selectable(i)) {
      current = i;
      drawView();
      return;
    }
  }
}

}  // namespace calvora::tui
