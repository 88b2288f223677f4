/*
 * Feeds the event loop and keeps the screen up to date. getEvent takes a queued event or, after
 * drawing pending changes, polls the screen; the event then passes the filter, the redraw key, the
 * status line and the standard keys before it is handed back to the loop, and handleEvent deals
 * with the commands the subviews leave over. Drawing happens only while screenDirty is set and a
 * screen is attached, and a frame equal to presented_ is skipped unless a full redraw was
 * requested. Input needs attach first, which builds the views once and fits them to the screen.
 */
#include "tui/application.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/menu_bar.h"
#include "tui/message_box.h"
#include "tui/render_target.h"
#include "tui/status_line.h"
#include "tui/std_mouse_dialog.h"

namespace calvora::tui {

namespace {
constexpr int kMaxScreenSide = 1000;

// The standard key bindings: the default status line's items (only the
// first with a text) and the keys that work wherever the status line does
// not bind them.
struct StandardKey {
  uint16_t key;
  uint16_t command;
  const char* text;
};
constexpr StandardKey kStandardKeys[] = {
    {kbAltX, cmQuit, "~Alt+X~ Exit"}, {kbF10, cmMenu, ""}, {kbAltF3, cmClose, ""},  {kbF5, cmZoom, ""},
    {kbCtrlF5, cmResize, ""},         {kbF6, cmNext, ""},  {kbShiftF6, cmPrev, ""},
};

// The command of a standard key, 0 for none.
uint16_t standardCommand(uint16_t key) {
  for (const StandardKey& k : kStandardKeys) {
    if (k.key == key) return k.command;
  }
  return 0;
}
}  // namespace

Application* Application::instance_ = nullptr;
bool Application::screenDirty = true;

// The 80 by 25 size holds only until attach lays the views out to the real screen.
Application::Application() : Group(Rect(0, 0, 80, 25)) {
  instance_ = this;
  state = sfVisible | sfSelected | sfFocused | sfExposed | sfActive;
  options = 0;
  for (int i = 0; i < 3; ++i) palettes_[i] = defaultAppPalette(static_cast<PaletteKind>(i));
  screenDirty = true;
  // These two outlive an application, so a new one must not start with pointers into the views of
  // an earlier one.
  theTopView = nullptr;
  MenuView::tracking = nullptr;
  // Every command on, but those of windows until one is selected.
  CommandSet commands;
  commands.enableAll();
  for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) commands.disable(c);
  setCommands(commands);
  // The starting set is not a change to announce: with the flag down, the first idle() sends no
  // broadcast for it.
  commandSetChanged = false;
}

Application::~Application() {
  removeAll();
  desktop = nullptr;
  menuBar = nullptr;
  statusLine = nullptr;
  // Another application may have been constructed since and taken instance_; its pointer must
  // survive this destructor.
  if (instance_ == this) instance_ = nullptr;
}

void Application::initViews() {
  if (built_) return;
  // Set before the hooks run, so a hook that calls initViews again does not build twice, and never
  // cleared, so attaching again keeps the views. The base constructor cannot do this work, since a
  // derived class's hooks are not reachable from there.
  built_ = true;
  initDesktop();
  initStatusLine();
  initMenuBar();
}

void Application::initDesktop() {
  Rect r = getExtent();
  r.a.y = 1;
  // The lower edge is exclusive: at 25 rows the desktop takes rows 1 to 23, leaving row 0 to the
  // menu and row 24 to the status line.
  r.b.y = size.y - 1;
  desktop = add<Desktop>(r);
}

void Application::initMenuBar() {
  auto menu = std::make_shared<Menu>();
  menu->items.push_back(menuItem("~E~xit", cmQuit, kbAltX, hcNoContext, "Alt+X"));
  menuBar = add<MenuBar>(Rect(0, 0, size.x, 1), menu);
}

void Application::initStatusLine() {
  StatusDef def;
  for (const StandardKey& k : kStandardKeys) def.items.push_back({k.text, k.key, k.command});
  statusLine = add<StatusLine>(Rect(0, size.y - 1, size.x, size.y), std::vector<StatusDef>{def});
}

void Application::attach(Screen* screen) {
  screen_ = screen;
  presented_ = CellBuffer();
  // The views must exist before layout, which resizes them and sends the desktop its broadcast.
  initViews();
  applyMouseSpeed();
  if (screen_) layout(screen_->width(), screen_->height());
  redrawScreen();
}

void Application::detach() {
  screen_ = nullptr;
  // Events still queued belong to the session that ends here and must not turn up after the next
  // attach.
  pending_.clear();
}

// Set at every poll rather than on change: the options are a plain record
// anyone may edit, and a terminal opened again starts from its own timings.
void Application::applyMouseSpeed() {
  if (!screen_) return;
  screen_->setDoubleClickMs(
      std::clamp(mouseOptions().doubleClickMs, MouseOptions::kMinMs, MouseOptions::kMaxMs));
}

void Application::layout(int width, int height) {
  // A size the terminal cannot have is ignored.
  if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) return;
  // Bounds change only for a new size, but the buffer, the dirty mark and the broadcast below
  // follow for the same size too.
  if (Point(width, height) != size) changeBounds(Rect(0, 0, width, height));
  buffer_.resize(width, height);
  screenDirty = true;
  if (desktop) message(desktop, evBroadcast, cmScreenChanged, this);
}

uint16_t Application::run() {
  setState(sfModal, true);
  uint16_t result = execute();
  setState(sfModal, false);
  // The loop draws only before it waits for input, so the changes made by the last event are shown
  // here.
  flush();
  return result;
}

void Application::flush() {
  if (!screenDirty || !screen_) return;
  render();
}

void Application::render() {
  // The bounds can also change without layout, so the buffer is fitted to the view again before
  // painting.
  if (buffer_.width() != size.x || buffer_.height() != size.y) buffer_.resize(size.x, size.y);
  {
    RenderTarget target(&buffer_, getExtent());
    target.paint(this);
  }
  // Cleared after painting, so a mark set while the views draw does not cause another render.
  screenDirty = false;
  // A render that changed no cell is not presented.
  if (!forcePresent_ && buffer_ == presented_) {
    // The cursor may have moved or changed shape although no cell did.
    placeCursor();
    return;
  }
  forcePresent_ = false;
  screen_->present(buffer_);
  presented_ = buffer_;
  placeCursor();
}

// Follows the current views down to the innermost one and shows its cursor only if it lies within
// that view, within the clip rectangle and under no view in front. With no current view at all,
// the cursor is hidden.
void Application::placeCursor() {
  View* leaf = this;
  while (auto* g = dynamic_cast<Group*>(leaf)) {
    if (!g->current) break;
    leaf = g->current;
  }
  bool visible =
      leaf != this && leaf->getState(sfCursorVis | sfFocused) && leaf->getExtent().contains(leaf->cursor);
  Point at = leaf->makeGlobal(leaf->cursor);
  if (visible && !leaf->getClipRect().contains(at)) visible = false;
  // Hidden when a view in front of the chain covers it.
  for (View* v = leaf; visible && v->owner; v = v->owner) {
    for (View* s : v->owner->subviews()) {
      if (s == v) break;
      if (s->getState(sfVisible) && Rect(s->makeGlobal({0, 0}), s->makeGlobal(s->size)).contains(at)) {
        visible = false;
        break;
      }
    }
  }
  screen_->setCursor(at.x, at.y, visible, leaf->getState(sfCursorIns));
}

Event Application::translate(const InputEvent& in) {
  Event e;
  switch (in.kind) {
    case InputKind::Key: return Event::key(in.key_code, in.shift);
    case InputKind::MouseDown: e.what = evMouseDown; break;
    case InputKind::MouseUp: e.what = evMouseUp; break;
    case InputKind::MouseMove: e.what = evMouseMove; break;
    case InputKind::MouseAuto: e.what = evMouseAuto; break;
    case InputKind::MouseWheel: e.what = evMouseWheel; break;
    // A resize is dealt with on the spot and yields an empty event, so the loop has nothing to
    // dispatch.
    case InputKind::Resize: layout(in.width, in.height); return e;
    case InputKind::None: return e;
  }
  e.mouse.where = {in.x, in.y};
  e.mouse.buttons = applyButtonReversal(in.buttons);
  e.mouse.shift = in.shift;
  e.mouse.doubleClick = in.double_click;
  e.mouse.wheel = in.wheel;
  return e;
}

void Application::getEvent(Event& event) {
  event = Event();
  // Queued events are drained first, with no drawing and no polling between them.
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else {
    // The hint of the help context the last event left goes out with the
    // same frame as the rest of that event's changes.
    if (statusLine) statusLine->update();
    flush();
    applyMouseSpeed();
    InputEvent in;
    if (screen_ && screen_->poll(in, idleTimeoutMs)) {
      event = translate(in);
    } else {
      // Reached on a timeout or with no screen; the event stays empty and the filter is not
      // called.
      idle();
      return;
    }
  }
  filterEvent(event);
  if (event.what == evNothing) return;
  if (event.what == evKeyDown && event.keyDown.keyCode == kbCtrlL) {
    redrawScreen();
    // The redraw key is used up here, so it works inside modal dialogs too and no view sees it.
    event.what = evNothing;
    return;
  }
  if (statusLine &&
      (event.what == evKeyDown || (event.what == evMouseDown && statusLine->containsMouse(event)))) {
    statusLine->handleEvent(event);
  }
  if (event.what == evKeyDown) {
    uint16_t cmd = standardCommand(event.keyDown.keyCode);
    // If the command is disabled the event stays a key, so the views can still make use of it.
    if (cmd && commandEnabled(cmd)) event = Event::command(cmd);
  }
}

void Application::putEvent(const Event& event) { pending_.push_back(event); }

void Application::handleEvent(Event& event) {
  if (event.what == evKeyDown) {
    uint16_t k = event.keyDown.keyCode;
    if (k >= kbAlt1 && k <= kbAlt9) {
      Event e = Event::broadcast(cmSelectWindowNum);
      // Alt+digit codes step by 0x100, as in altCode: Alt+3 is 0x7A00, which is 0x0200 above
      // Alt+1, giving 2 + 1 = 3.
      e.message.infoLong = ((k - kbAlt1) >> 8) + 1;
      if (desktop) desktop->handleEvent(e);
      // If nothing on the desktop took the broadcast, the key goes on to the subviews as an
      // ordinary key.
      if (e.what == evNothing) {
        clearEvent(event);
        return;
      }
    }
  }
  // The subviews go first; only a command that none of them cleared is handled below.
  Group::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmQuit:
      endModal(cmQuit);
      clearEvent(event);
      break;
    case cmTile:
      tile();
      clearEvent(event);
      break;
    case cmCascade:
      cascade();
      clearEvent(event);
      break;
    case cmRedraw:
      redrawScreen();
      clearEvent(event);
      break;
    default: break;
  }
}

const Palette* Application::getPalette() const { return &palettes_[static_cast<int>(paletteKind_)]; }

bool Application::valid(uint16_t command) { return Group::valid(command); }

void Application::idle() {
  if (statusLine) statusLine->update();
  if (commandSetChanged) {
    // Cleared before the broadcast, so that a command change made by a receiver raises it again
    // for the next idle().
    commandSetChanged = false;
    Event e = Event::broadcast(cmCommandSetChanged);
    Group::handleEvent(e);
  }
}

void Application::outOfMemory() {
  messageBox("Not enough memory available to complete operation.", mfError | mfOKButton);
}

uint16_t Application::executeDialog(View* dialog, void* data) {
  // An unusable dialog counts as cancelled, and the caller's data is left untouched.
  if (!validView(dialog)) return cmCancel;
  if (data) dialog->setData(data);
  Group* host = desktop ? static_cast<Group*>(desktop) : this;
  uint16_t result = host->execView(dialog);
  if (data && result != cmCancel) dialog->getData(data);
  return result;
}

uint16_t Application::executeDialog(std::unique_ptr<View> dialog, void* data) {
  return executeDialog(dialog.get(), data);
}

View* Application::insertWindow(std::unique_ptr<View> window) {
  if (!validView(window.get())) return nullptr;
  if (!window->valid(cmValid)) return nullptr;
  return desktop ? desktop->insert(std::move(window)) : insert(std::move(window));
}

bool Application::validView(View* view) {
  if (!view) {
    outOfMemory();
    return false;
  }
  return view->valid(cmValid);
}

void Application::setScreenMode(uint16_t mode) {
  // The low byte picks the palette and any unlisted mode gets colour: 0x0103 is smCO80 plus
  // smFont8x8, so colour with 50 rows requested.
  switch (mode & 0xFF) {
    case smMono: paletteKind_ = PaletteKind::Monochrome; break;
    case smBW80: paletteKind_ = PaletteKind::BlackWhite; break;
    default: paletteKind_ = PaletteKind::Color; break;
  }
  screenMode_ = mode;
  if (screen_) {
    if (mode & smFont8x8) screen_->requestRows(50);
    // Uses the size the screen reports after the request, whatever number of rows it really has.
    layout(screen_->width(), screen_->height());
  }
  redrawScreen();
}

void Application::redrawScreen() {
  if (screen_) screen_->invalidate();
  screenDirty = true;
  // Without this, render would find the repainted buffer equal to presented_ and skip it.
  forcePresent_ = true;
}

void Application::suspend() {
  if (screen_) screen_->suspend();
}

void Application::resume() {
  if (screen_) {
    screen_->resume();
    // The terminal may have been resized while it was given away.
    layout(screen_->width(), screen_->height());
  }
  redrawScreen();
}

Rect Application::tileArea() const { return desktop ? desktop->getExtent() : getExtent(); }

void Application::tile() {
  if (desktop) desktop->tile(tileArea());
}

void Application::cascade() {
  if (desktop) desktop->cascade(tileArea());
}

uint16_t Application::currentHelpCtx() {
  View* top = topView();
  if (top && top != this) return top->getHelpCtx();
  return getHelpCtx();
}

}  // namespace calvora::tui
