// Terminal input bytes through the decoder and the mouse tracker. The first
// byte picks the options; later bytes are cut into reads with the clock moving
// on between them. Checks that no byte is lost or duplicated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_tracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  if (size == 0) return 0;
  KeyDecoderOptions o;
  o.utf8 = (data[0] & 1) != 0;
  o.erase_char = (data[0] & 2) ? 0x08 : 0x7F;
  o.escdelay_ms = (data[0] >> 2) & 0x3F;
  o.report_unknown = true;
  KeyDecoder d(o);
  MouseTracker mouse;
  std::string in, out;
  int64_t now = 0;
  size_t i = 1;
  while (i < size) {
    size_t len = 1 + data[i] % 16;
    now += data[i] % 7 * 10;
    ++i;
    std::string chunk(reinterpret_cast<const char*>(data + i), std::min(len, size - i));
    i += chunk.size();
    in += chunk;
    d.feed(chunk, now);
    d.flush(now + (len & 3) * 20);
    while (auto e = d.next()) {
      out += e->raw;
      if (e->event.kind != InputKind::Key && e->event.kind != InputKind::None) {
        mouse.process(e->event, now);
      }
    }
    mouse.tick(now);
  }
  d.flush(now, true);
  while (auto e = d.next()) out += e->raw;
  if (out + d.pending() != in) std::abort();
  return 0;
}
