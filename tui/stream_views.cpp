/*
 * Shared primitives of the view loaders and writers: values pass straight through the ObjStream,
 * and a bad one is reported with fail() while the function still returns.
 */
#include "tui/stream_views.h"

namespace calvora::tui {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool checkStored(ObjStream& s, bool good) {
  if (!good) s.fail(stError, siBadValue);
  return good;
}

void putPoint(ObjStream& s, Point p) {
  s.putI16(static_cast<int16_t>(p.x));
  s.putI16(static_cast<int16_t>(p.y));
}

Point getPoint(ObjStream& s) {
  int x = s.getI16();
  int y = s.getI16();
  return {x, y};
}

bool pointIn(Point p, int lo, int hi) { return inRange(p.x, lo, hi) && inRange(p.y, lo, hi); }

std::string readTextAtMost(ObjStream& s, size_t max) {
  std::string t = s.readText();
  // An overlong text is still returned; the caller must look at the stream status.
  checkStored(s, t.size() <= max);
  return t;
}

std::string readLongText(ObjStream& s) {
  size_t n = s.getU16();
  auto bytes = s.bytes().readBytes(n);
  return std::string(bytes.begin(), bytes.end());
}

void writeLongText(ObjStream& s, const std::string& text) {
  // Tested before anything is written: a size of 65536 would be cast to 0.
  if (text.size() > 65535) {
    s.fail(stWriteError, siTextTooLong);
    return;
  }
  s.putU16(static_cast<uint16_t>(text.size()));
  s.bytes().write(text.data(), text.size());
}

}  // namespace calvora::tui
