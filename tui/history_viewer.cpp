/*
 * Shows one history id's texts in a single column and turns the user's choice into the result of a
 * modal run. The constructor copies the texts and sizes the list and its horizontal bar from them.
 * Events that neither choose nor cancel go on to ListViewer.
 */
#include "tui/history_viewer.h"

#include <algorithm>

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/scroll_bar.h"

namespace calvora::tui {

HistoryViewer::HistoryViewer(const Rect& bounds, ScrollBar* h, ScrollBar* v, uint8_t id,
                             const HistoryStore& store)
    : ListViewer(bounds, 1, h, v), historyId(id), texts(store.texts(id)) {
  setRange(static_cast<int>(texts.size()));
  // Comes after setRange() and behind a check, because focusItem() does not clamp.
  if (range > 1) focusItem(1);  // the first is what the line holds already
  // A widest text of 30 in a 21-column list gives the bar a range of 0 to 12.
  if (hScrollBar) hScrollBar->setRange(0, std::max(historyWidth() - size.x + 3, 0));
}

const Palette* HistoryViewer::getPalette() const {
  static const Palette p = {6, 6, 7, 6, 6};
  return &p;
}

std::string HistoryViewer::getText(int item, int maxLen) const {
  if (item < 0 || item >= static_cast<int>(texts.size())) return {};
  return texts[static_cast<size_t>(item)].substr(0, static_cast<size_t>(std::max(maxLen, 0)));
}

int HistoryViewer::historyWidth() const {
  size_t w = 0;
  for (const auto& t : texts) w = std::max(w, t.size());
  return static_cast<int>(w);
}

void HistoryViewer::handleEvent(Event& event) {
  bool chosen = (event.what == evMouseDown && event.mouse.doubleClick) ||
                (event.what == evKeyDown && event.keyDown.keyCode == kbEnter);
  if (chosen) {
    // Lets the base focus the item under the mouse before the run ends. It also clears the event,
    // which is why chosen is worked out beforehand.
    if (event.what == evMouseDown) ListViewer::handleEvent(event);
    endModal(range > 0 ? cmOK : cmCancel);
    clearEvent(event);
    return;
  }
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
    endModal(cmCancel);
    clearEvent(event);
    return;
  }
  ListViewer::handleEvent(event);
}

}  // namespace calvora::tui
