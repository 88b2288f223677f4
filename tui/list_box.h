// A list viewer over a ListSource (not owned).
// Data record (dataSize() bytes): the source pointer in native layout
// (sizeof(ListSource*) bytes) followed by the focused index as a 16-bit
// little-endian word.
#pragma once
#include "tui/list_source.h"
#include "tui/list_viewer.h"

namespace calvora::tui {

class ListBox : public ListViewer {
 public:
  ListBox() = default;
  ListBox(const Rect& bounds, int numCols, ScrollBar* vScrollBar);
  const char* kind() const override { return "ListBox"; }

  std::string getText(int item, int maxLen) const override;
  // Shows a new source (may be nullptr) and focuses item 0.
  virtual void newList(ListSource* source);
  ListSource* list() const { return items; }

  size_t dataSize() const override;
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  ListSource* items = nullptr;
};

inline constexpr size_t kListBoxDataSize = sizeof(ListSource*) + 2;

class StreamRegistry;
// Stored form (see stream_views.h): ListViewer (the list itself is the program's: not
// stored, a loaded list box shows no list until it is given one).
void RegisterListBoxKind(StreamRegistry& registry);

}  // namespace calvora::tui
