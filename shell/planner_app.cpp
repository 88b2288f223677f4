/*
 * Runs the planner's main screen: it loads menu, status line and most dialogs from the resource
 * file, adds the clock, date and memory gadgets, and turns commands into windows and dialogs. The
 * constructor sets up the error hook, the views, the screen and its mode in that order, and only
 * then places anything by screen size. Events pass getEvent, which drops a notice, and then
 * handleEvent, which carries out commands. Idle time refreshes the gadgets, ends notices and
 * brings up due reminders. Inserted views belong to their group; the members pointing to them only
 * borrow them.
 */
#include "shell/planner_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "agenda/local_time.h"
#include "agenda/reminder_watch.h"
#include "shell/browser_window.h"
#include "shell/commands.h"
#include "shell/date_picker.h"
#include "shell/date_view.h"
#include "shell/desktop_file.h"
#include "shell/dos_shell.h"
#include "shell/first_run.h"
#include "shell/help_contexts.h"
#include "config/config_block.h"
#include "shell/notice_line.h"
#include "shell/planner_resources.h"
#include "shell/report_commands.h"
#include "shell/status_hints.h"
#include "shell/working_date.h"
#include "tui/menu_bar.h"
#include "tui/message_box.h"
#include "tui/status_line.h"
#include "tui/std_calendar.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"
#include "tui/std_file_viewer.h"
#include "tui/std_mouse_dialog.h"

namespace calvora::shell {

namespace {

constexpr int kClockWidth = 9;
constexpr int kHeapWidth = 9;
// The date takes twice this width from the right edge and the clock 9 columns. On 80 columns the
// date covers 60 to 69 and the clock 71 to 79, with column 70 blank between them.
constexpr int kDateWidth = 10;
constexpr size_t kMaxViewerName = 79;

// The record windows opened by one command each.
struct RecordCommand {
  // `command` asks for the window, `find` is the broadcast an open one answers, and `key` names
  // the resource to load when none does.
  uint16_t command;
  uint16_t find;
  const char* key;
};

// The appointment and time windows are not listed, because one command handles them as a pair in
// openAppointmentWindows.
constexpr RecordCommand kRecordCommands[] = {
    {cmToDoWindow, cmFindToDoWindow, kToDoWindowKey},
    {cmExpenseWindow, cmFindExpenseWindow, kExpenseWindowKey},
    {cmWorkLogWindow, cmFindWorkLogWindow, kWorkLogWindowKey},
    {cmProjectWindow, cmFindProjectWindow, kProjectWindowKey},
    {cmNameWindow, cmFindNameWindow, kNameWindowKey},
};

// A window taken from the resource file has no list yet: it reads its
// table before it is shown. A record window of another make than the
// browser window re-reads on cmReloadRecords.
void Reload(tui::View* window) {
  if (auto* browser = dynamic_cast<BrowserWindow*>(window)) {
    browser->Reload();
  } else {
    tui::message(window, tui::evBroadcast, cmReloadRecords, nullptr);
  }
}

}  // namespace

PlannerApp::PlannerApp(std::unique_ptr<tui::ResourceFile> resources, tui::Screen* screen,
                       const PlannerStart& start)
    : ResourceApp(std::move(resources), hcDesktop) {
  runShell = [] { RunCommandInterpreter(); };
  if (resourceFile()) {
    // The hook is set before initViews, so a failure while the first views are loaded is reported
    // too.
    resourceFile()->stream().setErrorHook(
        [this](const tui::Stream& s) { onResourceError(s.status(), s.errorInfo()); });
  }
  initViews();
  attach(screen);
  applyScreenModes(start);
  drawView();
  // The gadgets are placed from the right and bottom edges, so this must follow the choice of
  // screen mode.
  insertGadgets();
  if (start.restoreDesktop) {
    RestoreDesktop(*this);
    drawView();
  }
  if (start.firstRun) CreateTables();
  if (!start.resident) about();
  // The notice comes after the about box has closed. Its time runs from its construction, so
  // showing it earlier would use that time up behind the dialog.
  if (start.firstRun) {
    const std::string hint = kFirstRunHint;
    showNotice(start.resident ? ResidentHint(Config().HotKey()) + "\n" + hint : hint, kFirstRunHintMs);
  }
}

PlannerApp::~PlannerApp() = default;

std::string PlannerApp::ResourceErrorText(int status, int info) {
  return "Resource Stream Error " + std::to_string(status) + ":" + std::to_string(info);
}

void PlannerApp::onResourceError(int status, int info) {
  const std::string text = ResourceErrorText(status, info);
  // A message box needs a screen to show it and input to close it. Without either, as before
  // attach() in the constructor, the text goes to stderr.
  if (screen() && !inputClosed()) {
    tui::messageBox(text, tui::mfError | tui::mfOKButton);
  } else {
    std::fprintf(stderr, "calvora: %s\n", text.c_str());
  }
  // endProgram, when set, replaces the exit; if it returns, control goes back to the stream
  // operation that failed.
  if (endProgram) {
    endProgram(255);
  } else {
    std::exit(255);
  }
}

void PlannerApp::initMenuBar() {
  std::unique_ptr<tui::MenuBar> bar = LoadResourceViewAs<tui::MenuBar>(kMenuBarKey);
  // If the resource gives no bar, menuBar is left as it was; fitGadgets allows for a null one.
  if (bar) menuBar = static_cast<tui::MenuBar*>(insert(std::move(bar)));
}

void PlannerApp::initStatusLine() {
  std::unique_ptr<tui::StatusLine> line = LoadResourceViewAs<tui::StatusLine>(kStatusLineKey);
  if (!line) return;
  statusLine = static_cast<tui::StatusLine*>(insert(std::move(line)));
  // The hints are not stored with the line.
  InstallStatusHints(*statusLine);
  // The free-memory figure and the blank before it.
  statusLine->rightReserve = kHeapWidth + 2;
}

// With no screen switch the screen keeps the terminal's own kind, so a
// terminal without colours (or NO_COLOR) gets the black-and-white palette.
void PlannerApp::applyScreenModes(const PlannerStart& start) {
  // Later switches override earlier ones: with both blackWhite and color set, the colour mode
  // stays. The small font is a flag added to whatever mode resulted, so it has to come last.
  setScreenMode(start.terminalMode & 0xFF);
  if (start.blackWhite) setScreenMode(tui::smBW80);
  if (start.mono) setScreenMode(tui::smMono);
  if (start.color) setScreenMode(tui::smCO80);
  if (start.manyLines) setScreenMode(screenMode() | tui::smFont8x8);
}

void PlannerApp::changeBounds(const tui::Rect& bounds) {
  ResourceApp::changeBounds(bounds);
  // The base call has already moved the gadgets with the new width, so their positions can now be
  // compared with the menu.
  fitGadgets();
}

void PlannerApp::fitGadgets() {
  // This is the right end of the last menu title. On 40 columns the date starts at 20 and the
  // clock at 31, so titles ending at 25 hide the date and leave the clock. Without a menu it stays
  // 0 and both are shown.
  int titles_end = 0;
  if (menuBar && menuBar->menu && !menuBar->menu->items.empty()) {
    titles_end = menuBar->itemRect(static_cast<int>(menuBar->menu->items.size()) - 1).b.x;
  }
  auto fit = [titles_end](tui::View* v) {
    if (v == nullptr) return;
    if (v->origin.x >= titles_end) {
      v->show();
    } else {
      v->hide();
    }
  };
  fit(clock);
  fit(dateView);
}

void PlannerApp::insertGadgets() {
  const int w = size.x;
  const int h = size.y;
  auto c = std::make_unique<tui::ClockView>(tui::Rect(w - kClockWidth, 0, w, 1));
  // Growing both horizontal edges together keeps the width and the distance from the right edge
  // when the screen changes size.
  c->growMode = tui::gfGrowLoX | tui::gfGrowHiX;
  clock = static_cast<tui::ClockView*>(insert(std::move(c)));
  auto m = std::make_unique<tui::HeapView>(tui::Rect(w - 1 - kHeapWidth, h - 1, w - 1, h));
  m->growMode = tui::gfGrowAll;
  heap = static_cast<tui::HeapView*>(insert(std::move(m)));
  auto d = std::make_unique<DateView>(tui::Rect(w - 2 * kDateWidth, 0, w - kDateWidth, 1));
  d->growMode = tui::gfGrowLoX | tui::gfGrowHiX;
  dateView = static_cast<DateView*>(insert(std::move(d)));
  fitGadgets();
  clock->update();
  heap->update();
  heapReadAt_ = std::chrono::steady_clock::now();
}

void PlannerApp::getEvent(tui::Event& event) {
  tui::Application::getEvent(event);
  // A key the status line binds (F1, F3 ...) arrives already as its command.
  if (notice && (event.what & (tui::evKeyDown | tui::evMouseDown | tui::evCommand))) dropNotice();
  takeHelpRequest(event);
}

void PlannerApp::handleEvent(tui::Event& event) {
  tui::Application::handleEvent(event);
  // The base class goes first; only what is still a command after it is looked at here.
  if (event.what != tui::evCommand) return;
  const uint16_t command = event.message.command;
  for (const RecordCommand& r : kRecordCommands) {
    if (r.command == command) {
      openRecordWindow(r.find, r.key);
      clearEvent(event);
      return;
    }
  }
  switch (command) {
    case cmAppointmentWindows: openAppointmentWindows(); break;
    case cmOpenFile: openFileViewer(); break;
    case cmAbout: about(); break;
    case cmCalendar: calendar(); break;
    case cmCalculator: calculator(); break;
    case cmMouseOptions: mouseOptionsDialog(); break;
    case cmColors: colors(); break;
    case cmDosShell: dosShell(); break;
    case cmSaveDesktop: SaveDesktop(*this); break;
    case cmRestoreDesktop: RestoreDesktop(*this); break;
    case cmSelectDate: selectDate(); break;
    default:
      // A command that no one here knows returns without being cleared, so it remains for others
      // to handle.
      if (!HandleReportCommand(command)) return;
      break;
  }
  clearEvent(event);
}

tui::View* PlannerApp::openRecordWindow(uint16_t findCommand, const char* key) {
  if (!desktop) return nullptr;
  // An open window answers the broadcast with itself and is brought forward, so the command does
  // not open a second one.
  if (tui::View* open = tui::message(desktop, tui::evBroadcast, findCommand, nullptr)) {
    open->select();
    return open;
  }
  std::unique_ptr<tui::View> window = LoadResourceView(key);
  if (!validView(window.get())) return nullptr;
  Reload(window.get());
  return insertWindow(std::move(window));
}

void PlannerApp::openAppointmentWindows() {
  if (!desktop) return;
  // An open day window is enough: it is selected and the appointment list is not looked for.
  if (tui::View* day = tui::message(desktop, tui::evBroadcast, cmFindTimeWindow, nullptr)) {
    day->select();
    return;
  }
  if (!tui::message(desktop, tui::evBroadcast, cmFindAppointmentWindow, nullptr)) {
    openRecordWindow(cmFindAppointmentWindow, kApptWindowKey);
  }
  // The day window is opened after the list, so it is the one that ends up in front.
  openRecordWindow(cmFindTimeWindow, kTimeWindowKey);
}

void PlannerApp::openFileViewer() {
  std::unique_ptr<tui::View> dialog = LoadResourceView(kFileOpenDialogKey);
  if (!validView(dialog.get())) return;
  // The record holds a length byte and then the characters. It gets at least kFileNameRecord bytes
  // even if the dialog reports fewer.
  std::vector<uint8_t> record(std::max(dialog->dataSize(), tui::kFileNameRecord), 0);
  if (executeDialog(dialog.get(), record.data()) == tui::cmCancel) return;
  dialog.reset();
  // The name is cut to 79 characters, whatever length the dialog returned.
  const size_t n = std::min<size_t>(record[0], kMaxViewerName);
  const std::string name(reinterpret_cast<const char*>(record.data() + 1), n);
  if (name.empty()) return;
  tui::Rect bounds = desktop ? desktop->getExtent() : getExtent();
  auto window = std::make_unique<tui::FileWindow>(name, bounds);
  window->helpCtx = hcFileViewer;
  insertWindow(std::move(window));
}

void PlannerApp::about() {
  std::unique_ptr<tui::View> dialog = LoadResourceView(kAboutDialogKey);
  if (validView(dialog.get())) executeDialog(dialog.get());
}

void PlannerApp::calendar() {
  auto window = std::make_unique<tui::CalendarWindow>(tui::Point(1, 1));
  window->helpCtx = hcCalendar;
  insertWindow(std::move(window));
}

void PlannerApp::calculator() {
  std::unique_ptr<tui::View> window = LoadResourceView(kCalculatorKey);
  if (validView(window.get())) insertWindow(std::move(window));
}

void PlannerApp::mouseOptionsDialog() {
  const tui::Point deskSize = desktop ? desktop->size : size;
  // The dialog of 34 by 15 is centred: a desktop of 80 by 23 puts it at 23, 4. On a smaller
  // desktop the corner stays at 0.
  auto dialog = std::make_unique<tui::MouseDialog>(
      tui::Point(std::max(0, (deskSize.x - 34) / 2), std::max(0, (deskSize.y - 15) / 2)));
  dialog->helpCtx = hcMouseOptions;
  if (!validView(dialog.get())) return;
  std::vector<uint8_t> record(std::max<size_t>(dialog->dataSize(), 2), 0);
  // Bit 0 of the first byte carries the setting into the dialog and back out; a cancelled dialog
  // changes nothing.
  record[0] = tui::mouseOptions().reverseButtons ? 1 : 0;
  if (executeDialog(dialog.get(), record.data()) != tui::cmCancel) {
    tui::mouseOptions().reverseButtons = (record[0] & 1) != 0;
  }
}

void PlannerApp::colors() {
  std::unique_ptr<tui::View> dialog = LoadResourceView(kColorSelectDialogKey);
  if (!validView(dialog.get())) return;
  tui::Palette& palette = appPalette();
  const size_t room = dialog->dataSize();
  // The record needs its count byte and room for at least one colour.
  if (room < 2) return;
  std::vector<uint8_t> record(room, 0);
  const size_t n = std::min({palette.size(), room - 1, size_t{tui::kAppPaletteSize}});
  record[0] = static_cast<uint8_t>(n);
  std::copy_n(palette.begin(), n, record.begin() + 1);
  if (executeDialog(dialog.get(), record.data()) == tui::cmCancel) return;
  // The count comes back from the dialog, so it is limited again to what the record and the
  // palette can hold.
  const size_t back = std::min({size_t{record[0]}, room - 1, palette.size(), size_t{tui::kAppPaletteSize}});
  std::copy_n(record.begin() + 1, back, palette.begin());
  redrawScreen();
}

void PlannerApp::dosShell() {
  suspend();
  std::fputs(kDosShellBanner, stdout);
  std::fputs("\n", stdout);
  // The banner is flushed before the shell starts; left in the buffer it could appear after the
  // shell's own output.
  std::fflush(stdout);
  if (runShell) runShell();
  resume();
  redrawScreen();
}

void PlannerApp::selectDate() {
  auto picker = std::make_unique<DatePicker>(WorkingDate());
  picker->helpCtx = hcDatePicker;
  if (validView(picker.get())) executeDialog(picker.get());
  // The date is redrawn however the picker ended.
  if (dateView) dateView->drawView();
}

void PlannerApp::showNotice(const std::string& text, int ms) {
  // Only one notice exists at a time, so the old one goes before `notice` is set again.
  dropNotice();
  const int rows = NoticeLine::RowsOf(text);
  // Two lines of text on a screen of 25 rows cover rows 23 and 24, the lower one being the status
  // line's.
  auto line = std::make_unique<NoticeLine>(tui::Rect(0, size.y - rows, size.x, size.y), text,
                                           std::chrono::milliseconds(ms));
  notice = static_cast<NoticeLine*>(insert(std::move(line)));
}

void PlannerApp::dropNotice() {
  if (!notice) return;
  // `gone` takes ownership and frees the view at the end of this method; the member is cleared so
  // that it does not point to it.
  std::unique_ptr<tui::View> gone = remove(notice);
  notice = nullptr;
  drawView();
}

void PlannerApp::updateTileCommands() {
  const bool any = desktop && desktop->hasTileable();
  const tui::CommandSet tiles{tui::cmTile, tui::cmCascade};
  if (any) {
    enableCommands(tiles);
  } else {
    disableCommands(tiles);
  }
}

// The free-memory figure moves by a few kilobytes all the time: read once
// a second, as the clock changes, so an idle screen stays quiet between.
void PlannerApp::idle() {
  tui::Application::idle();
  if (clock) clock->update();
  const auto now = std::chrono::steady_clock::now();
  // The time is stored before the update, and the next reading is due a second after it.
  if (heap && now - heapReadAt_ >= std::chrono::seconds(1)) {
    heapReadAt_ = now;
    heap->update();
  }
  // A notice ends at the first idle pass after its time, not by a timer of its own.
  if (notice && notice->expired()) dropNotice();
  updateTileCommands();
  idleReminders();
}

// Only between two dialogs: a reminder never takes the keys of a dialog, a
// menu or an editor the user is in (a new appointment starts now, and would
// otherwise come up over its own editor); it waits until that is closed.
void PlannerApp::idleReminders() {
  // The reminder box runs a modal loop, in which idle can be called again; the flag stops a second
  // box from opening over the first.
  if (!reminders_ || inReminderBox_) return;
  if (tui::Group::theTopView != nullptr && tui::Group::theTopView != this) return;
  // At the next reminder's second at once; the files' time stamps once a second.
  const auto now = std::chrono::steady_clock::now();
  // Reaching next_wake skips the one-second wait, so a reminder is not held back by a check made
  // just before it.
  const bool wake = NowMoment() >= reminders_->next_wake();
  if (!wake && now - remindersReadAt_ < std::chrono::seconds(1)) return;
  remindersReadAt_ = now;
  if (reminders_->Refresh(NowMoment())) showDueReminders();
}

std::optional<ReminderChoice> PlannerApp::showDueReminders() {
  if (!reminders_ || inReminderBox_ || !screen()) return std::nullopt;
  // This list is kept across the dialog, so the answer applies to exactly the reminders that were
  // shown, not to others that fell due meanwhile.
  const std::vector<Reminder> due = reminders_->Due(NowMoment());
  if (due.empty()) return std::nullopt;
  inReminderBox_ = true;
  if (reminders_->settings().bell) screen()->bell();
  const uint16_t command =
      executeDialog(MakeReminderBox(due, reminders_->settings().snooze_minutes, size.x, size.y));
  inReminderBox_ = false;
  if (screen()->closed()) return std::nullopt;  // not seen: kept for the next run
  const ReminderChoice choice = ChoiceOf(command);
  if (choice == ReminderChoice::Snooze) {
    // The time is read again after the box closes, so the snooze counts from the answer and not
    // from when the box appeared.
    reminders_->Snooze(due, NowMoment());
  } else {
    reminders_->Dismiss(due, NowMoment());
  }
  // With several reminders due, Open dismisses them all but goes to the first one's entry only.
  if (choice == ReminderChoice::Open) openReminded(due.front().entry);
  return choice;
}

// The working date becomes the entry's day; an appointment's day is shown
// in the appointment windows, a thing to do in the things-to-do window.
void PlannerApp::openReminded(const AgendaEntry& entry) {
  // The date is set before the broadcast, so windows that re-read on it find the new day already
  // in place.
  SetWorkingDate(entry.date);
  if (dateView) dateView->drawView();
  if (desktop) tui::message(desktop, tui::evBroadcast, cmReloadRecords, nullptr);
  if (entry.kind == AgendaEntry::Kind::ToDo) {
    openRecordWindow(cmFindToDoWindow, kToDoWindowKey);
  } else {
    openAppointmentWindows();
  }
}

}  // namespace calvora::shell
