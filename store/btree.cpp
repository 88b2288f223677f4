#include "store/btree.h"

#include <algorithm>
#include <cstring>

#include "store/journal.h"
#include "store/pager.h"
#include "store/store_status.h"

namespace calvora::store {
namespace {

KeyState& Key(TableBlock& t, int k) { return t.keys[static_cast<size_t>(k)]; }

// One insertion or removal in key k's tree, handed down the recursion.
struct TreeChange {
  TableBlock& t;
  int k;
  const Item& entry;
  bool done = false;  // the entry was inserted or removed
};

// A page copied out of the cache for changing, with its number.
struct PageCopy {
  uint32_t no = 0;
  Page page;
};

// Where a page stands in the tree: child `index` of `parent` (0: the root),
// `level` pages below the root.
struct TreePlace {
  uint32_t page = 0;
  uint32_t parent = 0;
  int index = 0;
  int level = 0;
};

// The item a split page hands up to its parent.
struct CarriedItem {
  bool carried = false;
  Item item;
};

// A full page and the item to add after its item `after` (0..62).
struct Overflow {
  PageCopy& full;
  int after;
  const Item& item;
};

// A page's neighbour under the same parent; parent item `sep` separates them.
struct Neighbour {
  PageCopy parent;
  PageCopy sibling;
  int sep = 0;
  bool full_is_left = false;
};

// Child `index` of `parent`, which underflowed, and the sibling it repairs
// from: the next child when there is one, else the one before.
struct UnderflowPair {
  PageCopy parent;
  int index = 0;
  PageCopy child;
  PageCopy sibling;
  bool next = false;
};

void InsertAt(Page& pg, int index, const Item& it) {
  for (int i = pg.count; i > index; --i) pg.items[i] = pg.items[i - 1];
  pg.items[index] = it;
  pg.count += 1;
}

void EraseAt(Page& pg, int index) {
  for (int i = index; i + 1 < pg.count; ++i) pg.items[i] = pg.items[i + 1];
  pg.count -= 1;
}

bool Journal(TreeChange& op, uint32_t page) { return JournalPage(op.t, op.k, page); }
bool Load(TreeChange& op, uint32_t page, PageBuffer*& b) { return LoadPage(op.t, op.k, page, b); }
bool Copy(TreeChange& op, PageCopy& pc) { return CopyPage(op.t, op.k, pc.no, pc.page); }
bool Put(TreeChange& op, PageCopy& pc) { return PutPage(op.t, op.k, pc.no, pc.page); }

// ---- insertion ---------------------------------------------------------------

// The full page's items with the new item in its place: 63 items.
void MergeOverflow(const Overflow& over, Item* out) {
  const Page& pg = over.full.page;
  int n = 0;
  for (int j = 0; j < pg.count; ++j) {
    if (j == over.after) out[n++] = over.item;
    out[n++] = pg.items[j];
  }
  if (over.after == pg.count) out[n++] = over.item;
}

// Moves items of the full page and its sibling through the parent so that
// the full page keeps ceil((63+s)/2) items and the sibling floor((63+s)/2).
bool ShareWithSibling(TreeChange& op, Overflow& over, Neighbour& nb) {
  if (!Journal(op, nb.parent.no) || !Journal(op, nb.sibling.no)) return false;
  const bool p_left = nb.full_is_left;
  Page& pg = over.full.page;
  Page& sp = nb.sibling.page;
  Page& par = nb.parent.page;
  Item all[2 * kMaxItems + 2];
  Item merged[kMaxItems + 1];
  MergeOverflow(over, merged);
  Page& left = p_left ? pg : sp;
  Page& right = p_left ? sp : pg;
  const int left_count = p_left ? kMaxItems + 1 : sp.count;
  const Item* left_items = p_left ? merged : sp.items;
  const int right_count = p_left ? sp.count : kMaxItems + 1;
  const Item* right_items = p_left ? sp.items : merged;
  int n = 0;
  for (int j = 0; j < left_count; ++j) all[n++] = left_items[j];
  Item s = par.items[nb.sep];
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
  const uint32_t right_no = p_left ? nb.sibling.no : over.full.no;
  right.first_child = mid.child;
  right.count = static_cast<uint16_t>(n - n_left - 1);
  std::copy(all + n_left + 1, all + n, right.items);
  mid.child = right_no;
  par.items[nb.sep] = mid;
  return Put(op, over.full) && Put(op, nb.sibling) && Put(op, nb.parent);
}

// Splits the full page in two of 31 items; the middle item goes up.
bool SplitPage(TreeChange& op, Overflow& over, CarriedItem& up) {
  Item all[kMaxItems + 1];
  MergeOverflow(over, all);
  PageCopy q;
  if (!TakePage(op.t, op.k, q.no)) return false;
  Page& pg = over.full.page;
  pg.count = kMinItems;
  std::copy(all, all + kMinItems, pg.items);
  up.item = all[kMinItems];
  q.page.first_child = up.item.child;
  q.page.count = kMinItems;
  std::copy(all + kMinItems + 1, all + 2 * kMinItems + 1, q.page.items);
  up.item.child = q.no;
  up.carried = true;
  return Put(op, over.full) && Put(op, q);
}

// Puts `it` into the page at `at` after its item `after`: in place while
// there is room, else shared with a sibling that has room, else split.
bool AddToPage(TreeChange& op, const TreePlace& at, int after, const Item& it, CarriedItem& up) {
  up.carried = false;
  if (!Journal(op, at.page)) return false;
  PageBuffer* b = nullptr;
  if (!Load(op, at.page, b)) return false;
  if (b->page.count < kMaxItems) {  // the common case, in place
    InsertAt(b->page, after, it);
    b->dirty = true;
    return true;
  }
  PageCopy full{at.page, b->page};
  Overflow over{full, after, it};
  if (at.parent != 0) {
    Neighbour nb;
    nb.parent.no = at.parent;
    if (!Copy(op, nb.parent)) return false;
    nb.full_is_left = at.index < nb.parent.page.count;
    nb.sep = nb.full_is_left ? at.index : at.index - 1;
    nb.sibling.no = nb.parent.page.child(nb.full_is_left ? at.index + 1 : at.index - 1);
    if (!Copy(op, nb.sibling)) return false;
    if (nb.sibling.page.count < kMaxItems) return ShareWithSibling(op, over, nb);
  }
  return SplitPage(op, over, up);
}

// Inserts the entry into the subtree at `at`; a split of its root page
// leaves an item in `up` for the page above.
bool InsertInSubtree(TreeChange& op, const TreePlace& at, CarriedItem& up) {
  up.carried = false;
  if (at.page == 0) {
    up.item = op.entry;
    up.item.child = 0;
    up.carried = true;
    op.done = true;
    return true;
  }
  if (at.level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!Load(op, at.page, b)) return false;
  int high = 0;
  if (SearchPage(b->page, op.entry, Key(op.t, op.k).h.equal, high)) return true;  // present
  const TreePlace below{b->page.child(high), at.page, high, at.level + 1};        // b may be reused
  CarriedItem from_below;
  if (!InsertInSubtree(op, below, from_below)) return false;
  if (!from_below.carried) return true;
  return AddToPage(op, at, high, from_below.item, up);
}

// ---- removal ------------------------------------------------------------------

bool Underflows(TreeChange& op, uint32_t no, bool& under) {
  PageBuffer* b = nullptr;
  if (!Load(op, no, b)) return false;
  under = b->page.count <= kMinItems - 1;
  return true;
}

// Moves floor((s-30)/2) items from the sibling into the child through the parent.
void BorrowFromSibling(UnderflowPair& u) {
  Page& par = u.parent.page;
  Page& cp = u.child.page;
  Page& sp = u.sibling.page;
  const int j = u.index;
  const int n = (sp.count - (kMinItems - 1)) / 2;
  if (u.next) {
    Item sep = par.items[j];
    sep.child = sp.first_child;
    cp.items[cp.count++] = sep;
    for (int i = 0; i < n - 1; ++i) cp.items[cp.count++] = sp.items[i];
    Item upi = sp.items[n - 1];
    sp.first_child = upi.child;
    upi.child = u.sibling.no;
    par.items[j] = upi;
    for (int i = 0; i < n; ++i) EraseAt(sp, 0);
  } else {
    Item sep = par.items[j - 1];
    sep.child = cp.first_child;
    InsertAt(cp, 0, sep);
    for (int i = 0; i < n - 1; ++i) InsertAt(cp, 0, sp.items[sp.count - 1 - i]);
    Item upi = sp.items[sp.count - n];
    cp.first_child = upi.child;
    upi.child = u.child.no;
    par.items[j - 1] = upi;
    sp.count = static_cast<uint16_t>(sp.count - n);
  }
}

// Joins the child, its sibling and their separator into the left page of the
// two and frees the right one.
bool MergeWithSibling(TreeChange& op, UnderflowPair& u) {
  PageCopy& left = u.next ? u.child : u.sibling;
  PageCopy& right = u.next ? u.sibling : u.child;
  Page& par = u.parent.page;
  const int sep = u.next ? u.index : u.index - 1;
  if (left.page.count + right.page.count + 1 > kMaxItems) return Fail(kErrCorrupt);
  Item s = par.items[sep];
  s.child = right.page.first_child;
  left.page.items[left.page.count++] = s;
  for (int i = 0; i < right.page.count; ++i) left.page.items[left.page.count++] = right.page.items[i];
  EraseAt(par, sep);
  if (!Put(op, left) || !Put(op, u.parent)) return false;
  return FreePage(op.t, op.k, right.no);
}

// Repairs child j of page p, which underflowed: borrows from a sibling that
// can spare items, else merges with it.
bool RepairUnderflow(TreeChange& op, uint32_t p, int j) {
  UnderflowPair u;
  u.parent.no = p;
  u.index = j;
  if (!Copy(op, u.parent)) return false;
  u.next = j < u.parent.page.count;
  u.child.no = u.parent.page.child(j);
  u.sibling.no = u.next ? u.parent.page.child(j + 1) : u.parent.page.child(j - 1);
  if (!Copy(op, u.child) || !Copy(op, u.sibling)) return false;
  if (!Journal(op, p) || !Journal(op, u.child.no) || !Journal(op, u.sibling.no)) return false;
  if (u.sibling.page.count >= kMinItems + 1) {
    BorrowFromSibling(u);
    return Put(op, u.child) && Put(op, u.sibling) && Put(op, u.parent);
  }
  return MergeWithSibling(op, u);
}

bool RepairChildIfNeeded(TreeChange& op, uint32_t p, int j) {
  PageBuffer* b = nullptr;
  if (!Load(op, p, b)) return false;
  bool under = false;
  if (!Underflows(op, b->page.child(j), under)) return false;
  return under ? RepairUnderflow(op, p, j) : true;
}

// Removes the last item of the subtree at page c. OUT: pred.
bool TakePredecessor(TreeChange& op, uint32_t c, int level, Item& pred) {
  if (level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!Load(op, c, b)) return false;
  if (b->page.leaf()) {
    if (!Journal(op, c) || !Load(op, c, b)) return false;
    pred = b->page.items[b->page.count - 1];
    b->page.count -= 1;
    b->dirty = true;
    return true;
  }
  const int last = b->page.count;
  if (!TakePredecessor(op, b->page.child(last), level + 1, pred)) return false;
  return RepairChildIfNeeded(op, c, last);
}

// Removes the entry from the subtree at page p, `level` pages below the root.
bool RemoveFromSubtree(TreeChange& op, uint32_t p, int level) {
  if (p == 0) return true;
  if (level >= kMaxDepth) return Fail(kErrCorrupt);
  PageBuffer* b = nullptr;
  if (!Load(op, p, b)) return false;
  int pos = 0;
  const bool leaf = b->page.leaf();
  if (!SearchPage(b->page, op.entry, Key(op.t, op.k).h.equal, pos)) {
    if (leaf) return true;
    if (!RemoveFromSubtree(op, b->page.child(pos), level + 1)) return false;
    return op.done ? RepairChildIfNeeded(op, p, pos) : true;
  }
  op.done = true;
  const uint32_t before = b->page.child(pos - 1);
  if (!Journal(op, p) || !Load(op, p, b)) return false;
  if (leaf) {
    EraseAt(b->page, pos - 1);
    b->dirty = true;
    return true;
  }
  Item pred;
  if (!TakePredecessor(op, before, level + 1, pred)) return false;
  if (!Load(op, p, b)) return false;
  pred.child = b->page.items[pos - 1].child;
  b->page.items[pos - 1] = pred;
  b->dirty = true;
  return RepairChildIfNeeded(op, p, pos - 1);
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

std::string EntryText(const Item& it) { return std::string(reinterpret_cast<const char*>(it.text), it.len); }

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
  TreeChange op{t, k, entry};
  CarriedItem up;
  const uint32_t root = ks.h.root;
  const bool ok = InsertInSubtree(op, TreePlace{root, 0, 0, 0}, up);
  inserted = op.done;
  if (!ok) return false;
  if (!up.carried) return true;
  PageCopy top;
  if (!TakePage(t, k, top.no)) return false;
  top.page.count = 1;
  top.page.first_child = root;
  top.page.items[0] = up.item;
  if (!Put(op, top)) return false;
  ks.h.root = top.no;
  ks.header_changed = true;
  return true;
}

bool RemoveEntry(TableBlock& t, int k, const Item& entry, bool& removed) {
  KeyState& ks = Key(t, k);
  removed = false;
  TreeChange op{t, k, entry};
  const uint32_t root = ks.h.root;
  const bool ok = RemoveFromSubtree(op, root, 0);
  removed = op.done;
  if (!ok) return false;
  if (!removed) return true;
  PageBuffer* b = nullptr;
  if (!LoadPage(t, k, root, b)) return false;
  if (b->page.count > 0) return true;
  ks.h.root = b->page.first_child;
  ks.header_changed = true;
  return FreePage(t, k, root);
}

}  // namespace calvora::store
