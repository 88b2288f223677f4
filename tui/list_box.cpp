#include "tui/list_box.h"

#include <cstring>

#include "platform/bytes.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

ListBox::ListBox(const Rect& bounds, int cols, ScrollBar* v) : ListViewer(bounds, cols, nullptr, v) {
  setRange(0);
}

std::string ListBox::getText(int item, int maxLen) const {
  // Sources may index without a check, as StringList does, so bad indexes stop here.
  if (!items || item < 0 || item >= items->count()) return {};
  return items->itemText(item, maxLen);
}

void ListBox::newList(ListSource* source) {
  items = source;
  // Reset before setRange(), so that positions in the old list are not applied to the new one.
  focused = 0;
  topItem = 0;
  setRange(items ? items->count() : 0);
  if (range > 0) focusItem(0);
  drawView();
}

size_t ListBox::dataSize() const { return kListBoxDataSize; }

void ListBox::getData(void* rec) const {
  auto* p = static_cast<uint8_t*>(rec);
  ListSource* s = items;
  std::memcpy(p, &s, sizeof s);
  put_u16le(p + sizeof s, static_cast<uint16_t>(focused));
}

void ListBox::setData(const void* rec) {
  const auto* p = static_cast<const uint8_t*>(rec);
  ListSource* s = nullptr;
  std::memcpy(&s, p, sizeof s);
  newList(s);
  // Clamped: an index past a shorter list lands on its last item.
  focusItemNum(get_u16le(p + sizeof s));
}

// --- stored form ---

namespace {

void LoadListBox(ObjStream& s, ListBox& l) {
  // Reads the base's fields to keep the stream in step, though the list positions are then
  // discarded.
  loadListViewer(s, l);
  // The list is the program's to give; until then the box shows nothing.
  l.items = nullptr;
  l.range = 0;
  l.focused = 0;
  l.topItem = 0;
}

void StoreListBox(ObjStream& s, const ListBox& l) { storeListViewer(s, l); }

}  // namespace

void RegisterListBoxKind(StreamRegistry& r) { r.add<View, ListBox>(kListBoxKind, LoadListBox, StoreListBox); }

}  // namespace calvora::tui
