// A scrolling list of items in one or more columns, with a focused item,
// linked to a vertical (and optionally horizontal) scroll bar. Keys: Up,
// Down, PgUp, PgDn; Home and End (like Ctrl+PgUp/PgDn) to the first and
// last item; Left/Right between columns. A typed character focuses the next
// item whose text starts with it (in either case), unless jumpByLetter is
// off (a list with a type-ahead search of its own). A click focuses; a
// double click or Space selects (selectItem broadcasts cmListItemSelected
// to the owner). The wheel scrolls.
// Palette (onto a dialog's 26-29): 1 active, 2 inactive, 3 focused,
// 4 selected, 5 divider.
#pragma once
#include <string>

#include "tui/view.h"

namespace calvora::tui {

class ScrollBar;

class ListViewer : public View {
 public:
  ListViewer() = default;
  ListViewer(const Rect& bounds, int numCols, ScrollBar* hScrollBar, ScrollBar* vScrollBar);
  const char* kind() const override { return "ListViewer"; }

  virtual std::string getText(int item, int maxLen) const = 0;
  virtual bool isSelected(int item) const { return item == focused; }
  virtual void focusItem(int item);
  // Focuses (clamped) and keeps it in view.
  void focusItemNum(int item);
  virtual void selectItem(int item);
  void setRange(int aRange);

  void draw() override;
  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;

  // The item after `from` (wrapping round) whose text starts with ch in
  // either case; -1 when none does.
  virtual int itemStartingWith(uint8_t ch, int from) const;

  ScrollBar* hScrollBar = nullptr;
  ScrollBar* vScrollBar = nullptr;
  int numCols = 1;
  int topItem = 0;
  int focused = 0;
  int range = 0;
  bool jumpByLetter = true;

 protected:
  int itemAt(Point local) const;  // -1 outside the items
  void syncBars();
  void mouse(Event& event);  // a press: tracks until the release
  void key(Event& event);
  void broadcast(Event& event);
};

// Stored form (see stream_views.h): View; hScrollBar peer; vScrollBar peer; numCols i16;
// topItem, focused, range (3 x i32) (the base of the list kinds).

class ObjStream;
// The stored form, written and read for the kinds that extend it.
void storeListViewer(ObjStream& s, const ListViewer& l);
void loadListViewer(ObjStream& s, ListViewer& l);

}  // namespace calvora::tui
