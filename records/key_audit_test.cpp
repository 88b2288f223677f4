/*
 * Checks the audit's exact fault lines on a NAMES table. Each case fills a new table with three
 * agreeing names, damages it through store calls that change a record or a key alone, and compares
 * the whole list, so an extra line fails too.
 */
#include "records/key_audit.h"

#include <gtest/gtest.h>

#include <functional>

#include "records/data_set.h"
#include "records/name_record.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"

namespace calvora {
namespace {

class KeyAuditTest : public TableFixture {
 protected:
  // Three names, records 1 to 3.
  void Fill(TableHandle h) {
    // Record 2, for example, gets the keys "CMP2" and "CMPSORT2", which the cases below name.
    for (int i = 1; i <= 3; ++i) {
      NameRecord r = NameRecord::Blank("CMP" + std::to_string(i));
      r.SetSortName("SORT" + std::to_string(i));
      uint32_t no = 0;
      ASSERT_TRUE(InsertWithKeys(h, TableId::Names, r.bytes(), no).ok());
    }
  }
};

TEST_F(KeyAuditTest, FindsEveryDisagreementOfRecordsAndKeys) {
  struct Case {
    const char* name;
    std::function<void(TableHandle)> damage;
    std::vector<std::string> faults;
  } cases[] = {
      {"sound", [](TableHandle) {}, {}},
      {"entry missing",
       [](TableHandle h) { ASSERT_TRUE(StoreRemoveKey(h, 2, 2, "CMPSORT2").ok()); },
       {"record 2: key 2 lacks its entry \"CMPSORT2\""}},
      {"entry not the record's",
       [](TableHandle h) { ASSERT_TRUE(StoreInsertKey(h, 2, 1, "CMPOLD").ok()); },
       {"key 2: entry \"CMPOLD\" for record 1, which is not the record's key"}},
      {"entry of a freed record",
       [](TableHandle h) {
         // With its key 1 entry gone first, the freed record leaves just the key 2 entry to
         // report.
         ASSERT_TRUE(StoreRemoveKey(h, 1, 3, "CMP3").ok());
         ASSERT_TRUE(StoreFreeRecord(h, 3).ok());
       },
       {"key 2: entry \"CMPSORT3\" for record 3, which is free"}},
      {"entry of no record",
       [](TableHandle h) { ASSERT_TRUE(StoreInsertKey(h, 2, 99, "CMPSORT9").ok()); },
       {"key 2: entry \"CMPSORT9\" for record 99, which does not exist"}},
      {"two records with one stamp",
       [](TableHandle h) {
         NameRecord twin = NameRecord::Blank("CMP1");
         uint32_t no = 0;
         ASSERT_TRUE(StoreInsertRecord(h, no, twin.bytes()).ok());
         // The twin has no sort name, so its key 2 is "CMP". Adding that entry leaves the shared
         // stamp as the sole fault, since its missing key 1 entry is covered by it.
         ASSERT_TRUE(StoreInsertKey(h, 2, no, "CMP").ok());
       },
       {"key 1: records 1 and 4 have the same text \"CMP1\", which the key admits once"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected lines name records 1 to 4, so the previous case's records must be gone.
    std::filesystem::remove("NAMES.DAT");
    TableFrame f(TableId::Names);
    ASSERT_TRUE(f.ok());
    Fill(f.handle());
    c.damage(f.handle());
    uint32_t live = 0;
    EXPECT_EQ(AuditKeys(f.handle(), TableId::Names, live), c.faults);
  }
}

}  // namespace
}  // namespace calvora
