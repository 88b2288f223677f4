#include "tui/radio_buttons.h"

#include "platform/bytes.h"

namespace calvora::tui {

void RadioButtons::draw() { drawMultiBox(" ( ) ", "\x07"); }

void RadioButtons::press(int item) { value = static_cast<uint16_t>(item); }

void RadioButtons::movedTo(int item) { value = static_cast<uint16_t>(item); }

void RadioButtons::setData(const void* rec) {
  Cluster::setData(rec);
  if (value < strings.size()) sel = value;
}

}  // namespace calvora::tui
