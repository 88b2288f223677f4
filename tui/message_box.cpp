/*
 * Builds a dialog on the stack, fills it with controls and runs it modally through the
 * application, returning the command that ended it. messageBox and inputBox just compute a centred
 * rectangle and pass on to the Rect versions, which do the work. Control positions are relative to
 * the dialog and derived from its size, so a caller's own rectangle moves the buttons with its
 * bottom edge.
 */
#include "tui/message_box.h"

#include <algorithm>
#include <vector>

#include "tui/application.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/static_text.h"

namespace calvora::tui {

namespace {

// Indexed by the low two bits of options, so the order must follow the values of mfWarning to
// mfConfirmation.
const char* const kTitles[] = {"Warning", "Error", "Information", "Confirm"};

struct ButtonChoice {
  uint16_t flag;
  const char* text;
  uint16_t command;
};
// The order here is the order on screen, left to right, and the first button chosen becomes the
// default.
constexpr ButtonChoice kButtons[] = {
    {mfYesButton, "~Y~es", cmYes},
    {mfNoButton, "~N~o", cmNo},
    {mfOKButton, "~O~K", cmOK},
    {mfCancelButton, "~C~ancel", cmCancel},
};
constexpr int kButtonWidth = 10;
constexpr int kButtonGap = 2;

Rect centredOnDesktop(int w, int h) {
  Application* app = Application::instance();
  Rect area = (app && app->desktop) ? app->desktop->getExtent() : Rect(0, 0, 80, 23);
  // Clamping before centring keeps x and y from going negative when the box is larger than the
  // desktop.
  w = std::min(w, area.width());
  h = std::min(h, area.height());
  int x = (area.width() - w) / 2, y = (area.height() - h) / 2;
  return Rect(x, y, x + w, y + h);
}

}  // namespace

uint16_t messageBox(const std::string& msg, uint16_t options) {
  // The text area is 35 columns; a longer message makes the box taller.
  int lines = static_cast<int>(layoutText(msg, 35).size());
  // The text starts at row 2 and stops 3 rows above the bottom, so 5 rows are not text: 10 lines
  // need 15 rows, and up to 4 lines fit the minimum of 9.
  return messageBoxRect(centredOnDesktop(40, std::max(9, lines + 5)), msg, options);
}

uint16_t messageBoxRect(const Rect& r, const std::string& msg, uint16_t options) {
  Application* app = Application::instance();
  if (!app) return cmCancel;
  Dialog d(r, kTitles[options & 3]);
  d.helpCtx = messageBoxHelpCtx;
  d.add<StaticText>(Rect(3, 2, d.size.x - 2, d.size.y - 3), msg);
  std::vector<const ButtonChoice*> chosen;
  for (const ButtonChoice& b : kButtons) {
    if (options & b.flag) chosen.push_back(&b);
  }
  int n = static_cast<int>(chosen.size());
  // Three buttons take 3 * 10 + 2 * 2 = 34 columns, so in a 40-column box the first starts at 3.
  int total = n * kButtonWidth + std::max(0, n - 1) * kButtonGap;
  int x = (d.size.x - total) / 2;
  for (int i = 0; i < n; ++i) {
    Rect br(x, d.size.y - 3, x + kButtonWidth, d.size.y - 1);
    d.add<Button>(br, chosen[i]->text, chosen[i]->command, i == 0 ? bfDefault : bfNormal);
    x += kButtonWidth + kButtonGap;
  }
  return app->executeDialog(&d);
}

uint16_t inputBox(const std::string& title, const std::string& label, std::string& text, int limit) {
  return inputBoxRect(centredOnDesktop(60, 8), title, label, text, limit);
}

uint16_t inputBoxRect(const Rect& r, const std::string& title, const std::string& label, std::string& text,
                      int limit) {
  Application* app = Application::instance();
  if (!app) return cmCancel;
  Dialog d(r, title);
  // A label measuring 4 spans columns 2 to 6 and the input line starts at 8. The line keeps at
  // least 3 columns however long the label is.
  int x = 4 + cstrLen(label);
  auto* line = d.add<InputLine>(Rect(x, 2, std::max(x + 3, d.size.x - 3), 3), limit);
  d.add<Label>(Rect(2, 2, 3 + cstrLen(label), 3), label, line);
  d.add<Button>(Rect(d.size.x - 24, d.size.y - 3, d.size.x - 14, d.size.y - 1), "~O~K", cmOK, bfDefault);
  d.add<Button>(Rect(d.size.x - 12, d.size.y - 3, d.size.x - 2, d.size.y - 1), "Cancel", cmCancel, bfNormal);
  line->setText(text);
  // With the old text selected, the first character typed replaces it.
  line->selectAll(true);
  uint16_t c = app->executeDialog(&d);
  if (c != cmCancel) text = line->data;
  return c;
}

}  // namespace calvora::tui
