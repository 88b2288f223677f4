/*
 * Checks ParseTime's range and round trip, and FormatTime's length, on arbitrary input.
 */
#include "datetime/datetime.h"
#include "datetime/picture_fuzz_input.h"

using namespace calvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureFuzzInput in = SplitPictureFuzzInput(data, size);
  DaySeconds t = ParseTime(in.picture, in.text);
  FuzzCheck(t == NoTime || (t >= 0 && t < kSecondsPerDay));
  FuzzCheck(FormatTime(in.picture, t).size() == CutSize(in.picture));
  if (t != NoTime) {
    // The picture needs its seconds field, because an absent one would read as 0.
    FuzzCheck(ParseTime("hh:mm:ss te", FormatTime("hh:mm:ss te", t)) == t);
  }
  return 0;
}
