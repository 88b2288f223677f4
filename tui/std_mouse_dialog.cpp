/*
 * Keeps the process-wide mouse options and the dialog that edits them. The scroll bar works in
 * steps of kStepMs: each change arrives as a broadcast in MouseDialog::handleEvent(), which writes
 * the new time straight into mouseOptions(). The time from before is kept in oldDoubleClickMs, and
 * valid() puts it back on cmCancel. The reverse setting takes another path: the check box's state
 * goes to and from the caller in the data record, and the dialog itself does not write
 * reverseButtons.
 */
#include "tui/std_mouse_dialog.h"

#include <algorithm>

#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/label.h"
#include "tui/scroll_bar.h"
#include "tui/static_text.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

constexpr uint8_t kBothButtons = 0x03;

// The clamp keeps the result within 2 to 20. 400 ms gives 8, and so does 430, because the division
// rounds down.
int SpeedOf(const MouseOptions& o) {
  return std::clamp(o.doubleClickMs, MouseOptions::kMinMs, MouseOptions::kMaxMs) / MouseOptions::kStepMs;
}

}  // namespace

MouseOptions& mouseOptions() {
  static MouseOptions options;
  return options;
}

// Only the two low bits change places: 0x05 becomes 0x06, while 0x03 stays as it is.
uint8_t applyButtonReversal(uint8_t buttons, const MouseOptions& o) {
  if (!o.reverseButtons) return buttons;
  uint8_t lr = buttons & kBothButtons;
  uint8_t swapped = static_cast<uint8_t>(((lr & 1) << 1) | ((lr & 2) >> 1));
  return static_cast<uint8_t>((buttons & ~kBothButtons) | swapped);
}

ClickTester::ClickTester(const Rect& bounds) : View(bounds) {}

const Palette* ClickTester::getPalette() const {
  static const Palette p = {7, 8};
  return &p;
}

void ClickTester::draw() {
  DrawBuffer b(size.x);
  uint8_t c = mapColor(clicked ? 2 : 1);
  b.moveChar(0, ' ', c, size.x);
  b.moveStr(0, "Double click here", c);
  writeLine(0, 0, size.x, 1, b);
}

void ClickTester::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown) {
    if (event.mouse.doubleClick) {
      clicked = !clicked;
      drawView();
    }
    // Single clicks are used up here as well, though only a double click flips the colour.
    clearEvent(event);
  }
}

MouseDialog::MouseDialog(Point at) : Dialog(Rect(at, at + Point(34, 15)), "Mouse options") {
  auto bar = std::make_unique<ScrollBar>(Rect(3, 4, 31, 5));
  bar->options |= ofSelectable;  // the first control: it takes the focus
  bar->keyboard = true;          // Left and Right change the speed
  speedBar = static_cast<ScrollBar*>(insert(std::move(bar)));
  // An arrow step is 1, or 50 ms, and a page step is 4, or 200 ms.
  speedBar->setParams(SpeedOf(mouseOptions()), MouseOptions::kMinMs / MouseOptions::kStepMs,
                      MouseOptions::kMaxMs / MouseOptions::kStepMs, 4, 1);
  add<Label>(Rect(2, 2, 21, 3), "~M~ouse double click", speedBar);
  add<StaticText>(Rect(3, 3, 31, 4), "Fast       Medium      Slow");
  add<ClickTester>(Rect(3, 6, 20, 7));
  add<CheckBoxes>(Rect(3, 8, 31, 9), std::vector<std::string>{"~R~everse mouse buttons"});
  add<Button>(Rect(9, 11, 19, 13), "O~K~", cmOK, bfDefault);
  add<Button>(Rect(21, 11, 31, 13), "Cancel", cmCancel, bfNormal);
  oldDoubleClickMs = mouseOptions().doubleClickMs;
}

void MouseDialog::handleEvent(Event& event) {
  Dialog::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      event.message.infoPtr == speedBar && speedBar) {
    // The bar's range of 2 to 20 gives 100 to 1000 ms.
    mouseOptions().doubleClickMs = speedBar->value * MouseOptions::kStepMs;
  }
}

bool MouseDialog::valid(uint16_t command) {
  // Done before the base class answers. Any other command leaves the new speed in force.
  if (command == cmCancel) mouseOptions().doubleClickMs = oldDoubleClickMs;
  return Dialog::valid(command);
}

void RegisterMouseDialogKinds(StreamRegistry& r) {
  r.add<View, ClickTester>(
      kClickTesterKind, [](ObjStream& s, ClickTester& t) { loadView(s, t); },
      [](ObjStream& s, const ClickTester& t) { storeView(s, t); });
  r.add<View, MouseDialog>(
      kMouseDialogKind,
      [](ObjStream& s, MouseDialog& d) {
        loadWindow(s, d);
        readSubView(s, d, d.speedBar);
        // Saved before setValue(), whose broadcast can write the rounded time into the options.
        d.oldDoubleClickMs = mouseOptions().doubleClickMs;
        if (s.ok() && d.speedBar) d.speedBar->setValue(SpeedOf(mouseOptions()));
      },
      [](ObjStream& s, const MouseDialog& d) {
        storeWindow(s, d);
        writeSubView(s, d, d.speedBar);
      });
}

}  // namespace calvora::tui
