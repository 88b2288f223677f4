// The date view: the working date as "mm/dd/yy" on the top line, over blanks
// across its whole width, in the menu line's normal text colour. NoDate shows
// "  /  /  ". It handles no events and is never stored.
// Palette (onto the application's 2): 1 text.
#pragma once
#include "tui/view.h"

namespace calvora::shell {

class DateView : public tui::View {
 public:
  explicit DateView(const tui::Rect& bounds);
  const char* kind() const override { return "DateView"; }
  void draw() override;
  const tui::Palette* getPalette() const override;
};

}  // namespace calvora::shell
