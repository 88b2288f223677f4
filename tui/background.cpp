/*
 * Fills a view with one repeated character, and stores that character after the view's own fields.
 */
#include "tui/background.h"

#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

Background::Background(const Rect& bounds, uint8_t pat) : View(bounds), pattern(pat) {
  // The right and bottom edges follow the owner's, so the fill still covers it after a resize.
  growMode = gfGrowHiX | gfGrowHiY;
}

void Background::draw() {
  DrawBuffer b(size.x);
  b.moveChar(0, pattern, mapColor(1), size.x);
  // One row is built and written to all size.y rows.
  writeLine(0, 0, size.x, size.y, b);
}

const Palette* Background::getPalette() const {
  static const Palette p = {1};
  return &p;
}

// --- stored form ---

namespace {

void LoadBackground(ObjStream& s, Background& b) {
  loadView(s, b);
  b.pattern = s.getU8();
}

void StoreBackground(ObjStream& s, const Background& b) {
  storeView(s, b);
  s.putU8(b.pattern);
}

}  // namespace

void RegisterBackgroundKind(StreamRegistry& r) {
  r.add<View, Background>(kBackgroundKind, LoadBackground, StoreBackground);
}

}  // namespace calvora::tui
