/*
 * Walks /proc/self/smaps, advises the kernel to drop the pages of the mappings that
 * DroppableWhileIdle() accepts, and then trims the heap. A mapping's header line comes before its
 * fields, so TrimIdleMemory() keeps the mapping open and decides on it only at the next header or
 * the end of the file.
 */
#include "resident/idle_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace calvora::resident {

namespace {

struct Mapping {
  uintptr_t start = 0, end = 0;
  MappingInfo info;
};

// A mapping's first line in smaps: "start-end perms offset dev inode path";
// the lines of its fields ("Name:   value kB") do not parse as one.
bool ParseHeader(const char* line, Mapping& m) {
  char perms[8] = {};
  char dev[16] = {};
  unsigned long long from = 0, to = 0, offset = 0, inode = 0;
  int pathAt = 0;
  // %n is not counted in the result, so six fields make a full header; pathAt stays 0 when the
  // scan stops earlier.
  if (std::sscanf(line, "%llx-%llx %7s %llx %15s %llu %n", &from, &to, perms, &offset, dev, &inode, &pathAt) <
          6 ||
      pathAt == 0) {
    return false;
  }
  m = Mapping{static_cast<uintptr_t>(from), static_cast<uintptr_t>(to), {}};
  m.info.writable = perms[1] == 'w';
  m.info.fileBacked = inode != 0 && line[pathAt] == '/';
  return true;
}

size_t Drop(const Mapping& m) {
  if (m.end <= m.start || !DroppableWhileIdle(m.info)) return 0;
  // Counts the whole mapping, whether or not its pages were resident.
  return ::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0 ? m.end - m.start
                                                                                          : 0;
}

}  // namespace

bool DroppableWhileIdle(const MappingInfo& m) { return !m.writable && m.fileBacked && m.anonymousKb == 0; }

size_t TrimIdleMemory() {
  size_t advised = 0;
  if (FILE* smaps = std::fopen("/proc/self/smaps", "re")) {
    char line[4096];
    Mapping m;
    bool open = false;
    while (std::fgets(line, sizeof line, smaps)) {
      Mapping next;
      if (ParseHeader(line, next)) {
        if (open) advised += Drop(m);
        m = next;
        open = true;
      } else if (open && std::strncmp(line, "Anonymous:", 10) == 0) {
        m.info.anonymousKb = std::strtoul(line + 10, nullptr, 10);
      }
    }
    // No header follows the last mapping, so it is dealt with here.
    if (open) advised += Drop(m);
    std::fclose(smaps);
  }
  ::malloc_trim(0);
  return advised;
}

}  // namespace calvora::resident
