/*
 * Makes new expenses, the three keys of an expense and its category names; BuildKey copies stored
 * bytes into a record and leaves the work to Key.
 */
#include "records/expense_record.h"

#include "records/key_text.h"

namespace calvora {

ExpenseRecord ExpenseRecord::Blank(std::string_view stamp) {
  ExpenseRecord r;
  r.SetStamp(stamp);
  r.SetTag("CMP");
  return r;
}

std::string ExpenseRecord::Key(int key) const {
  switch (key) {
    case 1: return CutKey(Stamp());
    case 2: return CutKey(Tag() + DateSortKey(Date()));
    // Expenses of one month share the date part, the key of its first day. After 3 characters of
    // tag and 4 of date, 23 of Project fit.
    case 3: return CutKey(Tag() + DateSortKey(MonthStart(Date())) + Project());
    default: return {};
  }
}

std::string ExpenseRecord::BuildKey(std::span<const uint8_t> record, int key) {
  ExpenseRecord r;
  if (!r.Assign(record)) return {};
  return r.Key(key);
}

const char* ExpenseCategoryName(uint8_t category) {
  static const char* const kNames[] = {"Unknown", "Miscellaneous", "Airfare",       "Travel", "Lodging",
                                       "Meals",   "Telephone",     "Entertainment", "Other"};
  return category <= ExpenseRecord::kLastCategory ? kNames[category] : kNames[0];
}

}  // namespace calvora
