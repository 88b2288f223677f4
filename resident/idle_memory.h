// What a host waiting on its terminal gives back to the system: the pages it
// does not need until the next burst of output or the next pop-up.
//
// - Unmodified pages of read-only file mappings (the program's code and
//   constants): dropped from the process, read again from the page cache
//   on the next touch. A mapping holding any private (copied) page keeps
//   all of them: its contents differ from the file.
// - The free memory of every heap arena (malloc_trim).
#pragma once
#include <cstddef>
#include <string_view>

namespace calvora::resident {

// What TrimIdleMemory would look at in one mapping of /proc/self/smaps.
struct MappingInfo {
  bool writable = false;
  bool fileBacked = false;  // an inode and a path that is no "[name]"
  size_t anonymousKb = 0;
};
// True when the mapping's pages can be dropped without changing a byte.
bool DroppableWhileIdle(const MappingInfo& m);

// Gives the pages above back; the number of bytes of mappings advised.
size_t TrimIdleMemory();

}  // namespace calvora::resident
