// Test helpers shared by the store's tests (header only, not in the library).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "store/crash_testing.h"
#include "store/store.h"
#include "store/table_check.h"

namespace calvora::testing {

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A record of `length` bytes with the link zero and `tag` written after it.
inline std::vector<uint8_t> Record(uint32_t length, const std::string& tag) {
  std::vector<uint8_t> r(length, 0);
  for (size_t i = 0; i < tag.size() && 4 + i < length; ++i) r[4 + i] = static_cast<uint8_t>(tag[i]);
  return r;
}

// Every test runs in a fresh temporary directory with the store started.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    FaultReset();
    StoreSetLockWait(10000);
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
  }
  void TearDown() override {
    FaultReset();
    StoreExit();
  }
  std::string Path(const std::string& file) const { return dir_ + "/" + file; }
  std::string Name(const std::string& table = "T") const { return dir_ + "/" + table; }

  // Creates and opens a table with the given keys {length, equal allowed}.
  TableHandle Make(uint32_t rl, std::vector<std::pair<int, bool>> keys, bool journal = true,
                   const std::string& table = "T") {
    KeyDescriptions kd;
    for (size_t i = 0; i < keys.size(); ++i) kd.Set(static_cast<int>(i) + 1, keys[i].first, keys[i].second);
    EXPECT_TRUE(StoreCreateTable(Name(table), rl, static_cast<int>(keys.size()), kd).ok());
    TableHandle h = nullptr;
    EXPECT_TRUE(StoreOpenTable(h, Name(table), journal).ok()) << StoreError;
    return h;
  }

  static void ExpectSound(TableHandle h) {
    const std::vector<std::string> faults = CheckTable(h);
    for (const auto& f : faults) ADD_FAILURE() << f;
  }

  // All entries of a key in order as (text, record).
  static std::vector<std::pair<std::string, uint32_t>> Entries(TableHandle h, int key) {
    std::vector<std::pair<std::string, uint32_t>> out;
    StoreResetCursor(h, key);
    uint32_t r = 0;
    std::string text;
    while (StoreStepCursor(h, key, r, text).ok()) out.emplace_back(text, r);
    return out;
  }

  TempDir temp_;  // removed with its contents when the test ends
  std::string dir_;
};

}  // namespace calvora::testing
