#include "datetime/datetime.h"
#include "datetime/picture_fuzz_input.h"

using namespace calvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureFuzzInput in = SplitPictureFuzzInput(data, size);
  DayNumber n = ParseDate(in.picture, in.text);
  FuzzCheck(n == NoDate || (n >= 0 && n <= kLastDay));
  FuzzCheck(FormatDate(in.picture, n).size() == CutSize(in.picture));
  if (n != NoDate) {
    // A parsed day reads back from its own text through a full picture.
    FuzzCheck(ParseDate("dd/mm/yyyy", FormatDate("dd/mm/yyyy", n)) == n);
  }
  return 0;
}
