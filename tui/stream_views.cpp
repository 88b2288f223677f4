/*
 * Supplies the small checks and codecs that view loaders and writers share, and one call that
 * registers the framework's kinds. Readers report bad data through the stream's status and still
 * return a value, so a loader may run on and test the status later.
 */
#include "tui/stream_views.h"

#include "tui/background.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/collection.h"
#include "tui/desktop.h"
#include "tui/dialog.h"
#include "tui/frame.h"
#include "tui/help_window.h"
#include "tui/history.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/menu_box.h"
#include "tui/param_text.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/scroller.h"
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
#include "tui/window.h"

namespace calvora::tui {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Does not stop the loader: a caller that would use the bad value, say as an index, must test the
// result first.
bool checkStored(ObjStream& s, bool good) {
  if (!good) s.fail(stError, siBadValue);
  return good;
}

// Coordinates are cut to 16 bits, so only -32768 to 32767 survive a round trip.
void putPoint(ObjStream& s, Point p) {
  s.putI16(static_cast<int16_t>(p.x));
  s.putI16(static_cast<int16_t>(p.y));
}

Point getPoint(ObjStream& s) {
  int x = s.getI16();
  int y = s.getI16();
  return {x, y};
}

bool pointIn(Point p, int lo, int hi) { return inRange(p.x, lo, hi) && inRange(p.y, lo, hi); }

// The whole text is consumed before the check, and an overlong one is still returned, with the
// status set.
std::string readTextAtMost(ObjStream& s, size_t max) {
  std::string t = s.readText();
  checkStored(s, t.size() <= max);
  return t;
}

// A length beyond the remaining bytes sets the status and gives an empty text.
std::string readLongText(ObjStream& s) {
  size_t n = s.getU16();
  auto bytes = s.bytes().readBytes(n);
  return std::string(bytes.begin(), bytes.end());
}

// A text of 300 bytes is stored as 2C 01 and then its bytes. The size is tested before anything is
// written, so a refused text leaves no partial record.
void writeLongText(ObjStream& s, const std::string& text) {
  if (text.size() > 65535) {
    s.fail(stWriteError, siTextTooLong);
    return;
  }
  s.putU16(static_cast<uint16_t>(text.size()));
  s.bytes().write(text.data(), text.size());
}

// A number or name clash among the kinds surfaces here as std::logic_error from the registry. The
// registry does not look at base kinds, so it does not depend on their being added first.
void RegisterFrameworkKinds(StreamRegistry& r) {
  RegisterCollectionKinds(r);
  RegisterViewKind(r);
  RegisterFrameKind(r);
  RegisterScrollBarKind(r);
  RegisterScrollerKind(r);
  RegisterGroupKind(r);
  RegisterWindowKind(r);
  RegisterDialogKind(r);
  RegisterInputLineKind(r);
  RegisterButtonKind(r);
  RegisterRadioButtonsKind(r);
  RegisterCheckBoxesKind(r);
  RegisterListBoxKind(r);
  RegisterStaticTextKind(r);
  RegisterLabelKind(r);
  RegisterHistoryKind(r);
  RegisterParamTextKind(r);
  RegisterBackgroundKind(r);
  RegisterDesktopKind(r);
  RegisterMenuBarKind(r);
  RegisterMenuBoxKind(r);
  RegisterStatusLineKind(r);
  RegisterHelpKinds(r);
  RegisterClockKind(r);
  RegisterHeapKind(r);
  RegisterCalendarKinds(r);
  RegisterCalculatorKinds(r);
  RegisterFileViewerKinds(r);
  RegisterMouseDialogKinds(r);
  RegisterColorDialogKinds(r);
  RegisterFileDialogKinds(r);
  RegisterChDirDialogKinds(r);
}

}  // namespace calvora::tui
