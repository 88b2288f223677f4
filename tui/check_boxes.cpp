#include "tui/check_boxes.h"

namespace calvora::tui {

void CheckBoxes::draw() { drawMultiBox(" [ ] ", "X"); }

void CheckBoxes::press(int item) {
  if (item >= 0 && item < 16) value ^= static_cast<uint16_t>(1u << item);
}

}  // namespace calvora::tui
