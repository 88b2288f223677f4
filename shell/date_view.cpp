/*
 * Paints the working date, read anew at each draw, so a changed date shows only after a redraw.
 */
#include "shell/date_view.h"

#include "datetime/datetime.h"
#include "shell/working_date.h"
#include "tui/draw_buffer.h"

namespace calvora::shell {

DateView::DateView(const tui::Rect& bounds) : tui::View(bounds) { eventMask = 0; }

void DateView::draw() {
  const uint8_t color = mapColor(1);
  tui::DrawBuffer b(size.x);
  b.moveChar(0, ' ', color, size.x);
  b.moveStr(0, FormatDate("mm/dd/yy", WorkingDate()), color);
  writeLine(0, 0, size.x, 1, b);
}

const tui::Palette* DateView::getPalette() const {
  // Static, because the caller keeps only a pointer to it.
  static const tui::Palette p = {2};
  return &p;
}

}  // namespace calvora::shell
