// The telephone types reader on any bytes; what it keeps must write back to
// a text that reads again, without a fault, to the same book. Input: a
// CALVORA.TEL.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/tel_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TelTypes book;
  std::vector<std::string> faults;
  TelTypes::Parse(text, book, faults);
  TelTypes again;
  faults.clear();
  if (!TelTypes::Parse(book.Serialize(), again, faults) || !(again == book)) abort();
  return 0;
}
