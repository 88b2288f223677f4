// Shows a help topic: scrolls it, moves between its cross references with
// Tab and Shift+Tab, follows the selected one with Enter (or a click on
// one), goes back with Alt+F1 or Backspace, shows the index with Shift+F1.
//
// Design notes:
//  1. The topic is laid out for the viewer's width; a resize lays it out
//     again and keeps the top line where it can.
//  2. History holds the topics left by following a reference (context,
//     selected reference, top line); going back restores them. It is
//     bounded (kHelpHistory): the oldest entry goes first.
//  3. A context without a topic, or a topic that cannot be read, shows a
//     one-line text saying so; the viewer never fails.
// Palette (onto the help window's 6-8): 1 text, 2 cross reference,
// 3 selected cross reference.
#pragma once
#include <cstdint>
#include <vector>

#include "tui/commands.h"
#include "tui/help_file.h"
#include "tui/help_layout.h"
#include "tui/view.h"

namespace calvora::tui {

class ScrollBar;

inline constexpr size_t kHelpHistory = 64;

class HelpViewer : public View {
 public:
  HelpViewer() = default;
  HelpViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, HelpFile* file, uint16_t context);
  const char* kind() const override { return "HelpViewer"; }

  // Shows the topic of context; `remember` puts the current one on history.
  void switchTo(uint16_t context, bool remember);
  bool goBack();
  // Selects cross reference i (clamped), scrolling it into view.
  void selectRef(int i);
  // The file to read topics from (not owned); re-reads the topic.
  void setFile(HelpFile* file);

  void draw() override;
  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  const Palette* getPalette() const override;

  struct Place {
    uint16_t context = 0;
    int selected = 0;
    Point delta;
  };

  HelpFile* file = nullptr;
  ScrollBar* hScrollBar = nullptr;
  ScrollBar* vScrollBar = nullptr;
  uint16_t context = 0;
  int selected = 0;  // index into layout.refs; 0 when there are none
  Point delta;       // first column and line shown
  HelpLayout layout;
  std::vector<Place> history;

 private:
  void relayout();
  void scrollTo(Point d);
  void syncBars();
  int refAt(Point local) const;
  bool handleKey(Event& event);
};

}  // namespace calvora::tui
