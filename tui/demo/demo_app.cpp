#include "tui/demo/demo_app.h"

#include <cstring>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/message_box.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"
#include "tui/status_line.h"

namespace calvora::tui::demo {

namespace {

class DemoStatusLine : public StatusLine {
 public:
  using StatusLine::StatusLine;
  std::string hint(uint16_t ctx) override {
    switch (ctx) {
      case hcDemoDialog: return "Tab moves between fields";
      case hcDemoList: return "Double click or Space picks a line";
      case hcDemoFileMenu: return "Open the demonstrations";
      default: return {};
    }
  }
};

// A resizable, numbered window around a list.
class ListWindow : public Window {
 public:
  ListWindow(const Rect& r, const std::string& title, int16_t number, ListSource* source)
      : Window(r, title, number) {
    options |= ofTileable;
    palette = wpCyanWindow;
    helpCtx = hcDemoList;
    ScrollBar* bar = standardScrollBar(true, false);
    Rect inner = getExtent();
    inner.grow(-1, -1);
    inner.b.x -= 0;
    list = add<ListBox>(Rect(inner.a.x, inner.a.y, inner.b.x, inner.b.y), 1, bar);
    list->growMode = gfGrowHiX | gfGrowHiY;
    list->newList(source);
  }
  const Palette* getPalette() const override { return &dialogPalette(); }
  ListBox* list;
};

}  // namespace

DemoApp::DemoApp() {
  for (const char* f : {"Apple", "Apricot", "Banana", "Blackberry", "Cherry", "Date", "Elderberry",
                        "Fig", "Grape", "Guava", "Kiwi", "Lemon", "Lime", "Mango", "Melon",
                        "Orange", "Papaya", "Peach", "Pear", "Plum", "Quince", "Raspberry",
                        "Strawberry", "Tangerine"}) {
    fruits.items.emplace_back(f);
  }
}

void DemoApp::initMenuBar() {
  auto menu = std::make_shared<Menu>();
  menu->items = {
      subMenu("~F~ile",
              {menuItem("~D~ialog...", cmDemoDialog, kbF2, hcDemoFileMenu, "F2"),
               menuItem("~L~ist window", cmDemoList, kbF3, hcDemoFileMenu, "F3"),
               menuSeparator(),
               menuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")},
              hcDemoFileMenu),
      subMenu("~B~oxes",
              {menuItem("~E~rror", cmDemoError), menuItem("~W~arning", cmDemoWarning),
               menuItem("~I~nformation", cmDemoInformation),
               menuItem("~C~onfirmation", cmDemoConfirm), menuSeparator(),
               subMenu("~M~ore", {menuItem("Input ~b~ox...", cmDemoInput)})}),
      subMenu("~W~indow",
              {menuItem("~T~ile", cmTile), menuItem("C~a~scade", cmCascade), menuSeparator(),
               menuItem("~S~ize/Move", cmResize, kbCtrlF5, hcNoContext, "Ctrl+F5"),
               menuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5"),
               menuItem("~N~ext", cmNext, kbF6, hcNoContext, "F6"),
               menuItem("~C~lose", cmClose, kbAltF3, hcNoContext, "Alt+F3")}),
      subMenu("~H~elp", {menuItem("~A~bout...", cmDemoAbout)}),
  };
  menuBar = add<MenuBar>(Rect(0, 0, size.x, 1), menu);
}

void DemoApp::initStatusLine() {
  StatusDef def;
  def.items = {{"~Alt+X~ Exit", kbAltX, cmQuit}, {"~F2~ Dialog", kbF2, cmDemoDialog},
               {"~F3~ List", kbF3, cmDemoList},  {"~F10~ Menu", kbF10, cmMenu},
               {"", kbAltF3, cmClose},           {"", kbF5, cmZoom},
               {"", kbCtrlF5, cmResize},         {"", kbF6, cmNext},
               {"", kbShiftF6, cmPrev}};
  statusLine = add<DemoStatusLine>(Rect(0, size.y - 1, size.x, size.y), std::vector<StatusDef>{def});
}

void DemoApp::idle() {
  Application::idle();
  if (desktop && desktop->hasTileable()) {
    enableCommands(CommandSet{cmTile, cmCascade});
  } else {
    disableCommands(CommandSet{cmTile, cmCascade});
  }
}

uint16_t DemoApp::runDialog() {
  Dialog d(Rect(0, 0, 52, 19), "Every control");
  d.options |= ofCentered;
  d.helpCtx = hcDemoDialog;
  auto* name = d.add<InputLine>(Rect(12, 2, 40, 3), 30);
  d.add<Label>(Rect(2, 2, 11, 3), "~N~ame", name);
  auto* opts = d.add<CheckBoxes>(Rect(3, 5, 22, 8),
                                 std::vector<std::string>{"~B~old", "~I~talic", "~U~nderline"});
  d.add<Label>(Rect(2, 4, 12, 5), "~S~tyle", opts);
  auto* sizes = d.add<RadioButtons>(Rect(25, 5, 45, 8),
                                    std::vector<std::string>{"S~m~all", "M~e~dium", "~L~arge"});
  d.add<Label>(Rect(24, 4, 32, 5), "Si~z~e", sizes);
  auto* bar = d.add<ScrollBar>(Rect(22, 10, 23, 15));
  auto* list = d.add<ListBox>(Rect(3, 10, 22, 15), 1, bar);
  d.add<Label>(Rect(2, 9, 12, 10), "~F~ruit", list);
  list->newList(&fruits);
  d.add<StaticText>(Rect(25, 10, 50, 14), "\x03" "Tab moves on,\r\x03" "Enter confirms,\r\x03" "Esc cancels.");
  d.add<Button>(Rect(25, 16, 35, 18), "~O~K", cmOK, bfDefault);
  d.add<Button>(Rect(37, 16, 49, 18), "Cancel", cmCancel, bfNormal);

  // The data record: text field, check boxes, radio buttons, list box.
  std::vector<uint8_t> rec(d.dataSize());
  rec[0] = static_cast<uint8_t>(record.name.size());
  std::memcpy(&rec[1], record.name.data(), record.name.size());
  rec[31] = static_cast<uint8_t>(record.options);
  rec[33] = static_cast<uint8_t>(record.size);
  ListSource* src = &fruits;
  std::memcpy(&rec[35], &src, sizeof src);
  rec[35 + sizeof src] = static_cast<uint8_t>(record.fruit);
  uint16_t c = executeDialog(&d, rec.data());
  if (c != cmOK) return c;
  record.name.assign(reinterpret_cast<const char*>(&rec[1]), rec[0]);
  record.options = static_cast<uint16_t>(rec[31] | (rec[32] << 8));
  record.size = static_cast<uint16_t>(rec[33] | (rec[34] << 8));
  record.fruit = rec[35 + sizeof src] | (rec[36 + sizeof src] << 8);
  static const char* const kSizes[] = {"small", "medium", "large"};
  std::string styles;
  if (record.options & 1) styles += " bold";
  if (record.options & 2) styles += " italic";
  if (record.options & 4) styles += " underline";
  if (styles.empty()) styles = " plain";
  messageBox("\x03" "Chosen: " + (record.name.empty() ? std::string("(no name)") : record.name) + "\r\x03" +
                 kSizes[record.size % 3] + styles + ", " + fruits.items[record.fruit % fruits.items.size()],
             mfInformation | mfOKButton);
  return c;
}

void DemoApp::openList() {
  ++listCount;
  int n = (listCount - 1) % 8;
  Rect r(2 + 3 * n, 1 + n, 34 + 3 * n, 14 + n);
  insertWindow(std::make_unique<ListWindow>(r, "Fruit " + std::to_string(listCount),
                                            static_cast<int16_t>(listCount < 10 ? listCount : 0), &fruits));
}

void DemoApp::handleEvent(Event& event) {
  Application::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmDemoDialog: runDialog(); break;
    case cmDemoList: openList(); break;
    case cmDemoError: messageBox("Something failed.\rNothing was changed.", mfError | mfOKButton); break;
    case cmDemoWarning: messageBox("\x03" "This is a warning.", mfWarning | mfOKButton | mfCancelButton); break;
    case cmDemoInformation:
      messageBox("\x03" "Information boxes centre\r\x03" "lines that start with character 3.", mfInformation | mfOKButton);
      break;
    case cmDemoConfirm: {
      uint16_t r = messageBox("\x03" "Do you like it?", mfConfirmation | mfYesNoCancel);
      messageBox(std::string("\x03" "You answered ") + (r == cmYes ? "Yes" : r == cmNo ? "No" : "Cancel") + ".",
                 mfInformation | mfOKButton);
      break;
    }
    case cmDemoInput:
      if (inputBox("Input box", "~T~ext", lastInput, 40) == cmOK) {
        messageBox("\x03" "You typed: " + lastInput, mfInformation | mfOKButton);
      }
      break;
    case cmDemoAbout:
      messageBox("\x03" "Text-mode framework demo\r\r\x03" "F10 menu, Alt+X exit", mfInformation | mfOKButton);
      break;
    default: return;
  }
  clearEvent(event);
}

}  // namespace calvora::tui::demo
