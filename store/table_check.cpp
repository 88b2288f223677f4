/*
 * Compares the headers held in memory for an open table with what its files contain and returns
 * the mismatches as lines of text. CheckTable runs one Checker over the data file and then over
 * each key in turn; a fault in one does not stop the next. Within a key the free chain is followed
 * before the tree, and both enter their page numbers in one set, which exposes cycles, shared
 * pages and lost pages.
 */
#include "store/table_check.h"

#include <set>
#include <string>

#include "platform/bytes.h"
#include "store/btree.h"
#include "store/open_tables.h"
#include "store/pager.h"
#include "store/store_status.h"
#include "store/table_block.h"

namespace calvora {

using namespace store;

namespace {

std::string Slots(uint64_t n) { return std::to_string(n) + (n == 1 ? " slot" : " slots"); }

}  // namespace

// The order of the tests matters: the first keeps a zero length out of the division below, the
// second keeps the subtraction of 1 from wrapping.
std::string DataHeaderFault(uint32_t slots, uint32_t free_count, uint32_t record_length, uint64_t file_size) {
  if (record_length < kMinRecordLength) {
    return "header gives record length " + std::to_string(record_length) + ", below 21";
  }
  if (file_size < record_length) {
    return "the file (" + std::to_string(file_size) + " bytes) is shorter than its header slot (" +
           std::to_string(record_length) + " bytes)";
  }
  // Slot 0 is the header and is not counted. With record length 100 and 1050 bytes, held is 9; a
  // header counting 10 slots is then reported as cut short, since 50 bytes are left over.
  const uint64_t held = file_size / record_length - 1;
  if (uint64_t{slots} > held) {
    return "header counts " + Slots(slots) + ", the file holds " + Slots(held) +
           (file_size % record_length != 0 ? " and part of one (cut short)" : "");
  }
  if (free_count > slots) {
    return "header counts " + std::to_string(free_count) + " freed slots of " + Slots(slots);
  }
  return {};
}

namespace {

struct Checker {
  TableBlock& t;
  std::vector<std::string> faults;

  void Fault(std::string line) { faults.push_back(std::move(line)); }

  std::string KeyName(int k) { return "key " + std::to_string(k) + ": "; }

  void CheckData() {
    const DataState& d = t.data;
    uint32_t size = 0;
    if (!t.data_file.Size(size)) return Fault("data file: size unreadable");
    // The chain walk relies on this having passed: a link up to d.slots times the record length
    // then lies within the file and fits 32 bits.
    std::string header = DataHeaderFault(d.slots, d.free_count, d.record_length, size);
    if (!header.empty()) return Fault("data file: " + header);
    std::set<uint32_t> seen;
    int32_t cur = d.first_free;
    while (cur != -1) {
      if (cur <= 0 || static_cast<uint32_t>(cur) > d.slots) {
        return Fault("data file: free chain link " + std::to_string(cur) + " out of range");
      }
      if (!seen.insert(static_cast<uint32_t>(cur)).second) {
        return Fault("data file: free chain cycles at " + std::to_string(cur));
      }
      uint8_t link[4];
      if (!t.data_file.ReadAt(static_cast<uint32_t>(cur) * d.record_length, link, 4)) {
        return Fault("data file: free slot " + std::to_string(cur) + " unreadable");
      }
      cur = get_i32le(link);
    }
    if (seen.size() != d.free_count) {
      Fault("data file: free chain holds " + std::to_string(seen.size()) + " slots, header says " +
            std::to_string(d.free_count));
    }
  }

  // Each free page starts with the number of the next one, and -1 ends the chain. An early return
  // leaves the rest of the chain out of used, so CheckKey may report those pages as lost too.
  void CheckFreePages(int k, std::set<uint32_t>& used) {
    const KeyState& ks = t.keys[static_cast<size_t>(k)];
    uint32_t n = 0;
    int32_t cur = ks.h.first_free;
    while (cur != -1) {
      if (cur <= 0 || static_cast<uint32_t>(cur) > ks.h.pages_taken) {
        return Fault(KeyName(k) + "free chain link " + std::to_string(cur) + " out of range");
      }
      if (!used.insert(static_cast<uint32_t>(cur)).second) {
        return Fault(KeyName(k) + "free page " + std::to_string(cur) + " is used twice");
      }
      ++n;
      uint8_t link[4];
      if (!t.index_file.ReadAt(static_cast<uint32_t>(PagePos(t, ks, static_cast<uint32_t>(cur))), link, 4)) {
        return Fault(KeyName(k) + "free page " + std::to_string(cur) + " unreadable");
      }
      cur = get_i32le(link);
    }
    if (n != ks.h.free_count) {
      Fault(KeyName(k) + "free chain holds " + std::to_string(n) + " pages, header says " +
            std::to_string(ks.h.free_count));
    }
  }

  struct Walk {
    int k = 0;
    bool have_last = false;
    Item last;
    uint32_t entries = 0;
    int leaf_depth = -1;
    std::set<uint32_t>* used = nullptr;
  };

  // WalkPage calls this in tree order, so comparing neighbours is enough to check the order of the
  // whole tree. Two entries that compare equal are a fault too. The last entry moves on even after
  // a fault, so the next one is judged against its own neighbour.
  void Visit(Walk& w, const Item& it) {
    const KeyState& ks = t.keys[static_cast<size_t>(w.k)];
    if (w.have_last && CompareEntries(w.last, it, ks.h.equal) >= 0) {
      Fault(KeyName(w.k) + "entries out of order at \"" + EntryText(it) + "\" record " +
            std::to_string(it.record));
    }
    w.last = it;
    w.have_last = true;
    w.entries += 1;
  }

  void WalkPage(Walk& w, uint32_t no, int depth) {
    if (depth > kMaxDepth) return Fault(KeyName(w.k) + "tree deeper than 8 levels");
    // The set already holds the free pages, so this catches a page that is both free and in the
    // tree, as well as a link back to a page already walked, which would otherwise repeat its
    // subtree.
    if (!w.used->insert(no).second) {
      return Fault(KeyName(w.k) + "page " + std::to_string(no) + " reached twice");
    }
    Page pg;
    if (!CopyPage(t, w.k, no, pg)) {
      ResetStatus();
      return Fault(KeyName(w.k) + "page " + std::to_string(no) + " unreadable or damaged");
    }
    const bool root = depth == 1;
    // The root may hold fewer than the minimum but not 0 items: an empty tree is stored as root 0,
    // not as an empty page.
    if (pg.count > kMaxItems || (!root && pg.count < kMinItems) || pg.count == 0) {
      Fault(KeyName(w.k) + "page " + std::to_string(no) + " holds " + std::to_string(pg.count) + " items");
    }
    if (pg.leaf()) {
      if (w.leaf_depth == -1) w.leaf_depth = depth;
      if (w.leaf_depth != depth) {
        Fault(KeyName(w.k) + "leaf " + std::to_string(no) + " at depth " + std::to_string(depth) +
              ", others at " + std::to_string(w.leaf_depth));
      }
    }
    // One turn more than there are items: with 2 items the order is child 0, item 0, child 1, item
    // 1, child 2.
    for (int i = 0; i <= pg.count; ++i) {
      if (!pg.leaf()) WalkPage(w, pg.child(i), depth + 1);
      if (i < pg.count) Visit(w, pg.items[i]);
    }
  }

  void CheckKey(int k) {
    const KeyState& ks = t.keys[static_cast<size_t>(k)];
    std::set<uint32_t> used;
    CheckFreePages(k, used);
    Walk w;
    w.k = k;
    w.used = &used;
    if (ks.h.root != 0) {
      if (ks.h.root > ks.h.pages_taken) {
        Fault(KeyName(k) + "root " + std::to_string(ks.h.root) + " beyond the pages taken");
      } else {
        WalkPage(w, ks.h.root, 1);
      }
    }
    if (w.entries != ks.h.entries) {
      Fault(KeyName(k) + "tree holds " + std::to_string(w.entries) + " entries, header says " +
            std::to_string(ks.h.entries));
    }
    // With 10 pages taken, 3 free and 6 in the tree, used holds 9 and 1 page is reported. The min
    // keeps the unsigned subtraction from wrapping when more pages were reached than the header
    // counts.
    if (used.size() != ks.h.pages_taken) {
      Fault(KeyName(k) +
            std::to_string(ks.h.pages_taken -
                           std::min<uint32_t>(ks.h.pages_taken, static_cast<uint32_t>(used.size()))) +
            " pages neither in the tree nor free");
    }
  }
};

}  // namespace

std::vector<std::string> CheckTable(TableHandle handle) {
  ResetStatus();
  if (!ValidateHandle(handle)) return {"table: invalid handle (" + std::to_string(StoreError) + ")"};
  Checker c{*handle, {}};
  c.CheckData();
  for (int k = 1; k <= handle->key_count; ++k) c.CheckKey(k);
  ResetStatus();
  return c.faults;
}

// The read-only open refuses a table whose journal is longer than 1 byte or whose modified mark is
// set, so such a table yields just the open fault and no structural check.
std::vector<std::string> CheckTableFiles(std::string_view name) {
  TableHandle h = nullptr;
  if (!StoreOpenTableReadOnly(h, name).ok()) {
    return {"table: cannot be opened (" + std::to_string(StoreError) + ")"};
  }
  std::vector<std::string> faults = CheckTable(h);
  StoreCloseTable(h);
  return faults;
}

}  // namespace calvora
