// Opens a table from fuzzed data, index and journal files and runs a few
// operations on it, and rebuilds from fuzzed data and save files: every
// outcome must be a status code.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/temp_dir.h"
#include "store/store.h"
#include "store/table_check.h"

namespace {

using namespace calvora;

std::string g_dir;

void Put(const std::string& path, const uint8_t* p, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (n > 0) std::fwrite(p, 1, n, f);
  std::fclose(f);
}

void Exercise(TableHandle h) {
  CheckTable(h);
  const int keys = StoreKeyCount(h);
  const uint32_t rl = StoreRecordLength(h);
  std::vector<uint8_t> rec(rl < 100000 ? rl : 0);
  for (int k = 1; k <= keys && k <= 3; ++k) {
    uint32_t r = 0;
    std::string text = "m";
    StoreSeekKey(h, k, r, text);
    StoreResetCursor(h, k);
    for (int i = 0; i < 100 && StoreStepCursor(h, k, r, text).ok(); ++i) {}
    StoreLookupKey(h, k, r, "b");
    KeyStats st;
    StoreKeyInfo(h, k, st);
    StoreInsertKey(h, k, 7, "a");
    StoreInsertKey(h, k, 8, "zz");
    StoreRemoveKey(h, k, 7, "a");
  }
  // Inserting into a header that claims millions of slots would only grow a
  // sparse file for the rebuild to read: keep the runs short.
  if (!rec.empty() && StoreReadRecord(h, 0, rec).ok() && get_u32le(rec.data() + 8) < 4096) {
    uint32_t r = 0;
    StoreReadRecord(h, 1, rec);
    std::fill(rec.begin(), rec.end(), 0);
    StoreInsertRecord(h, r, rec);
    StoreFreeRecord(h, 1);
    StoreInsertRecord(h, r, rec);
  }
  CheckTable(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    static TempDir dir;  // removed at exit, after the store's end registered below
    g_dir = dir.path();
    StartStore(kPlannerReserve);
    std::atexit([] { StoreExit(); });
    StoreSetLockWait(0);
  }
  if (size < 4) return 0;
  // Layout: u16 DAT length, u16 IX length, then DAT, IX, and the rest is DIA.
  size_t dat = get_u16le(data);
  size_t ix = get_u16le(data + 2);
  const uint8_t* p = data + 4;
  size_t left = size - 4;
  if (dat > left) dat = left;
  left -= dat;
  if (ix > left) ix = left;
  left -= ix;
  const std::string name = g_dir + "/F";
  Put(name + ".DAT", p, dat);
  Put(name + ".IX", p + dat, ix);
  if (left > 0) {
    Put(name + ".DIA", p + dat + ix, left);
  } else {
    unlink((name + ".DIA").c_str());
  }
  TableHandle h = nullptr;
  if (StoreOpenTableReadOnly(h, name).ok()) {
    Exercise(h);
    StoreCloseTable(h);
  }
  if (StoreOpenTable(h, name, (size & 1) != 0).ok()) {
    Exercise(h);
    StoreCloseTable(h);
  }
  StoreCloseAll();
  if ((size & 2) != 0) {
    // The rebuild reads the data file (and a save file) slot by slot.
    if (left > 0) Put(name + ".SAV", p + dat + ix, left);
    KeyDescriptions kd;
    kd.Set(1, 4, false);
    kd.Set(2, 30, true);
    StoreRebuildTable(name, 24, 2, kd, [](std::span<const uint8_t> rec, int key) {
      return std::string(reinterpret_cast<const char*>(rec.data()) + 4 + key, key == 1 ? 3 : 40);
    });
    unlink((name + ".SAV").c_str());
    StoreCloseAll();
  }
  return 0;
}
