/*
 * Feeds arbitrary pictures and texts to ParseHMS and checks ParseTime and FormatTime against it.
 */
#include "datetime/datetime.h"
#include "datetime/picture_fuzz_input.h"

using namespace calvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureFuzzInput in = SplitPictureFuzzInput(data, size);
  int hours = 0, minutes = 0, seconds = 0;
  bool valid = ParseHMS(in.picture, in.text, &hours, &minutes, &seconds);
  // One direction only, as a wrong am/pm mark refuses even a valid time.
  FuzzCheck(!valid || TimeIsValid(hours, minutes, seconds));
  DaySeconds t = ParseTime(in.picture, in.text);
  FuzzCheck(t == (valid ? SecondsOf(hours, minutes, seconds) : NoTime));
  FuzzCheck(FormatTime(in.picture, t).size() == CutSize(in.picture));
  return 0;
}
