/*
 * Checks the colour dialog in three ways: the standard groups as plain data, a dialog driven by
 * queued keys, and a dialog whose methods are called directly. Keys and callbacks are queued
 * before executeDialog, which then takes them in order, so a check inside pushCall sees the dialog
 * in the middle of its run. Results are read from the record, where entry n, counted from 1, lies
 * at rec[n] and matches pal[n - 1].
 */
#include "tui/std_color_dialog.h"

#include "platform/terminal/key_codes.h"
#include "tui/palette.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

TEST(ColorGroups, CoverEveryEntryOfTheApplicationPaletteOnce) {
  std::vector<int> seen(kAppPaletteSize, 0);
  for (const auto& g : StandardColorGroups()) {
    for (const auto& it : g.items) {
      ASSERT_LT(it.index, kAppPaletteSize) << it.name;
      ++seen[it.index];
    }
  }
  for (int i = 0; i < kAppPaletteSize; ++i) {
    bool reserved = i == 14 || i == 22 || i == 30 || i == 62;  // unused entries 15, 23, 31, 63
    EXPECT_EQ(seen[i], reserved ? 0 : 1) << "entry " << i + 1;
  }
}

class ColorDialogTest : public TuiTest {
 public:
  std::vector<uint8_t> Record(const Palette& p) {
    std::vector<uint8_t> rec(1 + p.size());
    rec[0] = static_cast<uint8_t>(p.size());
    std::copy(p.begin(), p.end(), rec.begin() + 1);
    return rec;
  }
};

TEST_F(ColorDialogTest, EditsTheChosenEntry) {
  Palette pal = defaultAppPalette(PaletteKind::Color);
  ColorDialog d(Point(5, 2), kAppPaletteSize, StandardColorGroups());
  auto rec = Record(pal);
  // Group "Desktop" (entry 1) is shown first; go to "Menus", item "Normal" (2).
  screen.pushKey(kbDown);
  screen.pushKey(kbTab);  // to the item list
  screen.pushKey(kbTab);  // to the foreground selector
  screen.pushCall([&] { EXPECT_EQ(d.colorIndex, 1); });
  screen.pushKey(kbRight);
  screen.pushKey(kbTab);  // to the background selector
  screen.pushKey(kbDown);
  screen.pushCall([&] { EXPECT_TRUE(screen.find("Text Text")); });
  screen.pushKey(kbEnter);
  EXPECT_EQ(app->executeDialog(&d, rec.data()), cmOK);
  ASSERT_EQ(rec[0], kAppPaletteSize);
  uint8_t before = pal[1];
  uint8_t fg = static_cast<uint8_t>(((before & 0x0F) + 1) % 16);
  // The background cells stand in rows of 4, so Down adds 4 and wraps at 8. An old attribute 0x70
  // would give foreground 0 + 1 = 1 and background (7 + 4) % 8 = 3, so 0x31.
  uint8_t bg = static_cast<uint8_t>((((before >> 4) & 0x07) + 4) % 8);
  EXPECT_EQ(rec[2], static_cast<uint8_t>(bg << 4 | fg));
  for (int i = 0; i < kAppPaletteSize; ++i) {
    if (i != 1) {
      EXPECT_EQ(rec[1 + i], pal[i]) << i;
    }
  }
}

TEST_F(ColorDialogTest, ShortPaletteAndCancel) {
  ColorDialog d(Point(5, 2), 8, {{"Few", {{"One", 0}, {"Two", 7}}}});
  // Nine bytes for 8 entries: the record's size follows the dialog's palette, not the length byte,
  // which here makes only three entries count.
  std::vector<uint8_t> rec = {3, 0x1F, 0x2E, 0x3D, 0, 0, 0, 0, 0};
  d.setData(rec.data());
  EXPECT_EQ(d.palette[0], 0x1F);
  EXPECT_EQ(d.palette[3], 0x07);  // beyond the record's length: untouched
  EXPECT_EQ(d.foreground->color, 0x0F);
  EXPECT_EQ(d.background->color, 0x01);
  EXPECT_EQ(d.display->color, 0x1F);
  screen.pushKey(kbEsc);
  auto copy = rec;
  EXPECT_EQ(app->executeDialog(&d, copy.data()), cmCancel);
  EXPECT_EQ(copy, rec);
}

TEST_F(ColorDialogTest, MonochromeScreensChooseAmongFourAttributes) {
  ColorDialog d(Point(5, 2), 4, {{"Mono", {{"Entry", 2}}}}, true);
  ASSERT_NE(d.mono, nullptr);
  EXPECT_EQ(d.foreground, nullptr);
  // Item 3 stands for kAttrs[3], and the group's only item has index 2, so palette[2] changes
  // without a modal run.
  d.mono->press(3);
  EXPECT_EQ(d.palette[2], 0x70);
}

}  // namespace
}  // namespace calvora::tui
