// The reminder box: the reminders due now, each with its date, start and
// end, topic, location and with, and the buttons Dismiss (the default),
// Snooze and Open. Esc dismisses. Built in code, centred, as large as the
// reminders need and the screen allows; those that do not fit are counted
// on a last line.
#pragma once
#include <memory>
#include <vector>

#include "agenda/reminder_schedule.h"
#include "tui/dialog.h"

namespace calvora::shell {

enum class ReminderChoice { Dismiss, Snooze, Open };

// The box for `due` (at least one) on a screen of `cols` x `rows`.
std::unique_ptr<tui::Dialog> MakeReminderBox(const std::vector<Reminder>& due, int snooze_minutes, int cols,
                                             int rows);
// What the command that ended the box chose (cmOK Dismiss, cmYes Snooze,
// cmNo Open, cmCancel from Esc Dismiss).
ReminderChoice ChoiceOf(uint16_t command);
// The lines of one reminder in the box (CP437).
std::vector<std::string> ReminderLines(const Reminder& r);

}  // namespace calvora::shell
