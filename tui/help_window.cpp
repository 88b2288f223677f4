/*
 * Puts a help viewer and two scroll bars into a centred window and registers the stored forms of
 * both kinds. The window owns the help file while the viewer keeps a plain pointer to it, so a new
 * file has to be handed to both. Streams carry the views, the context and the selection, but not
 * the file.
 */
#include "tui/help_window.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/scroll_bar.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

// A desktop of 80 by 23 gives w = 70, h = 18, x = 5 and y = 2. On one smaller than 30 by 8 the
// window keeps that least size and starts at 0, reaching past the edge.
Rect CentredBounds(Point desk) {
  int w = std::clamp(desk.x - 10, 30, 70);
  int h = std::clamp(desk.y - 4, 8, 18);
  int x = std::max((desk.x - w) / 2, 0);
  int y = std::max((desk.y - h) / 2, 0);
  return Rect(x, y, x + w, y + h);
}

}  // namespace

HelpWindow::HelpWindow(std::unique_ptr<HelpFile> file, uint16_t context, Point deskSize)
    : Window(CentredBounds(deskSize), "Help", wnNoNumber), helpFile(std::move(file)) {
  options |= ofCentered;
  Rect r = getExtent();
  r.grow(-1, -1);
  // The bars come first because the viewer's constructor takes them and sets their ranges.
  ScrollBar* v = standardScrollBar(true, false);
  ScrollBar* h = standardScrollBar(false, false);
  viewer = add<HelpViewer>(r, h, v, helpFile.get(), context);
  viewer->select();
}

const Palette* HelpWindow::getPalette() const {
  static const Palette p = {64, 65, 66, 67, 68, 69, 70, 71};
  return &p;
}

void HelpWindow::setFile(std::unique_ptr<HelpFile> file) {
  // This destroys the old file, so the viewer must get the new pointer before it reads again.
  helpFile = std::move(file);
  if (viewer) viewer->setFile(helpFile.get());
}

void HelpWindow::handleEvent(Event& event) {
  // The base class and the sub-views go first; Esc closes the window only if none of them cleared
  // it.
  Window::handleEvent(event);
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
    clearEvent(event);
    close();
  }
}

namespace {

void LoadViewer(ObjStream& s, HelpViewer& v) {
  loadView(s, v);
  readPeer(s, v.hScrollBar);
  readPeer(s, v.vScrollBar);
  v.context = s.getU16();
  v.selected = s.getI16();
  if (s.ok() && v.selected < 0) s.fail(stError, siBadValue);
  // Gives the viewer a layout to draw, the message that no file is open.
  v.setFile(nullptr);
}

void StoreViewer(ObjStream& s, const HelpViewer& v) {
  storeView(s, v);
  writePeer(s, v.hScrollBar);
  writePeer(s, v.vScrollBar);
  s.putU16(v.context);
  s.putI16(static_cast<int16_t>(v.selected));
}

void LoadWindow(ObjStream& s, HelpWindow& w) {
  loadWindow(s, w);
  readSubView(s, w, w.viewer);
}

void StoreWindow(ObjStream& s, const HelpWindow& w) {
  storeWindow(s, w);
  writeSubView(s, w, w.viewer);
}

}  // namespace

void RegisterHelpKinds(StreamRegistry& r) {
  r.add<View, HelpViewer>(kHelpViewerKind, LoadViewer, StoreViewer);
  r.add<View, HelpWindow>(kHelpWindowKind, LoadWindow, StoreWindow);
}

}  // namespace calvora::tui
