/*
 * Turns due reminders into a dialog sized to the screen, and the command that ends the dialog into
 * a choice. MakeReminderBox takes the text from ReminderLines, counts the rows it uses and has
 * AddButtons place the buttons below it, so that one row count decides the text area, the button
 * row and the box height alike. Nothing is kept between calls.
 */
#include "shell/reminder_box.h"

#include <algorithm>

#include "agenda/agenda_format.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/static_text.h"

namespace calvora::shell {
namespace {

constexpr int kMaxWidth = 64;
constexpr int kMinWidth = 36;  // the three buttons, close together

std::string When(const AgendaEntry& e) {
  std::string when = AgendaDayHeading(e.date);
  if (e.kind == AgendaEntry::Kind::ToDo) return "Due " + when;
  when += "  " + ClockText(e.start);
  // An end equal to the start counts as no end, so just the start is shown.
  if (e.end != NoTime && e.end != e.start) when += "-" + ClockText(e.end) + (e.EndsNextDay() ? " (next day)" : "");
  return when;
}

std::string Cut(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) s.resize(static_cast<size_t>(width));
  return s;
}

}  // namespace

std::vector<std::string> ReminderLines(const Reminder& r) {
  const AgendaEntry& e = r.entry;
  std::vector<std::string> lines{When(e), e.topic.empty() ? std::string("(no topic)") : e.topic};
  std::string where;
  if (!e.location.empty()) where = "at " + e.location;
  if (!e.with.empty()) where += (where.empty() ? "with " : ", with ") + e.with;
  if (!where.empty()) lines.push_back(where);
  return lines;
}

namespace {

// The buttons, centred on row `y`: with their full labels and room between
// them where the box is wide enough, else close together.
void AddButtons(tui::Dialog& d, int width, int y, int snooze_minutes) {
  const std::string snooze = " ~S~nooze " + std::to_string(snooze_minutes) + " min ";
  const bool roomy = width >= 48;
  struct B {
    std::string title;
    uint16_t command;
    uint8_t flags;
  };
  const B buttons[] = {{" ~D~ismiss ", tui::cmOK, tui::bfDefault},
                       {roomy ? snooze : std::string(" ~S~nooze "), tui::cmYes, tui::bfNormal},
                       {" ~O~pen ", tui::cmNo, tui::bfNormal}};
  const int gap = roomy ? 2 : 1;
  // The two tildes take no column, hence the - 2. Close together the widths are 12, 11 and 9, with
  // two gaps of one 34; the two frame columns make that kMinWidth.
  auto wide = [&](const B& b) { return static_cast<int>(b.title.size()) - 2 + (roomy ? 4 : 3); };
  int total = 2 * gap;
  for (const B& b : buttons) total += wide(b);
  int x = std::max(1, (width - total) / 2);
  for (const B& b : buttons) {
    d.add<tui::Button>(tui::Rect(x, y, x + wide(b), y + 2), b.title, b.command, b.flags);
    x += wide(b) + gap;
  }
}

}  // namespace

std::unique_ptr<tui::Dialog> MakeReminderBox(const std::vector<Reminder>& due, int snooze_minutes, int cols,
                                             int rows) {
  // 80 columns give a width of 64 and 40 give 36; a screen narrower than 36 gets a box of its own
  // width.
  const int width = std::min(cols, std::max(kMinWidth, std::min(cols - 4, kMaxWidth)));
  const int inner = width - 6;
  // Frame and blank (2), the text, blank, buttons (2), frame (1).
  const int max_text = std::max(3, rows - 2 - 2 - 3 - 2);
  std::string text;
  int used = 0;
  size_t shown = 0;
  for (const Reminder& r : due) {
    const std::vector<std::string> lines = ReminderLines(r);
    const int need = static_cast<int>(lines.size()) + (shown ? 1 : 0);
    // A reminder that is not the last must leave two lines for the blank and the count. With 25
    // rows max_text is 16: reminders of three lines bring used to 3, 7 and 11, and the fourth of
    // six would need 11 + 4 + 2 = 17.
    const bool last_fits = shown + 1 == due.size() ? used + need <= max_text : used + need + 2 <= max_text;
    // The first reminder is listed even when it is too tall for max_text.
    if (shown > 0 && !last_fits) break;
    for (size_t i = 0; i < lines.size(); ++i) {
      // used counts one row for each line, so each is cut to the text area's width.
      text += (text.empty() ? "" : "\n") + std::string(shown && i == 0 ? "\n" : "") + Cut(lines[i], inner);
    }
    used += need;
    ++shown;
  }
  if (shown < due.size()) {
    text += "\n\nand " + std::to_string(due.size() - shown) + " more";
    used += 2;
  }
  const int height = 2 + used + 1 + 2 + 1;
  auto d = std::make_unique<tui::Dialog>(tui::Rect(0, 0, width, height), due.size() > 1 ? "Reminders" : "Reminder");
  d->options |= tui::ofCenterX | tui::ofCenterY;
  d->add<tui::StaticText>(tui::Rect(3, 2, 3 + inner, 2 + used), text);
  AddButtons(*d, width, 2 + used + 1, snooze_minutes);
  return d;
}

ReminderChoice ChoiceOf(uint16_t command) {
  if (command == tui::cmYes) return ReminderChoice::Snooze;
  if (command == tui::cmNo) return ReminderChoice::Open;
  return ReminderChoice::Dismiss;
}

}  // namespace calvora::shell
