/*
 * Builds a text-mode showcase: menu items and status line keys produce commands, and
 * DemoApp::handleEvent answers the demo's own with a dialog, window or message box. Dialogs run
 * modally from the stack and some trade their values through flat records, while windows are
 * handed to insertWindow and stay open. Help is caught earlier, in getEvent, so it also works
 * inside modal loops. The help contexts given to the views choose the help topic and the status
 * line hint. One fruit list serves both the dialog and the list windows.
 */
#include "tui/demo/demo_app.h"

#include <chrono>
#include <cstring>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/demo/demo_help_file.h"
#include "tui/dialog.h"
#include "tui/help_file.h"
#include "tui/help_window.h"
#include "tui/history.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/menu_view.h"
#include "tui/message_box.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"
#include "tui/status_line.h"
#include "tui/std_calculator.h"
#include "tui/std_calendar.h"
#include "tui/std_chdir_dialog.h"
#include "tui/std_clock.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"
#include "tui/std_file_viewer.h"
#include "tui/std_heap_view.h"
#include "tui/std_mouse_dialog.h"

namespace calvora::tui::demo {

namespace {

// Maps a help context to a one-line hint. A context without a case, such as those of most
// pull-down menus, yields an empty string, so a new context needs a line here as well as a help
// topic.
class DemoStatusLine : public StatusLine {
 public:
  using StatusLine::StatusLine;
  std::string hint(uint16_t ctx) override {
    switch (ctx) {
      case hcDemoDialog: return "Tab moves between fields";
      case hcDemoList: return "Double click or Space picks a line";
      case hcDemoFileMenu: return "Open the demonstrations";
      case hcDemoFileDialog: return "Enter opens, a directory goes in";
      case hcDemoChDirDialog: return "Chdir shows, OK changes";
      case hcDemoColorDialog: return "Colours change at once";
      case hcDemoCalculator: return "Type digits and operators";
      case hcDemoCalendar: return "PgUp/PgDn change the month";
      case hcDemoFileViewer: return "Arrows and PgUp/PgDn scroll";
      case hcDemoMouseDialog: return "Try the double click";
      case hcDemoHelp: return "Tab picks a reference, Esc closes";
      default: return {};
    }
  }
};

// The colour dialog editing the application's palette in place.
class LiveColorDialog : public ColorDialog {
 public:
  // The dialog keeps a reference to the application, which therefore has to outlive it; editColors
  // meets this by running it as a local.
  LiveColorDialog(Application& app, bool monochrome)
      : ColorDialog(Point(0, 0), kAppPaletteSize, StandardColorGroups(), monochrome), app_(app) {
    options |= ofCentered;
    helpCtx = hcDemoColorDialog;
  }
  void handleEvent(Event& event) override {
    // The base class acts on the event first, so the comparison below sees the palette after any
    // edit that event made.
    ColorDialog::handleEvent(event);
    Palette& shown = app_.appPalette();
    // The size test must come first, because std::equal is given no end for the second range.
    // Copying only on a difference avoids a full redraw for each event that changes no colour.
    if (palette.size() == shown.size() && !std::equal(palette.begin(), palette.end(), shown.begin())) {
      std::copy(palette.begin(), palette.end(), shown.begin());
      app_.redrawScreen();
    }
  }

 private:
  Application& app_;
};

// Every view of a ready-made window or dialog answers F1 with one topic.
void setHelp(View* v, uint16_t ctx) {
  // The context overwrites whatever a subview had before, at every depth, so call this only when
  // the whole tree is built; views added later are not reached.
  v->helpCtx = ctx;
  if (auto* g = dynamic_cast<Group*>(v)) {
    for (View* sub : g->subviews()) setHelp(sub, ctx);
  }
}

// A resizable, numbered window around a list.
class ListWindow : public Window {
 public:
  // The source is passed on as a bare pointer and not freed here. The demo passes its fruits
  // member, so all list windows read the same strings.
  ListWindow(const Rect& r, const std::string& title, int16_t number, ListSource* source)
      : Window(r, title, number) {
    options |= ofTileable;
    palette = wpCyanWindow;
    helpCtx = hcDemoList;
    ScrollBar* bar = standardScrollBar(true, false);
    Rect inner = getExtent();
    // One cell is taken off each side so that the list stays inside the window frame; the grow
    // mode then keeps that margin when the window is resized.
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

DemoApp::~DemoApp() = default;

// The order matters: record.fruit is an index into this list, so 0 is Apple and 2 is Banana.
DemoApp::DemoApp() {
  for (const char* f :
       {"Apple",  "Apricot", "Banana", "Blackberry", "Cherry", "Date",      "Elderberry", "Fig",
        "Grape",  "Guava",   "Kiwi",   "Lemon",      "Lime",   "Mango",     "Melon",      "Orange",
        "Papaya", "Peach",   "Pear",   "Plum",       "Quince", "Raspberry", "Strawberry", "Tangerine"}) {
    fruits.items.emplace_back(f);
  }
}

void DemoApp::initMenuBar() {
  auto menu = std::make_shared<Menu>();
  // An item's key code is what triggers it, while the text after the context is only the label
  // shown, so the two must be changed together. The same keys are also listed in initStatusLine.
  menu->items = {
      subMenu("~F~ile",
              {menuItem("~D~ialog...", cmDemoDialog, kbF2, hcNoContext, "F2"),
               menuItem("~L~ist window", cmDemoList, kbF3, hcNoContext, "F3"),
               menuItem("~O~pen file...", cmDemoOpenFile), menuItem("~C~hange dir...", cmDemoChDir),
               menuSeparator(), menuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")},
              hcDemoFileMenu),
      subMenu("~B~oxes",
              {menuItem("~E~rror", cmDemoError), menuItem("~W~arning", cmDemoWarning),
               menuItem("~I~nformation", cmDemoInformation), menuItem("~C~onfirmation", cmDemoConfirm),
               menuSeparator(), subMenu("~M~ore", {menuItem("Input ~b~ox...", cmDemoInput)})},
              hcDemoBoxesMenu),
      subMenu("~T~ools", {menuItem("~C~alculator", cmDemoCalculator), menuItem("C~a~lendar", cmDemoCalendar)},
              hcDemoToolsMenu),
      subMenu("~O~ptions", {menuItem("~C~olours...", cmDemoColors), menuItem("~M~ouse...", cmDemoMouse)},
              hcDemoOptionsMenu),
      subMenu("~W~indow",
              {menuItem("~T~ile", cmTile), menuItem("C~a~scade", cmCascade), menuSeparator(),
               menuItem("~S~ize/Move", cmResize, kbCtrlF5, hcNoContext, "Ctrl+F5"),
               menuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5"),
               menuItem("~N~ext", cmNext, kbF6, hcNoContext, "F6"),
               menuItem("~C~lose", cmClose, kbAltF3, hcNoContext, "Alt+F3")},
              hcDemoWindowMenu),
      subMenu("~H~elp",
              {menuItem("~C~ontents", cmHelp, kbF1, hcNoContext, "F1"), menuItem("~I~ndex", cmDemoHelpIndex),
               menuSeparator(), menuItem("~A~bout...", cmDemoAbout)},
              hcDemoHelpMenu),
  };
  menuBar = add<MenuBar>(Rect(0, 0, size.x, 1), menu);
  // The clock at the right end of the top line.
  clock = add<ClockView>(Rect(size.x - 9, 0, size.x, 1));
  // Both vertical edges follow the right border, so the clock keeps its 9 columns, 71 to 79 on an
  // 80-column screen, when the width changes.
  clock->growMode = gfGrowLoX | gfGrowHiX;
}

void DemoApp::initStatusLine() {
  StatusDef def;
  // Each entry ties a key to a command, which then takes the same route as one chosen from the
  // menu.
  def.items = {{"~F1~ Help", kbF1, cmHelp},
               {"~Alt+X~ Exit", kbAltX, cmQuit},
               {"~F2~ Dialog", kbF2, cmDemoDialog},
               {"~F3~ List", kbF3, cmDemoList},
               {"~F10~ Menu", kbF10, cmMenu},
               {"", kbAltF3, cmClose},
               {"", kbF5, cmZoom},
               {"", kbCtrlF5, cmResize},
               {"", kbF6, cmNext},
               {"", kbShiftF6, cmPrev}};
  statusLine = add<DemoStatusLine>(Rect(0, size.y - 1, size.x, size.y), std::vector<StatusDef>{def});
  // The free memory at the right end of the status line.
  heap = add<HeapView>(Rect(size.x - 9, size.y - 1, size.x, size.y));
  // With all edges following the lower right corner, the view keeps its size and stays on the
  // bottom line.
  heap->growMode = gfGrowAll;
}

void DemoApp::idle() {
  Application::idle();
  // The pointers are null until the init methods have created the views, hence the tests here and
  // below.
  if (clock) clock->update();
  // The free memory moves all the time: read once a second, as the clock
  // changes, so an idle demo writes to the terminal once a second at most.
  auto now = std::chrono::steady_clock::now();
  if (heap && now - heapRead_ >= std::chrono::seconds(1)) {
    heapRead_ = now;
    heap->update();
  }
  // Recomputed on each idle pass, so the code that opens or closes windows need not track it.
  // Disabling works because both codes, 25 and 26, lie within the 0-255 range of CommandSet.
  if (desktop && desktop->hasTileable()) {
    enableCommands(CommandSet{cmTile, cmCascade});
  } else {
    disableCommands(CommandSet{cmTile, cmCascade});
  }
}

// Each call makes a new HelpFile over the built-in bytes, so every caller owns its own reader and
// no position is shared between them.
std::unique_ptr<HelpFile> DemoApp::helpFile() {
  return std::make_unique<HelpFile>(
      std::make_unique<MemoryStream>(std::span<const uint8_t>(kDemoHelpBytes, kDemoHelpBytesSize)));
}

void DemoApp::showHelp(uint16_t context) {
  // getEvent also runs inside the help window's own modal loop. Without this test, F1 pressed
  // there would stack a second help window on the first.
  if (helpOpen_) return;
  helpOpen_ = true;
  // The window is owned here and freed on return, since execView runs it modally instead of
  // handing it to the desktop.
  auto w = std::make_unique<HelpWindow>(helpFile(), context, desktop ? desktop->size : size);
  setHelp(w.get(), hcDemoHelp);
  // Run over everything, an open menu box included.
  if (validView(w.get())) execView(w.get());
  // Reached whether or not the window was valid, so a refused window does not block later help
  // requests.
  helpOpen_ = false;
}

void DemoApp::getEvent(Event& event) {
  Application::getEvent(event);
  if (event.what == evCommand && event.message.command == cmHelp) {
    // The context of what has the focus: an open menu's item, else the
    // top modal view's focused view.
    uint16_t ctx = MenuView::tracking ? MenuView::tracking->getHelpCtx() : currentHelpCtx();
    // The context is read before the help window opens, as that window would then have the focus.
    // Clearing the event keeps the caller's loop from handling the same request again.
    clearEvent(event);
    showHelp(ctx);
  }
}

// Fills a byte record from the member record, runs the dialog on it and unpacks it again on OK.
// The record holds the values in the order the controls are added, so adding, removing or
// reordering a control that carries data shifts the fixed offsets used below.
uint16_t DemoApp::runDialog() {
  Dialog d(Rect(0, 0, 52, 19), "Every control");
  d.options |= ofCentered;
  d.helpCtx = hcDemoDialog;
  auto* name = d.add<InputLine>(Rect(12, 2, 40, 3), 30);
  d.add<Label>(Rect(2, 2, 11, 3), "~N~ame", name);
  d.add<History>(Rect(40, 2, 43, 3), name, kDemoNameHistory);
  auto* opts =
      d.add<CheckBoxes>(Rect(3, 5, 22, 8), std::vector<std::string>{"~B~old", "~I~talic", "~U~nderline"});
  d.add<Label>(Rect(2, 4, 12, 5), "~S~tyle", opts);
  auto* sizes =
      d.add<RadioButtons>(Rect(25, 5, 45, 8), std::vector<std::string>{"S~m~all", "M~e~dium", "~L~arge"});
  d.add<Label>(Rect(24, 4, 32, 5), "Si~z~e", sizes);
  auto* bar = d.add<ScrollBar>(Rect(22, 10, 23, 15));
  auto* list = d.add<ListBox>(Rect(3, 10, 22, 15), 1, bar);
  d.add<Label>(Rect(2, 9, 12, 10), "~F~ruit", list);
  list->newList(&fruits);
  // The literals are split after \x03 because a hex escape swallows every hex digit that follows:
  // written together, the E of Enter would become part of the character code.
  d.add<StaticText>(Rect(25, 10, 50, 14),
                    "\x03"
                    "Tab moves on,\r\x03"
                    "Enter confirms,\r\x03"
                    "Esc cancels.");
  d.add<Button>(Rect(25, 16, 35, 18), "~O~K", cmOK, bfDefault);
  d.add<Button>(Rect(37, 16, 49, 18), "Cancel", cmCancel, bfNormal);

  // The data record: text field, check boxes, radio buttons, list box.
  std::vector<uint8_t> rec(d.dataSize());
  // The name takes 31 bytes: its length at 0 and up to 30 characters from 1, the limit given to
  // the input line. A longer record.name would run into the check box word at 31.
  rec[0] = static_cast<uint8_t>(record.name.size());
  std::memcpy(&rec[1], record.name.data(), record.name.size());
  // Options and size are 16-bit words, low byte first, at 31 and 33. Only the low byte is written;
  // the vector starts zeroed, so the high byte is 0.
  rec[31] = static_cast<uint8_t>(record.options);
  rec[33] = static_cast<uint8_t>(record.size);
  ListSource* src = &fruits;
  // The list box part is the source pointer followed by the 16-bit focused index. The pointer is
  // copied bytewise because offset 35 is not aligned for it; with 8-byte pointers the index lands
  // at 43.
  std::memcpy(&rec[35], &src, sizeof src);
  rec[35 + sizeof src] = static_cast<uint8_t>(record.fruit);
  uint16_t c = executeDialog(&d, rec.data());
  // Any ending other than OK leaves the member record as it was, so the next run starts from the
  // last confirmed values.
  if (c != cmOK) return c;
  record.name.assign(reinterpret_cast<const char*>(&rec[1]), rec[0]);
  record.options = static_cast<uint16_t>(rec[31] | (rec[32] << 8));
  record.size = static_cast<uint16_t>(rec[33] | (rec[34] << 8));
  record.fruit = rec[35 + sizeof src] | (rec[36 + sizeof src] << 8);
  static const char* const kSizes[] = {"small", "medium", "large"};
  std::string styles;
  // Bit n belongs to check box n in the order they were added. Italic alone gives options 2, and
  // with size 2 and fruit 2 the box reads "large italic, Banana".
  if (record.options & 1) styles += " bold";
  if (record.options & 2) styles += " italic";
  if (record.options & 4) styles += " underline";
  if (styles.empty()) styles = " plain";
  messageBox(
      "\x03"
      "Chosen: " +
          (record.name.empty() ? std::string("(no name)") : record.name) + "\r\x03" +
          kSizes[record.size % 3] + styles + ", " + fruits.items[record.fruit % fruits.items.size()],
      mfInformation | mfOKButton);
  return c;
}

void DemoApp::openList() {
  ++listCount;
  // Each window opens 3 columns right of and 1 row below the last, and the ninth starts over: the
  // first gets (2, 1, 34, 14), the eighth (23, 8, 55, 21).
  int n = (listCount - 1) % 8;
  Rect r(2 + 3 * n, 1 + n, 34 + 3 * n, 14 + n);
  // The title keeps counting, but only the first nine windows get their own number; from the tenth
  // on 0 is passed.
  insertWindow(std::make_unique<ListWindow>(r, "Fruit " + std::to_string(listCount),
                                            static_cast<int16_t>(listCount < 10 ? listCount : 0), &fruits));
}

void DemoApp::openFile() {
  FileDialog d(Point(0, 0), "*", "Open a file");
  d.options |= ofCentered;
  setHelp(&d, hcDemoFileDialog);
  if (executeDialog(&d) == cmCancel) return;
  // The name is copied out because both the viewer and the error message need it.
  std::string name = d.fileName();
  Rect r = desktop ? desktop->getExtent() : getExtent();
  // Leaves a margin of 2 columns and 1 row: a desktop of 80 by 23 gives a window of 76 by 21.
  r.grow(-2, -1);
  auto w = std::make_unique<FileWindow>(name, r);
  setHelp(w.get(), hcDemoFileViewer);
  // Ownership of the window moves into the call, so w must not be used afterwards; a false result
  // is reported as an unreadable file. The name is cut to 60 characters to keep the box small.
  if (!insertWindow(std::move(w))) {
    messageBox(
        "\x03"
        "Cannot read the file\r\x03" +
            name.substr(0, 60),
        mfError | mfOKButton);
  }
}

void DemoApp::changeDir() {
  ChDirDialog d(Point(0, 0));
  d.options |= ofCentered;
  setHelp(&d, hcDemoChDirDialog);
  // The ending command is ignored, as nothing is left to do here after either OK or Cancel.
  executeDialog(&d);
}

void DemoApp::showCalculator() {
  auto c = std::make_unique<Calculator>(Point(4, 2));
  setHelp(c.get(), hcDemoCalculator);
  insertWindow(std::move(c));
}

void DemoApp::showCalendar() {
  auto c = std::make_unique<CalendarWindow>(Point(40, 2));
  setHelp(c.get(), hcDemoCalendar);
  insertWindow(std::move(c));
}

void DemoApp::editColors() {
  // A copy, not a reference: LiveColorDialog writes into appPalette() while it runs, so this is
  // the only record of the old colours.
  Palette saved = appPalette();
  LiveColorDialog d(*this, paletteKind() == PaletteKind::Monochrome);
  setHelp(&d, hcDemoColorDialog);
  std::vector<uint8_t> rec(d.dataSize());
  // The dialog's record is a count byte followed by the palette entries, so the copy starts at
  // index 1.
  rec[0] = static_cast<uint8_t>(saved.size());
  std::copy(saved.begin(), saved.end(), rec.begin() + 1);
  // Other endings need no work, because the edited colours are already in place.
  if (executeDialog(&d, rec.data()) == cmCancel) {
    appPalette() = saved;
    redrawScreen();
  }
}

void DemoApp::showMouseOptions() {
  MouseDialog d(Point(0, 0));
  d.options |= ofCentered;
  setHelp(&d, hcDemoMouseDialog);
  // The record is one 16-bit word whose bit 0 means reversed buttons. It is loaded from the
  // current setting and stored back unless the dialog is cancelled.
  uint16_t rec = mouseOptions().reverseButtons ? 1 : 0;
  if (executeDialog(&d, &rec) != cmCancel) mouseOptions().reverseButtons = (rec & 1) != 0;
}

void DemoApp::handleEvent(Event& event) {
  Application::handleEvent(event);
  // Commands the base class has consumed no longer arrive as evCommand and stop here.
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmDemoDialog: runDialog(); break;
    case cmDemoList: openList(); break;
    case cmDemoOpenFile: openFile(); break;
    case cmDemoChDir: changeDir(); break;
    case cmDemoCalculator: showCalculator(); break;
    case cmDemoCalendar: showCalendar(); break;
    case cmDemoColors: editColors(); break;
    case cmDemoMouse: showMouseOptions(); break;
    // getEvent clears each help command it reads, so this case covers one delivered to the handler
    // by another route.
    case cmHelp: showHelp(currentHelpCtx()); break;
    case cmDemoHelpIndex: {
      // This reader only looks up the index context; showHelp opens its own.
      auto f = helpFile();
      showHelp(f->indexContext());
      break;
    }
    case cmDemoError: messageBox("Something failed.\rNothing was changed.", mfError | mfOKButton); break;
    case cmDemoWarning:
      messageBox(
          "\x03"
          "This is a warning.",
          mfWarning | mfOKButton | mfCancelButton);
      break;
    case cmDemoInformation:
      messageBox(
          "\x03"
          "Information boxes centre\r\x03"
          "lines that start with character 3.",
          mfInformation | mfOKButton);
      break;
    case cmDemoConfirm: {
      uint16_t r = messageBox(
          "\x03"
          "Do you like it?",
          mfConfirmation | mfYesNoCancel);
      // Any answer other than Yes or No is reported as Cancel.
      messageBox(std::string("\x03"
                             "You answered ") +
                     (r == cmYes  ? "Yes"
                      : r == cmNo ? "No"
                                  : "Cancel") +
                     ".",
                 mfInformation | mfOKButton);
      break;
    }
    case cmDemoInput:
      if (inputBox("Input box", "~T~ext", lastInput, 40) == cmOK) {
        messageBox(
            "\x03"
            "You typed: " +
                lastInput,
            mfInformation | mfOKButton);
      }
      break;
    case cmDemoAbout:
      messageBox(
          "\x03"
          "Text-mode framework demo\r\r\x03"
          "F1 help, F10 menu, Alt+X exit",
          mfInformation | mfOKButton);
      break;
    // Returning here skips clearEvent below, so a command the demo does not know stays unhandled.
    default: return;
  }
  clearEvent(event);
}

}  // namespace calvora::tui::demo
