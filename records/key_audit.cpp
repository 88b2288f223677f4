/*
 * Compares the key entries that a table's records call for with those its keys hold. Expect reads
 * the header and then the slots, leaves out the freed ones and builds the wanted entries with the
 * table's key builder. Walk collects what a key holds, and Compare merges the two sorted lists
 * into fault lines. The slot count and free marks from Expect also let Unwanted say why an entry
 * has no place.
 */
#include "records/key_audit.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/bytes.h"
#include "records/record_dump.h"
#include "store/data_file.h"

namespace calvora {
namespace {

using store::kDataFirstFree;
using store::kDataSlots;

using Entry = std::pair<std::string, uint32_t>;  // key text, record number
using Entries = std::vector<Entry>;

std::string Quoted(const std::string& key) { return "\"" + DumpKeyText(key) + "\""; }

std::string KeyLabel(int k) { return "key " + std::to_string(k); }

// Slots the data file can hold, so a damaged count cannot make us read on.
uint32_t SlotsOnDisk(TableId id, uint32_t header_slots) {
  std::error_code ec;
  auto size = std::filesystem::file_size(std::string(TableName(id)) + ".DAT", ec);
  if (ec) return header_slots;
  uint64_t fit = size / TableDefOf(id).record_length;
  // Record 0 is the header, so a 1092-byte file of 273-byte records fits 4 and leaves 3 slots; a
  // partial record at the end does not count.
  fit = fit > 0 ? fit - 1 : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(fit, header_slots));
}

// The slots on the free chain, walked from the header until -1, a number out
// of range or a slot seen before.
std::vector<bool> FreedSlots(TableHandle h, int32_t first, uint32_t slots, std::vector<uint8_t>& buf) {
  std::vector<bool> freed(size_t{slots} + 1, false);
  int32_t at = first;
  while (at >= 1 && static_cast<uint32_t>(at) <= slots && !freed[at]) {
    freed[at] = true;
    if (!StoreReadRecord(h, static_cast<uint32_t>(at), buf).ok()) break;
    // A freed slot keeps the number of the next one in its first four bytes, where a used record
    // has its StoreLink.
    at = get_i32le(buf.data());
  }
  return freed;
}

struct Expected {
  std::vector<Entries> keys;  // [k - 1]
  std::vector<bool> freed;    // [record number]
  uint32_t slots = 0;
  uint32_t live = 0;
};

// The entries the records call for. OUT: faults (records that are damaged).
StoreStatus Expect(TableHandle h, TableId id, Expected& e, std::vector<std::string>& faults) {
  const TableDef& def = TableDefOf(id);
  std::vector<uint8_t> buf(def.record_length);
  StoreStatus s = StoreReadRecord(h, 0, buf);
  if (!s.ok()) return s;
  e.slots = SlotsOnDisk(id, get_u32le(&buf[kDataSlots]));
  // The first free number is taken from the header before FreedSlots reads other records into the
  // same buffer.
  e.freed = FreedSlots(h, get_i32le(&buf[kDataFirstFree]), e.slots, buf);
  e.keys.assign(def.key_count, {});
  for (uint32_t r = 1; r <= e.slots; ++r) {
    if (e.freed[r]) continue;
    s = StoreReadRecord(h, r, buf);
    if (!s.ok()) return s;
    if (get_u32le(buf.data()) != 0) {
      faults.push_back("record " + std::to_string(r) +
                       ": not on the free chain, but its StoreLink is not zero");
      // No entries are wanted for this record, so those its keys still hold are reported later as
      // not the record's key.
      continue;
    }
    ++e.live;
    for (int k = 1; k <= def.key_count; ++k) {
      e.keys[k - 1].emplace_back(BuildTableKey(id, buf, k), r);
    }
  }
  return StoreStatus();
}

// Every entry of key k in order, at most `cap` of them. OUT: out.
StoreStatus Walk(TableHandle h, int k, size_t cap, Entries& out) {
  StoreStatus s = StoreResetCursor(h, k);
  if (!s.ok()) return s;
  uint32_t n = 0;
  std::string text;
  // The limit ends the walk even if the steps never reach an end; stopping at it counts as
  // success.
  while (out.size() < cap) {
    s = StoreStepCursor(h, k, n, text);
    if (s.code() == kErrStepEnd) return StoreStatus();
    if (!s.ok()) return s;
    out.emplace_back(text, n);
  }
  return StoreStatus();
}

// Texts that more than one record gives a key without equal keys.
std::set<std::string> SharedTexts(int k, const Entries& want, std::vector<std::string>& faults) {
  std::set<std::string> shared;
  // Needs want sorted, so that equal texts are neighbours. Three records with one text give a
  // single fault line, naming the first two.
  for (size_t i = 1; i < want.size(); ++i) {
    if (want[i].first != want[i - 1].first) continue;
    if (shared.insert(want[i].first).second) {
      faults.push_back(KeyLabel(k) + ": records " + std::to_string(want[i - 1].second) + " and " +
                       std::to_string(want[i].second) + " have the same text " + Quoted(want[i].first) +
                       ", which the key admits once");
    }
  }
  return shared;
}

std::string Unwanted(int k, const Entry& e, const Expected& x) {
  std::string head = KeyLabel(k) + ": entry " + Quoted(e.first) + " for record " + std::to_string(e.second);
  // The range test comes first because freed has no element beyond slots.
  if (e.second == 0 || e.second > x.slots) return head + ", which does not exist";
  if (x.freed[e.second]) return head + ", which is free";
  return head + ", which is not the record's key";
}

void Compare(int k, bool equal_allowed, Entries want, Entries have, const Expected& x,
             std::vector<std::string>& faults) {
  // The merge needs both lists in one order, by text and then record number.
  std::sort(want.begin(), want.end());
  std::sort(have.begin(), have.end());
  std::set<std::string> shared;
  if (!equal_allowed) shared = SharedTexts(k, want, faults);
  size_t i = 0, j = 0;
  while (i < want.size() || j < have.size()) {
    // The first copy has already been passed, so without this test the second would be reported as
    // not the record's key.
    if (j < have.size() && j > 0 && have[j] == have[j - 1]) {
      faults.push_back(KeyLabel(k) + ": entry " + Quoted(have[j].first) + " for record " +
                       std::to_string(have[j].second) + " is present more than once");
      ++j;
    } else if (j == have.size() || (i < want.size() && want[i] < have[j])) {
      // A shared text already has its own fault line, so the missing entries of its records are
      // not reported as well.
      if (!shared.count(want[i].first)) {
        faults.push_back("record " + std::to_string(want[i].second) + ": " + KeyLabel(k) +
                         " lacks its entry " + Quoted(want[i].first));
      }
      ++i;
    } else if (i == want.size() || have[j] < want[i]) {
      faults.push_back(Unwanted(k, have[j], x));
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
}

std::string Failure(const std::string& what, StoreStatus s) {
  return what + " failed with store error " + std::to_string(s.code());
}

}  // namespace

std::vector<std::string> AuditKeys(TableHandle handle, TableId id, uint32_t& live) {
  std::vector<std::string> faults;
  live = 0;
  if (StoreRecordLength(handle) != TableDefOf(id).record_length) {
    faults.push_back("record length is " + std::to_string(StoreRecordLength(handle)) + ", not that of " +
                     TableName(id));
    return faults;
  }
  Expected x;
  StoreStatus s = Expect(handle, id, x, faults);
  // Set before the failure check, so live then counts the records accepted up to the failure.
  live = x.live;
  if (!s.ok()) {
    faults.push_back(Failure("reading the records", s));
    return faults;
  }
  const TableDef& def = TableDefOf(id);
  for (int k = 1; k <= def.key_count; ++k) {
    KeyStats stats;
    s = StoreKeyInfo(handle, k, stats);
    Entries have;
    // A sound key holds its header's count; one more entry shows a surplus.
    if (s.ok()) s = Walk(handle, k, size_t{stats.entries} + x.keys[k - 1].size() + 1, have);
    if (!s.ok()) {
      faults.push_back(Failure("walking " + KeyLabel(k), s));
      continue;
    }
    // The wanted entries can be moved out: the walk limit is already computed, and Compare uses
    // only slots and freed from x.
    Compare(k, def.keys[k - 1].equal_allowed, std::move(x.keys[k - 1]), std::move(have), x, faults);
  }
  return faults;
}

}  // namespace calvora
