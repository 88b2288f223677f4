/*
 * Tests the rule for droppable mappings on its own, then TrimIdleMemory() on real ones. One
 * temporary file is mapped twice: one mapping is only read, the other is changed and then made
 * read-only. The resident size from smaps and the bytes read back show what was dropped and what
 * was kept.
 */
#include "resident/idle_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/temp_dir.h"

namespace calvora::resident {
namespace {

TEST(IdleMemoryTest, OnlyUnchangedPagesOfReadOnlyFilesAreDropped) {
  struct Case {
    MappingInfo m;
    bool droppable;
  } cases[] = {
      {{false, true, 0}, true},    // code, constants
      {{true, true, 0}, false},    // data of the program
      {{false, false, 0}, false},  // anonymous, stack, [vdso]
      {{false, true, 4}, false},   // read-only again after a write (relocations)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DroppableWhileIdle(c.m), c.droppable)
        << c.m.writable << c.m.fileBacked << " anonymous " << c.m.anonymousKb;
  }
}

// The resident kB of the mapping that starts at `at`.
long RssKb(const void* at) {
  char head[32];
  std::snprintf(head, sizeof head, "%lx-", reinterpret_cast<unsigned long>(at));
  std::ifstream smaps("/proc/self/smaps");
  bool ours = false;
  for (std::string line; std::getline(smaps, line);) {
    // A header has a dash and no " kB"; the VmFlags line is ruled out by name. Each header sets
    // ours anew, so an Rss line counts only for its own mapping.
    if (line.find('-') != std::string::npos && line.find(" kB") == std::string::npos &&
        line.rfind("VmFlags", 0) != 0) {
      ours = line.rfind(head, 0) == 0;
    }
    if (ours && line.rfind("Rss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return -1;
}

// A 256 kB file whose byte at offset i is 'a' + i % 26, so a byte read back can be checked from
// its offset alone. The mappings are private: a write to one reaches neither the file nor the
// other.
struct MappedFile {
  static constexpr size_t kSize = 256 * 1024;
  TempDir dir;
  int fd = -1;
  MappedFile() {
    const std::string path = dir / "pages";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    std::string bytes(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(::write(fd, bytes.data(), kSize), static_cast<ssize_t>(kSize));
  }
  ~MappedFile() { ::close(fd); }
  char* map(int prot) {
    void* p = ::mmap(nullptr, kSize, prot, MAP_PRIVATE, fd, 0);
    EXPECT_NE(p, MAP_FAILED);
    return static_cast<char*>(p);
  }
};

// Touched code-like pages go and come back the same; a read-only mapping
// that holds a changed page keeps it.
TEST(IdleMemoryTest, TrimDropsCleanFilePagesAndKeepsEveryChangedByte) {
  MappedFile file;
  char* clean = file.map(PROT_READ);
  unsigned sum = 0;
  for (size_t i = 0; i < MappedFile::kSize; i += 4096) sum += static_cast<unsigned char>(clean[i]);
  EXPECT_GT(sum, 0u);
  char* changed = file.map(PROT_READ | PROT_WRITE);
  // Offset 5000 lies in the second 4096-byte page, which becomes a private copy; that gives the
  // mapping a nonzero Anonymous count.
  std::memcpy(changed + 5000, "changed", 7);
  ASSERT_EQ(::mprotect(changed, MappedFile::kSize, PROT_READ), 0);
  ASSERT_EQ(RssKb(clean), static_cast<long>(MappedFile::kSize / 1024));

  // At least this much, because other mappings of the process may be advised as well.
  EXPECT_GE(TrimIdleMemory(), MappedFile::kSize);
  EXPECT_EQ(RssKb(clean), 0) << "the clean pages are no longer resident";
  EXPECT_EQ(clean[4096 * 3 + 7], static_cast<char>('a' + (4096 * 3 + 7) % 26));
  EXPECT_EQ(std::string(changed + 5000, 7), "changed");
  EXPECT_EQ(changed[5007], static_cast<char>('a' + 5007 % 26));
  ::munmap(clean, MappedFile::kSize);
  ::munmap(changed, MappedFile::kSize);
}

}  // namespace
}  // namespace calvora::resident
