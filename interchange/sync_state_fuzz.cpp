// The sync state reader on any bytes; a state it accepts must write back to
// the same text and read again to the same state. Input: a CALVORA.SYN.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interchange/sync_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora::interchange;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SyncState state;
  std::string why;
  if (!SyncState::Parse(text, state, why)) return 0;
  SyncState again;
  if (!SyncState::Parse(state.Serialize(), again, why) || !(again.collections == state.collections)) abort();
  return 0;
}
