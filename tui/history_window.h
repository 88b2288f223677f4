// The drop-down of a history button: a framed window with the list of one
// history id's texts and its scroll bars, run modally in the dialog that
// holds the button. A click outside it ends it with cmCancel.
// Palette (onto a dialog's 22-28): 1-3 frame (history sides, button),
// 4 bar page, 5 bar icons, 6 list normal, 7 list focused, 8 list selected.
#pragma once
#include <cstdint>
#include <string>

#include "tui/history_store.h"
#include "tui/history_viewer.h"
#include "tui/window.h"

namespace calvora::tui {

class HistoryWindow : public Window {
 public:
  HistoryWindow(const Rect& bounds, uint8_t historyId, const HistoryStore& store = HistoryStore::global());
  const char* kind() const override { return "HistoryWindow"; }
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // The focused text ("" when the list is empty).
  std::string selection() const;

  HistoryViewer* viewer = nullptr;
};

}  // namespace calvora::tui
