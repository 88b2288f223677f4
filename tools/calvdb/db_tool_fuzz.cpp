// calvdb's readers on damaged tables: check, dump and stats of a table whose
// data, index and journal files are the fuzzer's bytes, and the key builders
// and record dump over its slots. Input: byte 0 picks
// the table; bytes 1-2 and 3-4 (little-endian) are the lengths of the data
// and index files that follow; the rest is the journal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/temp_dir.h"
#include "records/key_text.h"
#include "records/record_dump.h"
#include "records/table_def.h"
#include "store/store.h"
#include "tools/calvdb/db_tool.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* p, size_t n) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

// The tables live in a private directory, entered only while an input runs
// (the fuzzer's own paths are relative to where it started).
std::filesystem::path WorkDir() {
  static calvora::TempDir dir;  // removed at exit
  return dir.path();
}

bool Setup() {
  calvora::StoreSetLockWait(0);
  return calvora::StartStore(calvora::kPlannerReserve).ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = Setup();
  if (!started || size < 5) return 0;
  calvora::TableId id = *calvora::TableOfNumber(1 + data[0] % calvora::kTableCount);
  size_t dat = calvora::get_u16le(data + 1);
  size_t ix = calvora::get_u16le(data + 3);
  data += 5;
  size -= 5;
  if (dat > size) dat = size;
  if (ix > size - dat) ix = size - dat;
  std::string name = calvora::TableName(id);
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(WorkDir());
  WriteFile(name + ".DAT", data, dat);
  WriteFile(name + ".IX", data + dat, ix);
  WriteFile(name + ".DIA", data + dat + ix, size - dat - ix);
  // The key builders and the dump of every whole slot, as a rebuild and
  // calvdb would meet them.
  const calvora::TableDef& def = calvora::TableDefOf(id);
  for (size_t at = 0; at + def.record_length <= dat; at += def.record_length) {
    std::span<const uint8_t> slot(data + at, def.record_length);
    for (int k = 1; k <= def.key_count; ++k) {
      if (calvora::BuildTableKey(id, slot, k).size() > calvora::kKeyTextMax) std::abort();
    }
    calvora::DumpFields(id, slot);
  }
  std::ostringstream out, err;
  for (const char* command : {"check", "dump", "stats"}) {
    calvora::RunDbCommand({command, name}, out, err);
    // check's fault lines are plain ASCII, one fault a line, whatever the bytes.
    if (command == std::string_view("check")) {
      for (char c : out.str()) {
        if (c != '\n' && (c < ' ' || c > '~')) std::abort();
      }
    }
  }
  calvora::StoreCloseAll();
  for (const char* ext : {".DAT", ".IX", ".DIA"}) std::filesystem::remove(name + ext);
  std::filesystem::current_path(home);
  return 0;
}
