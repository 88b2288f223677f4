// Expenses, in EXPENSE: a date, an amount (6-byte real), a note, a project,
// a category and a billable flag. The expenses window ("ExpnDialog") lists
// the expenses of the working date (key 2). A line is Note padded to
// w - 9, then the amount with 2 decimals right-aligned in 6 (a longer
// number keeps all its characters), cut to w.
//
// Categories (the Category byte) and how the dialog offers them:
//   0 Unknown "~U~nknown"   3 Travel "~T~ravel"    6 Telephone "~P~hone"
//   1 Miscellaneous "~O~ther"  4 Lodging "~L~odging"  7 Entertainment
//   2 Airfare "~A~irfare"   5 Meals "~M~eals"         "~E~ntertainment"
//   8 Other: a name and a report column, no choice in the dialog.
//
// Editor "Expense" (built in code, 40 x 21); its data record:
//   Date text (<= 10), amount text (<= 12), Note (<= 40), project index
//   (i16), category choice (u16, the Category itself), billable choice
//   (u16: 0 Yes, 1 No).
// An amount text that is not exactly a decimal number (leading blanks
// allowed; sign, digits, fraction, exponent) is stored as 0, silently.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "records/expense_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

// Categories the dialog offers: 0 to 7.
inline constexpr int kOfferedCategories = 8;

class ExpenseItem : public shell::RecordItem<ExpenseRecord> {
 public:
  using RecordItem::RecordItem;
};

class ExpenseList : public shell::TableRecordList<ExpenseItem> {
 public:
  ExpenseList() : TableRecordList(TableId::Expense, shell::ReadWay::Day) {}
  std::string ItemText(const tui::Object* item, int width) const override;

 protected:
  void SetDefaults(ExpenseRecord& record) override;
  bool RunEditor(tui::Point origin, ExpenseRecord& record) override;
};

class ExpenseWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "ExpenseWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
};

// The amount as the dialog shows it: 2 decimals right-aligned in 12, and
// only the first 12 characters of a longer number.
std::string AmountField(double amount);
// The amount a typed text gives: the number (blanks around it skipped,
// commas between groups of three digits of the whole part taken out), or 0
// for any other text ("12,50").
double AmountOfField(std::string_view text);
// A text the amount field may be left with: blank (0) or a number the
// record can hold. The editor refuses any other with kBadAmountText.
bool IsAmountText(std::string_view text);
inline constexpr std::string_view kBadAmountText = "Entry is not a valid amount";
// The line of an expense at width w.
std::string ExpenseLine(const ExpenseRecord& record, int width);
std::unique_ptr<tui::View> MakeExpenseWindow();  // "ExpnDialog"
shell::ResourceEntries ExpenseResources();
void RegisterExpenseStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
