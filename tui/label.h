// A caption linked to a control: clicking it, or its shortcut (Alt+letter,
// or the letter alone when no control takes text), focuses the control; it
// is highlighted while the control is focused.
// Palette (onto a dialog's 7-9): 1 normal, 2 highlighted, 3 shortcut,
// 4 shortcut highlighted.
#pragma once
#include "tui/static_text.h"

namespace calvora::tui {

class Label : public StaticText {
 public:
  Label() = default;
  Label(const Rect& bounds, std::string text, View* link);
  const char* kind() const override { return "Label"; }
  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;

  View* link = nullptr;  // a sibling; not owned
  bool light = false;
};

class StreamRegistry;
// Stored form (see stream_views.h): StaticText; link peer.
void RegisterLabelKind(StreamRegistry& registry);

}  // namespace calvora::tui
