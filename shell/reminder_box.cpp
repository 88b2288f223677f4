#include "shell/reminder_box.h"

#include <algorithm>

#include "agenda/agenda_format.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/static_text.h"

namespace calvora::shell {
namespace {

constexpr int kMaxWidth = 64;
constexpr int kMinWidth = 44;  // the three buttons

std::string When(const AgendaEntry& e) {
  std::string when = AgendaDayHeading(e.date);
  if (e.kind == AgendaEntry::Kind::ToDo) return "Due " + when;
  when += "  " + ClockText(e.start);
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

std::unique_ptr<tui::Dialog> MakeReminderBox(const std::vector<Reminder>& due, int snooze_minutes, int cols,
                                             int rows) {
  const int width = std::clamp(cols - 4, kMinWidth, kMaxWidth);
  const int inner = width - 6;
  // Frame and blank (2), the text, blank, buttons (2), frame (1).
  const int max_text = std::max(3, rows - 2 - 2 - 3 - 2);
  std::string text;
  int used = 0;
  size_t shown = 0;
  for (const Reminder& r : due) {
    const std::vector<std::string> lines = ReminderLines(r);
    const int need = static_cast<int>(lines.size()) + (shown ? 1 : 0);
    const bool last_fits = shown + 1 == due.size() ? used + need <= max_text : used + need + 2 <= max_text;
    if (shown > 0 && !last_fits) break;
    for (size_t i = 0; i < lines.size(); ++i) {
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
  const int y = 2 + used + 1;
  const std::string snooze = " ~S~nooze " + std::to_string(snooze_minutes) + " min ";
  const int snooze_width = static_cast<int>(snooze.size());
  int x = (width - (13 + 2 + snooze_width + 2 + 10)) / 2;
  d->add<tui::Button>(tui::Rect(x, y, x + 13, y + 2), " ~D~ismiss ", tui::cmOK, tui::bfDefault);
  x += 15;
  d->add<tui::Button>(tui::Rect(x, y, x + snooze_width, y + 2), snooze, tui::cmYes, tui::bfNormal);
  x += snooze_width + 2;
  d->add<tui::Button>(tui::Rect(x, y, x + 10, y + 2), " ~O~pen ", tui::cmNo, tui::bfNormal);
  return d;
}

ReminderChoice ChoiceOf(uint16_t command) {
  if (command == tui::cmYes) return ReminderChoice::Snooze;
  if (command == tui::cmNo) return ReminderChoice::Open;
  return ReminderChoice::Dismiss;
}

}  // namespace calvora::shell
