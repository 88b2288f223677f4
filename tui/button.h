// A push button: Space, its shortcut (Alt+letter or the letter in a
// dialog), Enter when it is the default, or a click presses it. Pressing
// sends its command to the owner (or broadcasts it with bfBroadcast). A
// focused button takes the default role from the default button while it
// has the focus. A disabled command disables the button.
// Palette (onto a dialog's 10-15): 1 normal, 2 default, 3 selected,
// 4 disabled, 5 shortcut, 6 shadow.
#pragma once
#include <string>

#include "tui/view.h"

namespace calvora::tui {

// Button::flags.
inline constexpr uint8_t bfNormal = 0x00;
inline constexpr uint8_t bfDefault = 0x01;
inline constexpr uint8_t bfLeftJust = 0x02;
inline constexpr uint8_t bfBroadcast = 0x04;
inline constexpr uint8_t bfGrabFocus = 0x08;

class Button : public View {
 public:
  Button() = default;
  Button(const Rect& bounds, std::string title, uint16_t command, uint8_t flags);
  const char* kind() const override { return "Button"; }
  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;
  // Sends the command (as the user's press does).
  virtual void press();
  void makeDefault(bool enable);

  std::string title;  // control text
  uint16_t command = 0;
  uint8_t flags = bfNormal;
  bool amDefault = false;

 protected:
  void mouse(Event& event);
  void key(Event& event);
  void broadcast(Event& event);
  // The part a press counts on: the button without its shadow.
  Rect clickRect() const;

 private:
  void drawState(bool down);
  bool down_ = false;
};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; title text; command u16; flags u8; amDefault u8.
void RegisterButtonKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeButton(ObjStream& s, const Button& b);
void loadButton(ObjStream& s, Button& b);

}  // namespace calvora::tui
