// What the record dialogs are built from: their data record (the control
// values in the order of the controls), the conversions between record
// fields and control values, and the layout helpers of the code-built
// dialogs (a control with its label on the row above, the OK and Cancel
// buttons).
//
//   record field  control                 into the dialog         back
//   date          date input line (10)    FormatDate("mm/dd/yy")  ParseDate, or
//                                                                 the stored date
//                                                                 when untouched
//   time          time input line (10/8)  FormatTime("hh:mm te")  ParseTime
//   text          input line of its size  the text                the text, cut
//   boolean       radio buttons Yes / No  0 true, 1 false         0 is true
//   project       project pick list       index (kinds/project)   code
//
// Data record layouts of the controls: an input line (and a date or time
// line) takes 1 + max bytes (length byte, characters); radio buttons take
// 2 bytes (u16 LE); a pick list 2 bytes (i16 LE).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"
#include "tui/dialog.h"
#include "tui/geometry.h"

namespace calvora::shell {

std::string DateField(DayNumber day);           // "mm/dd/yy"; NoDate "  /  /  "
DayNumber DateOfField(std::string_view text);   // NoDate when no date
std::string TimeField(DaySeconds time);         // "hh:mm te"
DaySeconds TimeOfField(std::string_view text);  // NoTime when no time
// Back into the record, keeping what the user did not change: the stored
// date when the text is still DateField(stored) (a date outside the
// two-digit year window would otherwise change century), and the stored
// text when the field still holds its first `max` characters (a text
// longer than its field would otherwise be cut).
DayNumber DateOfField(std::string_view text, DayNumber stored);
std::string TextOfField(std::string_view text, std::string_view stored, int max);
inline uint16_t YesNoField(bool value) { return value ? 0 : 1; }
inline bool YesNoOfField(uint16_t value) { return value == 0; }

// A dialog's data record, built and read field by field in control order.
class DialogRecord {
 public:
  DialogRecord() = default;
  // Appends a text field of at most `max` characters (cut to `max`).
  DialogRecord& Text(std::string_view text, int max);
  DialogRecord& U16(uint16_t v);
  DialogRecord& I16(int16_t v);
  void* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

  // Reading back, from the start: Rewind, then the fields in order.
  void Rewind() { at_ = 0; }
  std::string NextText(int max);
  uint16_t NextU16();
  int16_t NextI16();

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

// An editor dialog: title, top-left corner at `origin`, 40 columns wide
// and `height` rows high.
std::unique_ptr<tui::Dialog> MakeEditorDialog(tui::Point origin, std::string title, int height);
// Inserts `control` at `bounds` and its label (text with "~" around the
// shortcut letter) on the row above, at the same column. Returns the control.
tui::View* AddField(tui::Dialog& dialog, std::unique_ptr<tui::View> control, const tui::Rect& bounds,
                    const std::string& label);
// The radio buttons "~Y~es", "~N~o" at `bounds`.
std::unique_ptr<tui::View> MakeYesNoButtons(const tui::Rect& bounds);

// Runs `dialog` modally on the desktop with `record` as its data. When it
// ends with OK, `accept` (may be empty) sees the data read back; false
// (after it has told the user why) keeps the dialog open on the field it
// selected. Returns the ending command; the record holds the dialog's data
// after OK.
uint16_t RunEditorDialog(tui::Dialog& dialog, DialogRecord& record,
                         const std::function<bool(DialogRecord&)>& accept = {});

}  // namespace calvora::shell
