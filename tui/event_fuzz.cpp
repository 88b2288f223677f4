// Random input through a whole application: menus, windows, a dialog with
// every control, message and input boxes. Any crash, leak or sanitizer
// report is a fault; the script ends, so every loop must end too.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tui/application.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/headless_screen.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/message_box.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"

namespace calvora::tui {
namespace {

// The application under test. Its menu items carry commands 100 to 103, which handleEvent turns
// into a dialog, a message box, an input box or a new window.
class FuzzApp : public Application {
 public:
  void initMenuBar() override {
    auto m = std::make_shared<Menu>();
    m->items = {subMenu("~F~ile", {menuItem("~D~ialog", 100, 0x3C00), menuItem("~B~ox", 101), menuSeparator(),
                                   subMenu("~M~ore", {menuItem("~I~nput", 102)}),
                                   menuItem("~W~indow", 103, 0x3D00), menuItem("E~x~it", cmQuit)}),
                subMenu("~W~in", {menuItem("~T~ile", cmTile), menuItem("~C~ascade", cmCascade),
                                  menuItem("~Z~oom", cmZoom), menuItem("C~l~ose", cmClose)})};
    menuBar = add<MenuBar>(Rect(0, 0, size.x, 1), m);
  }
  void handleEvent(Event& e) override {
    // The base class goes first; an event it has handled no longer has what == evCommand and stops
    // at the next test. Commands unknown here return from the switch uncleared.
    Application::handleEvent(e);
    if (e.what != evCommand) return;
    switch (e.message.command) {
      case 100: dialog(); break;
      case 101:
        messageBox(
            "\x03"
            "Sure?\rReally.",
            mfConfirmation | mfYesNoCancel);
        break;
      case 102: {
        std::string t = "text";
        inputBox("In", "~T~ext", t, 12);
        break;
      }
      case 103: window(); break;
      default: return;
    }
    clearEvent(e);
  }
  void dialog() {
    // Lives on the stack for one modal run, so each call starts with fresh controls.
    Dialog d(Rect(2, 1, 50, 20), "All");
    auto* in = d.add<InputLine>(Rect(10, 2, 30, 3), 15);
    d.add<Label>(Rect(2, 2, 9, 3), "~N~ame", in);
    d.add<CheckBoxes>(Rect(2, 4, 20, 6), std::vector<std::string>{"~A~", "~B~"});
    d.add<RadioButtons>(Rect(22, 4, 40, 7), std::vector<std::string>{"~X~", "~Y~", "~Z~"});
    auto* bar = d.add<ScrollBar>(Rect(20, 8, 21, 12));
    d.add<ListBox>(Rect(2, 8, 20, 12), 2, bar)->newList(&items);
    // The text is split in two literals because 'c' and 'e' are hex digits: joined, the escape
    // would read as \x03ce.
    d.add<StaticText>(Rect(22, 8, 46, 12),
                      "\x03"
                      "centred\rand wrapped text here");
    d.add<Button>(Rect(10, 15, 20, 17), "~O~K", cmOK, bfDefault);
    d.add<Button>(Rect(22, 15, 32, 17), "Cancel", cmCancel, bfNormal);
    executeDialog(&d);
  }
  void window() {
    // Unlike the dialog, the window outlives this call, so it is on the heap and insertWindow
    // takes ownership. ofTileable gives the Tile and Cascade items something to arrange.
    auto w = std::make_unique<Window>(Rect(5, 3, 40, 15), "List", 1);
    w->options |= ofTileable;
    auto* bar = w->standardScrollBar(true, true);
    w->add<ListBox>(Rect(1, 1, 34, 11), 1, bar)->newList(&items);
    insertWindow(std::move(w));
  }
  StringList items{{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}};
};

}  // namespace
}  // namespace calvora::tui

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  using namespace calvora::tui;
  HeadlessScreen screen(80, 25);
  // Six bytes an event: kind, two bytes of key code or x and y, buttons,
  // shift, flags.
  for (size_t i = 0; i + 6 <= size && i < 6 * 400; i += 6) {
    const uint8_t* p = data + i;
    InputEvent e;
    // Gives kinds 1 to 7, never 0; the bytes below fill every field whatever the kind is.
    e.kind = static_cast<InputKind>(1 + p[0] % 7);
    // Low byte first: bytes 0x00, 0x3C make 0x3C00, the key of the Dialog menu item.
    e.key_code = static_cast<uint16_t>(p[1] | (p[2] << 8));
    // Columns reach 89 and rows 29, so on the initial 80 by 25 screen some mouse events fall
    // outside.
    e.x = p[1] % 90;
    e.y = p[2] % 30;
    e.buttons = p[3] & 7;
    e.shift = p[4] & 0x0F;
    e.double_click = p[5] & 1;
    e.wheel = (p[5] & 2) ? 1 : -1;
    // The added 1 keeps a resize from being empty: widths run from 1 to 200, heights from 1 to 70.
    e.width = 1 + p[1] % 200;
    e.height = 1 + p[2] % 70;
    screen.push(e);
  }
  // Built anew for each input, so no window or setting carries over. It is declared after the
  // screen and so destroyed before it, and the whole script is queued before run starts.
  FuzzApp app;
  app.attach(&screen);
  app.run();
  return 0;
}
