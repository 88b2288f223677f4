/*
 * Draws expense lines, reads and writes the amount text, and runs the expense editor. RunEditor
 * packs the record's values into a DialogRecord, lets the dialog change them and copies them back
 * in the same order. Typed amounts pass through AmountText, NumberLength and strtod, both in the
 * check on Ok and in the final reading, so the two agree on what a number is. The functions at the
 * end make the window and register the list, window and item for streaming.
 */
#include "kinds/expense_kind.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "datetime/text.h"
#include "kinds/editor_place.h"
#include "kinds/line_text.h"
#include "kinds/project_kind.h"
#include "shell/commands.h"
#include "shell/date_time_lines.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/working_date.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/message_box.h"
#include "tui/radio_buttons.h"

namespace calvora::kinds {
namespace {

constexpr int kDateFieldMax = 10;
// Must differ from the other two lengths: AmountLine finds its field by it.
constexpr int kAmountFieldMax = 12;
constexpr int kNoteFieldMax = 40;
constexpr int kDialogHeight = 21;
constexpr int kProjectRow = 8;

// The position in this list is the stored Category value, so the order must not change and new
// choices belong at the end.
const std::vector<std::string>& CategoryChoices() {
  static const std::vector<std::string> kChoices = {"~U~nknown", "~O~ther", "~A~irfare", "~T~ravel",
                                                    "~L~odging", "~M~eals", "~P~hone",   "~E~ntertainment"};
  return kChoices;
}

// Adds the fields in the order RunEditor packs its data: date, amount, note, project, category,
// billable. `pick` is set to a list the dialog owns, so it is valid only as long as the returned
// dialog lives.
std::unique_ptr<tui::Dialog> BuildDialog(tui::Point origin, shell::PickList*& pick) {
  auto d = shell::MakeEditorDialog(origin, "Expense", kDialogHeight);
  KeepOnDesktop(*d);
  d->helpCtx = shell::hcExpenseEditor;
  shell::AddField(*d, std::make_unique<shell::DateInputLine>(tui::Rect(2, 2, 14, 3), kDateFieldMax),
                  tui::Rect(2, 2, 14, 3), "~D~ate");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(24, 2, 38, 3), kAmountFieldMax),
                  tui::Rect(24, 2, 38, 3), "~A~mount");
  shell::AddField(*d, std::make_unique<tui::InputLine>(tui::Rect(2, 5, 38, 6), kNoteFieldMax),
                  tui::Rect(2, 5, 38, 6), "~N~ote");
  std::unique_ptr<shell::PickList> p = MakeProjectPickList(kProjectRow);
  pick = p.get();
  // Taken before the move below, after which `p` is null.
  tui::Rect pick_bounds = p->getBounds();
  shell::AddField(*d, std::move(p), pick_bounds, "~P~roject");
  shell::AddField(*d, std::make_unique<tui::RadioButtons>(tui::Rect(2, 10, 22, 19), CategoryChoices()),
                  tui::Rect(2, 10, 22, 19), "~T~ype");
  shell::AddField(*d, shell::MakeYesNoButtons(tui::Rect(24, 10, 37, 13)), tui::Rect(24, 10, 37, 13),
                  "~B~illable");
  d->add<tui::Button>(tui::Rect(28, 16, 37, 18), " ~O~k ", tui::cmOK, tui::bfNormal);
  d->add<tui::Button>(tui::Rect(26, 18, 39, 20), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
  return d;
}

// Returns `i` itself when no digit stands there, which callers use to detect an empty run. The
// cast is needed because isdigit is undefined for negative char values.
size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The length of the decimal number at the start of `s` (sign, digits,
// fraction, exponent), 0 when there is none.
size_t NumberLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_end = SkipDigits(s, i);
  bool digits = int_end > i;
  i = int_end;
  if (i < s.size() && s[i] == '.') {
    size_t frac_end = SkipDigits(s, i + 1);
    // One side of the point is enough: "12." and ".5" are numbers, "." alone is not.
    digits = digits || frac_end > i + 1;
    i = frac_end;
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp_end = SkipDigits(s, j);
    // An exponent mark without digits spoils the whole number: "1e+" gives 0, not the length of
    // "1".
    if (exp_end == j) return 0;
    i = exp_end;
  }
  return i;
}

// The amount's input line: the one of the amount's length.
tui::InputLine* AmountLine(tui::Dialog& dialog) {
  // The date line is an input line too, so the type alone does not tell them apart. RunEditor
  // copes with a null result.
  for (tui::View* v : dialog.subviews()) {
    auto* line = dynamic_cast<tui::InputLine*>(v);
    if (line && line->maxLen == kAmountFieldMax) return line;
  }
  return nullptr;
}

}  // namespace

// RunEditor also compares the typed text with this one to see whether the amount was changed, so
// both must be made the same way.
std::string AmountField(double amount) {
  std::string text = RealToText(amount, kAmountFieldMax, 2);
  if (text.size() > static_cast<size_t>(kAmountFieldMax)) text.resize(kAmountFieldMax);
  return text;
}

namespace {

// The typed amount without the blanks around it and without thousands
// separators: commas are taken only between groups of three digits of the
// whole part ("1,200.00", "-12,345,678"); any other comma ("12,50") leaves
// the text as it is, which is then no number.
std::string AmountText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string t(text);
  if (t.find(',') == std::string::npos) return t;
  size_t start = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  // The whole part ends at the point or exponent: in "-1,000e2" it is "1,000".
  size_t end = t.find_first_of(".eE", start);
  if (end == std::string::npos) end = t.size();
  // A comma after the whole part, as in "1.000,50", is no separator.
  if (t.find(',', end) != std::string::npos) return t;
  const std::string whole = t.substr(start, end - start);
  size_t first = whole.find(',');
  if (first == 0 || first > 3) return t;
  for (size_t i = 0; i < whole.size(); ++i) {
    // Commas must stand at `first` and every fourth place after it, digits everywhere else. In
    // "12,345,678" `first` is 2, so they belong at 2 and 6.
    bool comma_place = i >= first && (i - first) % 4 == 0;
    if (comma_place ? whole[i] != ',' : !std::isdigit(static_cast<unsigned char>(whole[i]))) return t;
  }
  // The loop does not see a short last group: "1,000,00" passes it, but 8 - 1 = 7 is no multiple
  // of 4.
  if ((whole.size() - first) % 4 != 0) return t;
  std::string plain;
  for (char c : t) {
    if (c != ',') plain.push_back(c);
  }
  return plain;
}

}  // namespace

double AmountOfField(std::string_view text) {
  const std::string rest = AmountText(text);
  size_t n = NumberLength(rest);
  // The number must fill the text. This also keeps out forms strtod would read by itself, such as
  // "0x10", where NumberLength is 1 of 4.
  if (n == 0 || n != rest.size()) return 0;
  double v = std::strtod(rest.c_str(), nullptr);
  // "1e999" is well formed but overflows to infinity, so it counts as 0.
  return std::isfinite(v) ? v : 0;
}

bool IsAmountText(std::string_view text) {
  const std::string rest = AmountText(text);
  if (rest.empty()) return true;
  // Text without a number has length 0, which never equals the size here, since empty text has
  // returned already.
  if (NumberLength(rest) != rest.size()) return false;
  const double v = std::strtod(rest.c_str(), nullptr);
  // A throwaway record, used only to ask whether SetAmount takes the value; Ok can then refuse an
  // amount that could not be stored.
  ExpenseRecord probe;
  return std::isfinite(v) && probe.SetAmount(v);
}

// At width 30 the note gets 21 columns and 1234.50 starts at column 21. A number longer than 6
// grows to the right, and past 9 characters it loses its end to the cut.
std::string ExpenseLine(const ExpenseRecord& record, int width) {
  return CutLine(PadRight(record.Note(), width - 9) + RealToText(record.Amount(), 6, 2), width);
}

// Null or an item of another type gives an empty line.
std::string ExpenseList::ItemText(const tui::Object* item, int width) const {
  const auto* e = dynamic_cast<const ExpenseItem*>(item);
  return e ? ExpenseLine(e->record, width) : std::string();
}

// The list shows a single day, so a new expense takes the working date to appear in it.
void ExpenseList::SetDefaults(ExpenseRecord& record) {
  record.SetDate(shell::WorkingDate());
  (void)record.SetAmount(0);
  record.SetBillable(true);
  record.SetCategory(0);
}

// Returns false, with `record` unchanged, unless the dialog ends with Ok. `pick` is needed both
// before and after the dialog runs, to turn the project code into an index and back.
bool ExpenseList::RunEditor(tui::Point origin, ExpenseRecord& record) {
  shell::PickList* pick = nullptr;
  std::unique_ptr<tui::Dialog> d = BuildDialog(origin, pick);
  shell::DialogRecord data;
  data.Text(shell::DateField(record.Date()), kDateFieldMax)
      .Text(AmountField(record.Amount()), kAmountFieldMax)
      .Text(record.Note(), kNoteFieldMax)
      .I16(ProjectPickIndex(*pick, record.Project()))
      .U16(record.Category())
      .U16(shell::YesNoField(record.Billable()));
  // A typed amount that is no number is refused, so what was typed is never
  // stored as 0 unseen.
  // The refused field takes the focus with its text selected, so what is
  // typed next replaces it (as the date and time fields do).
  tui::InputLine* amount_line = AmountLine(*d);
  // The date is read only to step past it to the amount. The captured line belongs to `d`, which
  // outlives the call.
  auto amount_read = [amount_line](shell::DialogRecord& f) {
    f.NextText(kDateFieldMax);
    if (IsAmountText(f.NextText(kAmountFieldMax))) return true;
    if (amount_line) amount_line->select();
    tui::messageBox(std::string(kBadAmountText), tui::mfError | tui::mfOKButton);
    if (amount_line) amount_line->selectAll(true);
    return false;
  };
  if (shell::RunEditorDialog(*d, data, amount_read) != tui::cmOK) return false;
  data.Rewind();
  // The stored date is passed along so that an untouched two-digit year keeps its century.
  record.SetDate(shell::DateOfField(data.NextText(kDateFieldMax), record.Date()));
  // An amount left as shown keeps its stored value (the field shows two
  // decimals); a number the 6-byte real cannot hold is no amount either.
  const std::string amount = data.NextText(kAmountFieldMax);
  // With 12.345 stored and the field left alone, the texts are equal and SetAmount is not called,
  // so the third decimal survives.
  if (amount != AmountField(record.Amount()) && !record.SetAmount(AmountOfField(amount))) {
    (void)record.SetAmount(0);
  }
  record.SetNote(data.NextText(kNoteFieldMax));
  record.SetProject(ProjectPickCode(*pick, data.NextI16()));
  uint16_t category = data.NextU16();
  // Category 8 has no button but passes through the data unchanged; a value above the last
  // category leaves the record's own in place.
  if (category <= ExpenseRecord::kLastCategory) record.SetCategory(static_cast<uint8_t>(category));
  record.SetBillable(shell::YesNoOfField(data.NextU16()));
  return true;
}

uint16_t ExpenseWindow::FindCommand() const { return shell::cmFindExpenseWindow; }

std::unique_ptr<shell::RecordHooks> ExpenseWindow::NewList() const { return std::make_unique<ExpenseList>(); }

std::unique_ptr<tui::View> MakeExpenseWindow() {
  const tui::Rect bounds(5, 3, 75, 21);
  // 70 columns less 18 leave 52, so "Amount" starts at column 43, the same split at width - 9 that
  // ExpenseLine makes.
  const int list_width = bounds.b.x - bounds.a.x - 18;
  auto w = std::make_unique<ExpenseWindow>(
      bounds, "Expenses",
      shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete | shell::boHeading,
      std::make_unique<ExpenseList>(), PadRight("Note", list_width - 9) + "Amount");
  w->helpCtx = shell::hcExpenseWindow;
  return w;
}

shell::ResourceEntries ExpenseResources() {
  return {{shell::kExpenseWindowKey, [] { return MakeExpenseWindow(); }}};
}

// Each load must read exactly what its store wrote, in the same order. The list streams itself,
// while window and item go through the shell's shared functions.
void RegisterExpenseStreams(tui::StreamRegistry& registry) {
  registry.add<tui::Object, ExpenseList>(
      kExpenseListKind, "ExpenseList", [](tui::ObjStream& s, ExpenseList& l) { l.load(s); },
      [](tui::ObjStream& s, const ExpenseList& l) { l.store(s); });
  registry.add<tui::View, ExpenseWindow>(
      kExpenseWindowKind, "ExpenseWindow",
      [](tui::ObjStream& s, ExpenseWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const ExpenseWindow& w) { shell::StoreRecordWindow(s, w); });
  registry.add<tui::Object, ExpenseItem>(
      kExpenseItemKind, "ExpenseItem", [](tui::ObjStream& s, ExpenseItem& i) { shell::LoadRecordItem(s, i); },
      [](tui::ObjStream& s, const ExpenseItem& i) { shell::StoreRecordItem(s, i); });
}

}  // namespace calvora::kinds
