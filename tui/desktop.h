// The area between the menu bar and the status line that holds the
// windows, over its background. Tile and cascade arrange the tileable
// windows; cmNext/cmPrev (F6, Shift+F6) cycle through them; a window
// number (Alt+digit) selects that window.
#pragma once
#include "tui/background.h"
#include "tui/group.h"

namespace calvora::tui {

class Desktop : public Group {
 public:
  Desktop() = default;
  explicit Desktop(const Rect& bounds);
  const char* kind() const override { return "Desktop"; }

  void cascade(const Rect& r);
  void tile(const Rect& r);
  // Is any visible sub-view tileable?
  bool hasTileable() const;
  void handleEvent(Event& event) override;
  virtual std::unique_ptr<Background> initBackground(const Rect& bounds);

  Background* background = nullptr;  // last sub-view (behind all)
  bool tileColumnsFirst = false;
};

class StreamRegistry;
// Stored form (see stream_views.h): Group; background (sub-view); tileColumnsFirst u8.
void RegisterDesktopKind(StreamRegistry& registry);

}  // namespace calvora::tui
