#include "store/btree.h"

#include <algorithm>
#include <cstring>

#include "store/journal.h"
#include "store/pager.h"
#include "store/store_status.h"

namespace calvora::store {
namespace {

KeyState& Key(TableBlock& t, int k) { return t.keys[static_cast<size_t>(k)]; }

void InsertAt(Page& pg, int index, const Item& it) {
  for (int i = pg.count; i > index; --i) pg.items[i] = pg.items[i - 1];
  pg.items[index] = it;
  pg.count += 1;
}

void EraseAt(Page& pg, int index) {
  for (int i = index; i + 1 < pg.count; ++i) pg.items[i] = pg.items[i + 1];
  pg.count -= 1;
}

// ---- insertion ---------------------------------------------------------------

// A full page's items with `it` put after item i (0..62): 63 items.
void Merge63(const Page& pg, int i, const Item& it, Item* out) {
  int n = 0;
  for (int j = 0; j < pg.count; ++j) {
    if (j == i) out[n++] = it;
    out[n++] = pg.items[j];
  }
  if (i == pg.count) out[n++] = it;
}

// Moves items of a full page p and its sibling through the parent so that the
// page keeps ceil((63+s)/2) items and the sibling floor((63+s)/2).
bool Redistribute(TableBlock& t, int k, uint32_t p, Page& pg, int i, const Item& it,
                  uint32_t parent, Page& par, int sep, uint32_t sib, Page& sp, bool p_left) {
  if (!JournalPage(t, k, parent) || !JournalPage(t, k, sib)) return false;
  Item all[2 * kMaxItems + 2];
  Item over[kMaxItems + 1];
  Merge63(pg, i, it, over);
  Page& left = p_left ? pg : sp;
  Page& right = p_left ? sp : pg;
  const int left_count = p_left ? kMaxItems + 1 : sp.count;
  const Item* left_items = p_left ? over : sp.items;
  const int right_count = p_left ? sp.count : kMaxItems + 1;
  const Item* right_items = p_left ? sp.items : over;
  int n = 0;
  for (int j = 0; j < left_count; ++j) all[n++] = left_items[j];
  Item s = par.items[sep];
  s.child = right.first_child;
  all[n++] = s;
  for (int j = 0; j < right_count; ++j) all[n++] = right_items[j];
  const int total_pair = n - 1;  // 63 + s items besides the new separator
  const int keep = (total_pair + 1) / 2;
  const int give = total_pair / 2;
  const int n_left = p_left ? keep : give;
  left.count = static_cast<uint16_t>(n_left);
  std::copy(all, all + n_left, left.items);
  Item mid = all[n_left];
  const uint32_t right_no = p_left ? sib : p;
  right.first_child = mid.child;
  right.count = static_cast<uint16_t>(n - n_left - 1);
  std::copy(all + n_left + 1, all + n, right.items);
  mid.child = right_no;
  par.items[sep] = mid;
  return PutPage(t, k, p, pg) && PutPage(t, k, sib, sp) && PutPage(t, k, parent, par);
}

bool Split(TableBlock& t, int k, uint32_t p, Page& pg, int i, const Item& it, Item& up) {
  Item all[kMaxItems + 1];
  Merge63(pg, i, it, all);
  uint32_t q = 0;
  if (!TakePage(t, k, q)) return false;
  Page qp;
  pg.count = kMinItems;
  std::copy(all, all + kMinItems, pg.items);
  up = all[kMinItems];
  qp.first_child = up.child;
  qp.count = kMinItems;
  std::copy(all + kMinItems + 1, all + 2 * kMinItems + 1, qp.items);
  up.child = q;
  return PutPage(t, k, p, pg) && PutPage(t, k, q, qp);
}

// Puts `it` into page p after item i; p is child j of parent (0: the root).
bool PutItem(TableBlock& t, int k, uint32_t p, uint32_t parent, int j, int i, const Item& it,
             bool& carried, Item& up) {
  carried = false;
  if (!JournalPage(t, k, p)) return false;
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, p, b)) return false;
  if (b->page.count < kMaxItems) {  // the common case, in place
    InsertAt(b->page, i, it);
    b->dirty = true;
    return true;
  }
  Page pg = b->page;
  if (parent != 0) {
    Page par;
    if (!CopyPage(t, k, parent, par)) return false;
    const bool has_next = j < par.count;
    const uint32_t sib = has_next ? par.child(j + 1) : par.child(j - 1);
    Page sp;
    if (!CopyPage(t, k, sib, sp)) return false;
    if (sp.count < kMaxItems) {
      return Redistribute(t, k, p, pg, i, it, parent, par, has_next ? j : j - 1, sib, sp,
                          has_next);
    }
  }
  carried = true;
  return Split(t, k, p, pg, i, it, up);
}

bool InsertRec(TableBlock& t, int k, uint32_t p, uint32_t parent, int j, int level,
               const Item& entry, bool& inserted, bool& carried, Item& up) {
  carried = false;
  if (p == 0) {
    up = entry;
    up.child = 0;
    carried = true;
    inserted = true;
    return true;
  }
  if (level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, p, b)) return false;
  int high = 0;
  if (SearchPage(b->page, entry, Key(t, k).h.equal, high)) return true;  // present
  const uint32_t child = b->page.child(high);  // b may be reused below
  bool sub_carried = false;
  Item sub_up;
  if (!InsertRec(t, k, child, p, high, level + 1, entry, inserted, sub_carried, sub_up)) {
    return false;
  }
  if (!sub_carried) return true;
  return PutItem(t, k, p, parent, j, high, sub_up, carried, up);
}

// ---- removal ------------------------------------------------------------------

bool Underflows(TableBlock& t, int k, uint32_t no, bool& under) {
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, no, b)) return false;
  under = b->page.count <= kMinItems - 1;
  return true;
}

// Moves floor((s-30)/2) items from the sibling into child j of p through p.
void Borrow(Page& par, int j, Page& cp, Page& sp, uint32_t c, uint32_t sib, bool next) {
  const int n = (sp.count - (kMinItems - 1)) / 2;
  if (next) {
    Item sep = par.items[j];
    sep.child = sp.first_child;
    cp.items[cp.count++] = sep;
    for (int i = 0; i < n - 1; ++i) cp.items[cp.count++] = sp.items[i];
    Item upi = sp.items[n - 1];
    sp.first_child = upi.child;
    upi.child = sib;
    par.items[j] = upi;
    for (int i = 0; i < n; ++i) EraseAt(sp, 0);
  } else {
    Item sep = par.items[j - 1];
    sep.child = cp.first_child;
    InsertAt(cp, 0, sep);
    for (int i = 0; i < n - 1; ++i) InsertAt(cp, 0, sp.items[sp.count - 1 - i]);
    Item upi = sp.items[sp.count - n];
    cp.first_child = upi.child;
    upi.child = c;
    par.items[j - 1] = upi;
    sp.count = static_cast<uint16_t>(sp.count - n);
  }
}

// Repairs child j of page p, which underflowed.
bool Repair(TableBlock& t, int k, uint32_t p, int j) {
  Page par, cp, sp;
  if (!CopyPage(t, k, p, par)) return false;
  const bool next = j < par.count;
  const uint32_t c = par.child(j);
  const uint32_t sib = next ? par.child(j + 1) : par.child(j - 1);
  if (!CopyPage(t, k, c, cp) || !CopyPage(t, k, sib, sp)) return false;
  if (!JournalPage(t, k, p) || !JournalPage(t, k, c) || !JournalPage(t, k, sib)) return false;
  if (sp.count >= kMinItems + 1) {
    Borrow(par, j, cp, sp, c, sib, next);
    return PutPage(t, k, c, cp) && PutPage(t, k, sib, sp) && PutPage(t, k, p, par);
  }
  Page& left = next ? cp : sp;
  Page& right = next ? sp : cp;
  const uint32_t left_no = next ? c : sib;
  const uint32_t right_no = next ? sib : c;
  const int sep = next ? j : j - 1;
  if (left.count + right.count + 1 > kMaxItems) return Fail(kErrCorrupt);
  Item s = par.items[sep];
  s.child = right.first_child;
  left.items[left.count++] = s;
  for (int i = 0; i < right.count; ++i) left.items[left.count++] = right.items[i];
  EraseAt(par, sep);
  if (!PutPage(t, k, left_no, left) || !PutPage(t, k, p, par)) return false;
  return FreePage(t, k, right_no);
}

bool RepairIfNeeded(TableBlock& t, int k, uint32_t p, int j) {
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, p, b)) return false;
  bool under = false;
  if (!Underflows(t, k, b->page.child(j), under)) return false;
  return under ? Repair(t, k, p, j) : true;
}

// Removes the last item of the subtree at page c. OUT: pred.
bool TakePredecessor(TableBlock& t, int k, uint32_t c, int level, Item& pred) {
  if (level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, c, b)) return false;
  if (b->page.leaf()) {
    if (!JournalPage(t, k, c) || !LoadPage(t, k, c, b)) return false;
    pred = b->page.items[b->page.count - 1];
    b->page.count -= 1;
    b->dirty = true;
    return true;
  }
  const int last = b->page.count;
  if (!TakePredecessor(t, k, b->page.child(last), level + 1, pred)) return false;
  return RepairIfNeeded(t, k, c, last);
}

bool RemoveRec(TableBlock& t, int k, uint32_t p, int level, const Item& entry, bool& removed) {
  if (p == 0) return true;
  if (level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, p, b)) return false;
  int pos = 0;
  const bool leaf = b->page.leaf();
  if (!SearchPage(b->page, entry, Key(t, k).h.equal, pos)) {
    if (leaf) return true;
    if (!RemoveRec(t, k, b->page.child(pos), level + 1, entry, removed)) return false;
    return removed ? RepairIfNeeded(t, k, p, pos) : true;
  }
  removed = true;
  const uint32_t before = b->page.child(pos - 1);
  if (!JournalPage(t, k, p) || !LoadPage(t, k, p, b)) return false;
  if (leaf) {
    EraseAt(b->page, pos - 1);
    b->dirty = true;
    return true;
  }
  Item pred;
  if (!TakePredecessor(t, k, before, level + 1, pred)) return false;
  if (!LoadPage(t, k, p, b)) return false;
  pred.child = b->page.items[pos - 1].child;
  b->page.items[pos - 1] = pred;
  b->dirty = true;
  return RepairIfNeeded(t, k, p, pos - 1);
}

}  // namespace

Item MakeEntry(std::string_view text, uint32_t record) {
  Item it;
  it.record = record;
  const size_t n = std::min<size_t>(text.size(), kMaxKeyLength);
  it.len = static_cast<uint8_t>(n);
  std::memcpy(it.text, text.data(), n);
  return it;
}

std::string EntryText(const Item& it) {
  return std::string(reinterpret_cast<const char*>(it.text), it.len);
}

int CompareEntries(const Item& a, const Item& b, bool equal_allowed) {
  const int n = std::min(a.len, b.len);
  const int c = n == 0 ? 0 : std::memcmp(a.text, b.text, static_cast<size_t>(n));
  if (c != 0) return c;
  if (a.len != b.len) return a.len < b.len ? -1 : 1;
  if (!equal_allowed || a.record == b.record) return 0;
  return a.record < b.record ? -1 : 1;
}

bool SearchPage(const Page& pg, const Item& entry, bool equal_allowed, int& pos) {
  int low = 1;
  int high = pg.count;
  int middle = 0;
  while (high >= low) {
    middle = (low + high) / 2;
    const int c = CompareEntries(entry, pg.items[middle - 1], equal_allowed);
    if (c <= 0) high = middle - 1;
    if (c >= 0) low = middle + 1;
  }
  if (low - high >= 2) {
    pos = middle;
    return true;
  }
  pos = high;
  return false;
}

bool Search(TableBlock& t, int k, Item& entry, bool& found) {
  KeyState& ks = Key(t, k);
  ks.cursor_valid = false;
  ks.depth = 0;
  found = false;
  uint32_t page = ks.h.root;
  while (page != 0 && !found) {
    if (ks.depth == kMaxDepth) return Fail(kErrCorrupt);
    PageBuffer* b = nullptr;
    if (!LoadPage(t, k, page, b)) return false;
    CursorLevel& lv = ks.path[ks.depth++];
    lv.page = page;
    found = SearchPage(b->page, entry, ks.h.equal, lv.pos);
    if (found) {
      entry.record = b->page.items[lv.pos - 1].record;
    } else {
      page = b->page.child(lv.pos);
    }
  }
  if (!found) {
    while (ks.depth > 0 && ks.path[ks.depth - 1].pos == 0) --ks.depth;
  }
  ks.cursor_valid = true;
  return true;
}

bool Step(TableBlock& t, int k, Item& entry) {
  KeyState& ks = Key(t, k);
  if (!ks.cursor_valid) {
    Item probe = entry;
    bool found = false;
    if (!Search(t, k, probe, found)) return false;
  }
  uint32_t sub = ks.h.root;
  if (ks.depth > 0) {
    PageBuffer* b = nullptr;
    const CursorLevel& lv = ks.path[ks.depth - 1];
    if (!LoadPage(t, k, lv.page, b)) return false;
    if (lv.pos > b->page.count) return Fail(kErrCorrupt);
    sub = b->page.child(lv.pos);
  }
  while (sub != 0) {
    if (ks.depth == kMaxDepth) return Fail(kErrCorrupt);
    PageBuffer* b = nullptr;
    if (!LoadPage(t, k, sub, b)) return false;
    ks.path[ks.depth++] = {sub, 0};
    sub = b->page.first_child;
  }
  for (;;) {
    if (ks.depth == 0) return Fail(kErrStepEnd);
    CursorLevel& lv = ks.path[ks.depth - 1];
    PageBuffer* b = nullptr;
    if (!LoadPage(t, k, lv.page, b)) return false;
    if (lv.pos < b->page.count) {
      lv.pos += 1;
      const Item& it = b->page.items[lv.pos - 1];
      entry.record = it.record;
      entry.len = it.len;
      std::memcpy(entry.text, it.text, sizeof entry.text);
      return true;
    }
    if (ks.depth < 2) break;
    --ks.depth;
  }
  ks.depth = 0;
  return Fail(kErrStepEnd);
}

bool InsertEntry(TableBlock& t, int k, const Item& entry, bool& inserted) {
  KeyState& ks = Key(t, k);
  inserted = false;
  bool carried = false;
  Item up;
  const uint32_t root = ks.h.root;
  if (!InsertRec(t, k, root, 0, 0, 0, entry, inserted, carried, up)) return false;
  if (!carried) return true;
  uint32_t nr = 0;
  if (!TakePage(t, k, nr)) return false;
  Page pg;
  pg.count = 1;
  pg.first_child = root;
  pg.items[0] = up;
  if (!PutPage(t, k, nr, pg)) return false;
  ks.h.root = nr;
  ks.header_changed = true;
  return true;
}

bool RemoveEntry(TableBlock& t, int k, const Item& entry, bool& removed) {
  KeyState& ks = Key(t, k);
  removed = false;
  const uint32_t root = ks.h.root;
  if (!RemoveRec(t, k, root, 0, entry, removed)) return false;
  if (!removed) return true;
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, root, b)) return false;
  if (b->page.count > 0) return true;
  ks.h.root = b->page.first_child;
  ks.header_changed = true;
  return FreePage(t, k, root);
}

}  // namespace calvora::store
