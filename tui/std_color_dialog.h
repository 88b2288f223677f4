// The colour dialog: edits a palette of a given length through named
// groups of named items. Choosing a group shows its items; choosing an item
// shows its colour in the foreground and background selectors (or, on a
// monochrome screen, the four monochrome attributes) and in a sample; a
// change there changes the palette entry at once.
//
// Its data record is the palette: a length byte n (at most paletteSize),
// then paletteSize bytes, of which the first n are entries 1..n.
//
// The parts, each a view of its own, talk by broadcasts to their dialog:
//   item list  --cmNewColorIndex(index)-->  dialog --cmColorSet(attr)--> selectors, sample
//   selectors  --cmColorForegroundChanged / cmColorBackgroundChanged--> dialog
//   group list --cmNewColorItem(group)-->   item list
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tui/dialog.h"
#include "tui/list_viewer.h"
#include "tui/radio_buttons.h"
#include "tui/stream_registry.h"
#include "tui/view.h"

namespace calvora::tui {

// Broadcasts among the colour dialog's parts; infoLong carries the value.
inline constexpr uint16_t cmColorForegroundChanged = 81;
inline constexpr uint16_t cmColorBackgroundChanged = 82;
inline constexpr uint16_t cmColorSet = 83;
inline constexpr uint16_t cmNewColorItem = 84;
inline constexpr uint16_t cmNewColorIndex = 85;

struct ColorItem {
  std::string name;
  uint8_t index = 0;  // 0-based entry of the palette
  bool operator==(const ColorItem&) const = default;
};

struct ColorGroup {
  std::string name;
  std::vector<ColorItem> items;
  bool operator==(const ColorGroup&) const = default;
};

// The groups and items of the application palette (71 entries).
std::vector<ColorGroup> StandardColorGroups();

// 16 foreground colours in 4 x 4 cells, or 8 background colours in 4 x 2;
// arrows move, a click chooses. Draws with the colours themselves.
class ColorSelector : public View {
 public:
  enum class Kind : uint8_t { Foreground = 0, Background = 1 };
  ColorSelector() = default;
  ColorSelector(const Rect& bounds, Kind kind);
  const char* kind() const override { return "ColorSelector"; }
  void draw() override;
  void handleEvent(Event& event) override;
  void setColor(uint8_t c);

  Kind selKind = Kind::Foreground;
  uint8_t color = 0;

 private:
  int count() const { return selKind == Kind::Foreground ? 16 : 8; }
  void choose(int c);
};

// The monochrome choices: Normal, Highlight, Underline, Inverse.
class MonoSelector : public RadioButtons {
 public:
  static constexpr uint8_t kAttrs[4] = {0x07, 0x0F, 0x01, 0x70};
  MonoSelector() = default;
  explicit MonoSelector(const Rect& bounds);
  const char* kind() const override { return "MonoSelector"; }
  void handleEvent(Event& event) override;
  void movedTo(int item) override;
  void press(int item) override;
};

// The sample: a text in the chosen attribute.
class ColorDisplay : public View {
 public:
  ColorDisplay() = default;
  ColorDisplay(const Rect& bounds, std::string text);
  const char* kind() const override { return "ColorDisplay"; }
  void draw() override;
  void handleEvent(Event& event) override;
  std::string text;
  uint8_t color = 0x07;
};

class ColorGroupList : public ListViewer {
 public:
  ColorGroupList() = default;
  ColorGroupList(const Rect& bounds, ScrollBar* bar, std::vector<ColorGroup> groups);
  const char* kind() const override { return "ColorGroupList"; }
  std::string getText(int item, int maxLen) const override;
  void focusItem(int item) override;
  std::vector<ColorGroup> groups;
};

class ColorItemList : public ListViewer {
 public:
  ColorItemList() = default;
  ColorItemList(const Rect& bounds, ScrollBar* bar, std::vector<ColorItem> items);
  const char* kind() const override { return "ColorItemList"; }
  std::string getText(int item, int maxLen) const override;
  void focusItem(int item) override;
  void handleEvent(Event& event) override;
  std::vector<ColorItem> items;
};

class ColorDialog : public Dialog {
 public:
  ColorDialog() = default;  // empty, for loading
  // Edits a palette of paletteSize entries (1 to 255), grouped as given.
  ColorDialog(Point at, int paletteSize, std::vector<ColorGroup> groups, bool monochrome = false);
  const char* kind() const override { return "ColorDialog"; }

  void handleEvent(Event& event) override;
  size_t dataSize() const override { return 1 + palette.size(); }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  std::vector<uint8_t> palette;  // paletteSize entries
  int groupIndex = 0;            // the group and entry being edited
  int colorIndex = 0;
  ColorGroupList* groups = nullptr;  // sub-views
  ColorItemList* items = nullptr;
  ColorSelector* foreground = nullptr;
  ColorSelector* background = nullptr;
  MonoSelector* mono = nullptr;
  ColorDisplay* display = nullptr;

 private:
  void showIndex(int index);
};

// Stored forms: ColorSelector = View; kind u8; color u8. MonoSelector =
// Cluster. ColorDisplay = View; text; color u8. ColorGroupList =
// ListViewer; groups: count u8, each name text, item count u8, items (name
// text, index u8). ColorItemList = ListViewer; items as in a group.
// ColorDialog = Dialog; palette size u8; palette bytes; groupIndex u8;
// colorIndex u8; the six parts as sub-view references (0 for none).
void RegisterColorDialogKinds(StreamRegistry& registry);

}  // namespace calvora::tui
