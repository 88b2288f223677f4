// The small button at the right of an input line that drops down the texts
// entered before under the line's history id.
//
// Design notes
// 1. The line's text is recorded in the history store when the line loses
//    the focus, when a button of the dialog is pressed (cmRecordHistory)
//    and when the list opens.
// 2. A click on the button, or Down while the line has the focus, opens a
//    history window over the line and the rows below it (cut to the
//    owner), whose first entry is the line's own text, and
//    runs it modally in the owner; its choice replaces the line's text,
//    cut to the line's maxLen, and is selected whole.
// Palette (onto a dialog's 22-23): 1 arrow, 2 sides.
#pragma once
#include <cstdint>
#include <memory>

#include "tui/history_store.h"
#include "tui/view.h"

namespace calvora::tui {

class InputLine;
class HistoryWindow;

class History : public View {
 public:
  History() { construct(); }
  History(const Rect& bounds, InputLine* link, uint8_t historyId);
  const char* kind() const override { return "History"; }

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // The drop-down for bounds (owner coordinates).
  virtual std::unique_ptr<HistoryWindow> initHistoryWindow(const Rect& bounds);
  // Records text under the history id.
  virtual void recordHistory(const std::string& text);
  // Opens the list and applies the choice; false when nothing was chosen.
  bool openList();

  InputLine* link = nullptr;  // a sibling, not owned
  uint8_t historyId = 0;
  HistoryStore* store = &HistoryStore::global();

 private:
  void construct();
};

class StreamRegistry;
// Stored form (see stream_views.h): View; link peer (an InputLine); historyId u8.
void RegisterHistoryKind(StreamRegistry& registry);

}  // namespace calvora::tui
