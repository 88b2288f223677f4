/*
 * Carries values between records and dialog controls. A caller appends its fields to a
 * DialogRecord in control order, RunEditorDialog copies those bytes into the dialog, and after OK
 * copies them back and rewinds the record for reading in the same order. The byte layout has no
 * field tags, so the appends, the controls and the reads must agree in order and size.
 */
#include "shell/editor_fields.h"

#include <algorithm>
#include <stdexcept>

#include "platform/bytes.h"
#include "shell/date_time_lines.h"
#include "tui/application.h"
#include "tui/button.h"
#include "tui/label.h"
#include "tui/radio_buttons.h"

namespace calvora::shell {

// These four share their pictures with the validating input lines, so a text such a line has
// accepted and padded reads back by position.
std::string DateField(DayNumber day) { return FormatDate(kDatePicture, day); }
DayNumber DateOfField(std::string_view text) { return ParseDate(kDatePicture, text); }
std::string TimeField(DaySeconds time) { return FormatTime(kTimePicture, time); }
DaySeconds TimeOfField(std::string_view text) { return ParseTime(kTimePicture, text); }

// Dates a century apart format to the same text; comparing with the stored date's own text tells
// an untouched field from an edited one.
DayNumber DateOfField(std::string_view text, DayNumber stored) {
  return text == DateField(stored) ? stored : DateOfField(text);
}

// With max 3 and "ABCDE" stored, "ABC" gives back "ABCDE", while "ABX" is taken as an edit and
// returned as it is.
std::string TextOfField(std::string_view text, std::string_view stored, int max) {
  if (stored.size() > static_cast<size_t>(max) && text == stored.substr(0, static_cast<size_t>(max))) {
    return std::string(stored);
  }
  return std::string(text);
}

// The field takes 1 + max bytes however short the text: "abc" with max 5 appends 3, the three
// letters and two zeros. The length is a single byte, so max must not exceed 255.
DialogRecord& DialogRecord::Text(std::string_view text, int max) {
  size_t n = std::min(text.size(), static_cast<size_t>(std::max(max, 0)));
  bytes_.push_back(static_cast<uint8_t>(n));
  size_t at = bytes_.size();
  bytes_.resize(at + static_cast<size_t>(max), 0);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<long>(at));
  return *this;
}

DialogRecord& DialogRecord::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

DialogRecord& DialogRecord::I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }

// Moves on by the whole field, not by the text's length, so the next read starts at the next
// control. When too few bytes are left it returns "" and stays where it is.
std::string DialogRecord::NextText(int max) {
  size_t field = 1 + static_cast<size_t>(std::max(max, 0));
  if (at_ + field > bytes_.size()) return std::string();
  size_t n = std::min<size_t>(bytes_[at_], field - 1);
  std::string t(bytes_.begin() + static_cast<long>(at_ + 1), bytes_.begin() + static_cast<long>(at_ + 1 + n));
  at_ += field;
  return t;
}

// Gives 0 without moving when fewer than two bytes remain, which a caller cannot tell from a
// stored 0.
uint16_t DialogRecord::NextU16() {
  if (at_ + 2 > bytes_.size()) return 0;
  uint16_t v = get_u16le(&bytes_[at_]);
  at_ += 2;
  return v;
}

int16_t DialogRecord::NextI16() { return static_cast<int16_t>(NextU16()); }

std::unique_ptr<tui::Dialog> MakeEditorDialog(tui::Point origin, std::string title, int height) {
  return std::make_unique<tui::Dialog>(tui::Rect(origin.x, origin.y, origin.x + 40, origin.y + height),
                                       std::move(title));
}

tui::View* AddField(tui::Dialog& dialog, std::unique_ptr<tui::View> control, const tui::Rect& bounds,
                    const std::string& label) {
  // The control goes in before its label because the label needs the pointer that insert returns.
  control->setBounds(bounds);
  tui::View* c = dialog.insert(std::move(control));
  int w = tui::cstrLen(label) + 1;
  dialog.insert(std::make_unique<tui::Label>(
      tui::Rect(bounds.a.x, bounds.a.y - 1, bounds.a.x + w, bounds.a.y), label, c));
  return c;
}

std::unique_ptr<tui::View> MakeYesNoButtons(const tui::Rect& bounds) {
  // Yes must stay first: its index 0 is what YesNoOfField reads as true.
  return std::make_unique<tui::RadioButtons>(bounds, std::vector<std::string>{"~Y~es", "~N~o"});
}

uint16_t RunEditorDialog(tui::Dialog& dialog, DialogRecord& record,
                         const std::function<bool(DialogRecord&)>& accept) {
  tui::Application* app = tui::Application::instance();
  if (!app) return tui::cmCancel;
  tui::Group* host = app->desktop ? static_cast<tui::Group*>(app->desktop) : app;
  // setData and getData get a bare pointer with no length, so the sizes must match before either
  // is called.
  if (record.size() != dialog.dataSize()) throw std::logic_error("an editor record of the wrong size");
  dialog.setData(record.data());
  bool inserted = dialog.owner == nullptr;
  // Inserting makes the dialog current; the view current before comes back
  // before it leaves, or removing it would select (and bring to the front)
  // a window under a modal view that opened this editor.
  tui::View* before = host->current;
  // The unique_ptr only lends the caller's dialog to the host; the release() after the loop takes
  // it back undeleted.
  if (inserted) host->insert(std::unique_ptr<tui::View>(&dialog));
  uint16_t result = tui::cmCancel;
  for (;;) {
    result = host->execView(&dialog);
    if (result != tui::cmOK) break;
    // The record is overwritten before accept judges it, so after a rejected OK and then Cancel it
    // holds the rejected values; callers must go by the returned command.
    dialog.getData(record.data());
    record.Rewind();
    if (!accept || accept(record)) break;
  }
  if (inserted) {
    // The earlier view may have left the host while the dialog ran, so it is looked up before
    // being made current.
    if (before != nullptr && host->indexOf(before) >= 0) host->setCurrent(before, false);
    host->remove(&dialog).release();
  }
  return result;
}

}  // namespace calvora::shell
