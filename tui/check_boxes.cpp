/*
 * Draws and toggles independent marks, one bit of value each.
 */
#include "tui/check_boxes.h"

#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

void CheckBoxes::draw() { drawMultiBox(" [ ] ", "X"); }

void CheckBoxes::press(int item) {
  // XOR flips a single bit: item 2 turns value 1 into 5, and back. Items past 15 have no bit.
  if (item >= 0 && item < 16) value ^= static_cast<uint16_t>(1u << item);
}

// --- stored form ---

void RegisterCheckBoxesKind(StreamRegistry& r) {
  r.add<View, CheckBoxes>(
      kCheckBoxesKind, [](ObjStream& s, CheckBoxes& c) { loadCluster(s, c); },
      [](ObjStream& s, const CheckBoxes& c) { storeCluster(s, c); });
}

}  // namespace calvora::tui
