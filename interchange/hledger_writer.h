// Writes expenses as a plain-text accounting journal of the hledger kind:
// one transaction per expense, dated, described by its Note (the category's
// name when the Note is empty), with the tags uid, project (when set) and
// billable (when billable) in its comment, posting the amount to the
// account "expenses:<category name>" and balancing it from "assets:cash":
//
//   2026-03-10 Taxi to the fair  ; uid:434d...-expense@calvora, project:ACME, billable:
//       expenses:Travel          42.50
//       assets:cash
#pragma once
#include <span>
#include <string>

#include "records/expense_record.h"

namespace calvora::interchange {

std::string WriteJournal(std::span<const ExpenseRecord> expenses);

}  // namespace calvora::interchange
