/*
 * Checks the keyboard tables in both directions and the hot-key match built on them. Fixed cases
 * pin chosen BIOS codes, one sweep shows that physicalScan undoes biosKeyCode, and another feeds
 * what keySequences returns to a KeyDecoder and compares the event with the key it came from. The
 * hot-key cases start from terminal bytes, so they exercise decoder and match together.
 */
#include "platform/terminal/key_table.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "platform/terminal/key_decoder.h"

namespace calvora {
namespace {

constexpr uint8_t S = kShiftLeft, C = kShiftCtrl, A = kShiftAlt;

TEST(KeyTable, BiosCodes) {
  struct Case {
    uint8_t scan, shift;
    uint16_t code;
  } cases[] = {
      {0x1E, 0, 0x1E61},       {0x1E, S, 0x1E41},     {0x1E, C, kbCtrlA},
      {0x1E, A, kbAltA},       {0x1E, C | A, kbAltA}, {0x0F, 0, kbTab},
      {0x0F, S, kbShiftTab},   {0x0F, C, kbCtrlTab},  {0x0F, A, kbAltTab},
      {0x0F, A | S, kbAltTab}, {0x3B, 0, kbF1},       {0x3D, S, kbShiftF3},
      {0x44, C, kbCtrlF10},    {0x3D, A, kbAltF3},    {0x57, 0, kbF11},
      {0x58, A, kbAltF12},     {0x48, C, kbCtrlUp},   {0x53, A, kbAltDel},
      {0x02, C, 0x0231},       {0x02, A, kbAlt1},     {0x0B, A, kbAlt0},
      {0x0E, C, kbCtrlBack},   {0x1C, A, kbAltEnter}, {0x01, A, kbAltEsc},
      {0x39, C, kbCtrlSpace},  {0x00, 0, 0},          {89, 0, 0},
  };
  // Ctrl+Alt+A expects kbAltA because Alt wins over Ctrl. Ctrl+1 has no code of its own, so scan
  // 0x02 expects the plain 0x0231. Scans 0 and 89 lie just outside the table and expect 0.
  for (const auto& c : cases) {
    EXPECT_EQ(biosKeyCode(c.scan, c.shift), c.code) << std::hex << int(c.scan) << " " << int(c.shift);
  }
}

TEST(KeyTable, PhysicalScanOfEveryCodeInverts) {
  for (int scan = 1; scan <= kMaxScanCode; ++scan) {
    for (uint8_t shift : {uint8_t(0), S, C, A}) {
      uint16_t code = biosKeyCode(static_cast<uint8_t>(scan), shift);
      // Code 0 means the key gives nothing in this state, so there is no code to invert.
      if (code != 0) {
        EXPECT_EQ(physicalScan(code), scan) << std::hex << code;
      }
    }
  }
  EXPECT_EQ(physicalScan(0x0082), 0);  // é has no key
}

// Every sequence the reverse table gives decodes to that key and shift state.
TEST(KeyTable, SequencesRoundTripThroughTheDecoder) {
  int keys_with_forms = 0;
  for (int scan = 1; scan <= kMaxScanCode; ++scan) {
    for (int shift = 0; shift < 16; ++shift) {
      uint8_t want = static_cast<uint8_t>(shift);
      // Terminals do not tell the Shift keys apart, so right Shift, alone or with left, is
      // expected back as left.
      if (want & kShiftRight) want = static_cast<uint8_t>((want & ~kShiftRight) | kShiftLeft);
      auto seqs = keySequences(static_cast<uint8_t>(scan), static_cast<uint8_t>(shift));
      if (!seqs.empty()) ++keys_with_forms;
      for (const auto& s : seqs) {
        KeyDecoder d;
        d.feed(s, 0);
        d.flush(0, true);
        auto e = d.nextEvent();
        std::string what = keyName(static_cast<uint8_t>(scan), static_cast<uint8_t>(shift)) + " " +
                           testing::PrintToString(s);
        // Stops the test when nothing was decoded, since the checks below dereference e.
        ASSERT_TRUE(e) << what;
        EXPECT_EQ(e->kind, InputKind::Key) << what;
        EXPECT_EQ(physicalScan(e->key_code), scan) << what;
        EXPECT_EQ(e->shift, want) << what;
        EXPECT_EQ(e->key_code, biosKeyCode(static_cast<uint8_t>(scan), want)) << what;
        // A second event would mean the sequence was split, such as into Esc and another key.
        EXPECT_FALSE(d.nextEvent()) << what;
      }
    }
  }
  // Counts pairs of key and shift value, at most 88 * 16 = 1408. Without this floor, empty lists
  // everywhere would pass unchecked.
  EXPECT_GT(keys_with_forms, 60 * 8);
}

TEST(KeyTable, HotKeyForms) {
  auto alt_tab = keySequences(0x0F, A);
  EXPECT_NE(std::find(alt_tab.begin(), alt_tab.end(), "\x1b\t"), alt_tab.end());
  // In the modifyOtherKeys form 3 is 1 plus 2 for Alt, and 9 is the Tab character.
  EXPECT_NE(std::find(alt_tab.begin(), alt_tab.end(), "\x1b[27;3;9~"), alt_tab.end());
  // Alt+Shift+Tab and Ctrl+Alt+Tab are other keys: none of their forms is Alt+Tab's.
  for (uint8_t other : {uint8_t(A | S), uint8_t(A | C), uint8_t(0)}) {
    for (const auto& s : keySequences(0x0F, other)) {
      EXPECT_EQ(std::find(alt_tab.begin(), alt_tab.end(), s), alt_tab.end());
    }
  }
  EXPECT_EQ(keySequencesForCode(kbF1, 0), keySequences(0x3B, 0));
  EXPECT_TRUE(keySequences(0x2A, 0).empty());  // left Shift alone sends nothing
}

TEST(KeyTable, HotKeyMatchesExactly) {
  auto decode = [](const char* bytes) {
    KeyDecoder d;
    d.feed(bytes, 0);
    d.flush(0, true);
    return *d.nextEvent();
  };
  constexpr uint16_t kAltTabHotKey = 0x080F;
  // In 0x080F the high byte 0x08 is Alt and the low byte 0x0F is Tab. The literals for Alt+A are
  // split because the compiler would read the "a" as another hex digit of \x1b.
  struct Case {
    const char* bytes;
    uint16_t hot_key;
    bool fires;
  } cases[] = {
      {"\x1b\t", kAltTabHotKey, true},
      {"\x1b[27;3;9~", kAltTabHotKey, true},
      {"\t", kAltTabHotKey, false},
      {"\x1b\x1b[Z", kAltTabHotKey, false},
      {"\x1b[27;7;9~", kAltTabHotKey, false},
      {"\x1b[1;2P", 0x023B, true},
      {"\x1b[1;2P", 0x013B, true},
      {"\x1bOP", 0x023B, false},
      {"\x1b[1;5A", 0x0448, true},
      {"\x1b"
       "a",
       0x081E, true},
      {"\x1b"
       "a",
       0x1E, false},
      {"\x1b"
       "a",
       0x0859, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesHotKey(decode(c.bytes), c.hot_key), c.fires)
        << testing::PrintToString(std::string(c.bytes)) << " " << std::hex << c.hot_key;
  }
}

TEST(KeyTable, Names) {
  EXPECT_EQ(keyName(0x0F, A), "Alt+Tab");
  EXPECT_EQ(keyName(0x3C, C), "Ctrl+F2");
  EXPECT_EQ(keyName(0x1E, C | A | S), "Ctrl+Alt+Shift+A");
  EXPECT_EQ(keyName(0x48, 0), "Up");
}

}  // namespace
}  // namespace calvora
