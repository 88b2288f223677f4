/*
 * Drives the B-tree through the store's table calls on real files and judges it by status codes,
 * returned entries, the counters from StoreKeyInfo and the bytes of T.IX. Tests that read T.IX
 * flush or close the table first, so that the file holds the pages as they stand. Several tests
 * work right at the page limits of 31 and 62 items, where one insert or removal has a known effect
 * on the counts. The larger ones remove thousands of entries down to an empty key and call
 * ExpectSound along the way.
 */
#include <set>

#include "platform/bytes.h"
#include "store/store_testing.h"

namespace calvora {
namespace {

using testing::ReadFileBytes;
using testing::Record;

class BTreeTest : public testing::StoreTest {};

// Zero padding makes byte order agree with numeric order up to 99999: 9 gives "k00009", which
// sorts before "k00010". Every such text is 6 bytes long, so a key needs a length of at least 6.
std::string Text(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "k%05d", i);
  return buf;
}

TEST_F(BTreeTest, EmptyKey) {
  TableHandle h = Make(30, {{10, false}});
  uint32_t r = 0;
  std::string text = "a";
  EXPECT_EQ(StoreLookupKey(h, 1, r, "a").code(), kErrLookupNotFound);
  EXPECT_EQ(StoreSeekKey(h, 1, r, text).code(), kErrSeekNotFound);
  StoreResetCursor(h, 1);
  EXPECT_EQ(StoreStepCursor(h, 1, r, text).code(), kErrStepEnd);
  // The table has a single key, so 2 and 0 lie just outside the valid key numbers. The text two
  // lines on has 11 characters against a key length of 10.
  EXPECT_EQ(StoreInsertKey(h, 2, 1, "a").code(), kErrBadKeyNumber);
  EXPECT_EQ(StoreInsertKey(h, 0, 1, "a").code(), kErrBadKeyNumber);
  EXPECT_EQ(StoreInsertKey(h, 1, 1, "01234567890").code(), kErrKeyTooLong);
  StoreCloseTable(h);
}

TEST_F(BTreeTest, SixtyThirdEntrySplitsTheRoot) {
  TableHandle h = Make(30, {{8, false}});
  for (int i = 1; i <= 62; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i, Text(i)).ok());
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.pages_taken, 1u);
  EXPECT_EQ(st.depth, 1);
  // The full root has no room for a 63rd item: 31 items stay in page 1, 31 go to page 2, and the
  // middle one moves up into a new root, page 3.
  ASSERT_TRUE(StoreInsertKey(h, 1, 63, Text(63)).ok());
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.pages_taken, 3u);
  EXPECT_EQ(st.root, 3u);
  EXPECT_EQ(st.depth, 2);
  EXPECT_EQ(st.entries, 63u);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  // Page 3 on disk: 1 item (the 32nd entry), first child 1, its child 2.
  const std::vector<uint8_t> ix = ReadFileBytes(Path("T.IX"));
  // This is the page size for key length 8, 1060 bytes. With one key a row is a single page, so
  // page n begins at n * 1060.
  const uint32_t row = 62 * 8 + 564;
  const uint8_t* root = ix.data() + 3 * row;
  EXPECT_EQ(get_u16le(root), 1);
  EXPECT_EQ(get_u32le(root + 2), 1u);
  EXPECT_EQ(get_u32le(root + 6), 32u);
  EXPECT_EQ(get_u32le(root + 10), 2u);
  EXPECT_EQ(root[14], 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root + 15), 6), Text(32));
  EXPECT_EQ(get_u16le(ix.data() + row), 31);
  EXPECT_EQ(get_u16le(ix.data() + 2 * row), 31);
}

// Item counts of the pages of a two-level key, root first.
std::vector<int> Counts(const std::string& ix_path, uint32_t row, uint32_t root) {
  const std::vector<uint8_t> ix = ReadFileBytes(ix_path);
  const uint8_t* r = ix.data() + root * row;
  std::vector<int> out{get_u16le(r)};
  for (int i = 0; i <= get_u16le(r); ++i) {
    // The stride 17 is 8 text bytes plus 9 fixed ones, so this helper fits only a key of length 8.
    // Item i's child lies 4 bytes into the item, after its record number.
    const uint32_t child = i == 0 ? get_u32le(r + 2) : get_u32le(r + 6 + (i - 1) * 17 + 4);
    out.push_back(get_u16le(ix.data() + child * row));
  }
  return out;
}

TEST_F(BTreeTest, RedistributionAndBorrowingCounts) {
  TableHandle h = Make(30, {{8, false}}, /*journal=*/false);
  const uint32_t row = 62 * 8 + 564;
  // The split leaves 31 items in page 1 (0 to 60), 62 in the root and 31 in page 2 (64 to 124).
  // The next loop adds 31 greater texts, which fill page 2 to its limit.
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i + 1, Text(i * 2)).ok());
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, 100 + i, Text(200 + i)).ok());
  ASSERT_TRUE(StoreFlushTable(h).ok());
  EXPECT_EQ(Counts(Path("T.IX"), row, 3), (std::vector<int>{1, 31, 62}));
  // The full right leaf moves items to its left sibling: ceil(94/2), floor(94/2).
  ASSERT_TRUE(StoreInsertKey(h, 1, 999, Text(300)).ok());
  ASSERT_TRUE(StoreFlushTable(h).ok());
  EXPECT_EQ(Counts(Path("T.IX"), row, 3), (std::vector<int>{1, 47, 47}));
  ExpectSound(h);
  // Removing from a leaf left with 30 borrows floor((47-30)/2) = 8 from the right.
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(i * 2)).ok());
  ASSERT_TRUE(StoreFlushTable(h).ok());
  // Sixteen removals bring the left leaf from 47 to 31, which is still allowed. The seventeenth
  // leaves 30, so 8 items move over: 30 + 8 = 38 and 47 - 8 = 39.
  EXPECT_EQ(Counts(Path("T.IX"), row, 3), (std::vector<int>{1, 38, 39}));
  ExpectSound(h);
  StoreCloseTable(h);
}

TEST_F(BTreeTest, EqualKeysOrderByRecordNumber) {
  TableHandle h = Make(30, {{4, true}, {4, false}});
  for (uint32_t r : {5u, 2u, 9u}) ASSERT_TRUE(StoreInsertKey(h, 1, r, "A").ok());
  using E = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(Entries(h, 1), (E{{"A", 2}, {"A", 5}, {"A", 9}}));
  uint32_t r = 0;
  // With several equal texts the lookup gives the first in entry order, which is the lowest record
  // number, not the first one inserted.
  ASSERT_TRUE(StoreLookupKey(h, 1, r, "A").ok());
  EXPECT_EQ(r, 2u);
  // Even where equal keys are allowed, the pair of text and record number must be unique.
  EXPECT_EQ(StoreInsertKey(h, 1, 5, "A").code(), kErrDuplicateKey);
  // Without equal keys: one text once; removal ignores the record number.
  ASSERT_TRUE(StoreInsertKey(h, 2, 1, "B").ok());
  EXPECT_EQ(StoreInsertKey(h, 2, 2, "B").code(), kErrDuplicateKey);
  ASSERT_TRUE(StoreRemoveKey(h, 2, 77, "B").ok());
  EXPECT_EQ(StoreRemoveKey(h, 2, 1, "B").code(), kErrRemoveNotFound);
  // With equal keys the record number takes part in the match, so "A" with record 3 is not found
  // although three other "A" entries exist.
  EXPECT_EQ(StoreRemoveKey(h, 1, 3, "A").code(), kErrRemoveNotFound);
  ExpectSound(h);
  StoreCloseTable(h);
}

TEST_F(BTreeTest, SeekStepAndPrefixOrder) {
  TableHandle h = Make(30, {{10, false}});
  // The texts go in out of order. The empty text must come first, and "C\x80" must follow "C" and
  // "C\x7f", which holds only if bytes compare as unsigned values.
  const std::vector<std::pair<std::string, uint32_t>> in = {{"B", 1}, {"AB", 2},    {"A", 3},
                                                            {"", 4},  {"C\x80", 5}, {"C", 6}};
  for (const auto& [t, r] : in) ASSERT_TRUE(StoreInsertKey(h, 1, r, t).ok());
  using E = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(Entries(h, 1), (E{{"", 4}, {"A", 3}, {"AB", 2}, {"B", 1}, {"C", 6}, {"C\x80", 5}}));
  // A seek lands on the first entry not below the text and returns that entry's text and record.
  // When there is none, both arguments keep their values, as with "D". An empty next means that
  // the following step must report the end.
  struct Case {
    std::string seek;
    uint16_t code;
    std::string text;
    uint32_t record;
    std::string next;
  } cases[] = {{"AA", 0, "AB", 2, "B"},
               {"A", 0, "A", 3, "AB"},
               {"C\x7f", 0, "C\x80", 5, ""},
               {"D", kErrSeekNotFound, "D", 0, ""}};
  for (const Case& c : cases) {
    std::string text = c.seek;
    uint32_t r = 0;
    EXPECT_EQ(StoreSeekKey(h, 1, r, text).code(), c.code) << c.seek;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(r, c.record);
    if (c.code != 0 && c.next.empty()) continue;
    const uint16_t step = StoreStepCursor(h, 1, r, text).code();
    if (c.next.empty()) {
      EXPECT_EQ(step, kErrStepEnd);
    } else {
      EXPECT_EQ(text, c.next);
    }
  }
  StoreCloseTable(h);
}

TEST_F(BTreeTest, StepRepositionsAfterAChange) {
  TableHandle h = Make(30, {{8, false}}, /*journal=*/false);
  for (int i = 0; i < 200; i += 2) ASSERT_TRUE(StoreInsertKey(h, 1, i + 1, Text(i)).ok());
  std::string text = Text(50);
  uint32_t r = 0;
  ASSERT_TRUE(StoreSeekKey(h, 1, r, text).ok());
  // The insert alters the tree under the cursor, so the step has to find its place again from the
  // text it is given, 50, and must then see the new 51.
  ASSERT_TRUE(StoreInsertKey(h, 1, 999, Text(51)).ok());  // right after the cursor
  ASSERT_TRUE(StoreStepCursor(h, 1, r, text).ok());
  EXPECT_EQ(text, Text(51));
  // Now the entry that would come next is removed; the step from 51 has to pass over the gap to
  // 54.
  ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(52)).ok());
  ASSERT_TRUE(StoreStepCursor(h, 1, r, text).ok());
  EXPECT_EQ(text, Text(54));
  ExpectSound(h);
  StoreCloseTable(h);
}

TEST_F(BTreeTest, RemovingTheLastEntryFreesTheRootForReuse) {
  TableHandle h = Make(30, {{5, false}});
  ASSERT_TRUE(StoreInsertKey(h, 1, 1, "x").ok());
  ASSERT_TRUE(StoreRemoveKey(h, 1, 1, "x").ok());
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.root, 0u);
  EXPECT_EQ(st.free_pages, 1u);
  ExpectSound(h);
  // The freed page 1 is taken from the free chain before the file grows, so pages_taken stays at
  // 1.
  ASSERT_TRUE(StoreInsertKey(h, 1, 2, "y").ok());
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.root, 1u);
  EXPECT_EQ(st.free_pages, 0u);
  EXPECT_EQ(st.pages_taken, 1u);
  StoreCloseTable(h);
}

TEST_F(BTreeTest, RowLayoutOfTwoKeys) {
  TableHandle h = Make(30, {{16, false}, {30, true}});
  ASSERT_TRUE(StoreInsertKey(h, 2, 7, "second").ok());
  ASSERT_TRUE(StoreCloseTable(h).ok());
  const std::vector<uint8_t> ix = ReadFileBytes(Path("T.IX"));
  // Key 1's pages take 62 * 16 + 564 = 1556 bytes and key 2's 62 * 30 + 564 = 2424, so a row is
  // 3980. The file has the header row and one page row, although key 1 has no entries.
  ASSERT_EQ(ix.size(), 2u * 3980);
  EXPECT_EQ(get_u32le(ix.data() + 12), 1556u);
  EXPECT_EQ(get_u32le(ix.data() + 1556 + 12), 2424u);
  EXPECT_EQ(ix[1556 + 20], 1);
  EXPECT_EQ(get_u32le(ix.data() + 1556 + 16), 1u);  // key 2's root: page 1
  const uint8_t* page = ix.data() + 3980 + 1556;
  EXPECT_EQ(get_u16le(page), 1);
  EXPECT_EQ(get_u32le(page + 6), 7u);
  EXPECT_EQ(page[14], 6);
}

// Deletions of every pattern keep the tree sound: borrowing from either
// sibling, merging, and collapsing the root.
TEST_F(BTreeTest, RemovalBorrowsAndMerges) {
  for (int order = 0; order < 3; ++order) {
    TableHandle h = Make(30, {{6, false}}, /*journal=*/false);
    const int n = 2000;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(StoreInsertKey(h, 1, i + 1, Text(i)).ok());
    ExpectSound(h);
    std::set<int> left;
    for (int i = 0; i < n; ++i) left.insert(i);
    for (int j = 0; j < n; ++j) {
      // Ascending, descending, then scattered. 7919 shares no factor with 2000, so j * 7919 % n
      // meets each number exactly once and no removal is repeated.
      const int i = order == 0 ? j : order == 1 ? n - 1 - j : (j * 7919) % n;
      ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(i)).ok()) << i;
      left.erase(i);
      if (j % 97 == 0) ExpectSound(h);
    }
    KeyStats st;
    ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
    EXPECT_EQ(st.entries, 0u);
    EXPECT_EQ(st.root, 0u);
    ExpectSound(h);
    StoreCloseTable(h);
  }
}

// Three levels: splits, redistribution, borrowing and merging of inner pages.
TEST_F(BTreeTest, ThreeLevelTreeGrowsAndShrinksSoundly) {
  TableHandle h = Make(30, {{6, false}}, /*journal=*/false);
  std::vector<int> order(9000);
  // 7919 and 9000 have no common factor, so this is a permutation of 0..8999 and no insert meets a
  // duplicate.
  for (int i = 0; i < 9000; ++i) order[static_cast<size_t>(i)] = (i * 7919 + 13) % 9000;
  std::set<std::string> model;
  for (size_t j = 0; j < order.size(); ++j) {
    ASSERT_TRUE(StoreInsertKey(h, 1, static_cast<uint32_t>(j + 1), Text(order[j])).ok());
    model.insert(Text(order[j]));
    if (j % 1500 == 0) ExpectSound(h);
  }
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  // Two levels hold at most 62 + 63 * 62 = 3968 entries and four need at least 65535, so 9000
  // entries give depth 3 whatever the insertion order.
  EXPECT_EQ(st.depth, 3);
  ExpectSound(h);
  ASSERT_TRUE(StoreCloseTable(h).ok());
  // After reopening, the removals work on a tree read back from disk.
  ASSERT_TRUE(StoreOpenTable(h, Name(), false).ok());
  for (size_t j = 0; j < order.size(); ++j) {
    const int i = order[(j * 4099) % order.size()];
    ASSERT_TRUE(StoreRemoveKey(h, 1, 0, Text(i)).ok()) << i;
    model.erase(Text(i));
    if (j % 1500 == 0) {
      ExpectSound(h);
      const auto all = Entries(h, 1);
      ASSERT_EQ(all.size(), model.size());
      auto it = model.begin();
      for (const auto& e : all) ASSERT_EQ(e.first, *it++);
    }
  }
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.entries, 0u);
  EXPECT_EQ(st.depth, 0);
  ExpectSound(h);
  StoreCloseTable(h);
}

}  // namespace
}  // namespace calvora
