// store_bench: the record store against SQLite on the same APPTS rows, in one
// run, in a fresh directory. Prints one table and exits 0 whatever the
// figures; a failed operation shows in the table instead of a figure.
//
// Options: --rows=N (default 100000), --reps=N (default 3), and the
// --benchmark_* flags of Google Benchmark. CALVORA_BENCH_DIR picks the disk
// (default $TMPDIR, else /tmp); a RAM file system makes the fsync figures
// meaningless and is reported.
#include <benchmark/benchmark.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "bench/bench_run.h"
#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "store/store.h"

namespace {

using calvora::bench::Options;

bool ParseOptions(int argc, char** argv, Options& opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    char* end = nullptr;
    if (a.rfind("--rows=", 0) == 0) {
      const unsigned long v = std::strtoul(a.c_str() + 7, &end, 10);
      if (*end != '\0' || v < 100 || v > 10'000'000) return false;
      opt.rows = static_cast<uint32_t>(v);
    } else if (a.rfind("--reps=", 0) == 0) {
      const unsigned long v = std::strtoul(a.c_str() + 7, &end, 10);
      if (*end != '\0' || v < 1 || v > 100) return false;
      opt.reps = static_cast<int>(v);
    } else {
      return false;
    }
  }
  return true;
}

// The file system of `dir`, named when it keeps data in memory only.
std::string FileSystemNote(const std::string& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return "file system unknown";
  constexpr long kTmpfs = 0x01021994, kRamfs = static_cast<long>(0x858458f6);
  if (fs.f_type == kTmpfs || fs.f_type == kRamfs) {
    return "WARNING: a RAM file system; fsync costs nothing here, set CALVORA_BENCH_DIR";
  }
  return "file system type 0x" + [&] {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(fs.f_type));
    return std::string(buf);
  }();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace calvora;
  benchmark::Initialize(&argc, argv);
  Options opt;
  if (!ParseOptions(argc, argv, opt)) {
    std::cerr << "usage: store_bench [--rows=N] [--reps=N] [--benchmark_* flags]\n";
    return 2;
  }
  if (const char* dir = std::getenv("CALVORA_BENCH_DIR"); dir && *dir) ::setenv("TMPDIR", dir, 1);
  std::optional<TempDir> tmp;
  try {
    tmp.emplace();
  } catch (const std::exception& e) {
    const char* base = std::getenv("TMPDIR");
    std::cerr << "store_bench: cannot make a temporary directory under " << (base && *base ? base : "/tmp")
              << ": " << e.what() << "\n";
    return 0;
  }
  const std::filesystem::path home = std::filesystem::current_path();
  if (::chdir(tmp->path().c_str()) != 0) {
    std::cerr << "store_bench: cannot enter " << tmp->path() << "\n";
    return 0;
  }
  std::cout << "directory " << tmp->path() << " (" << FileSystemNote(tmp->path()) << ")\n";
  if (!StartStore(kPlannerReserve).ok()) {
    std::cerr << "store_bench: StartStore failed with StoreError " << StoreError << "\n";
  } else {
    FaultReset();
    bench::BenchRun run(opt);
    run.DurablePhase();
    run.BulkPhase();
    run.Checks();
    run.ReadPhase();
    run.RebuildPhase();
    run.WideCachePhase();
    run.Report();
    StopStore();
  }
  std::error_code ec;
  std::filesystem::current_path(home, ec);
  return 0;
}
