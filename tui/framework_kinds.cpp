/*
 * Fills one StreamRegistry by passing it in turn to the registration function of each framework
 * kind, so that objects of these kinds can be stored and loaded through it. It holds no stored
 * form or kind constant itself: RegisterFrameKind, for one, adds kFrameKind with LoadFrame and
 * StoreFrame from beside the Frame class.
 */
#include "tui/framework_kinds.h"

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

// No view is built here, and r is changed only through the calls below. Nothing checks what r
// already holds, so the effect of a second run on the same registry is up to its add(). A new
// framework kind needs its own call in this list, or this function leaves it out of r.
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
