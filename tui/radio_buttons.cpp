/*
 * Keeps the chosen item's index in value, which mark() compares with each item. Pressing an item
 * and moving the cursor onto it both set value, so the two choose alike.
 */
#include "tui/radio_buttons.h"

#include "platform/bytes.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

void RadioButtons::draw() { drawMultiBox(" ( ) ", "\x07"); }

void RadioButtons::press(int item) { value = static_cast<uint16_t>(item); }

void RadioButtons::movedTo(int item) { value = static_cast<uint16_t>(item); }

void RadioButtons::setData(const void* rec) {
  Cluster::setData(rec);
  // An index past the last item leaves the cursor where it was.
  if (value < strings.size()) sel = value;
}

// --- stored form ---

void RegisterRadioButtonsKind(StreamRegistry& r) {
  r.add<View, RadioButtons>(
      kRadioButtonsKind, [](ObjStream& s, RadioButtons& c) { loadCluster(s, c); },
      [](ObjStream& s, const RadioButtons& c) { storeCluster(s, c); });
}

}  // namespace calvora::tui
