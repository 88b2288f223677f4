// Test fixture: a fresh current directory with the store started, and a
// TableUi that records what it was asked to show.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "records/table_ui.h"
#include "store/store.h"

namespace calvora {

// Keeps copies of the texts, since a string_view need not outlast the call. not_open[i] and
// reasons[i] belong to the same call.
class RecordingUi : public TableUi {
 public:
  void RebuildWarning(std::string_view text) override { warnings.emplace_back(text); }
  void TableNotOpen(std::string_view text, StoreStatus reason) override {
    not_open.emplace_back(text);
    reasons.push_back(reason);
  }
  std::vector<std::string> warnings;
  std::vector<std::string> not_open;
  std::vector<StoreStatus> reasons;
};

// Derived fixtures call this SetUp before opening tables and close them before this TearDown,
// which stops the store.
class TableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    // Done before StartStore, so that relative file names fall in the temporary directory.
    std::filesystem::current_path(dir_.path());
    FaultReset();
    ASSERT_TRUE(StartStore(kPlannerReserve).ok());
    SetTableUi(&ui_);
  }
  void TearDown() override {
    // Taken off while ui_ still exists, so no pointer to it is left behind. Faults are cleared
    // next, so that StopStore runs without them.
    SetTableUi(nullptr);
    FaultReset();
    StopStore();
    std::filesystem::current_path(old_dir_);
  }
  static bool Exists(const std::string& f) { return std::filesystem::exists(f); }
  static uintmax_t SizeOf(const std::string& f) { return std::filesystem::file_size(f); }

  TempDir dir_;
  std::filesystem::path old_dir_;
  RecordingUi ui_;
};

}  // namespace calvora
