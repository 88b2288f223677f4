// The application: the root group holding the menu bar (top line), the
// desktop and the status line (bottom line), and the event loop over a
// Screen.
//
// Design notes
// 1. States: constructed (no screen) -> attach(screen) -> run() ... run()
//    ends with cmQuit -> detach() or destruction. A resident host may
//    detach and attach again around every pop-up.
// 2. getEvent: a pending put-event first; else, before waiting, the dirty
//    screen is rendered (back to front into the cell buffer) and presented;
//    then the screen is polled; with nothing to read, idle() runs.
// 3. The menu bar and the status line see keys before and after the
//    desktop (they are ofPreProcess/ofPostProcess); the status line gets
//    every key first to match its bindings.
// 4. When the screen closes (script used up, terminal hung up), every modal
//    loop ends with cmCancel and run() with cmQuit: nothing waits forever.
// 5. Global keys handled here: Ctrl+L redraws every cell; Alt+digit selects
//    a numbered window; a resize lays every view out again.
// 6. The mouse options (mouseOptions()) hold at every poll: the screen is
//    given the double-click speed before it is read, and every translated
//    mouse event has its buttons as the user means them (reversed or not).
#pragma once
#include <deque>
#include <memory>

#include "tui/desktop.h"
#include "tui/group.h"
#include "tui/screen.h"

namespace calvora::tui {

class MenuBar;
class StatusLine;

// Screen modes for setScreenMode (the PC video mode numbers).
inline constexpr uint16_t smBW80 = 0x0002;
inline constexpr uint16_t smCO80 = 0x0003;
inline constexpr uint16_t smMono = 0x0007;
inline constexpr uint16_t smFont8x8 = 0x0100;  // 43/50 lines

class Application : public Group {
 public:
  Application();
  ~Application() override;
  const char* kind() const override { return "Application"; }

  // The one application of the process (nullptr when none).
  static Application* instance() { return instance_; }

  // Builds the desktop, menu bar and status line through the init hooks
  // (once; attach calls it). A derived constructor may call it to insert
  // views of its own before attaching.
  void initViews();
  // Connects to a screen and lays out (or re-lays) the desktop, menu bar
  // and status line to its size. The screen must outlive the attachment.
  void attach(Screen* screen);
  void detach();
  Screen* screen() const { return screen_; }

  // Runs the event loop until cmQuit; returns the ending command.
  uint16_t run();
  // Renders and presents now if anything changed (tests call it).
  void flush();

  // --- hooks a program replaces ---
  virtual void initDesktop();     // builds `desktop`
  virtual void initMenuBar();     // sets `menuBar` (nullptr: none)
  virtual void initStatusLine();  // sets `statusLine` (nullptr: none)
  virtual void idle();
  virtual void outOfMemory();
  void getEvent(Event& event) override;
  void putEvent(const Event& event) override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  bool valid(uint16_t command) override;

  // --- services ---
  // Makes the view modal on the desktop (or here when there is none) and
  // returns its ending command. With data, the view's data record is set
  // from it first and copied back unless the command is cmCancel. The
  // caller keeps ownership; the unique_ptr form disposes of the dialog.
  uint16_t executeDialog(View* dialog, void* data = nullptr);
  uint16_t executeDialog(std::unique_ptr<View> dialog, void* data = nullptr);
  // Inserts into the desktop if the view is valid; else deletes it.
  View* insertWindow(std::unique_ptr<View> window);
  // A new view may be used: not null (else outOfMemory()) and valid(cmValid).
  bool validView(View* view);
  // Mode bits: smBW80, smCO80, smMono, plus smFont8x8.
  void setScreenMode(uint16_t mode);
  uint16_t screenMode() const { return screenMode_; }
  PaletteKind paletteKind() const { return paletteKind_; }
  // The current application palette (71 entries), editable in place.
  Palette& appPalette() { return palettes_[static_cast<int>(paletteKind_)]; }
  void redrawScreen();  // every cell rewritten (Ctrl+L)
  void suspend();       // gives the terminal back (a shell)
  void resume();
  void tile();
  void cascade();
  Rect tileArea() const;
  // No more input will come: the screen is closed and nothing is pending.
  bool inputClosed() const { return screen_ && screen_->closed() && pending_.empty(); }
  // True when a render is pending.
  static bool screenDirty;
  // Milliseconds getEvent waits before calling idle().
  int idleTimeoutMs = 100;
  uint16_t currentHelpCtx();

  Desktop* desktop = nullptr;
  MenuBar* menuBar = nullptr;
  StatusLine* statusLine = nullptr;

 protected:
  // Turns one InputEvent into an Event (evNothing when it means nothing).
  Event translate(const InputEvent& in);
  // Sees every event getEvent reads (screen or put-event queue) before the
  // status line and the standard keys do; a program may change it or make
  // it evNothing. Default: nothing.
  virtual void filterEvent(Event& event) { (void)event; }

 private:
  void layout(int width, int height);
  void applyMouseSpeed();
  bool built_ = false;
  void render();
  void placeCursor();
  static Application* instance_;
  Screen* screen_ = nullptr;
  CellBuffer buffer_;
  CellBuffer presented_;  // what the screen was last given
  bool forcePresent_ = true;
  std::deque<Event> pending_;
  uint16_t screenMode_ = smCO80;
  PaletteKind paletteKind_ = PaletteKind::Color;
  Palette palettes_[3];
};

}  // namespace calvora::tui
