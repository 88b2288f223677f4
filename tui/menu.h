// Menus as data: a menu is a list of items; an item is a command with an
// optional hot key, a sub-menu, or a separator (empty name). Names are
// control texts ("~F~ile": the shortcut letter between '~').
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace calvora::tui {

struct Menu;

struct MenuItem {
  std::string name;       // empty: separator line
  uint16_t command = 0;   // 0 with subMenu set: opens the sub-menu
  bool disabled = false;  // set from the command set while shown
  uint16_t keyCode = 0;   // hot key, active while the menu is closed
  uint16_t helpCtx = 0;
  std::string param;  // key text shown at the right ("Alt+X")
  std::shared_ptr<Menu> subMenu;

  bool isSeparator() const { return name.empty(); }
};

struct Menu {
  std::vector<MenuItem> items;
  int defaultIndex = 0;  // item highlighted when the menu opens
};

MenuItem menuItem(std::string name, uint16_t command, uint16_t keyCode = 0, uint16_t helpCtx = 0,
                  std::string param = {});
MenuItem subMenu(std::string name, std::vector<MenuItem> items, uint16_t helpCtx = 0, uint16_t keyCode = 0);
MenuItem menuSeparator();

}  // namespace calvora::tui
