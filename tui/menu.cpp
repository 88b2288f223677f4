/*
 * Builds menu items as plain values; copies of a sub-menu item share one Menu through its
 * shared_ptr.
 */
#include "tui/menu.h"

namespace calvora::tui {

MenuItem menuItem(std::string name, uint16_t command, uint16_t keyCode, uint16_t helpCtx, std::string param) {
  MenuItem it;
  it.name = std::move(name);
  it.command = command;
  it.keyCode = keyCode;
  it.helpCtx = helpCtx;
  it.param = std::move(param);
  return it;
}

MenuItem subMenu(std::string name, std::vector<MenuItem> items, uint16_t helpCtx, uint16_t keyCode) {
  MenuItem it;
  it.name = std::move(name);
  it.helpCtx = helpCtx;
  it.keyCode = keyCode;
  it.subMenu = std::make_shared<Menu>();
  it.subMenu->items = std::move(items);
  return it;
}

// A default MenuItem has an empty name, which is what isSeparator() tests.
MenuItem menuSeparator() { return MenuItem{}; }

}  // namespace calvora::tui
