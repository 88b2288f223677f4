/*
 * Lists name records as lines of name and telephone, edits one through a dialog of nine texts, and
 * builds the window and the dialog that the resource file holds. The table of fields drives the
 * editor from both ends: the dialog gets its controls from it, and RunEditor fills and reads the
 * dialog's data by it, so both agree on order and sizes. A record is changed only after OK, when
 * the texts are read back in the order they were put in.
 */
#include "kinds/name_kind.h"

#include "datetime/text.h"
#include "shell/commands.h"
#include "shell/editor_fields.h"
#include "shell/help_contexts.h"
#include "shell/planner_resources.h"
#include "tui/button.h"
#include "tui/input_line.h"
#include "tui/label.h"

namespace calvora::kinds {

namespace {

// "NameEditDialog", in control order: Name, Text1..Text7, SortName.
struct NameField {
  int text;  // 0 Name, 1..7 TextN, 8 SortName
  int max;
  const char* label;
};
// The order and the sizes make up the dialog's data record. RunEditor passes their total to
// LoadResourceDialog, so after a change here the dialog in the resource file has to be built
// again.
constexpr NameField kNameFields[] = {
    {0, 50, "~N~ame"},
    {1, 50, "Or~g~anisation"},
    {2, 50, "~S~treet"},
    {3, 30, "C~i~ty"},
    {4, 4, "S~t~ate"},
    {5, 10, "~P~ostal code"},
    {6, 12, "T~e~lephone (work)"},
    {7, 12, "Telephone ~2~ (home)"},
    {8, 16, "So~r~t name"},
};
// The telephones' labels name the type a number goes out with when it
// brings none of its own (interchange/tel_types.h): the import puts work
// numbers in Text6 and home numbers in Text7.
constexpr int kLabelWidth = 19;  // "Telephone 2 (home)" and the label's lead
constexpr int kSortNameField = 8;

// Must pair with SetFieldOf number for number: 0 and 8 have accessors of their own, 1 to 7 go to
// the free texts.
std::string FieldOf(const NameRecord& r, int text) {
  if (text == 0) return r.Name();
  if (text == kSortNameField) return r.SortName();
  return r.FreeText(text);
}

void SetFieldOf(NameRecord& r, int text, const std::string& v) {
  if (text == 0)
    r.SetName(v);
  else if (text == kSortNameField)
    r.SetSortName(v);
  else
    r.SetFreeText(text, v);
}

}  // namespace

// At width 60 the name is padded to 45 and the telephone to 12, 57 characters in all. A name of 50
// makes 62, so the last two are cut. Below width 15 the padding is negative and the name stays
// whole before the cut; a negative width skips the cut.
std::string NameLine(const NameRecord& r, int width) {
  std::string line = PadRight(r.Name(), width - 15) + PadRight(r.Text6(), 12);
  if (width >= 0 && line.size() > static_cast<size_t>(width)) line.resize(width);
  return line;
}

std::string NameList::ItemText(const tui::Object* item, int width) const {
  auto* n = dynamic_cast<const NameItem*>(item);
  return n ? NameLine(n->record, width) : std::string();
}

std::string NameList::SortKey(const tui::Object* item) const {
  auto* n = dynamic_cast<const NameItem*>(item);
  return n ? n->record.SortName() : std::string();
}

// False means cancelled or no usable dialog; in both cases the record is left as it came.
bool NameList::RunEditor(tui::Point origin, NameRecord& record) {
  (void)origin;  // the dialog keeps the position stored with it
  shell::DialogRecord fields;
  for (const NameField& f : kNameFields) fields.Text(FieldOf(record, f.text), f.max);
  auto dialog = shell::LoadResourceDialog(shell::kNameEditDialogKey, fields.size());
  if (!dialog) return false;
  if (shell::RunEditorDialog(*dialog, fields) != tui::cmOK) return false;
  fields.Rewind();
  for (const NameField& f : kNameFields) SetFieldOf(record, f.text, fields.NextText(f.max));
  return true;
}

uint16_t NameWindow::FindCommand() const { return shell::cmFindNameWindow; }

std::unique_ptr<shell::RecordHooks> NameWindow::NewList() const { return std::make_unique<NameList>(); }

// Labels on the left, one field a row, centred.
std::unique_ptr<tui::Dialog> MakeNameEditDialog() {
  constexpr int kInput = 2 + kLabelWidth;
  auto d = std::make_unique<tui::Dialog>(tui::Rect(0, 0, kInput + 50 + 2 + 3, 15), "Name");
  d->options |= tui::ofCentered;
  d->helpCtx = shell::hcNameEditor;
  int y = 2;
  for (const NameField& f : kNameFields) {
    // The line is two columns wider than its text: 50 characters end at column 73, 4 at column 27.
    int right = kInput + std::min(f.max, 50) + 2;
    tui::View* c = d->add<tui::InputLine>(tui::Rect(kInput, y, right, y + 1), f.max);
    // The control is inserted first because its label needs the pointer to it.
    d->add<tui::Label>(tui::Rect(2, y, kInput, y + 1), f.label, c);
    ++y;
  }
  // Nine fields fill rows 2 to 10, so row 11 stays empty above the buttons. A tenth field would
  // use it up.
  d->add<tui::Button>(tui::Rect(kInput, 12, kInput + 10, 14), " ~O~k ", tui::cmOK, tui::bfDefault);
  d->add<tui::Button>(tui::Rect(kInput + 12, 12, kInput + 24, 14), " ~C~ancel ", tui::cmCancel,
                      tui::bfNormal);
  return d;
}

std::unique_ptr<tui::View> MakeNameWindow() {
  uint8_t opts = shell::boAdd | shell::boEdit | shell::boDelete | shell::boConfirmDelete |
                 shell::boChooseMovesOn | shell::boHeading;
  const tui::Rect bounds(5, 2, 75, 21);
  // The list shows width - 19 characters; the telephone column starts 15
  // before its end, and the heading names both columns there.
  int shown = bounds.b.x - bounds.a.x - 19;
  // The window is 70 wide, so 51 characters show and the telephone starts at 51 - 15 = 36: four
  // letters of "Name" and 32 blanks. The tildes take no column and are not counted.
  std::string heading = "~N~ame" + std::string(static_cast<size_t>(shown - 15 - 4), ' ') + "Telephone";
  auto w = std::make_unique<NameWindow>(bounds, "Names", opts, nullptr, heading);
  w->list_width = static_cast<uint8_t>(w->size.x - 18);
  w->helpCtx = shell::hcNameWindow;
  return w;
}

shell::ResourceEntries NameResources() {
  return {
      {shell::kNameWindowKey, [] { return MakeNameWindow(); }},
      {shell::kNameEditDialogKey, []() -> std::unique_ptr<tui::View> { return MakeNameEditDialog(); }},
  };
}

void RegisterNameStreams(tui::StreamRegistry& r) {
  r.add<tui::Object, NameItem>(kNameItemKind, "NameItem", shell::LoadRecordItem<NameItem>,
                               shell::StoreRecordItem<NameItem>);
  r.add<tui::Object, NameList>(
      kNameListKind, "NameList", [](tui::ObjStream& s, NameList& c) { c.load(s); },
      [](tui::ObjStream& s, const NameList& c) { c.store(s); });
  r.add<tui::View, NameWindow>(
      kNameWindowKind, "NameWindow", [](tui::ObjStream& s, NameWindow& w) { shell::LoadRecordWindow(s, w); },
      [](tui::ObjStream& s, const NameWindow& w) { shell::StoreRecordWindow(s, w); });
}

}  // namespace calvora::kinds
