/*
 * Runs the planner application against a scripted screen and checks what it leaves in its views,
 * palette, commands and text. Input is queued before the code that reads it: keys, clicks and
 * resizes go into the screen's script, and queued calls look at the program from inside a running
 * dialog, which holds the test until it closes. Start builds the app, then Command and Pump let it
 * act, and the results are read afterwards. The working date is set apart from the app and is
 * there before it is built.
 */
#include "shell/planner_app.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/terminal/key_codes.h"
#include "shell/data_files.h"
#include "shell/date_view.h"
#include "shell/help_contexts.h"
#include "shell/notice_line.h"
#include "shell/planner_test_support.h"
#include "shell/status_hints.h"
#include "shell/working_date.h"
#include "tui/help_file.h"
#include "tui/help_window.h"
#include "tui/message_box.h"
#include "tui/std_calendar.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_viewer.h"

namespace calvora::shell::testing {
namespace {

using tui::Event;

TEST_F(PlannerAppTest, TakesMenuAndStatusLineFromResourcesAndPlacesTheGadgets) {
  SetWorkingDate(DayNumberOf(15, 3, 1992));
  Start();
  ASSERT_NE(app->menuBar, nullptr);
  ASSERT_NE(app->statusLine, nullptr);
  EXPECT_EQ(PlannerResources() != nullptr, true);
  // The right and bottom edges of a Rect are exclusive. On 80 columns the clock runs from 80 - 9 =
  // 71 to 80, the heap view from 70 to 79 and the date from 60 to 70, so the date ends just short
  // of the clock.
  EXPECT_EQ(app->clock->getBounds(), tui::Rect(71, 0, 80, 1));
  EXPECT_EQ(app->heap->getBounds(), tui::Rect(70, 24, 79, 25));
  EXPECT_EQ(app->dateView->getBounds(), tui::Rect(60, 0, 70, 1));
  // The date takes eight characters and is padded to the full ten columns of its view.
  EXPECT_EQ(screen.text(60, 0, 10), "03/15/92  ");
  EXPECT_EQ(screen.attr(60, 0), app->appPalette()[1]);  // entry 2
  EXPECT_TRUE(screen.find("Quit"));
  EXPECT_TRUE(screen.find("Exit"));
  // The status line shows the hint of what is focused beside its keys.
  EXPECT_NE(screen.row(24).find(StatusHint(hcDesktop)), std::string::npos) << screen.row(24);
  // A message box brings the status line's message-box keys and hint.
  uint16_t boxCtx = 0;
  // messageBox does not return until its dialog ends, so the look at the help context and the
  // Enter that closes the box are both queued first, in that order.
  screen.pushCall([&] { boxCtx = app->currentHelpCtx(); });
  screen.pushKey(kbEnter);
  tui::messageBox("Text", tui::mfError | tui::mfOKButton);
  EXPECT_EQ(boxCtx, hcMessageBox);
  // The gadgets follow a resize.
  screen.pushResize(100, 30);
  Pump();
  // The same sums with the new size: 100 - 9 = 91 for the clock, 99 - 9 = 90 for the heap view, 90
  // - 10 = 80 for the date, and row 30 - 1 = 29 at the bottom.
  EXPECT_EQ(app->clock->getBounds(), tui::Rect(91, 0, 100, 1));
  EXPECT_EQ(app->heap->getBounds(), tui::Rect(90, 29, 99, 30));
  EXPECT_EQ(app->dateView->getBounds(), tui::Rect(80, 0, 90, 1));
}

// On a narrow screen a gadget that would cover a menu title gives way (the
// test menu bar has one title, "Quit", in columns 0 to 6); it comes back
// when the screen is wide again. The hint stops before the free memory.
TEST_F(PlannerAppTest, GadgetsGiveWayToTheMenuTitlesAndTheHintToTheFigure) {
  Start();
  // The heap view starts at column 70, ten columns from the right edge at 80; the reserve is one
  // column more than that.
  EXPECT_EQ(app->statusLine->rightReserve, 11);
  screen.pushResize(20, 12);
  Pump();
  // At 20 columns the date would cover 0 to 9 and run into the title, so it is hidden. The clock
  // covers 11 to 19 and stays.
  EXPECT_FALSE(app->dateView->getState(tui::sfVisible)) << screen.row(0);
  EXPECT_TRUE(app->clock->getState(tui::sfVisible));
  EXPECT_EQ(screen.text(0, 0, 7), "  Quit ");
  screen.pushResize(80, 25);
  Pump();
  EXPECT_TRUE(app->dateView->getState(tui::sfVisible));
  EXPECT_TRUE(app->clock->getState(tui::sfVisible));
}

// Builds its own app, because the empty date has to be set before the first drawing. The view
// kinds are registered first, as the app reads its menu bar and status line from the resources
// while it is constructed.
TEST(DateViewTest, ShowsBlankFieldsForNoDate) {
  SetWorkingDate(NoDate);
  RegisterTestKinds();
  tui::HeadlessScreen screen(80, 25);
  PlannerApp app(TestResources(), &screen, {});
  app.flush();
  EXPECT_EQ(screen.text(60, 0, 10), "  /  /    ");
  // The working date does not belong to this app, so it is put back to today for the tests that
  // run after this one.
  SetWorkingDate(TodayNumber());
}

TEST_F(PlannerAppTest, ScreenModesFollowTheSwitchesInOrder) {
  struct Case {
    PlannerStart start;
    tui::PaletteKind kind;
    bool font;
  };
  auto with = [](bool b, bool m, bool c, bool v, uint16_t terminal) {
    PlannerStart s;
    s.blackWhite = b;
    s.mono = m;
    s.color = c;
    s.manyLines = v;
    s.terminalMode = terminal;
    return s;
  };
  // B, M and C are applied in that order and the last one given wins: all three on a
  // black-and-white terminal end in colour, B with M ends in monochrome. With none of them the
  // terminal's own mode stands. V sets the font bit and leaves the palette kind alone.
  const Case cases[] = {
      {with(false, false, false, false, tui::smCO80), tui::PaletteKind::Color, false},
      {with(false, false, false, false, tui::smBW80), tui::PaletteKind::BlackWhite, false},
      {with(true, false, false, true, tui::smCO80), tui::PaletteKind::BlackWhite, true},
      {with(true, true, true, false, tui::smBW80), tui::PaletteKind::Color, false},
      {with(true, true, false, false, tui::smCO80), tui::PaletteKind::Monochrome, false},
      {with(false, false, true, true, tui::smMono), tui::PaletteKind::Color, true},
  };
  for (const Case& c : cases) {
    Start(c.start);
    EXPECT_EQ(app->paletteKind(), c.kind);
    EXPECT_EQ((app->screenMode() & tui::smFont8x8) != 0, c.font);
    EXPECT_EQ(app->appPalette().size(), size_t{tui::kAppPaletteSize});
    app.reset();
  }
}

TEST_F(PlannerAppTest, AboutDialogOnlyInTheForeground) {
  bool seen = false;
  ExpectOnScreenThen("Test planner", &seen);
  PlannerStart foreground;
  foreground.resident = false;
  Start(foreground);
  EXPECT_TRUE(seen);
  app.reset();
  // The flag is still true from the first half and must be cleared. This time resident keeps its
  // default of true, so no about dialog comes up during construction.
  seen = false;
  ExpectOnScreenThen("Test planner", &seen);
  Start();
  EXPECT_FALSE(seen);
}

TEST_F(PlannerAppTest, RecordWindowCommandsOpenOnceAndBringTheOpenOneForward) {
  Start();
  // The two arrays are paired by index: command i must open the window stored under key i. The
  // title check below works because the test windows carry their key as title.
  const uint16_t commands[] = {cmToDoWindow, cmExpenseWindow, cmWorkLogWindow, cmProjectWindow, cmNameWindow};
  const char* keys[] = {kToDoWindowKey, kExpenseWindowKey, kWorkLogWindowKey, kProjectWindowKey,
                        kNameWindowKey};
  for (int i = 0; i < 5; ++i) {
    Command(commands[i]);
    ASSERT_EQ(Windows().size(), size_t(i + 1));
    EXPECT_EQ(Windows().front()->title, keys[i]);
    EXPECT_EQ(Windows().front()->reloads, 1) << keys[i];
  }
  // The to-do window, now at the back, comes forward without a second copy
  // and without re-reading.
  Command(cmToDoWindow);
  ASSERT_EQ(Windows().size(), 5u);
  EXPECT_EQ(Windows().front()->title, kToDoWindowKey);
  EXPECT_TRUE(Windows().front()->getState(tui::sfSelected));
  EXPECT_EQ(Windows().front()->reloads, 1);
}

TEST_F(PlannerAppTest, AppointmentsPutTheDayWindowInFront) {
  Start();
  Command(cmAppointmentWindows);
  // Windows() lists the windows from front to back, so w[0] is the one on top.
  auto w = Windows();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0]->title, kTimeWindowKey);
  EXPECT_EQ(w[1]->title, kApptWindowKey);
  // Again: the day window answers, nothing new opens.
  Command(cmToDoWindow);
  Command(cmAppointmentWindows);
  w = Windows();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0]->title, kTimeWindowKey);
  // Only the list window open: the day window alone is opened, in front.
  w[0]->close();
  Command(cmToDoWindow);
  Command(cmAppointmentWindows);
  w = Windows();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0]->title, kTimeWindowKey);
  int lists = 0;
  for (auto* x : w) lists += x->title == kApptWindowKey;
  EXPECT_EQ(lists, 1);
}

TEST_F(PlannerAppTest, MouseFilterDropsEveryPressButTheLeftAlone) {
  Start();
  struct Case {
    uint8_t buttons;
    bool kept;
  };
  for (Case c : {Case{tui::mbLeftButton, true}, Case{tui::mbRightButton, false},
                 Case{tui::mbLeftButton | tui::mbRightButton, false}, Case{0x04, false}}) {
    // Left and right pressed together must be dropped too, so the filter has to compare the whole
    // button set; testing for the left bit would let that press through.
    screen.pushMouse(InputKind::MouseDown, 10, 10, c.buttons);
    Event e;
    app->getEvent(e);
    EXPECT_EQ(e.what == tui::evMouseDown, c.kept) << int(c.buttons);
  }
  // A right click on the status line's "Alt+X Exit" runs nothing.
  int x = 0, y = 0;
  ASSERT_TRUE(screen.find("Exit", &x, &y));
  screen.pushMouse(InputKind::MouseDown, x, y, tui::mbRightButton);
  screen.pushMouse(InputKind::MouseUp, x, y, 0);
  tui::Event e;
  // A press and its release can take more than one getEvent, so events are fetched until the
  // script is empty.
  while (!screen.scriptEmpty()) {
    app->getEvent(e);
    EXPECT_FALSE(e.what == tui::evCommand && e.message.command == tui::cmQuit);
  }
  // The left click at the same spot proves that x and y do hit the item. Without it the check
  // above could pass by missing the status line entry.
  screen.pushClick(x, y);  // the left button does
  app->getEvent(e);
  EXPECT_TRUE(e.what == tui::evCommand && e.message.command == tui::cmQuit);
}

TEST_F(PlannerAppTest, TileAndCascadeOnlyWithATileableWindow) {
  Start();
  // idle brings the two commands in line with the desktop, so it is called after each change and
  // before the state is read.
  app->idle();
  EXPECT_FALSE(tui::View::commandEnabled(tui::cmTile));
  EXPECT_FALSE(tui::View::commandEnabled(tui::cmCascade));
  Command(cmToDoWindow);
  app->idle();
  EXPECT_TRUE(tui::View::commandEnabled(tui::cmTile));
  EXPECT_TRUE(tui::View::commandEnabled(tui::cmCascade));
  Windows().front()->close();
  app->idle();
  EXPECT_FALSE(tui::View::commandEnabled(tui::cmTile));
}

TEST_F(PlannerAppTest, MissingHelpFileIsToldAndTheProgramGoesOn) {
  Start();
  bool seen = false;
  // The key comes before the screen check in the script, since the box opens in answer to it. An
  // endCode of -1 afterwards shows that the program was not ended.
  screen.pushKey(kbF1);
  ExpectOnScreenThen("Could not open help file.", &seen);
  Pump();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(app->helpInUse);
  EXPECT_EQ(endCode, -1);
}

TEST_F(PlannerAppTest, HelpOpensAtTheFocusedContextAndOnlyOnce) {
  tui::HelpFile::Writer hw;
  tui::HelpTopic desk{"Desktop", {{"The desktop topic.", true}}, {}};
  tui::HelpTopic todo{"To do", {{"The to-do topic.", true}}, {}};
  ASSERT_TRUE(hw.add({hcDesktop}, desk));
  ASSERT_TRUE(hw.add({hcToDoWindow}, todo));
  {
    // The help file must be on disk before the first F1. It is written in binary mode so that no
    // byte of it is changed as a line end.
    std::vector<uint8_t> bytes = hw.bytes();
    std::ofstream(kHelpFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Start();
  Command(cmToDoWindow);
  Windows().front()->helpCtx = hcToDoWindow;
  bool topic = false;
  int helpWindows = 0;
  bool refused = false;
  screen.pushKey(kbF1);
  ExpectOnScreenThen("The to-do topic.", &topic);
  // Runs while the help window is open: help() must return false then. The F1 queued next tries
  // the same through the keyboard, and the count after it must still be one.
  screen.pushCall([&] { refused = !app->help(); });
  screen.pushKey(kbF1);  // inside the help window: no second one
  screen.pushCall([&] {
    for (tui::View* v : app->desktop->subviews()) helpWindows += dynamic_cast<tui::HelpWindow*>(v) != nullptr;
  });
  screen.pushKey(kbEsc);
  Pump();
  EXPECT_TRUE(topic);
  EXPECT_TRUE(refused);
  EXPECT_EQ(helpWindows, 1);
  EXPECT_FALSE(app->helpInUse);
  // Nothing focused: the desktop's topic.
  Windows().front()->close();
  bool desktopTopic = false;
  screen.pushKey(kbF1);
  ExpectOnScreenThen("The desktop topic.", &desktopTopic);
  screen.pushKey(kbEsc);
  Pump();
  EXPECT_TRUE(desktopTopic);
}

TEST_F(PlannerAppTest, ColoursAreCopiedBackUnlessCancelled) {
  Start();
  const tui::Palette before = app->appPalette();
  // The edit is queued first and runs once Command has opened the dialog, when theTopView is that
  // dialog. It changes the dialog's palette and then posts the command that ends it, so cancel and
  // OK go through the same steps.
  auto edit = [this](uint16_t ending) {
    screen.pushCall([this, ending] {
      auto* d = dynamic_cast<tui::ColorDialog*>(tui::Group::theTopView);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->palette[0], app->appPalette()[0]);
      d->palette[0] = 0x4E;
      d->palette[70] = 0x2A;
      app->putEvent(Event::command(ending));
    });
    Command(cmColors);
  };
  edit(tui::cmCancel);
  EXPECT_EQ(app->appPalette(), before);
  // Counted after the cancelled edit, so the rise measured below belongs to the OK alone.
  const int invalidations = screen.invalidations();
  edit(tui::cmOK);
  EXPECT_EQ(app->appPalette()[0], 0x4E);
  EXPECT_EQ(app->appPalette()[70], 0x2A);
  EXPECT_EQ(app->appPalette().size(), before.size());
  EXPECT_GT(screen.invalidations(), invalidations);
}

TEST_F(PlannerAppTest, CommandInterpreterRunsWithTheScreenHandedBack) {
  Start();
  int runs = 0;
  // A counter stands in for the command interpreter, so no process is started. The screen must be
  // invalidated afterwards, since an interpreter may have written over it.
  app->runShell = [&] { ++runs; };
  const int invalidations = screen.invalidations();
  Command(cmDosShell);
  EXPECT_EQ(runs, 1);
  EXPECT_GT(screen.invalidations(), invalidations);
}

TEST_F(PlannerAppTest, DeskAccessoriesOpenWithTheirHelpContexts) {
  Start();
  Command(cmCalendar);
  auto* cal = dynamic_cast<tui::CalendarWindow*>(app->desktop->firstView());
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(cal->helpCtx, hcCalendar);
  // Stays -1 if no modal view is on top when the queued call runs. The cancel posted there ends
  // the dialog, so that Command can return.
  int mouseCtx = -1;
  screen.pushCall([&] {
    mouseCtx = tui::Group::theTopView ? tui::Group::theTopView->helpCtx : -1;
    app->putEvent(Event::command(tui::cmCancel));
  });
  Command(cmMouseOptions);
  EXPECT_EQ(mouseCtx, hcMouseOptions);
  // No "Calculator" in these resources: the command leaves the desktop as
  // it was (after the out-of-memory box).
  const size_t views = app->desktop->subviews().size();
  Command(cmCalculator);
  EXPECT_EQ(app->desktop->subviews().size(), views);
}

// The stream that writes the file is a temporary and closes at the end of its statement, so the
// text is on disk before the viewer opens it. The queued call fills in the file name and posts OK
// in place of a user.
TEST_F(PlannerAppTest, FileViewerOpensOnTheChosenFile) {
  { std::ofstream("notes.txt") << "first line\nsecond line\n"; }
  Start();
  screen.pushCall([&] {
    auto* d = dynamic_cast<tui::FileDialog*>(tui::Group::theTopView);
    ASSERT_NE(d, nullptr);
    d->nameLine->data = "notes.txt";
    app->putEvent(Event::command(tui::cmOK));
  });
  Command(cmOpenFile);
  auto* w = dynamic_cast<tui::FileWindow*>(app->desktop->firstView());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->helpCtx, hcFileViewer);
  EXPECT_TRUE(screen.find("second line"));
}

TEST_F(PlannerAppTest, ResourceStreamErrorIsShownAndEndsWith255) {
  Start();
  bool seen = false;
  ExpectOnScreenThen("Resource Stream Error -1:1005", &seen);
  // Raising the error on the stream by hand sets off the hook the app installed. The box shows
  // status and info as "-1:1005", and the replaced endProgram records 255, so the test goes on.
  PlannerResources()->stream().error(tui::stError, tui::siBadValue);
  EXPECT_TRUE(seen);
  EXPECT_EQ(endCode, 255);
  EXPECT_EQ(PlannerApp::ResourceErrorText(-3, 1001), "Resource Stream Error -3:1001");
}

TEST_F(PlannerAppTest, NoticeStaysUntilAKey) {
  Start();
  // A minute is far longer than the test takes, so it is the key that removes the notice. The
  // second notice lasts 0 ms and is gone at the next idle.
  app->showNotice("Resident mode is not available yet; running in the foreground.", 60000);
  app->flush();
  EXPECT_TRUE(screen.row(24).find("Resident mode is not available yet") != std::string::npos);
  screen.pushKey('a');
  Pump();
  EXPECT_EQ(app->notice, nullptr);
  EXPECT_FALSE(screen.find("Resident mode"));
  app->showNotice("Short", 0);
  app->idle();
  EXPECT_EQ(app->notice, nullptr);
}

}  // namespace
}  // namespace calvora::shell::testing
