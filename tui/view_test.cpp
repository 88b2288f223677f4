#include "tui/view.h"

#include "platform/terminal/key_codes.h"
#include "tui/commands.h"
#include "tui/dialog.h"
#include "tui/input_line.h"
#include "tui/static_text.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

using ViewTest = TuiTest;

TEST_F(ViewTest, ColoursMapThroughTheOwnerChain) {
  auto* d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(0, 0, 30, 8), "P")));
  auto* text = d->add<StaticText>(Rect(1, 1, 10, 2), "x");
  // Static text 1 -> dialog 6 -> application 37.
  EXPECT_EQ(text->mapColor(1), defaultAppPalette(PaletteKind::Color)[36]);
  EXPECT_EQ(text->mapColor(2), kErrorAttr);  // past its palette
  EXPECT_EQ(text->mapColor(0), kErrorAttr);
  // A plain window maps its 8 entries onto the blue range.
  auto* w = static_cast<Window*>(app->desktop->insert(std::make_unique<Window>(Rect(0, 0, 30, 8), "W", 0)));
  EXPECT_EQ(w->mapColor(2), defaultAppPalette(PaletteKind::Color)[8]);
  w->palette = wpGrayWindow;
  EXPECT_EQ(w->mapColor(2), defaultAppPalette(PaletteKind::Color)[24]);
}

// Hot letters and status-line keys in black and white: bright on black
// against their light line, or they cannot be read.
TEST_F(ViewTest, BlackAndWhiteHotLettersAreBrightOnBlack) {
  const Palette& bw = defaultAppPalette(PaletteKind::BlackWhite);
  struct Hot {
    int index;  // application palette entry, 1-based
    int base;   // the line it sits on
  };
  const Hot hots[] = {{4, 2}, {7, 5}, {32 + 8, 32 + 6}, {32 + 13, 32 + 9}, {32 + 17, 32 + 15}};
  for (const Hot& h : hots) {
    SCOPED_TRACE(h.index);
    uint8_t hot = bw[h.index - 1], base = bw[h.base - 1];
    EXPECT_NE(hot, base);
    bool lightBase = (base & 0x70) == 0x70;
    if (lightBase) {
      EXPECT_EQ(hot & 0x70, 0);  // reversed
    }
    EXPECT_NE(hot & 0x08, 0);  // bright
  }
  app->setScreenMode(smBW80);
  app->flush();
  EXPECT_EQ(row(24).substr(0, 11), " Alt+X Exit");
  EXPECT_EQ(screen.attr(1, 24), 0x0F);  // the key
  EXPECT_EQ(screen.attr(7, 24), 0x70);  // its text
}

TEST_F(ViewTest, ScreenModesPickTheApplicationPalette) {
  for (const Palette* p :
       {&defaultAppPalette(PaletteKind::Color), &defaultAppPalette(PaletteKind::BlackWhite),
        &defaultAppPalette(PaletteKind::Monochrome)}) {
    EXPECT_EQ(p->size(), 71u);
  }
  // Help window entries.
  const Palette& c = defaultAppPalette(PaletteKind::Color);
  EXPECT_EQ(Palette(c.begin() + 63, c.end()), (Palette{0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E}));
  const Palette& m = defaultAppPalette(PaletteKind::Monochrome);
  EXPECT_EQ(Palette(m.begin() + 63, m.end()), (Palette{0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70}));

  uint8_t colour = screen.attr(7, 24);  // "Exit" in the status line's normal colour
  app->setScreenMode(smMono);
  EXPECT_EQ(app->paletteKind(), PaletteKind::Monochrome);
  app->flush();
  EXPECT_EQ(screen.attr(7, 24), m[1]);
  app->setScreenMode(smBW80 | smFont8x8);
  EXPECT_EQ(app->paletteKind(), PaletteKind::BlackWhite);
  EXPECT_EQ(app->size.y, 50);  // the headless screen grants the rows
  app->setScreenMode(smCO80);
  app->flush();
  EXPECT_EQ(screen.attr(7, 24 + 25), colour);
  // Editing the current palette in place shows at the next redraw.
  app->appPalette()[1] = 0x4E;
  app->redrawScreen();
  app->flush();
  EXPECT_EQ(screen.attr(7, 49), 0x4E);
}

TEST_F(ViewTest, AKeystrokeRedrawsOnlyWhatChanged) {
  auto* d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(5, 2, 45, 12), "K")));
  d->add<InputLine>(Rect(2, 2, 30, 3), 20);
  app->idle();
  app->flush();
  int before = screen.presents();
  screen.pushKey('a');
  pump();
  EXPECT_EQ(screen.presents(), before + 1);
  EXPECT_EQ(screen.changedCells(), 1);
  // Nothing changed: nothing presented.
  app->flush();
  EXPECT_EQ(screen.presents(), before + 1);
  // Ctrl+L makes the terminal rewrite everything.
  int inv = screen.invalidations();
  screen.pushKey(kbCtrlL);
  pump();
  EXPECT_EQ(screen.invalidations(), inv + 1);
}

TEST_F(ViewTest, CursorIsShownOnlyWhenTheFocusedViewIsUncovered) {
  auto* d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(5, 2, 45, 12), "C")));
  d->add<InputLine>(Rect(2, 2, 30, 3), 20);
  app->flush();
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorX(), 8);
  EXPECT_EQ(screen.cursorY(), 5);
  screen.pushKey(kbIns);
  pump();
  EXPECT_TRUE(screen.cursorBlock());
  // A window that does not take the focus but covers the cursor hides it.
  auto cover = std::make_unique<View>(Rect(6, 3, 12, 5));
  app->desktop->insert(std::move(cover));
  app->flush();
  EXPECT_FALSE(screen.cursorVisible());
}

TEST_F(ViewTest, CommandSetChangesAreBroadcastAtIdle) {
  struct Watcher : View {
    Watcher() : View(Rect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
    void handleEvent(Event& e) override {
      if (e.what == evBroadcast && e.message.command == cmCommandSetChanged) ++count;
    }
    int count = 0;
  };
  auto* w = app->desktop->add<Watcher>();
  View::disableCommand(200);
  View::disableCommand(200);
  EXPECT_FALSE(View::commandEnabled(200));
  EXPECT_TRUE(View::commandEnabled(1000));  // codes past 255 are always on
  View::disableCommand(1000);
  EXPECT_TRUE(View::commandEnabled(1000));
  app->idle();
  app->idle();
  EXPECT_EQ(w->count, 1);
}

}  // namespace
}  // namespace calvora::tui
