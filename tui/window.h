// An overlapping window: a group with a frame, a title and a number
// (Alt+1..Alt+9 select it), moved and resized by mouse (frame top line,
// bottom-right corner) and keyboard (Ctrl+F5, arrows, Shift+arrows),
// zoomed (F5, zoom icon, double click on the top line) and closed (Alt+F3,
// close icon).
// Palette: 8 entries onto the blue, cyan or gray range of the application
// (palette field): 1 frame passive, 2 frame active, 3 frame icon, 4 scroll
// bar page, 5 scroll bar controls, 6 scroller normal, 7 scroller selected,
// 8 reserved.
#pragma once
#include <string>

#include "tui/frame.h"
#include "tui/group.h"

namespace calvora::tui {

class ScrollBar;

// Window::flags.
inline constexpr uint8_t wfMove = 0x01;
inline constexpr uint8_t wfGrow = 0x02;
inline constexpr uint8_t wfClose = 0x04;
inline constexpr uint8_t wfZoom = 0x08;
// Window::number when none.
inline constexpr int16_t wnNoNumber = 0;
// Window::palette.
inline constexpr int16_t wpBlueWindow = 0;
inline constexpr int16_t wpCyanWindow = 1;
inline constexpr int16_t wpGrayWindow = 2;

class Window : public Group {
 public:
  Window() = default;
  Window(const Rect& bounds, std::string title, int16_t number);
  const char* kind() const override { return "Window"; }

  // Closes the window if valid(cmClose): removes and deletes it (the
  // object is gone when this returns), or ends its modal run.
  virtual void close();
  virtual void zoom();
  // The title shown in the frame, cut to maxSize characters.
  virtual std::string getTitle(int maxSize) const;
  // A scroll bar along the right (vertical) or bottom edge, inserted.
  ScrollBar* standardScrollBar(bool vertical, bool keyboard = false);

  // The interior, blank in the passive frame colour; the frame and the
  // other sub-views are painted over it.
  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  void sizeLimits(Point& min, Point& max) override;
  // The owner's layout (see View), then moved back onto the owner as far as
  // its size allows: a window never ends up beyond the owner's right or
  // bottom edge because the screen shrank.
  void calcBounds(Rect& bounds, Point delta) override;
  const Palette* getPalette() const override;
  // The frame is built by initFrame; a loader sets frame itself.
  virtual std::unique_ptr<Frame> initFrame(const Rect& bounds);

  // Fields.
  uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  Rect zoomRect;  // bounds before zooming
  int16_t number = wnNoNumber;
  int16_t palette = wpBlueWindow;
  Frame* frame = nullptr;  // one of the sub-views
  std::string title;       // CP437

 protected:
  // The parts of handleEvent: the window's commands (may delete the
  // window: nothing may touch it after) and its keys.
  void command(Event& event);
  void key(Event& event);

 private:
  bool firstClickOnFrame(Event& event);
};

// Smallest window size.
inline constexpr Point kMinWindowSize{16, 6};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): Group; flags u8; zoomRect (4 x i16); number i16; palette
// i16; title text; frame (sub-view).
void RegisterWindowKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeWindow(ObjStream& s, const Window& w);
void loadWindow(ObjStream& s, Window& w);

}  // namespace calvora::tui
