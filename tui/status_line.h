// The bottom line: key bindings shown as "~Alt+X~ Exit" and a hint for the
// current help context. The set of bindings is chosen by help context: the
// first definition whose [min, max] range holds it. A binding's key runs
// its command from anywhere (the application's getEvent shows it every key
// and every click on it first, also during modal dialogs); a click on
// its text does too. Bindings with an empty text are keys only.
// Palette (onto the application's 2-7): as the menu.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tui/menu_view.h"
#include "tui/view.h"

namespace calvora::tui {

// Shown while a window is moved or sized (help context hcDragging) unless
// hint() gives a text of its own.
inline constexpr const char* kDragHint =
    "\x18\x19\x1A\x1B Move  Shift+\x18\x19\x1A\x1B Resize  Enter Keep  Esc Restore";

struct StatusItem {
  std::string text;  // control text; empty: key binding only
  uint16_t keyCode = 0;
  uint16_t command = 0;
};

struct StatusDef {
  uint16_t min = 0;
  uint16_t max = 0xFFFF;
  std::vector<StatusItem> items;
};

class StatusLine : public View {
 public:
  StatusLine() = default;
  StatusLine(const Rect& bounds, std::vector<StatusDef> defs);
  const char* kind() const override { return "StatusLine"; }
  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // Text shown at the right for a help context (default: what hintSource
  // gives, else none).
  virtual std::string hint(uint16_t helpCtx);
  // Picks the definition for helpCtx and redraws.
  void update();

  std::vector<StatusDef> defs;
  const StatusDef* items() const;  // the chosen definition, or nullptr
  uint16_t shownCtx = 0xFFFF;
  // The program's hints by help context. Not part of the stored form: a
  // status line loaded from a resource file has none until the program
  // installs them.
  std::function<std::string(uint16_t)> hintSource;
  // Columns at the right end that a view over the line uses (the planner's
  // free-memory figure): bindings and the hint stop before them. Not stored.
  int rightReserve = 0;

 private:
  int itemAt(Point local) const;
  int pressed_ = -1;
};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; definition count u8; each: min u16, max u16, item
// count u8, items: text, keyCode u16, command u16.
void RegisterStatusLineKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeStatusDefs(ObjStream& s, const StatusLine& l);
void loadStatusDefs(ObjStream& s, StatusLine& l);

}  // namespace calvora::tui
