/*
 * Wraps a HistoryViewer and two scroll bars in a frame, and gives out the focused text through
 * selection(). The bars are made before the viewer, which takes pointers to them.
 */
#include "tui/history_window.h"

#include "tui/commands.h"
#include "tui/scroll_bar.h"

namespace calvora::tui {

HistoryWindow::HistoryWindow(const Rect& bounds, uint8_t id, const HistoryStore& store)
    : Window(bounds, std::string(), wnNoNumber) {
  flags = wfClose;
  growMode = 0;
  Rect r = getExtent();
  r.grow(-1, -1);
  ScrollBar* h = standardScrollBar(false);
  ScrollBar* v = standardScrollBar(true);
  viewer = add<HistoryViewer>(r, h, v, id, store);
  viewer->select();
}

const Palette* HistoryWindow::getPalette() const {
  static const Palette p = {23, 23, 22, 24, 25, 26, 27, 28};
  return &p;
}

std::string HistoryWindow::selection() const {
  return viewer && viewer->range > 0 ? viewer->getText(viewer->focused, 255) : std::string();
}

void HistoryWindow::handleEvent(Event& event) {
  // Tested before the base sees the event, and just while this window is the modal one; other
  // clicks take the normal path.
  if (event.what == evMouseDown && !containsMouse(event) && getState(sfModal)) {
    endModal(cmCancel);
    clearEvent(event);
    return;
  }
  Window::handleEvent(event);
}

}  // namespace calvora::tui
