// A group of items (check boxes or radio buttons) in columns. Up/Down and
// Left/Right move between items, Space presses, an item's shortcut
// (Alt+letter, or the letter in a dialog) presses it, a click presses the
// item under the mouse.
// Data record: `value` as a 16-bit little-endian word.
// Palette (onto a dialog's 16-18 and 31): 1 normal, 2 selected, 3 shortcut,
// 4 disabled.
#pragma once
#include <string>
#include <vector>

#include "tui/view.h"

namespace calvora::tui {

class Cluster : public View {
 public:
  Cluster() = default;
  Cluster(const Rect& bounds, std::vector<std::string> items);
  const char* kind() const override { return "Cluster"; }

  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;
  size_t dataSize() const override { return 2; }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  virtual bool mark(int item) const = 0;
  virtual void press(int item) = 0;
  virtual void movedTo(int item) { (void)item; }
  // Column and row of an item (items fill columns top to bottom).
  Point itemPos(int item) const;
  int itemAt(Point local) const;  // -1 when none

  uint16_t value = 0;
  int sel = 0;                       // the item with the cursor
  std::vector<std::string> strings;  // control texts

 protected:
  void mouse(Event& event);
  void key(Event& event);
  void drawMultiBox(const char* icon, const char* marker);
  int column(int item) const;
  int row(int item) const { return size.y > 0 ? item % size.y : 0; }
};

// Stored form (see stream_views.h): View; value u16; sel i16; count u8; count texts (the base of the cluster
// kinds).

class ObjStream;
// The stored form, written and read for the kinds that extend it.
void storeCluster(ObjStream& s, const Cluster& c);
void loadCluster(ObjStream& s, Cluster& c);

}  // namespace calvora::tui
