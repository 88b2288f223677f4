// What the menu bar and the menu boxes share: item lookup by hot key and
// shortcut letter, enabling items from the command set, and the result of
// tracking one menu level. The bar runs the tracking loop (MenuBar::track)
// and opens boxes, which run their own loops (MenuBox::track) for their
// level and open sub-menus the same way.
// Palette (onto the application's 2-7): 1 normal, 2 disabled, 3 shortcut,
// 4 selected, 5 selected disabled, 6 selected shortcut.
#pragma once
#include <memory>

#include "tui/menu.h"
#include "tui/view.h"

namespace calvora::tui {

// How tracking one level ended.
struct MenuTrack {
  enum Kind : uint8_t {
    Command,   // an item was chosen: command
    Close,     // Esc: close this level only
    CloseAll,  // leave the menus (F10, a click outside, the input closed)
    Left,      // to the previous bar title
    Right,     // to the next bar title
    BarItem,   // to bar title `item` (mouse on the bar, Alt+letter)
  };
  Kind kind = Close;
  uint16_t command = 0;
  int item = -1;
};

class MenuView : public View {
 public:
  MenuView() = default;
  MenuView(const Rect& bounds, std::shared_ptr<Menu> menu, MenuView* parent = nullptr);
  const char* kind() const override { return "MenuView"; }

  uint16_t getHelpCtx() const override;
  const Palette* getPalette() const override;
  // Whether the status line shows this level's help context while it is
  // tracked (false keeps the line of the view under the menu).
  virtual bool showsHelpCtx() const { return true; }

  // The enabled command item whose hot key is `key`, here or in a sub-menu.
  MenuItem* findHotKey(uint16_t key);
  // Index of the item whose shortcut letter is `ch` (upper-cased), -1 none.
  int findShortcut(uint8_t ch) const;
  // Rectangle (in this view) of item i; empty for a separator.
  virtual Rect itemRect(int index) const = 0;
  // Item under a point of this view, -1 none.
  int itemAt(Point local) const;
  // Marks items disabled from the command set. True when any changed.
  static bool updateMenu(Menu* m);
  bool isBar() const { return parentMenu == nullptr; }
  MenuView* rootMenu();

  std::shared_ptr<Menu> menu;
  MenuView* parentMenu = nullptr;  // nullptr for the bar
  int current = -1;                // highlighted item, -1 none

  // The menu level being tracked (for the status line's help context).
  static MenuView* tracking;

 protected:
  bool selectable(int index) const;
  // Moves the highlight by delta over selectable items, wrapping.
  void step(int delta);
};

// Stored form (see stream_views.h): View; menu; current (highlighted item, -1 none) i16 (the
// form of MenuBar and MenuBox). A menu: item count u8; items; defaultIndex
// i16. An item: name text; command u16; keyCode u16; helpCtx u16; param
// text; disabled u8; has sub-menu u8; then the sub-menu (a menu).

class ObjStream;
// The stored form, written and read for the kinds that extend it.
void storeMenuView(ObjStream& s, const MenuView& m);
void loadMenuView(ObjStream& s, MenuView& m);
void storeMenu(ObjStream& s, const Menu& m);
std::shared_ptr<Menu> loadMenu(ObjStream& s);

}  // namespace calvora::tui
