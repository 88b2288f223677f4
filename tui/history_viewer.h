// The list of one history id's texts, most recent first, in a history
// window. Enter or a double click ends the window's modal run with cmOK
// (the focused text is the choice); Esc ends it with cmCancel.
// Palette (onto the history window's 6-8): 1 active, 2 inactive,
// 3 focused, 4 selected, 5 divider.
#pragma once
#include <cstdint>

#include "tui/history_store.h"
#include "tui/list_viewer.h"

namespace calvora::tui {

class HistoryViewer : public ListViewer {
 public:
  HistoryViewer(const Rect& bounds, ScrollBar* hScrollBar, ScrollBar* vScrollBar, uint8_t historyId,
                const HistoryStore& store = HistoryStore::global());
  const char* kind() const override { return "HistoryViewer"; }
  std::string getText(int item, int maxLen) const override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // The widest text, for the horizontal bar's range.
  int historyWidth() const;

  uint8_t historyId;
  std::vector<std::string> texts;  // taken when the list opens
};

}  // namespace calvora::tui
