/*
 * Draws a caption and hands focus to the view it is linked to. A click or a matching shortcut key
 * leads to link->focus(), while focus broadcasts keep light in step with the link's state for
 * draw() to use.
 */
#include "tui/label.h"

#include "tui/alt_keys.h"
#include "tui/commands.h"
#include "tui/group.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

Label::Label(const Rect& bounds, std::string t, View* l) : StaticText(bounds, std::move(t)), link(l) {
  // Lets the label see keys before and after the focused view, without having the focus itself.
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

const Palette* Label::getPalette() const {
  static const Palette p = {7, 8, 9, 9};
  return &p;
}

void Label::draw() {
  // The low byte picks the text colour and the high byte the shortcut's: entries 2 and 4 when lit,
  // 1 and 3 otherwise.
  uint16_t colors = light ? getColor(0x0402) : getColor(0x0301);
  DrawBuffer b(size.x);
  b.moveChar(0, ' ', static_cast<uint8_t>(colors & 0xFF), size.x);
  b.moveCStr(1, text, colors);
  if (light) b.moveChar(0, 0x10, static_cast<uint8_t>(colors & 0xFF), 1);  // marks the focused field
  writeLine(0, 0, size.x, 1, b);
}

void Label::handleEvent(Event& event) {
  StaticText::handleEvent(event);
  // The event is used up even if the link cannot take the focus.
  auto focusLink = [&] {
    if (link && (link->options & ofSelectable) && !link->getState(sfDisabled)) link->focus();
    clearEvent(event);
  };
  if (event.what == evMouseDown) {
    focusLink();
  } else if (event.what == evKeyDown) {
    uint8_t c = hotKey(text);
    if (c == 0) return;
    bool alt = event.keyDown.keyCode == altCode(c);
    // A bare letter counts just in the last phase, so an input line gets to use it as text first.
    bool plain = owner && owner->phase == Phase::PostProcess && upperCase(event.keyDown.charCode()) == c;
    if (alt || plain) focusLink();
  } else if (event.what == evBroadcast && link &&
             (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
    bool l = link->getState(sfFocused);
    if (l != light) {
      light = l;
      drawView();
    }
  }
}

// --- stored form ---

namespace {

void LoadLabel(ObjStream& s, Label& l) {
  loadStaticText(s, l);
  readPeer(s, l.link);
}

void StoreLabel(ObjStream& s, const Label& l) {
  storeStaticText(s, l);
  writePeer(s, l.link);
}

}  // namespace

void RegisterLabelKind(StreamRegistry& r) { r.add<View, Label>(kLabelKind, LoadLabel, StoreLabel); }

}  // namespace calvora::tui
