// The base of everything on the screen: a rectangle inside its owner group
// with state and option flags, a palette, event handling and drawing.
//
// Design notes
// 1. Drawing happens only inside a render pass of the application: draw()
//    writes through writeLine/writeChar/writeStr into the screen buffer,
//    clipped to the view and every owner. drawView() does not draw at once;
//    it marks the screen dirty, and the application renders the whole tree
//    back to front before it next waits for input. The terminal gets only
//    the cells that changed, so "redraw" costs no output where nothing
//    changed, and overlapping views need no clipping lists.
// 2. origin is relative to the owner; size is the extent. getBounds() is in
//    the owner's coordinates, getExtent() in the view's own.
// 3. The command set is shared by every view of the process; changes are
//    broadcast as cmCommandSetChanged by the application's idle step.
// 4. A view owned by a group is deleted by the group; remove() hands it back.
// 5. Views built with the default constructor are "empty" (for loading from
//    a stream): bounds 0, no owner; the loader sets the public fields.
// 6. Layout record: when the owner is resized, a view's new bounds are
//    computed from the bounds it was last given by anything but such a
//    resize (the user, the program) and the owner's size at that time, not
//    from its current bounds. Bounds clamped on a small owner therefore
//    come back exactly when the owner grows back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tui/command_set.h"
#include "tui/commands.h"
#include "tui/draw_buffer.h"
#include "tui/event.h"
#include "tui/geometry.h"
#include "tui/palette.h"
#include "tui/view_flags.h"

namespace calvora::tui {

class Group;

class View {
 public:
  View() = default;
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Name of the view's kind ("View", "Window", "Button", ...): its name in
  // the stream registry, which takes it from here. Each registered kind
  // gives its own.
  virtual const char* kind() const { return "View"; }

  // --- geometry ---
  Rect getBounds() const { return Rect(origin, origin + size); }
  Rect getExtent() const { return Rect(Point(0, 0), size); }
  // Screen-coordinate clip rectangle: the extent cut by every owner.
  Rect getClipRect() const;
  void setBounds(const Rect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
  }
  // Moves and sizes the view (what the owner's resize and dragging call).
  virtual void changeBounds(const Rect& bounds);
  // The bounds for an owner grown by delta, from growMode.
  virtual void calcBounds(Rect& bounds, Point delta);
  // Smallest and largest size the view may take. OUT: min, max.
  virtual void sizeLimits(Point& min, Point& max);
  // Moves/sizes within the limits and redraws.
  void locate(Rect bounds);
  void moveTo(int x, int y) { locate(Rect(Point(x, y), Point(x, y) + size)); }
  void growTo(int x, int y) { locate(Rect(origin, origin + Point(x, y))); }
  Point makeGlobal(Point local) const;
  Point makeLocal(Point global) const;
  bool containsMouse(const Event& e) const;
  bool mouseInView(Point global) const;
  // Drags or resizes with the mouse (from a mouse-down) or the keyboard
  // (arrows, Shift+arrows resize, Enter ends, Esc restores).
  void dragView(Event& event, uint8_t mode, Rect limits, Point minSize, Point maxSize);

  // --- drawing ---
  virtual void draw();
  void drawView();       // marks the screen for redrawing
  bool exposed() const;  // visible in an application
  void writeLine(int x, int y, int w, int h, const DrawBuffer& b);
  void writeBuf(int x, int y, int w, int h, const Cell* cells);  // w*h cells
  void writeChar(int x, int y, uint8_t ch, uint8_t color, int count);
  void writeStr(int x, int y, std::string_view text, uint8_t color);
  // Palette of this view (nullptr: indexes pass through to the owner).
  virtual const Palette* getPalette() const { return nullptr; }
  // Attribute of colour index `color` through the owner chain.
  uint8_t mapColor(uint8_t color) const;
  // Two indexes (low byte, high byte) mapped: for moveCStr.
  uint16_t getColor(uint16_t colors) const;

  // --- cursor ---
  void setCursor(int x, int y) { cursor = {x, y}; }
  void showCursor() { setState(sfCursorVis, true); }
  void hideCursor() { setState(sfCursorVis, false); }
  void normalCursor() { setState(sfCursorIns, false); }
  void blockCursor() { setState(sfCursorIns, true); }

  // --- state ---
  virtual void setState(uint16_t aState, bool enable);
  bool getState(uint16_t aState) const { return (state & aState) == aState; }
  void select();  // makes this the current view of its owner
  bool focus();   // select, asking the current view to let go
  void show() {
    if (!getState(sfVisible)) setState(sfVisible, true);
  }
  void hide() {
    if (getState(sfVisible)) setState(sfVisible, false);
  }
  void setOption(uint16_t opt, bool on) { options = on ? (options | opt) : (options & ~opt); }

  // --- z-order within the owner ---
  View* nextView() const;           // the next one behind, or nullptr
  View* prevView() const;           // the next one in front, or nullptr
  void makeFirst();                 // front-most
  void putInFrontOf(View* target);  // nullptr: to the back

  // --- events ---
  virtual void handleEvent(Event& event);
  void clearEvent(Event& event) {
    event.what = evNothing;
    event.message.infoPtr = this;
  }
  virtual void getEvent(Event& event);
  virtual void putEvent(const Event& event);
  bool eventAvail();
  // Reads events until one in mask arrives; false when it is evMouseUp
  // (or the input closed). OUT: event.
  bool mouseEvent(Event& event, uint16_t mask);
  // Reads key events until one arrives. OUT: event.
  void keyEvent(Event& event);
  virtual uint16_t getHelpCtx() const;
  // May the command happen (cmValid: may the view exist; cmQuit, cmOK...)?
  virtual bool valid(uint16_t command) {
    (void)command;
    return true;
  }
  // The modal loop for a view run by Group::execView (groups override).
  virtual uint16_t execute() { return cmCancel; }
  virtual void endModal(uint16_t command);
  // Called when the view's group is inserted into an application.
  virtual void awaken() {}

  // --- data records ---
  virtual size_t dataSize() const { return 0; }
  // Copies dataSize() bytes out/in, in the view's record layout.
  virtual void getData(void* rec) const { (void)rec; }
  virtual void setData(const void* rec) { (void)rec; }

  // --- command set (shared by all views) ---
  static bool commandEnabled(uint16_t command);
  static void enableCommand(uint16_t command);
  static void disableCommand(uint16_t command);
  static void enableCommands(const CommandSet& commands);
  static void disableCommands(const CommandSet& commands);
  static CommandSet getCommands();
  static void setCommands(const CommandSet& commands);
  static bool commandSetChanged;  // cleared by the application's idle step

  // Helper for tests and callers: the top modal view of the owner chain.
  View* topView();

  // The bounds the owner's layout works from (note 6), in the owner's
  // coordinates, and the owner's size they belong to.
  Rect layoutBounds() const { return layoutKnown_ ? layoutBounds_ : getBounds(); }
  Point layoutOwnerSize() const;

  // --- fields (public: the stream code reads and writes them) ---
  Group* owner = nullptr;
  Point origin;
  Point size;
  Point cursor;
  uint8_t growMode = 0;
  uint8_t dragMode = dmLimitLoY;
  uint16_t helpCtx = hcNoContext;
  uint16_t state = sfVisible;
  uint16_t options = 0;
  uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

 protected:
  // Moves the view as its owner's layout does: the layout record (note 6)
  // is kept, so the bounds given here are not taken as the user's.
  void placeByLayout(const Rect& bounds);

 private:
  friend class Group;
  // Takes the current bounds as the layout record unless they are the ones
  // the layout last gave (ownerSize: the owner's size they belong to).
  void noteLayout(Point ownerSize);
  Rect layoutBounds_;
  Point layoutOwnerSize_;
  Rect layoutShown_;
  bool layoutKnown_ = false;
};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): origin x, y, size x, y, cursor x, y (6 x i16); growMode u8;
// dragMode u8; helpCtx u16; state u16 (only the kStoredState bits); options
// u16; eventMask u16: 22 bytes.
void RegisterViewKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeView(ObjStream& s, const View& v);
void loadView(ObjStream& s, View& v);

}  // namespace calvora::tui
