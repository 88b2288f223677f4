// ByteCountingScreen: a headless screen that also turns every frame into
// terminal bytes as the terminal does (a diff against the previous frame,
// everything after invalidate()) and counts them, for the benchmarks.
#pragma once
#include <cstddef>
#include <string>

#include "platform/terminal/screen_renderer.h"
#include "tui/headless_screen.h"

namespace calvora::tui {

class ByteCountingScreen : public HeadlessScreen {
 public:
  using HeadlessScreen::HeadlessScreen;
  void present(const CellBuffer& cells) override;
  void invalidate() override;

  // The terminal bytes of the last frame presented.
  size_t lastBytes = 0;

 private:
  CellBuffer last_;
  bool have_ = false;
  CursorState cursor_;
  RenderOptions options_;
  std::string out_;
};

}  // namespace calvora::tui
