// A SQLite VFS over the default one that counts forced writes: every xSync
// of a file, and every directory SQLite opens to force a directory entry
// (the unix VFS syncs the directory after creating a journal, which no xSync
// shows). Registered once per process under the name "counting".
#pragma once
#include <cstdint>

namespace calvora::bench {

class SyncCountingVfs {
 public:
  static constexpr const char* kName = "counting";

  // Registers the VFS (not as the default). False when SQLite refuses.
  static bool Register();
  // Forced writes since the start of the process.
  static uint64_t Syncs();
};

}  // namespace calvora::bench
