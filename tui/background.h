// The desktop's background: the whole area filled with one character.
// Palette: 1 entry, onto the application's entry 1.
#pragma once
#include "tui/view.h"

namespace calvora::tui {

class Background : public View {
 public:
  Background() = default;
  Background(const Rect& bounds, uint8_t pattern);
  const char* kind() const override { return "Background"; }
  void draw() override;
  const Palette* getPalette() const override;
  uint8_t pattern = 0xB0;  // CP437 light shade
};

class StreamRegistry;
// Stored form (see stream_views.h): View; pattern u8.
void RegisterBackgroundKind(StreamRegistry& registry);

}  // namespace calvora::tui
