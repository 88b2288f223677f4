/*
 * Lets the user edit a palette of colour attributes by picking a group, an item in it and then its
 * colours. The parts talk through broadcasts sent to their owner: a newly focused group refills
 * the item list, a newly focused item gives the dialog a palette index, and the dialog answers
 * with cmColorSet so that the selectors and the sample text show that entry. A choice in a
 * selector goes the other way: the dialog changes the entry and broadcasts cmColorSet again. The
 * dialog holds the only copy of the palette being edited, which getData and setData exchange with
 * the caller.
 */
#include "tui/std_color_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/label.h"
#include "tui/scroll_bar.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

constexpr uint16_t cmColorMonoChanged = 86;
constexpr uint8_t kMarker = 0x08;  // the chosen cell of a selector
constexpr uint8_t kBlock = 0xDB;
constexpr int kMaxColorGroups = 64;
constexpr int kMaxColorItems = 128;

// Calls the owner directly instead of queueing, so everything the broadcast sets off has finished
// when Tell returns. A view without an owner tells no one.
void Tell(View* owner, uint16_t command, long value, void* ptr = nullptr) {
  if (owner == nullptr) return;
  Event e = Event::broadcast(command, ptr);
  e.message.infoLong = value;
  owner->handleEvent(e);
}

// Numbers the names upwards from first: the six menu names starting at 1 get the indexes 1 to 6.
std::vector<ColorItem> Items(std::initializer_list<const char*> names, int first) {
  std::vector<ColorItem> out;
  for (const char* n : names) out.push_back({n, static_cast<uint8_t>(first++)});
  return out;
}

}  // namespace

// Each window group names seven entries but the groups start eight apart (7, 15, 23), so 14, 22
// and 30 have no item; neither has 62, between the dialog entries 31 to 61 and help at 63. Adding
// a name in the middle of a list shifts the index of those after it.
std::vector<ColorGroup> StandardColorGroups() {
  // Entries are 0-based: palette entry 1 is index 0.
  const std::initializer_list<const char*> window = {"Frame passive",   "Frame active",     "Frame icon",
                                                     "Scroll bar page", "Scroll bar icons", "Normal text",
                                                     "Selected text"};
  return {
      {"Desktop", Items({"Color"}, 0)},
      {"Menus",
       Items({"Normal", "Disabled", "Shortcut", "Selected", "Selected disabled", "Shortcut selected"}, 1)},
      {"Blue window", Items(window, 7)},
      {"Cyan window", Items(window, 15)},
      {"Gray window", Items(window, 23)},
      {"Dialogs", Items({"Frame passive",     "Frame active",     "Frame icon",      "Scroll bar page",
                         "Scroll bar icons",  "Static text",      "Label normal",    "Label selected",
                         "Label shortcut",    "Button normal",    "Button default",  "Button selected",
                         "Button disabled",   "Button shortcut",  "Button shadow",   "Cluster normal",
                         "Cluster selected",  "Cluster shortcut", "Input normal",    "Input selected",
                         "Input arrow",       "History button",   "History sides",   "History bar page",
                         "History bar icons", "List normal",      "List focused",    "List selected",
                         "List divider",      "Information pane", "Cluster disabled"},
                        31)},
      {"Help", Items({"Frame passive", "Frame active", "Frame icon", "Scroll bar page", "Scroll bar icons",
                      "Normal text", "Keyword", "Selected keyword"},
                     63)},
  };
}

// --- ColorSelector ---

ColorSelector::ColorSelector(const Rect& bounds, Kind k) : View(bounds), selKind(k) {
  options |= ofSelectable | ofFirstClick | ofFramed;
  // Needed to receive cmColorSet from the dialog.
  eventMask |= evBroadcast;
}

// Cells are three columns wide, four to a row: colour 6 is in row 1, column 2, and fills x 6 to 8
// with its marker at 7.
void ColorSelector::draw() {
  for (int row = 0; row < size.y; ++row) {
    DrawBuffer b(size.x);
    b.moveChar(0, ' ', 0x70, size.x);
    for (int col = 0; col < 4; ++col) {
      int c = row * 4 + col;
      if (c >= count()) continue;
      uint8_t attr = static_cast<uint8_t>(c == 0 ? 0x70 : c);
      b.moveChar(col * 3, kBlock, attr, 3);
      // The marker is black on the cell's colour. For colour 0 that would be black on black, so it
      // gets 0x70, black on light grey.
      if (c == color) b.moveChar(col * 3 + 1, kMarker, static_cast<uint8_t>(c == 0 ? 0x70 : c << 4), 1);
    }
    writeLine(0, row, size.x, 1, b);
  }
}

// Answers cmColorSet without announcing anything. If it told the owner as choose does, the dialog
// would broadcast cmColorSet again and the two would call each other without end.
void ColorSelector::setColor(uint8_t c) {
  color = static_cast<uint8_t>(c % count());
  drawView();
}

void ColorSelector::choose(int c) {
  // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
  // count: with 8 colours, 1 - 4 = -3 becomes 5, and 6 + 4 = 10 becomes 2.
  color = static_cast<uint8_t>((c % count() + count()) % count());
  drawView();
  Tell(owner, selKind == Kind::Foreground ? cmColorForegroundChanged : cmColorBackgroundChanged, color);
}

void ColorSelector::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown) {
    Point p = makeLocal(event.mouse.where);
    int c = p.y * 4 + p.x / 3;
    // The test on x can't be left to the cell number, since -1 / 3 is 0 and x = 12 would land in
    // the next row's first cell.
    if (p.x >= 0 && p.x < 12 && c >= 0 && c < count()) choose(c);
    clearEvent(event);
  } else if (event.what == evKeyDown) {
    int step = 0;
    switch (event.keyDown.keyCode) {
      case kbLeft: step = -1; break;
      case kbRight: step = 1; break;
      case kbUp: step = -4; break;
      case kbDown: step = 4; break;
      // Other keys return without being cleared, so they remain available to the rest of the
      // dialog.
      default: return;
    }
    choose(color + step);
    clearEvent(event);
  } else if (event.what == evBroadcast && event.message.command == cmColorSet) {
    long attr = event.message.infoLong;
    // An attribute holds the foreground in bits 0 to 3 and the background in bits 4 to 6: 0x1E
    // gives foreground 14 and background 1.
    setColor(static_cast<uint8_t>(selKind == Kind::Foreground ? attr & 0x0F : (attr >> 4) & 0x07));
  }
}

// --- MonoSelector ---

MonoSelector::MonoSelector(const Rect& bounds)
    : RadioButtons(bounds, {"Normal", "Highlight", "Underline", "Inverse"}) {
  eventMask |= evBroadcast;
}

void MonoSelector::movedTo(int item) {
  RadioButtons::movedTo(item);
  // The base class has updated value by now, so this announces the new choice.
  Tell(owner, cmColorMonoChanged, kAttrs[value % 4]);
}

void MonoSelector::press(int item) {
  RadioButtons::press(item);
  Tell(owner, cmColorMonoChanged, kAttrs[value % 4]);
}

void MonoSelector::handleEvent(Event& event) {
  RadioButtons::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmColorSet) {
    for (int i = 0; i < 4; ++i) {
      // An attribute that matches none of the four leaves the present button chosen.
      if (kAttrs[i] == event.message.infoLong) {
        value = static_cast<uint16_t>(i);
        sel = i;
      }
    }
    drawView();
  }
}

// --- ColorDisplay ---

ColorDisplay::ColorDisplay(const Rect& bounds, std::string t) : View(bounds), text(std::move(t)) {
  eventMask |= evBroadcast;
}

void ColorDisplay::draw() {
  for (int y = 0; y < size.y; ++y) {
    DrawBuffer b(size.x);
    b.moveChar(0, ' ', color, size.x);
    // Repeats the text across the row: five characters in a width of 14 start at 0, 5 and 10. The
    // test for empty text matters because the step would be 0 and the loop would not end.
    for (int x = 0; !text.empty() && x < size.x; x += static_cast<int>(text.size()))
      b.moveStr(x, text, color);
    writeLine(0, y, size.x, 1, b);
  }
}

void ColorDisplay::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmColorSet) {
    color = static_cast<uint8_t>(event.message.infoLong);
    drawView();
  }
}

// --- lists ---

ColorGroupList::ColorGroupList(const Rect& bounds, ScrollBar* bar, std::vector<ColorGroup> g)
    : ListViewer(bounds, 1, nullptr, bar), groups(std::move(g)) {
  setRange(static_cast<int>(groups.size()));
}

std::string ColorGroupList::getText(int item, int maxLen) const {
  if (item < 0 || item >= static_cast<int>(groups.size())) return {};
  return groups[static_cast<size_t>(item)].name.substr(0, static_cast<size_t>(std::max(maxLen, 0)));
}

void ColorGroupList::focusItem(int item) {
  ListViewer::focusItem(item);
  if (item >= 0 && item < static_cast<int>(groups.size())) {
    // Sends a pointer to the list's own group. It is used only during this call; the item list
    // copies what it needs.
    Tell(owner, cmNewColorItem, item, &groups[static_cast<size_t>(item)]);
  }
}

ColorItemList::ColorItemList(const Rect& bounds, ScrollBar* bar, std::vector<ColorItem> i)
    : ListViewer(bounds, 1, nullptr, bar), items(std::move(i)) {
  eventMask |= evBroadcast;
  setRange(static_cast<int>(items.size()));
}

std::string ColorItemList::getText(int item, int maxLen) const {
  if (item < 0 || item >= static_cast<int>(items.size())) return {};
  return items[static_cast<size_t>(item)].name.substr(0, static_cast<size_t>(std::max(maxLen, 0)));
}

void ColorItemList::focusItem(int item) {
  ListViewer::focusItem(item);
  if (item >= 0 && item < static_cast<int>(items.size())) {
    Tell(owner, cmNewColorIndex, items[static_cast<size_t>(item)].index);
  }
}

void ColorItemList::handleEvent(Event& event) {
  ListViewer::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmNewColorItem) {
    // The pointer must be to a ColorGroup, as ColorGroupList::focusItem sends it. The items are
    // copied before setRange, so the new range describes the new list.
    items = static_cast<ColorGroup*>(event.message.infoPtr)->items;
    setRange(static_cast<int>(items.size()));
    focused = -1;  // so that item 0 is announced even when it was focused
    focusItemNum(0);
    drawView();
  }
}

// --- ColorDialog ---

ColorDialog::ColorDialog(Point at, int paletteSize, std::vector<ColorGroup> g, bool monochrome)
    : Dialog(Rect(at, at + Point(61, 18)), "Colors"),
      palette(static_cast<size_t>(std::clamp(paletteSize, 1, 255)), 0x07) {
  // The palette's size was limited to 1 to 255 because getData writes it in one byte, and each
  // entry starts as 0x07 until setData supplies colours.
  auto* gbar = add<ScrollBar>(Rect(18, 3, 19, 14));
  groups = add<ColorGroupList>(Rect(3, 3, 18, 14), gbar, std::move(g));
  add<Label>(Rect(2, 2, 10, 3), "~G~roup", groups);
  auto* ibar = add<ScrollBar>(Rect(41, 3, 42, 14));
  // Group 0's items fill the item list from the start, without waiting for a group to be focused.
  std::vector<ColorItem> first = groups->groups.empty() ? std::vector<ColorItem>{} : groups->groups[0].items;
  items = add<ColorItemList>(Rect(21, 3, 41, 14), ibar, first);
  add<Label>(Rect(20, 2, 25, 3), "~I~tem", items);
  if (monochrome) {
    mono = add<MonoSelector>(Rect(44, 3, 59, 7));
    add<Label>(Rect(43, 2, 49, 3), "Color", mono);
  } else {
    foreground = add<ColorSelector>(Rect(45, 3, 57, 7), ColorSelector::Kind::Foreground);
    add<Label>(Rect(44, 2, 56, 3), "~F~oreground", foreground);
    background = add<ColorSelector>(Rect(45, 9, 57, 11), ColorSelector::Kind::Background);
    add<Label>(Rect(44, 8, 56, 9), "~B~ackground", background);
  }
  display = add<ColorDisplay>(Rect(44, 12, 58, 14), "Text ");
  add<Button>(Rect(36, 15, 46, 17), "O~K~", cmOK, bfDefault);
  add<Button>(Rect(48, 15, 58, 17), "Cancel", cmCancel, bfNormal);
  groups->select();
  // Comes last because cmColorSet reaches only views already inserted; sent earlier, it would miss
  // the selectors or the sample text.
  showIndex(first.empty() ? 0 : first[0].index);
}

// An index outside the palette is ignored and the previous entry stays current. This can happen
// when the groups name more entries than the palette has: with 63 entries, help's first item, 63,
// has no effect.
void ColorDialog::showIndex(int index) {
  if (index < 0 || index >= static_cast<int>(palette.size())) return;
  colorIndex = index;
  // Goes through the dialog's own handleEvent, which passes it on to the sub-views and then
  // ignores the command itself.
  Tell(this, cmColorSet, palette[static_cast<size_t>(index)]);
}

void ColorDialog::handleEvent(Event& event) {
  // The sub-views come first. For cmNewColorItem the item list refills and announces its first
  // item inside this call, so colorIndex may already have changed when the code below reads it.
  Dialog::handleEvent(event);
  if (event.what != evBroadcast || colorIndex >= static_cast<int>(palette.size())) return;
  uint8_t& entry = palette[static_cast<size_t>(colorIndex)];
  long v = event.message.infoLong;
  switch (event.message.command) {
    case cmNewColorItem:
      if (groups) groupIndex = groups->focused;
      break;
    case cmNewColorIndex: showIndex(static_cast<int>(v)); break;
    case cmColorForegroundChanged:
      // Replaces the low four bits only: 0x1E with foreground 4 becomes 0x14.
      entry = static_cast<uint8_t>((entry & 0xF0) | (v & 0x0F));
      // Broadcasts the changed entry, so that the sample text and the selectors follow.
      showIndex(colorIndex);
      break;
    case cmColorBackgroundChanged:
      // Replaces the background and clears bit 7: 0x1E with background 2 becomes 0x2E, and 0x9E
      // would become 0x2E as well.
      entry = static_cast<uint8_t>((entry & 0x0F) | ((v & 0x07) << 4));
      showIndex(colorIndex);
      break;
    case cmColorMonoChanged:
      entry = static_cast<uint8_t>(v);
      showIndex(colorIndex);
      break;
    default: break;
  }
}

// The record is a count byte followed by that many attributes, so rec must have room for
// palette.size() + 1 bytes.
void ColorDialog::getData(void* rec) const {
  auto* out = static_cast<uint8_t*>(rec);
  out[0] = static_cast<uint8_t>(palette.size());
  std::memcpy(out + 1, palette.data(), palette.size());
}

void ColorDialog::setData(const void* rec) {
  const auto* in = static_cast<const uint8_t*>(rec);
  // A longer record is cut to the palette's size and a shorter one leaves the remaining entries
  // unchanged; the palette itself never changes size here.
  size_t n = std::min<size_t>(in[0], palette.size());
  std::memcpy(palette.data(), in + 1, n);
  // Shows the current entry again, since its colours may just have been replaced.
  showIndex(colorIndex);
}

// --- streams ---

namespace {

void StoreItems(ObjStream& s, const std::vector<ColorItem>& items) {
  s.putU8(static_cast<uint8_t>(std::min<size_t>(items.size(), kMaxColorItems)));
  // Uses the same limit as the count above, so the number of items written agrees with it.
  for (size_t i = 0; i < items.size() && i < kMaxColorItems; ++i) {
    s.writeText(items[i].name);
    s.putU8(items[i].index);
  }
}

std::vector<ColorItem> LoadItems(ObjStream& s) {
  std::vector<ColorItem> items;
  int n = s.getU8();
  // Failing the stream makes s.ok() false, so the loop below doesn't start on a bad count.
  if (n > kMaxColorItems) s.fail(stError, siBadCount);
  for (int i = 0; i < n && s.ok(); ++i) {
    ColorItem it;
    it.name = s.readText();
    it.index = s.getU8();
    items.push_back(std::move(it));
  }
  return items;
}

void LoadGroupList(ObjStream& s, ColorGroupList& l) {
  loadListViewer(s, l);
  int n = s.getU8();
  if (n > kMaxColorGroups) s.fail(stError, siBadCount);
  for (int i = 0; i < n && s.ok(); ++i) {
    ColorGroup g;
    g.name = s.readText();
    g.items = LoadItems(s);
    l.groups.push_back(std::move(g));
  }
  // The range comes from the list viewer's part of the stream and the groups from this one. They
  // must agree, or the list would offer rows that have no group.
  if (s.ok() && l.range != static_cast<int>(l.groups.size())) s.fail(stError, siBadValue);
}

void StoreGroupList(ObjStream& s, const ColorGroupList& l) {
  storeListViewer(s, l);
  s.putU8(static_cast<uint8_t>(std::min<size_t>(l.groups.size(), kMaxColorGroups)));
  for (size_t i = 0; i < l.groups.size() && i < kMaxColorGroups; ++i) {
    s.writeText(l.groups[i].name);
    StoreItems(s, l.groups[i].items);
  }
}

template <class T>
void ReadPart(ObjStream& s, ColorDialog& d, T*& field) {
  readSubView(s, d, field);
}

// Reads the parts in the order StoreColorDialog writes them, then checks the values against each
// other. The checks wait until the group list has been read, because its items hold indexes into
// the palette.
void LoadColorDialog(ObjStream& s, ColorDialog& d) {
  loadWindow(s, d);
  int n = s.getU8();
  d.palette = s.bytes().readBytes(static_cast<size_t>(n));
  d.groupIndex = s.getU8();
  d.colorIndex = s.getU8();
  ReadPart(s, d, d.groups);
  ReadPart(s, d, d.items);
  ReadPart(s, d, d.foreground);
  ReadPart(s, d, d.background);
  ReadPart(s, d, d.mono);
  ReadPart(s, d, d.display);
  // An empty palette or a current index past its end is refused; handleEvent and showIndex use
  // that index to reach an entry.
  if (s.ok() && (n == 0 || d.colorIndex >= n)) s.fail(stError, siBadValue);
  for (const auto& g : d.groups ? d.groups->groups : std::vector<ColorGroup>{}) {
    for (const auto& it : g.items) {
      // Palette indexes run from 0 to n - 1, so an item with index n is already too large.
      if (s.ok() && it.index >= n) s.fail(stError, siBadValue);
    }
  }
}

void StoreColorDialog(ObjStream& s, const ColorDialog& d) {
  storeWindow(s, d);
  s.putU8(static_cast<uint8_t>(d.palette.size()));
  s.bytes().write(d.palette.data(), d.palette.size());
  s.putU8(static_cast<uint8_t>(d.groupIndex));
  s.putU8(static_cast<uint8_t>(d.colorIndex));
  // The monochrome and colour dialogs share this stored form, so both kinds of selector have a
  // place in it, in the loader's order.
  for (const View* v :
       std::initializer_list<const View*>{d.groups, d.items, d.foreground, d.background, d.mono, d.display}) {
    writeSubView(s, d, v);
  }
}

}  // namespace

void RegisterColorDialogKinds(StreamRegistry& r) {
  r.add<View, ColorSelector>(
      kColorSelectorKind,
      [](ObjStream& s, ColorSelector& c) {
        loadView(s, c);
        int k = s.getU8();
        c.color = s.getU8();
        c.selKind = static_cast<ColorSelector::Kind>(k);
        // Only kinds 0 and 1 exist, with 16 and 8 colours: colour 9 is accepted for kind 0 and
        // fails the stream for kind 1.
        if (s.ok() && (k > 1 || c.color >= (k == 0 ? 16 : 8))) s.fail(stError, siBadValue);
      },
      [](ObjStream& s, const ColorSelector& c) {
        storeView(s, c);
        s.putU8(static_cast<uint8_t>(c.selKind));
        s.putU8(c.color);
      });
  // Stores nothing beyond the cluster's own data, from which the chosen button comes back.
  r.add<View, MonoSelector>(
      kMonoSelectorKind, [](ObjStream& s, MonoSelector& m) { loadCluster(s, m); },
      [](ObjStream& s, const MonoSelector& m) { storeCluster(s, m); });
  r.add<View, ColorDisplay>(
      kColorDisplayKind,
      [](ObjStream& s, ColorDisplay& d) {
        loadView(s, d);
        d.text = s.readText();
        d.color = s.getU8();
      },
      [](ObjStream& s, const ColorDisplay& d) {
        storeView(s, d);
        s.writeText(d.text);
        s.putU8(d.color);
      });
  r.add<View, ColorGroupList>(kColorGroupListKind, LoadGroupList, StoreGroupList);
  r.add<View, ColorItemList>(
      kColorItemListKind,
      [](ObjStream& s, ColorItemList& l) {
        loadListViewer(s, l);
        l.items = LoadItems(s);
        // As with the groups, the stored range must equal the number of items read.
        if (s.ok() && l.range != static_cast<int>(l.items.size())) s.fail(stError, siBadValue);
      },
      [](ObjStream& s, const ColorItemList& l) {
        storeListViewer(s, l);
        StoreItems(s, l.items);
      });
  r.add<View, ColorDialog>(kColorDialogKind, LoadColorDialog, StoreColorDialog);
}

}  // namespace calvora::tui
