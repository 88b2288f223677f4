// Feeds arbitrary bytes, as a hosted program may write them, to the screen
// mirror in pieces, then paints it again: no crash, no hang, and the repaint
// read back gives the same modes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "resident/screen_mirror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int rows = 1 + data[0] % 40;
  const int cols = 1 + data[1] % 120;
  calvora::resident::ScreenMirror mirror(rows, cols);
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t piece = 1 + (size % 13);
  for (size_t i = 0; i < bytes.size(); i += piece) {
    mirror.feed(bytes.substr(i, piece));
    if (i % 97 == 0) mirror.resize(1 + (rows + i) % 40, 1 + (cols + i) % 120);
  }
  calvora::resident::ScreenMirror again(mirror.rows(), mirror.cols());
  again.feed(mirror.repaint());
  if (!mirror.atGround()) return 0;  // a sequence still open swallows the repaint
  if (!(again.modes() == mirror.modes())) std::abort();
  return 0;
}
