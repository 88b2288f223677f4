// A one-line gadget: a text right-aligned in the view, in the colour of its
// owner's entry 2 (the top line's or the status line's). The clock and the
// free-memory views are gadgets; show() redraws only when the text changed.
// Palette (onto the application's 2): 1 text.
#pragma once
#include <string>

#include "tui/view.h"

namespace calvora::tui {

class GadgetView : public View {
 public:
  GadgetView() = default;
  explicit GadgetView(const Rect& bounds) : View(bounds) {}

  void draw() override;
  const Palette* getPalette() const override;
  // Sets the text; redraws when it differs from what is shown.
  void show(std::string t);

  std::string text;  // what is shown
};

}  // namespace calvora::tui
