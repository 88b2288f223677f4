// Random operation sequences against an in-memory ordered model, with the
// structural checker after every step and the files reopened now and then.
#include <map>
#include <random>
#include <set>

#include "store/store_testing.h"

namespace calvora {
namespace {

struct Config {
  int length;
  bool equal;
  bool journal;
  int steps;
};

class ModelTest : public testing::StoreTest, public ::testing::WithParamInterface<Config> {};

using Entry = std::pair<std::string, uint32_t>;

// The model: for keys without equal keys, record numbers play no part in order.
struct Model {
  // When false, a text may stand in the set once only; Insert has to refuse the second itself,
  // since the set would accept the same text under another record number.
  bool equal;
  std::set<Entry> entries;

  // Starts at (t, 0), below any record number the test draws (1 to 400), so the entry found is the
  // lowest numbered one: with (ab, 7) and (ab, 12), ab gives 7.
  auto FindText(const std::string& t) {
    auto it = entries.lower_bound({t, 0});
    return it != entries.end() && it->first == t ? it : entries.end();
  }
  bool Insert(const std::string& t, uint32_t r) {
    if (!equal && FindText(t) != entries.end()) return false;
    return entries.insert({t, r}).second;
  }
  // Without equal keys the text alone decides: removing (ab, 9) takes out (ab, 7). With equal keys
  // both parts must match.
  bool Remove(const std::string& t, uint32_t r) {
    auto it = equal ? entries.find({t, r}) : FindText(t);
    if (it == entries.end()) return false;
    entries.erase(it);
    return true;
  }
};

std::string RandomText(std::mt19937& rng, int length) {
  // The range includes 0, so empty keys occur too. With length 1 there are just 257 possible
  // texts, so duplicates come up often.
  std::uniform_int_distribution<int> len(0, length);
  std::uniform_int_distribution<int> ch(0, 5);
  std::string t(static_cast<size_t>(len(rng)), 'a');
  // One-character keys range over every byte value; longer ones share prefixes.
  for (char& c : t) c = static_cast<char>(length == 1 ? rng() & 0xFF : 'a' + ch(rng));
  return t;
}

// Records of the model: live ones by number, and the free chain (top last).
struct Records {
  std::map<uint32_t, std::vector<uint8_t>> live;
  std::vector<uint32_t> freed;
};

// One random record operation, checked against the model: insertion takes
// the last freed slot first, freeing and rewriting keep the others intact.
void RecordStep(TableHandle h, Records& model, std::mt19937& rng) {
  auto& recs = model.live;
  auto& freed = model.freed;
  // Bytes 0 to 3 stay zero as in a live record; a freed slot has its nonzero chain link there.
  std::vector<uint8_t> rec(24, 0);
  for (size_t i = 4; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(rng());
  const int o = static_cast<int>(rng() % 4);
  if (o <= 1 || recs.empty()) {
    uint32_t n = 0;
    ASSERT_TRUE(StoreInsertRecord(h, n, rec).ok());
    // With no freed slot the live records fill 1 to n without a gap. After 2 and then 5 of 6 are
    // freed, the next insertions must give 5, 2 and 7.
    const uint32_t want = freed.empty() ? static_cast<uint32_t>(recs.size() + 1) : freed.back();
    ASSERT_EQ(n, want);
    if (!freed.empty()) freed.pop_back();
    recs[n] = rec;
  } else {
    auto it = recs.begin();
    std::advance(it, static_cast<long>(rng() % recs.size()));
    if (o == 2) {
      ASSERT_TRUE(StoreFreeRecord(h, it->first).ok());
      freed.push_back(it->first);
      recs.erase(it);
    } else {
      ASSERT_TRUE(StoreWriteRecord(h, it->first, rec).ok());
      it->second = rec;
    }
  }
  ASSERT_EQ(StoreLiveCount(h), recs.size());
  for (const auto& [n, bytes] : recs) {
    std::vector<uint8_t> got(24);
    ASSERT_TRUE(StoreReadRecord(h, n, got).ok());
    ASSERT_EQ(got, bytes) << n;
  }
}

TEST_P(ModelTest, RandomOperationsMatchTheModel) {
  const Config cfg = GetParam();
  TableHandle h = Make(24, {{cfg.length, cfg.equal}}, cfg.journal);
  Model m{cfg.equal, {}};
  Records recs;
  // The seed depends on the configuration alone, so a failing run can be repeated: 16, true, false
  // gives 16 * 31 + 7 = 503.
  std::mt19937 rng(static_cast<uint32_t>(cfg.length * 31 + cfg.equal * 7 + cfg.journal));
  std::uniform_int_distribution<int> op(0, 99);
  std::uniform_int_distribution<uint32_t> rec(1, 400);
  for (int step = 0; step < cfg.steps; ++step) {
    const int o = op(rng);
    const std::string t = RandomText(rng, cfg.length);
    const uint32_t r = rec(rng);
    // Above 700 entries insertions fall from 55 to 30 in 100 steps and removals rise from 35 to
    // 60, which holds back the growth of the model.
    const bool shrink = m.entries.size() > 700;
    if (o < (shrink ? 30 : 55)) {
      const bool want = m.Insert(t, r);
      ASSERT_EQ(StoreInsertKey(h, 1, r, t).code(), want ? 0 : kErrDuplicateKey) << step;
    } else if (o < 90) {
      std::string rt = t;
      uint32_t rr = r;
      // Even draws remove an entry known to exist; odd ones keep the random text, which may well
      // be missing and then tests the not-found status.
      if (!m.entries.empty() && o % 2 == 0) {
        auto it = m.entries.begin();
        std::advance(it, static_cast<long>(rng() % m.entries.size()));
        rt = it->first;
        rr = it->second;
      }
      const bool want = m.Remove(rt, rr);
      ASSERT_EQ(StoreRemoveKey(h, 1, rr, rt).code(), want ? 0 : kErrRemoveNotFound) << step;
    } else if (o < 96) {
      std::string st = t;
      uint32_t got = 0;
      // A seek expects the first entry at or after the text, not an exact match, and both the text
      // and the number are handed back.
      auto it = m.entries.lower_bound({t, 0});
      const uint16_t code = StoreSeekKey(h, 1, got, st).code();
      if (it == m.entries.end()) {
        ASSERT_EQ(code, kErrSeekNotFound) << step;
        continue;
      }
      ASSERT_EQ(code, 0) << step;
      ASSERT_EQ(Entry(st, got), *it) << step;
      // The loop condition advances the model first, so the store is not asked to step past the
      // last entry.
      for (int s = 0; s < 5 && ++it != m.entries.end(); ++s) {
        ASSERT_TRUE(StoreStepCursor(h, 1, got, st).ok()) << step;
        ASSERT_EQ(Entry(st, got), *it) << step;
      }
    } else if (o < 97) {
      RecordStep(h, recs, rng);
    } else if (o < 99) {
      uint32_t got = 0;
      auto it = m.FindText(t);
      const uint16_t code = StoreLookupKey(h, 1, got, t).code();
      ASSERT_EQ(code, it == m.entries.end() ? kErrLookupNotFound : 0) << step;
      if (code == 0) {
        ASSERT_EQ(got, it->second);
      }
    } else {
      // h is replaced by the reopened table while the model carries over, so the later steps check
      // that the contents survived closing.
      ASSERT_TRUE(StoreCloseTable(h).ok());
      ASSERT_TRUE(StoreOpenTable(h, Name(), cfg.journal).ok()) << StoreError;
    }
    const std::vector<std::string> faults = CheckTable(h);
    ASSERT_TRUE(faults.empty()) << "step " << step << ": " << faults.front();
  }
  const std::vector<Entry> all(m.entries.begin(), m.entries.end());
  EXPECT_EQ(Entries(h, 1), all);
  KeyStats st;
  ASSERT_TRUE(StoreKeyInfo(h, 1, st).ok());
  EXPECT_EQ(st.entries, m.entries.size());
  ASSERT_TRUE(StoreCloseTable(h).ok());
}

INSTANTIATE_TEST_SUITE_P(Keys, ModelTest,
                         ::testing::Values(Config{1, false, false, 4000}, Config{1, true, false, 6000},
                                           Config{16, false, false, 6000}, Config{16, true, false, 6000},
                                           Config{30, false, false, 6000}, Config{30, true, false, 6000},
                                           Config{16, true, true, 400}, Config{30, false, true, 400}),
                         [](const ::testing::TestParamInfo<Config>& i) {
                           // Test names have to be unique within the suite: 16, true, true gives
                           // L16EqualJournal.
                           return "L" + std::to_string(i.param.length) +
                                  (i.param.equal ? "Equal" : "Unique") + (i.param.journal ? "Journal" : "");
                         });

}  // namespace
}  // namespace calvora
