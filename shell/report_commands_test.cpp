/*
 * Drives the report commands from end to end: a command opens its dialog from an in-memory
 * resource file, scripted input answers it on a headless screen, and the printed file is compared
 * with Render's output for the same request. The input must be queued before HandleReportCommand,
 * which returns only when its dialogs and boxes have ended. Queued calls run in order among the
 * keys and so see whichever dialog is in front at that moment. The last tests look at the dialogs
 * and their data records alone, without an application.
 */
#include "shell/report_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/terminal/key_codes.h"
#include "reports/report_test_fixture.h"
#include "shell/commands.h"
#include "shell/planner_resources.h"
#include "shell/report_dialogs.h"
#include "shell/working_date.h"
#include "tui/application.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/dialog.h"
#include "tui/frame.h"
#include "tui/framework_kinds.h"
#include "tui/headless_screen.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/view_flags.h"

namespace calvora::shell {
namespace {

struct CommandCase {
  uint16_t command;
  ReportKind kind;
};
// The seven commands with the kind each must open; the tests loop over this table, so a new report
// belongs here too.
const CommandCase kCommands[] = {
    {cmDailyReport, ReportKind::Daily},   {cmExpenseReport, ReportKind::Expenses},
    {cmToDoReport, ReportKind::ToDo},     {cmProjectReport, ReportKind::Projects},
    {cmWorkReport, ReportKind::Work},     {cmTimeReport, ReportKind::Time},
    {cmWeeklyReport, ReportKind::Weekly},
};

// Tables in a temporary directory, an application on a headless screen and
// the report dialogs in an in-memory resource file.
class ReportCommandTest : public testing::TableDirTest {
 protected:
  // The framework kinds are registered before the dialogs go into the resource file, since they
  // are stored and read back as streamed objects.
  void SetUp() override {
    TableDirTest::SetUp();
    tui::RegisterFrameworkKinds();
    tui::ResourceFile::Writer w;
    for (const ResourceEntry& e : ReportResources()) {
      std::unique_ptr<tui::View> v = e.make();
      ASSERT_EQ(w.put<tui::View>(e.key, v.get()), 0) << e.key;
    }
    auto bytes = std::make_unique<tui::MemoryStream>();
    ASSERT_EQ(w.write(*bytes), 0);
    // Back to the start of what was just written, for the resource file to read.
    bytes->seek(0);
    resources_ = std::make_unique<tui::ResourceFile>(std::move(bytes));
    SetPlannerResources(resources_.get());
    app_ = std::make_unique<tui::Application>();
    app_->attach(&screen_);
    SetWorkingDate(Jan(15));
    // These settings are a function's static and outlive each test. Printing changes
    // printer_codes_on, so without this line the outcome would depend on the order of the tests.
    PlannerReportSettings() = SettingsOfConfig();
  }
  void TearDown() override {
    // The application goes first, while the screen and the resource file it works with still
    // exist. The planner's bare pointer to the resources is cleared next.
    app_.reset();
    SetPlannerResources(nullptr);
    TableDirTest::TearDown();
  }

  // The data record of the dialog running now.
  static std::vector<uint8_t> TopRecord() {
    tui::View* top = tui::Group::theTopView;
    std::vector<uint8_t> rec(top ? top->dataSize() : 0);
    if (top) top->getData(rec.data());
    return rec;
  }
  // Fills the running dialog with `request`'s fields, then presses Enter.
  void AnswerWith(const ReportRequest& request) {
    // The request is captured by value because the call runs later, inside HandleReportCommand.
    // One test changes its request and answers a second time before either call has run.
    screen_.pushCall([request] {
      std::vector<uint8_t> rec = ReportDialogRecord(request);
      tui::Group::theTopView->setData(rec.data());
    });
    screen_.pushKey(kbEnter);
  }
  std::string ScreenText() {
    // Brings pending drawing to the screen before its rows are read.
    app_->flush();
    std::string s;
    for (int y = 0; y < screen_.height(); ++y) s += screen_.row(y) + "\n";
    return s;
  }
  // Reads the bytes unchanged; a file that does not exist gives an empty string, so a comparison
  // with a report then fails.
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      names.push_back(e.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted to make two lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Puts records on 15 January, the working date, and on days around it, so that reports over a
  // day, a week or a month find something to print. The tables are closed again before a command
  // runs.
  void AddSomeOfEverything() {
    AddProject("ACME", "Acme rockets", Jan(31), "big", "Wile");
    AddToDo(TableId::Todo, Jan(2), Jan(20), "Order fuses", "ACME");
    AddToDo(TableId::Done, Jan(3), Jan(15), "Paint tunnel", "ACME");
    AddAppt(Jan(15), At(9, 0), At(10, 0), "Launch review", "Road Runner", "Canyon", "ACME");
    AddAppt(Jan(17), At(14, 0), At(15, 0), "Follow-up", "Coyote");
    AddWork(Jan(13), At(8, 0), At(11, 30), "ACME", "Assemble rocket");
    AddWork(Jan(15), At(13, 0), At(14, 45), "ACME", "Test flight", false);
    AddExpense(Jan(15), 12.5, 5, "ACME", "Lunch");
    AddExpense(Jan(16), 100, 2, "ACME", "Flight");
    CloseTables();
  }

  tui::HeadlessScreen screen_{80, 25};
  std::unique_ptr<tui::ResourceFile> resources_;
  std::unique_ptr<tui::Application> app_;
};

TEST_F(ReportCommandTest, OtherCommandsAreNotReports) {
  // A command that names no report returns false before a dialog is opened, so no input is queued
  // here.
  EXPECT_FALSE(HandleReportCommand(cmToDoWindow));
  EXPECT_FALSE(HandleReportCommand(cmSelectDate));
  EXPECT_FALSE(HandleReportCommand(213));
}

TEST_F(ReportCommandTest, EachDialogOpensPresetAndCancelPrintsNothing) {
  std::vector<std::string> before = Files();
  for (const CommandCase& c : kCommands) {
    std::vector<uint8_t> shown;
    std::string text;
    screen_.pushCall([&] {
      shown = TopRecord();
      text = ScreenText();
    });
    screen_.pushKey(kbEsc);
    // True although the user cancelled: the result tells that the command was a report command,
    // not that something was printed.
    EXPECT_TRUE(HandleReportCommand(c.command));
    ReportRequest preset = PresetRequest(c.kind, Jan(15));
    EXPECT_EQ(shown, ReportDialogRecord(preset)) << ReportName(c.kind);
    EXPECT_NE(text.find(ReportDialogTitle(c.kind)), std::string::npos) << ReportName(c.kind);
    EXPECT_EQ(tui::Group::theTopView, nullptr);
  }
  EXPECT_EQ(Files(), before) << "nothing printed";
  EXPECT_TRUE(PlannerReportSettings().printer_codes_on) << "Cancel keeps the switch";
}

TEST_F(ReportCommandTest, PresetsFollowTheWorkingDate) {
  // A leap day shows how the parts are written: the date as 02/29/96, the month without a leading
  // zero and the year with four digits.
  SetWorkingDate(DayNumberOf(29, 2, 1996));
  struct Case {
    ReportKind kind;
    std::string date, month, year;
  };
  const Case cases[] = {{ReportKind::Weekly, "02/29/96", "", ""},
                        {ReportKind::Work, "02/29/96", "", ""},
                        {ReportKind::Time, "", "2", "1996"},
                        {ReportKind::Expenses, "", "2", "1996"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> shown;
    screen_.pushCall([&] { shown = TopRecord(); });
    screen_.pushKey(kbEsc);
    uint16_t command = 0;
    // Finds the command that belongs to the kind.
    for (const CommandCase& k : kCommands) {
      if (k.kind == c.kind) command = k.command;
    }
    HandleReportCommand(command);
    // The captured record is read back into a request, so the preset is checked as the report
    // would receive it.
    ReportRequest r = RequestOfDialogRecord(c.kind, WorkingDate(), shown);
    EXPECT_EQ(r.date_text, c.date) << ReportName(c.kind);
    EXPECT_EQ(r.month_text, c.month) << ReportName(c.kind);
    EXPECT_EQ(r.year_text, c.year) << ReportName(c.kind);
    EXPECT_EQ(r.destination, "PRN");
    EXPECT_EQ(r.options, 0);
  }
}

TEST_F(ReportCommandTest, OkPrintsEveryReportToTheFileTypedAsTheReportsDo) {
  AddSomeOfEverything();
  for (const CommandCase& c : kCommands) {
    for (uint16_t options : {uint16_t{0}, uint16_t{1}}) {
      ReportRequest r = PresetRequest(c.kind, Jan(15));
      // The blanks around the name must be dropped, since the file is looked for as out.txt.
      r.destination = " out.txt ";
      r.options = options;
      AnswerWith(r);
      EXPECT_TRUE(HandleReportCommand(c.command));
      // Option 1 asks for plain output and switches the printer codes off; 0 switches them on.
      EXPECT_EQ(PlannerReportSettings().printer_codes_on, options == 0);
      std::string expected = Render(r, options == 0);
      EXPECT_GT(expected.size(), 100u);
      EXPECT_EQ(FileText("out.txt"), expected) << ReportName(c.kind) << " " << options;
      // Without this a report that printed nothing could be compared with the file of the run
      // before.
      std::filesystem::remove("out.txt");
    }
  }
}

TEST_F(ReportCommandTest, TypedFieldsReachTheReport) {
  AddSomeOfEverything();
  // The work report of another day, plain, to a typed file name.
  screen_.pushText("01/13/92");
  screen_.pushKey(kbTab);
  screen_.pushText("work.txt");
  screen_.pushKey(kbTab);
  screen_.pushKey(kbSpace);
  screen_.pushKey(kbEnter);
  EXPECT_TRUE(HandleReportCommand(cmWorkReport));

  ReportRequest r = PresetRequest(ReportKind::Work, Jan(15));
  r.date_text = "01/13/92";
  std::string text = FileText("work.txt");
  EXPECT_EQ(text, Render(r, false));
  // This work was entered for 13 January, so it shows that the typed date was used and not the
  // working date.
  EXPECT_NE(text.find("Assemble rocket"), std::string::npos);
  EXPECT_FALSE(PlannerReportSettings().printer_codes_on);
}

TEST_F(ReportCommandTest, AnUnopenableDestinationIsToldNamingIt) {
  ReportRequest r = PresetRequest(ReportKind::ToDo, Jan(15));
  r.destination = "no-such-dir/todo.txt";
  AnswerWith(r);
  std::string box;
  // Runs while the error box is up, after the dialog has ended; the Enter queued next closes the
  // box.
  screen_.pushCall([&] { box = ScreenText(); });
  screen_.pushKey(kbEnter);
  EXPECT_TRUE(HandleReportCommand(cmToDoReport));
  EXPECT_NE(box.find("Error"), std::string::npos) << box;
  EXPECT_NE(box.find("no-such-dir/todo.txt"), std::string::npos) << box;
  EXPECT_FALSE(std::filesystem::exists("no-such-dir"));
}

// A destination holding control characters is refused in its dialog: a
// box says so, the dialog comes back with the destination selected, and no
// file of that name is made; a good name then prints.
TEST_F(ReportCommandTest, ADestinationWithControlCharactersIsRefused) {
  AddSomeOfEverything();
  ReportRequest r = PresetRequest(ReportKind::ToDo, Jan(15));
  // The escape byte 0x1B is below 0x20. The hex escape ends at the bracket, which is no hex digit.
  r.destination = "out\x1b[2J.txt";
  AnswerWith(r);
  std::string box;
  screen_.pushCall([&] { box = ScreenText(); });
  screen_.pushKey(kbEnter);  // the box
  bool again = false, on_destination = false;
  // Queued between the box and the second answer, so it sees the dialog that came back before its
  // fields are filled again.
  screen_.pushCall([&] {
    auto* d = dynamic_cast<tui::Dialog*>(tui::Group::theTopView);
    again = d != nullptr && d->title == ReportDialogTitle(ReportKind::ToDo);
    auto* line = d ? dynamic_cast<tui::InputLine*>(d->current) : nullptr;
    // The destination line is known by its maximum length, the same mark the command uses to
    // select it.
    on_destination = line != nullptr && line->maxLen == static_cast<int>(kDestinationMax);
  });
  r.destination = "todo.txt";
  AnswerWith(r);
  EXPECT_TRUE(HandleReportCommand(cmToDoReport));
  EXPECT_NE(box.find("may not hold"), std::string::npos) << box;
  EXPECT_TRUE(again);
  EXPECT_TRUE(on_destination);
  // rfind from position 0 matches only at the start, so no file name may begin with "out".
  for (const std::string& f : Files()) EXPECT_NE(f.rfind("out", 0), 0u) << f;
  EXPECT_TRUE(std::filesystem::exists("todo.txt"));
  EXPECT_TRUE(HasControlCharacter("a\tb"));
  EXPECT_TRUE(HasControlCharacter("a\x7f"));
  EXPECT_FALSE(HasControlCharacter("PRN"));
  // 0x82 is 130 as an unsigned byte. HasControlCharacter reads unsigned bytes; as a signed char it
  // would be -126 and count as below 0x20.
  EXPECT_FALSE(HasControlCharacter("r\x82sum\x82.txt"));  // CP437 letters are no controls
}

TEST_F(ReportCommandTest, OutputThatDoesNotArriveIsToldNotShownAsPrinted) {
  AddSomeOfEverything();
  ReportRequest r = PresetRequest(ReportKind::Daily, Jan(15));
  // A device that opens but takes no byte: every write finds the disk full.
  r.destination = "/dev/full";
  AnswerWith(r);
  std::string box;
  screen_.pushCall([&] { box = ScreenText(); });
  screen_.pushKey(kbEnter);
  EXPECT_TRUE(HandleReportCommand(cmDailyReport));
  EXPECT_NE(box.find("/dev/full"), std::string::npos) << box;
  EXPECT_NE(box.find("incomplete"), std::string::npos) << box;
}

TEST_F(ReportCommandTest, AMissingDialogIsToldAndPrintsNothing) {
  // With no resource file the dialog cannot be loaded. The command still counts as handled, and
  // the box names the key that was looked for.
  SetPlannerResources(nullptr);
  std::string box;
  screen_.pushCall([&] { box = ScreenText(); });
  screen_.pushKey(kbEnter);
  EXPECT_TRUE(HandleReportCommand(cmDailyReport));
  EXPECT_NE(box.find("DayRptDialog"), std::string::npos) << box;
}

TEST(ReportDialogs, RecordsRoundTripAndCutLongTexts) {
  for (const CommandCase& c : kCommands) {
    ReportRequest r = PresetRequest(c.kind, DayNumberOf(3, 12, 2001));
    // 90 characters are more than the field holds; 79 must come back.
    r.destination = std::string(90, 'x');
    // A bit in each of the two bytes, so that a record keeping just one of them would fail.
    r.options = 0x0101;
    std::vector<uint8_t> rec = ReportDialogRecord(r);
    ASSERT_EQ(rec.size(), ReportDialogRecordSize(c.kind));
    // executeDialog gets the record as a bare pointer without a length, so a dialog whose data is
    // larger than the record would read and write past its end.
    EXPECT_EQ(MakeReportDialog(c.kind)->dataSize(), rec.size()) << ReportName(c.kind);
    ReportRequest back = RequestOfDialogRecord(c.kind, r.working_date, rec);
    EXPECT_EQ(back.destination, std::string(79, 'x'));
    EXPECT_EQ(back.options, 0x0101);
    EXPECT_EQ(back.date_text, r.date_text);
    EXPECT_EQ(back.month_text, r.month_text);
    EXPECT_EQ(back.year_text, r.year_text);
  }
}

// The highlighted letter of a control text ("~P~rint to" gives 'P').
char Shortcut(const std::string& text) {
  // Gives 0 when there is no tilde or nothing follows it; the test below counts a 0 as a control
  // without a letter. Upper case makes p and P the same shortcut.
  size_t at = text.find('~');
  return at != std::string::npos && at + 1 < text.size()
             ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[at + 1])))
             : 0;
}

TEST(ReportDialogs, EveryControlIsReachedByTabAndHasItsOwnLetter) {
  for (const CommandCase& c : kCommands) {
    std::unique_ptr<tui::Dialog> d = MakeReportDialog(c.kind);
    EXPECT_EQ(d->helpCtx, ReportDialogHelpContext(c.kind));
    std::vector<char> letters;
    int selectable = 0;
    for (tui::View* v : d->subviews()) {
      if (v->options & tui::ofSelectable) ++selectable;
      if (auto* l = dynamic_cast<tui::Label*>(v)) {
        letters.push_back(Shortcut(l->text));
        // The label must lead to a control, or its letter would select nothing.
        EXPECT_NE(l->link, nullptr) << l->text;
      } else if (auto* b = dynamic_cast<tui::Button*>(v)) {
        letters.push_back(Shortcut(b->title));
      } else if (auto* k = dynamic_cast<tui::CheckBoxes*>(v)) {
        for (const std::string& item : k->strings) letters.push_back(Shortcut(item));
      }
    }
    // Period fields, destination, check box, OK and Cancel.
    int fields = UsesDateText(c.kind) ? 1 : UsesMonthAndYear(c.kind) ? 2 : 0;
    EXPECT_EQ(selectable, fields + 4) << ReportName(c.kind);
    std::vector<char> sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal letters side by side, so finding no equal neighbours means that no letter
    // is used twice.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << ReportName(c.kind);
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 0), 0) << ReportName(c.kind);
    // Tab visits every control once and comes back.
    tui::View* first = d->current;
    ASSERT_NE(first, nullptr);
    std::set<tui::View*> seen;
    // Exactly as many steps as there are selectable controls: if the set reaches that size, none
    // was visited twice and none was left out.
    for (int i = 0; i < selectable; ++i) {
      seen.insert(d->current);
      d->selectNext(true);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), selectable) << ReportName(c.kind);
    EXPECT_EQ(d->current, first);
    // Every control lies inside the frame.
    for (tui::View* v : d->subviews()) {
      // The frame covers the border itself and would fail the check.
      if (dynamic_cast<tui::Frame*>(v) != nullptr) continue;
      tui::Rect r = v->getBounds();
      // The right and bottom edges of a rectangle are exclusive, so b.x may equal size.x - 1 and
      // still leave the last column to the frame.
      EXPECT_TRUE(r.a.x >= 1 && r.a.y >= 1 && r.b.x <= d->size.x - 1 && r.b.y <= d->size.y - 1)
          << ReportName(c.kind) << " " << v->kind();
    }
  }
}

}  // namespace
}  // namespace calvora::shell
