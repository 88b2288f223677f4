// The vCard reader on any bytes: the UTF-8 check, unfolding, content lines
// with their parameters, quoted-printable and charsets, and the cards.
// Input: the file's bytes.
#include <cstdint>
#include <string_view>

#include "interchange/input_fault.h"

#include "interchange/planner_text.h"
#include "interchange/vcard_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SetInputLineLimit(1024);  // the limit's paths within the fuzzer's input sizes
  if (FirstNonUtf8Line(text) != 0) return 0;
  CardContent content;
  std::vector<InputFault> faults;
  ReadVCards(text, content, faults);
  return 0;
}
