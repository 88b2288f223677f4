/*
 * Drives the printer setup through its commands on an 80 by 25 headless screen, against a fake
 * planner in a temporary directory. The keys and screen snapshots a dialog will need are queued
 * first; then a command or method of the application is called, and its modal dialogs use up the
 * queue before the call returns. The tests then compare the snapshots, the configuration block in
 * memory and the bytes of the file. So the queue must follow the order in which dialogs and boxes
 * open, and must end by closing the last of them. Two further tests check dialog sizes and layout
 * without an application.
 */
#include "setup/setup_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/file_faults.h"
#include "platform/terminal/key_codes.h"
#include "setup/other_parms_record.h"
#include "setup/printer_def_record.h"
#include "setup/setup_commands.h"
#include "setup/setup_help_contexts.h"
#include "setup/setup_start.h"
#include "setup/setup_test_support.h"
#include "setup/setup_views.h"
#include "shell/printer_definition_kind.h"
#include "tui/headless_screen.h"
#include "tui/list_box.h"
#include "tui/stream.h"

namespace calvora::setup {
namespace {

using namespace testing;

std::unique_ptr<tui::ResourceFile> InMemory(tui::ResourceFile::Writer& w) {
  auto bytes = std::make_unique<tui::MemoryStream>();
  EXPECT_EQ(w.write(*bytes), 0);
  // Writing has moved the stream's position on, and the resource file is to read from the first
  // byte, so the stream goes back to 0 before it is handed over.
  bytes->seek(0);
  return std::make_unique<tui::ResourceFile>(std::move(bytes));
}

std::unique_ptr<tui::ResourceFile> SetupRez() {
  tui::ResourceFile::Writer w;
  // The views come from SetupResources(), each made afresh and stored under its own key, so the
  // dialogs tested are the setup's own and not a second set kept for the tests.
  for (const shell::ResourceEntry& e : SetupResources()) {
    std::unique_ptr<tui::View> v = e.make();
    EXPECT_EQ(w.put<tui::View>(e.key, v.get()), 0) << e.key;
  }
  return InMemory(w);
}

// Three models, stored out of key order, each with reserved bytes of 9.
std::unique_ptr<tui::ResourceFile> PrintersRez() {
  tui::ResourceFile::Writer w;
  for (const char* name : {"Gamma", "Alpha", "Beta"}) {
    std::vector<uint8_t> bytes(kPrinterDefinitionSize, 0);
    shell::PrinterDefinitionObject p;
    // Not 0, so that a reserved byte copied by mistake would show: the fake planner's own four are
    // 0.
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 9;
    p.definition.Load(bytes);
    p.definition.SetPrinterName(name);
    p.definition.SetCode(PrinterCode::BoldOn, std::string("\x1b") + name);
    p.definition.SetPaperWidth(14);
    p.definition.SetPaperLength(11);
    p.definition.SetColumns(136, 163, 233);
    EXPECT_EQ(w.put<tui::Object>(name, &p), 0);
  }
  return InMemory(w);
}

// A fake planner in a temporary directory, found and read as at start, and
// the application over it on a headless screen.
class SetupAppTest : public ::testing::Test {
 protected:
  // The stream kinds are registered first, since the dialogs are later read back from a resource
  // file. Both search arguments of LocateTarget are empty, so the planner is found through the
  // working directory, which therefore has to be the temporary one before the call.
  void SetUp() override {
    RegisterSetupStreams();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    original = FakeProgram(3000, 2000);
    WriteBytes(dir / "calvora", original);
    std::ostringstream out;
    ASSERT_EQ(LocateTarget("", "", file, target, out), 0) << out.str();
    app = std::make_unique<SetupApp>(SetupRez(), PrintersRez(), target, &screen, tui::smCO80);
  }
  // The application goes first because it refers to the target and the screen. The working
  // directory is put back here because the temporary directory is removed later, when the
  // fixture's members are destroyed.
  void TearDown() override {
    app.reset();
    FaultReset();
    std::filesystem::current_path(old_);
  }
  // Hands the command straight to handleEvent without the application's run loop. The call returns
  // only when the dialog is finished, so whatever the dialog is to receive must be queued
  // beforehand.
  void Run(uint16_t command) {
    tui::Event e = tui::Event::command(command);
    app->handleEvent(e);
  }
  // The screen's text, taken while a modal view runs.
  void Snap(std::string* into) {
    // The call waits its turn among the queued keys, so the picture shows the effect of the keys
    // pushed before it and none of those after. Flushing first brings pending drawing onto the
    // screen. Only the pointer is kept, so the string must live until the command has run.
    screen.pushCall([this, into] {
      app->flush();
      into->clear();
      for (int y = 0; y < screen.height(); ++y) *into += screen.row(y) + "\n";
    });
  }
  std::vector<uint8_t> BlockOnDisk() {
    std::vector<uint8_t> bytes = ReadBytes(dir / "calvora");
    return std::vector<uint8_t>(bytes.begin() + 3000, bytes.begin() + 3000 + 598);
  }

  TempDir dir;
  std::filesystem::path old_;
  std::vector<uint8_t> original;
  PatchFile file;
  SetupTarget target;
  tui::HeadlessScreen screen{80, 25};
  // Declared last and so destroyed first, before the screen and the target it refers to.
  std::unique_ptr<SetupApp> app;
};

TEST_F(SetupAppTest, MenuBarAndStatusLineComeFromTheResourceFile) {
  app->flush();
  EXPECT_NE(screen.row(0).find("File"), std::string::npos);
  EXPECT_NE(screen.row(0).find("Printer"), std::string::npos);
  EXPECT_NE(screen.row(24).find("F2 Write"), std::string::npos);
}

TEST_F(SetupAppTest, PrinterDefinitionShowsTheCodesAndTakesThemBackOnOkOnly) {
  std::string shown;
  Snap(&shown);
  // Esc leaves the first run without taking anything over; the picture alone is wanted from it.
  screen.pushKey(kbEsc);
  Run(cmPrinterDefinition);
  EXPECT_NE(shown.find("Printer Definition"), std::string::npos);
  EXPECT_NE(shown.find("LaserJet II"), std::string::npos);
  // An escape character is shown as "/027", its decimal code, because the dialog edits printable
  // text; "/027E" typed below is turned back into the two bytes 1B 45.
  EXPECT_NE(shown.find("/027&l1O/027(10U"), std::string::npos);
  EXPECT_NE(shown.find("8.50"), std::string::npos) << shown;
  EXPECT_EQ(target.config().PrinterName(), "LaserJet II");

  // The name field comes first with its text selected: typing replaces it.
  screen.pushText("My printer");
  screen.pushKey(kbTab);
  screen.pushText("8.27");
  for (int i = 0; i < 5; ++i) screen.pushKey(kbTab);  // to the landscape code
  screen.pushText("/027E");
  screen.pushKey(kbEnter);
  Run(cmPrinterDefinition);
  ConfigBlock c = target.config();
  EXPECT_EQ(c.PrinterName(), "My printer");
  // 8.27 has no exact binary form, so it is compared within a tolerance, while 8.5 elsewhere can
  // be compared exactly.
  EXPECT_NEAR(c.PaperWidth(), 8.27, 1e-9);
  // The literal is split because "E" is a hexadecimal digit and would otherwise be read as part of
  // the \x escape.
  EXPECT_EQ(c.LandscapeCode(),
            "\x1b"
            "E");
  EXPECT_EQ(c.PortraitCode(), "\x1b&l0O\x1b(10U");
  // Nothing reaches the file before a write.
  EXPECT_EQ(ReadBytes(dir / "calvora"), original);
}

TEST_F(SetupAppTest, ANumberTypedWrongIsToldAndShownAgainAsTyped) {
  std::string box, again;
  screen.pushKey(kbTab);
  // The comma is the mistake. The queue then runs through error box, picture, Enter, the second
  // showing of the dialog, picture and Esc, so the block keeps its 8.5.
  screen.pushText("8,5");
  screen.pushKey(kbEnter);
  Snap(&box);
  screen.pushKey(kbEnter);  // closes the box; the dialog runs again
  Snap(&again);
  screen.pushKey(kbEsc);
  Run(cmPrinterDefinition);
  EXPECT_NE(box.find("Paper width: entry is not a"), std::string::npos) << box;
  EXPECT_NE(again.find("Printer Definition"), std::string::npos) << again;
  EXPECT_NE(again.find("8,5"), std::string::npos) << again;
  EXPECT_EQ(target.config().PaperWidth(), 8.5);
}

// A text that is no time is refused while the dialog stays open, so after the box one Esc is
// enough. Times are held as seconds since midnight: 21600 is 06:00 and 72000 is 20:00.
TEST_F(SetupAppTest, OtherParametersRefuseABadTimeAndTakeGoodOnes) {
  std::string box;
  screen.pushText("25:00 am");
  screen.pushKey(kbEnter);
  Snap(&box);
  screen.pushKey(kbEnter);  // closes the box
  screen.pushKey(kbEsc);    // cancels the dialog
  Run(cmOtherParameters);
  EXPECT_NE(box.find("Entry is not a valid time"), std::string::npos) << box;
  EXPECT_EQ(target.config().DayStartTime(), 21600);

  screen.pushText("07:00 am");
  // Two tabs pass over the day's end, which must therefore still be 72000 afterwards. The hot key
  // is typed as four hexadecimal digits, so "0c3b" gives 0x0C3B.
  screen.pushKey(kbTab);
  screen.pushKey(kbTab);
  screen.pushText("0c3b");
  screen.pushKey(kbTab);
  screen.pushText("/var/tmp/");
  screen.pushKey(kbEnter);
  Run(cmOtherParameters);
  ConfigBlock c = target.config();
  EXPECT_EQ(c.DayStartTime(), 7 * 3600);
  EXPECT_EQ(c.DayEndTime(), 72000);
  EXPECT_EQ(c.HotKey(), 0x0C3B);
  EXPECT_EQ(c.SwapDirectory(), "/var/tmp/");
}

// "0020" would make a plain "d" the hot key: told, the dialog shown again as
// typed, nothing taken; a day start after its end the same.
TEST_F(SetupAppTest, OtherParametersRefuseABadHotKeyOrDayAndShowItAgainAsTyped) {
  std::string box, again, box2;
  screen.pushKey(kbTab);
  screen.pushKey(kbTab);
  screen.pushText("0020");
  screen.pushKey(kbEnter);
  Snap(&box);
  screen.pushKey(kbEnter);  // closes the box; the dialog runs again
  Snap(&again);
  screen.pushKey(kbEsc);  // gives up
  Run(cmOtherParameters);
  // 9 pm is 21 * 3600 = 75600 seconds, later than the stored end of 72000. This run starts again
  // from the block, which still holds 0x080F, so the refused "0020" cannot cause this second box.
  screen.pushText("09:00 pm");
  screen.pushKey(kbEnter);
  Snap(&box2);
  screen.pushKey(kbEnter);
  screen.pushKey(kbEsc);
  Run(cmOtherParameters);
  EXPECT_NE(box.find("needs Alt (08) or"), std::string::npos) << box;
  EXPECT_NE(again.find("0020"), std::string::npos) << again;
  EXPECT_NE(box2.find("is later than its"), std::string::npos) << box2;
  const ConfigBlock c = target.config();
  EXPECT_EQ(c.HotKey(), 0x080F);
  EXPECT_EQ(c.DayStartTime(), 21600);
}

TEST_F(SetupAppTest, SelectPrinterListsTheKeysAndCopiesAllButTheReservedBytes) {
  std::string shown;
  Snap(&shown);
  // The list is sorted by key, so Alpha is focused at first and one step down reaches Beta,
  // although Gamma was stored first.
  screen.pushKey(kbDown);
  screen.pushKey(kbEnter);
  Run(cmSelectPrinter);
  const size_t alpha = shown.find("Alpha");
  const size_t beta = shown.find("Beta");
  const size_t gamma = shown.find("Gamma");
  ASSERT_NE(alpha, std::string::npos) << shown;
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, gamma);
  EXPECT_NE(shown.find("Select Printer"), std::string::npos);
  ConfigBlock c = target.config();
  EXPECT_EQ(c.PrinterName(), "Beta");
  EXPECT_EQ(c.BoldOnCode(),
            "\x1b"
            "Beta");
  // The model has no landscape code, and the empty one replaces the planner's: a choice takes over
  // the whole definition, not only the fields that are filled in.
  EXPECT_EQ(c.LandscapeCode(), "");
  EXPECT_EQ(c.PaperWidth(), 14.0);
  EXPECT_EQ(c.Columns16Cpi(), 233);
  EXPECT_EQ(c.Reserved1(), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(c.HotKey(), 0x080F);  // the other parameters stay

  screen.pushKey(kbEsc);
  Run(cmSelectPrinter);
  EXPECT_EQ(target.config().PrinterName(), "Beta");
}

// The stored dialogs' data records are exactly the records the setup fills.
TEST(SetupViews, DialogRecordsHaveTheirFixedSizes) {
  // A dialog exchanges its fields with a plain byte record, so a control added or resized on one
  // side only would shift the fields after it; the equal sizes guard against that.
  EXPECT_EQ(PrinterDefDialog()->dataSize(), kPrinterDefRecordSize);
  EXPECT_EQ(OtherParmsDialog()->dataSize(), kOtherParmsRecordSize);
  EXPECT_EQ(PrintAboutDialog()->dataSize(), 0u);
}

TEST(SelectPrinterDialog, LayoutInsideItsFrame) {
  SelectPrinterDialog d({"a", "b"});
  EXPECT_EQ(d.size, tui::Point(52, 15));
  EXPECT_EQ(d.title, "Select Printer");
  EXPECT_EQ(d.helpCtx, hcSelectPrinter);
  EXPECT_TRUE(d.options & tui::ofCentered);
  EXPECT_EQ(d.list->origin, tui::Point(1, 1));
  // Rows 1 to 13 of 15 leave rows 0 and 14 to the frame, and columns 1 to 36 of 52 leave room at
  // the right of the list.
  EXPECT_EQ(d.list->size, tui::Point(36, 13));
  EXPECT_EQ(d.chosen(), 0);
  // With no models there is nothing to choose, which is told by -1, since 0 already means the
  // first entry.
  EXPECT_EQ(SelectPrinterDialog({}).chosen(), -1);
}

TEST_F(SetupAppTest, WriteChangesOnlyTheBodyAndAFailedWriteSaysSo) {
  target.config().SetPrinterName("Written");
  EXPECT_TRUE(app->writeProgram());
  // The expected file is the original with the block laid over it at 3000, so comparing whole
  // files also proves that the bytes before and after the block are untouched.
  std::vector<uint8_t> expected = original;
  std::copy(target.block.begin(), target.block.end(), expected.begin() + 3000);
  EXPECT_EQ(ReadBytes(dir / "calvora"), expected);

  target.config().SetPrinterName("Not written");
  FaultReset();
  // Makes the commit step of the next write fail with an input/output error. The planner must then
  // still hold the result of the first write, "Written".
  FaultFailNth(FileOp::Commit, 1, EIO);
  std::string box;
  Snap(&box);
  screen.pushKey(kbEnter);
  EXPECT_FALSE(app->writeProgram());
  EXPECT_NE(box.find("Error writing to EXE file"), std::string::npos) << box;
  EXPECT_NE(box.find("Nothing was changed"), std::string::npos) << box;
  EXPECT_NE(box.find("Esc Cancel"), std::string::npos) << box;  // the box's keys below it
  EXPECT_EQ(ReadBytes(dir / "calvora"), expected);
}

TEST_F(SetupAppTest, HelpWithoutAHelpFileSaysSo) {
  std::string box;
  Snap(&box);
  screen.pushKey(kbEnter);
  EXPECT_TRUE(app->help());
  EXPECT_NE(box.find("Could not open help file."), std::string::npos) << box;
}

TEST_F(SetupAppTest, ADamagedDialogIsAStreamError) {
  tui::ResourceFile::Writer w;
  auto dialog = PrinterDefDialog();
  ASSERT_EQ(w.put<tui::View>(kPrinterDefDialogKey, dialog.get()), 0);
  tui::MemoryStream image;
  ASSERT_EQ(w.write(image), 0);
  std::vector<uint8_t> bytes = image.bytes();
  bytes[tui::kResourceHeaderSize] = 0xFF;  // the stored dialog's kind: none known
  bytes[tui::kResourceHeaderSize + 1] = 0xFF;
  app.reset();
  auto rez = std::make_unique<tui::ResourceFile>(std::make_unique<tui::MemoryStream>(bytes));
  // The header and index are intact, so the file opens well; the damage shows only when the dialog
  // itself is read.
  ASSERT_TRUE(rez->ok());
  app = std::make_unique<SetupApp>(std::move(rez), PrintersRez(), target, &screen, tui::smCO80);
  int status = 0;
  // Must be set before the command runs, since the default handler would end the test program.
  app->onStreamError = [&](int s, int) { status = s; };
  Run(cmPrinterDefinition);
  EXPECT_NE(status, tui::stOk);
  EXPECT_EQ(StreamErrorText(-1, 1005), "Error in stream: Code = -1 Info = 1005");
}

}  // namespace
}  // namespace calvora::setup
