/*
 * Feeds byte strings to a KeyDecoder and compares the events that come out: key code, shift state,
 * raw bytes and mouse fields. The clock is just the number passed to feed() and flush(), so the
 * timing cases run without waiting. Key tables go through expectKey(), which feeds, flushes at the
 * deadline and demands a single event. The remaining tests drive the decoder by hand to cover
 * delays, split reads, unknown and overlong sequences, random input and mouse reports.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/terminal/key_codes.h"

namespace calvora {
namespace {

// Short names for the tables. A Shift decoded from terminal bytes is expected as the left one,
// since the bytes do not say which side was held.
constexpr uint8_t S = kShiftLeft, C = kShiftCtrl, A = kShiftAlt;

// Turns on the None events, so that a test can account for bytes that decode to no key. With the
// default options such bytes vanish silently.
KeyDecoderOptions reporting() {
  KeyDecoderOptions o;
  o.report_unknown = true;
  return o;
}

// The high byte of `code` is normally the scan code and the low byte the character, so "a" is
// 0x1E61: scan 0x1E, character 0x61. `shift` is compared exactly, so a stray modifier bit fails
// the case.
struct KeyCase {
  const char* bytes;
  uint16_t code;
  uint8_t shift;
};

// Feeds `bytes` at once, flushes after the delay, and expects exactly one key.
void expectKey(const KeyCase& c, KeyDecoderOptions opt = {}) {
  KeyDecoder d(opt);
  // `bytes` is a C string and ends at the first NUL, so a case holding a zero byte cannot go
  // through here.
  d.feed(c.bytes, 1000);
  // The flush lands exactly on the deadline, which already counts as reached. Cases such as a lone
  // Esc or "Esc [" give a key only through this call; complete sequences were decoded by feed().
  d.flush(1000 + opt.escdelay_ms);
  auto e = d.next();
  ASSERT_TRUE(e.has_value()) << testing::PrintToString(std::string(c.bytes));
  EXPECT_EQ(e->event.kind, InputKind::Key);
  EXPECT_EQ(e->event.key_code, c.code) << std::hex << testing::PrintToString(std::string(c.bytes));
  EXPECT_EQ(e->event.shift, c.shift) << testing::PrintToString(std::string(c.bytes));
  EXPECT_EQ(e->raw, c.bytes);
  EXPECT_FALSE(d.next().has_value()) << testing::PrintToString(std::string(c.bytes));
}

// Shift is inferred from the character: "A" has the scan code of "a" but reports Shift. Control
// bytes report Ctrl unless they belong to a key of their own, so "\r" is Enter while "\n" is
// Ctrl+Enter.
TEST(KeyDecoder, PlainBytes) {
  const KeyCase cases[] = {
      {"a", 0x1E61, 0},     {"A", 0x1E41, S},     {"1", 0x0231, 0},        {"!", 0x0221, S},
      {" ", kbSpace, 0},    {"~", 0x297E, S},     {"\r", kbEnter, 0},      {"\n", kbCtrlEnter, C},
      {"\t", kbTab, 0},     {"\x7f", kbBack, 0},  {"\x08", kbCtrlBack, C}, {"\x01", kbCtrlA, C},
      {"\x1a", kbCtrlZ, C}, {"\x03", kbCtrlC, C}, {"\x1c", 0x2B1C, C},     {"\x1d", 0x1B1D, C},
      {"\x1e", 0x071E, C},  {"\x1f", 0x0C1F, C},  {"\x1b", kbEsc, 0},
  };
  for (const auto& c : cases) expectKey(c);
  KeyDecoder nul;
  // The explicit length is needed to pass a NUL byte. No flush follows because a plain byte is
  // decoded as soon as it is fed.
  nul.feed(std::string_view("\0", 1), 0);
  auto e = nul.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbCtrlSpace);
  EXPECT_EQ(e->shift, C);
}

TEST(KeyDecoder, EraseCharDecidesBackspace) {
  KeyDecoderOptions opt;
  opt.erase_char = 0x08;
  expectKey({"\x08", kbBack, 0}, opt);
  expectKey({"\x7f", kbCtrlBack, C}, opt);
}

// The modifier parameter is 1 plus a bit sum: in "1;7A", 7 - 1 = 6 is Alt 2 + Ctrl 4. The shift
// field then carries both, but the key code is the Alt one, since Alt takes precedence over Ctrl
// and Ctrl over Shift. A key without a Ctrl code keeps its plain one, as "27;5;49~" shows with
// 0x0231.
TEST(KeyDecoder, Xterm) {
  const KeyCase cases[] = {
      {"\x1b[A", kbUp, 0},
      {"\x1bOA", kbUp, 0},
      {"\x1b[B", kbDown, 0},
      {"\x1b[C", kbRight, 0},
      {"\x1b[D", kbLeft, 0},
      {"\x1b[H", kbHome, 0},
      {"\x1b[F", kbEnd, 0},
      {"\x1bOH", kbHome, 0},
      {"\x1b[E", kbCenter, 0},
      {"\x1b[2~", kbIns, 0},
      {"\x1b[3~", kbDel, 0},
      {"\x1b[5~", kbPgUp, 0},
      {"\x1b[6~", kbPgDn, 0},
      {"\x1bOP", kbF1, 0},
      {"\x1bOS", kbF4, 0},
      {"\x1b[15~", kbF5, 0},
      {"\x1b[21~", kbF10, 0},
      {"\x1b[23~", kbF11, 0},
      {"\x1b[24~", kbF12, 0},
      {"\x1b[Z", kbShiftTab, S},
      {"\x1b[1;2A", kbUp, S},
      {"\x1b[1;5A", kbCtrlUp, C},
      {"\x1b[1;3A", kbAltUp, A},
      {"\x1b[1;5D", kbCtrlLeft, C},
      {"\x1b[1;5H", kbCtrlHome, C},
      {"\x1b[1;5F", kbCtrlEnd, C},
      {"\x1b[5;5~", kbCtrlPgUp, C},
      {"\x1b[3;5~", kbCtrlDel, C},
      {"\x1b[2;2~", kbIns, S},
      {"\x1b[3;2~", kbDel, S},
      {"\x1b[2;5~", kbCtrlIns, C},
      {"\x1b[1;2P", kbShiftF1, S},
      {"\x1b[1;5Q", kbCtrlF2, C},
      {"\x1b[1;3R", kbAltF3, A},
      {"\x1b[15;2~", kbShiftF5, S},
      {"\x1b[21;5~", kbCtrlF10, C},
      {"\x1b[24;3~", kbAltF12, A},
      {"\x1b[23;2~", kbShiftF11, S},
      {"\x1b[1;7A", kbAltUp, C | A},
      {"\x1b[1;6C", kbCtrlRight, S | C},
      {"\x1b[1;9A", kbAltUp, A},
      {"\x1bO5A", kbCtrlUp, C},
      // modifyOtherKeys and CSI u
      {"\x1b[27;5;9~", kbCtrlTab, C},
      {"\x1b[27;3;9~", kbAltTab, A},
      {"\x1b[27;5;13~", kbCtrlEnter, C},
      {"\x1b[27;6;97~", kbCtrlA, S | C},
      {"\x1b[27;5;49~", 0x0231, C},
      {"\x1b[27;3;27~", kbAltEsc, A},
      {"\x1b[9;5u", kbCtrlTab, C},
      {"\x1b[97;3u", kbAltA, A},
      {"\x1b[27;2;32~", kbSpace, S},
  };
  for (const auto& c : cases) expectKey(c);
}

TEST(KeyDecoder, AltPrefix) {
  // Some literals are split after "\x1b" because a hex escape swallows following hex digits, and
  // "a", "1" and "0" would join it. "Esc [" and "Esc O" also start longer sequences, so they
  // become Alt+[ and Alt+Shift+O only once the delay has run out.
  const KeyCase cases[] = {
      {"\x1b"
       "a",
       kbAltA, A},
      {"\x1bx", kbAltX, A},
      {"\x1bX", kbAltX, A | S},
      {"\x1b"
       "1",
       kbAlt1, A},
      {"\x1b"
       "0",
       kbAlt0, A},
      {"\x1b-", kbAltMinus, A},
      {"\x1b\t", kbAltTab, A},
      {"\x1b\r", kbAltEnter, A},
      {"\x1b\x7f", kbAltBack, A},
      {"\x1b\x1b", kbAltEsc, A},
      {"\x1b\x01", kbAltA, A | C},
      {"\x1b[", 0x1A00, A},
      {"\x1bO", 0x1800, A | S},
      {"\x1b\x1b[A", kbAltUp, A},
      {"\x1b\x1b[Z", kbAltTab, A | S},
      {"\x1b\x1bOP", kbAltF1, A},
      {"\x1b\x1b[3~", kbAltDel, A},
  };
  for (const auto& c : cases) expectKey(c);
}

// The same number can mean different modifiers by its final byte: 25 is Shift+F3 with "~" but
// Ctrl+Shift+F3 with "^". Lower-case arrows mean Shift after CSI and Ctrl after SS3.
TEST(KeyDecoder, Vt220AndRxvtAndLinuxConsole) {
  const KeyCase cases[] = {
      // VT220 / rxvt numbered keys
      {"\x1b[1~", kbHome, 0},
      {"\x1b[4~", kbEnd, 0},
      {"\x1b[11~", kbF1, 0},
      {"\x1b[14~", kbF4, 0},
      {"\x1b[7~", kbHome, 0},
      {"\x1b[8~", kbEnd, 0},
      // rxvt modifiers: $ Shift, ^ Ctrl, @ Ctrl+Shift; lower-case arrows
      {"\x1b[a", kbUp, S},
      {"\x1b[d", kbLeft, S},
      {"\x1bOa", kbCtrlUp, C},
      {"\x1bOc", kbCtrlRight, C},
      {"\x1b[7$", kbHome, S},
      {"\x1b[7^", kbCtrlHome, C},
      {"\x1b[8^", kbCtrlEnd, C},
      {"\x1b[5^", kbCtrlPgUp, C},
      {"\x1b[3$", kbDel, S},
      {"\x1b[2^", kbCtrlIns, C},
      {"\x1b[11^", kbCtrlF1, C},
      {"\x1b[21^", kbCtrlF10, C},
      {"\x1b[25~", kbShiftF3, S},
      {"\x1b[34~", kbShiftF10, S},
      {"\x1b[25^", kbCtrlF3, S | C},
      {"\x1b[23$", kbShiftF11, S},
      {"\x1b[24^", kbCtrlF12, C},
      {"\x1b[24@", kbCtrlF12, S | C},
      {"\x1b[3@", kbCtrlDel, S | C},
      // Linux console
      {"\x1b[[A", kbF1, 0},
      {"\x1b[[E", kbF5, 0},
      {"\x1b[G", kbCenter, 0},
      {"\x1b[17~", kbF6, 0},
      {"\x1b\x1b[[B", kbAltF2, A},
      // application keypad
      {"\x1bOj", kbGrayStar, 0},
      {"\x1bOm", kbGrayMinus, 0},
      {"\x1bOk", kbGrayPlus, 0},
      {"\x1bOM", kbEnter, 0},
      {"\x1bOq", 0x0231, 0},
  };
  for (const auto& c : cases) expectKey(c);
}

TEST(KeyDecoder, Utf8AndLatin1Characters) {
  // A character without a key has scan byte 0 and its CP437 code below: é is 0x82, whether it came
  // as two UTF-8 bytes or one Latin-1 byte.
  expectKey({"\xc3\xa9", 0x0082, 0});      // é
  expectKey({"\xe2\x94\x80", 0x00C4, 0});  // ─
  KeyDecoderOptions latin1;
  latin1.utf8 = false;
  expectKey({"\xe9", 0x0082, 0}, latin1);
  // Characters CP437 lacks, malformed and overlong forms give nothing, and the
  // bytes after them still decode.
  KeyDecoder d;
  // In order: the euro sign, which CP437 lacks; an overlong "/"; an encoded surrogate; and a lead
  // byte cut short by "b". That "b" must be read again as a fresh byte, not lost with the broken
  // character.
  d.feed(
      "\xe2\x82\xac"
      "\xc0\xaf"
      "\xed\xa0\x80"
      "\xc3"
      "b",
      0);
  auto e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, 0x3062);
  EXPECT_FALSE(d.nextEvent());
}

TEST(KeyDecoder, EscDelayTellsEscFromAlt) {
  KeyDecoder d;  // Esc delay 25 ms
  d.feed("\x1b", 100);
  EXPECT_EQ(d.deadline(), 125);
  // The byte came at 100 with a delay of 25, so 124 is one millisecond short and nothing may come
  // out.
  d.flush(124);
  EXPECT_TRUE(d.empty());
  d.feed("x", 120);  // the rest came in time: Alt+X
  auto e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbAltX);

  d.feed("\x1b", 200);
  d.flush(225);
  e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbEsc);
  d.feed("x", 230);  // too late: a plain x
  e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, 0x2D78);
  // With nothing pending there is no deadline, so a caller need not wake up for a flush.
  EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder d;
  d.feed("\x1b[1;", 0);
  // Past the Esc delay, a sequence with parameters still waits for its end.
  d.flush(100);
  EXPECT_TRUE(d.empty());
  d.feed("5A", 100);
  auto e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbCtrlUp);
  d.feed("\x1b[1;", 1000);
  // By 500 ms the unfinished sequence is given up. With default options it leaves neither an event
  // nor pending bytes, so later input starts clean.
  d.flush(1000 + 500);
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.pending(), "");
}

TEST(KeyDecoder, UnknownSequencesAreDroppedOrReported) {
  // "12;40R" has the form of a cursor position report and must not be taken for F3, though "1;3R"
  // is Alt+F3. The last entry is a mouse report without its row.
  const char* unknown[] = {"\x1b[?1;2c", "\x1b[200~", "\x1b[12;40R", "\x1b[99~",
                           "\x1b[I",     "\x1bOz",    "\x1b[[Z",     "\x1b[<0;1M"};
  for (const char* u : unknown) {
    KeyDecoder d;
    // The trailing "q" must be the first event: this shows both that the sequence gave no key and
    // that the decoder found its end correctly.
    d.feed(std::string(u) + "q", 0);
    auto e = d.nextEvent();
    ASSERT_TRUE(e) << testing::PrintToString(std::string(u));
    EXPECT_EQ(e->key_code, 0x1071) << testing::PrintToString(std::string(u));
    KeyDecoder r(reporting());
    r.feed(u, 0);
    auto n = r.next();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->event.kind, InputKind::None);
    EXPECT_EQ(n->raw, u);
  }
  // An Esc inside a sequence starts a new one.
  KeyDecoder d;
  d.feed("\x1b[1;\x1b[B", 0);
  auto e = d.nextEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key_code, kbDown);
}

TEST(KeyDecoder, OverlongSequenceIsCut) {
  KeyDecoder d(reporting());
  // 203 bytes against a limit of 64. The test does not fix where the cuts fall, only that the
  // pieces add up to the input and the pending part stays bounded.
  std::string s = "\x1b[" + std::string(200, '1') + "A";
  d.feed(s, 0);
  std::string all;
  while (auto n = d.next()) all += n->raw;
  all += d.pending();
  EXPECT_EQ(all, s);
  EXPECT_LE(d.pending().size(), KeyDecoder::kMaxSequence);
}

TEST(KeyDecoder, RawBytesCoverTheInput) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  const std::string alphabet = "\x1b[O;0123456789~ABCDPZaM<m$^@\t\r\x7f\xc3\xa9\x80xq";
  for (int round = 0; round < 300; ++round) {
    KeyDecoder d(reporting());
    std::string in;
    int64_t t = 0;
    for (int i = 0; i < 40; ++i) {
      std::string chunk(1 + rng() % 4, ' ');
      for (auto& c : chunk) c = alphabet[rng() % alphabet.size()];
      in += chunk;
      // Steps of 0 to 39 ms straddle the 25 ms delay, and flushes look up to 59 ms ahead, so
      // sequences get cut at arbitrary points as well as completed.
      t += rng() % 40;
      d.feed(chunk, t);
      if (rng() % 3 == 0) d.flush(t + rng() % 60);
    }
    std::string out;
    while (auto n = d.next()) out += n->raw;
    out += d.pending();
    ASSERT_EQ(out, in);
  }
}

// `x` and `y` count cells from 0, and `wheel` is -1 for up and 1 for down.
struct MouseCase {
  const char* bytes;
  InputKind kind;
  int x, y;
  uint8_t buttons;
  uint8_t shift;
  int wheel;
};

TEST(KeyDecoder, MouseReports) {
  // Coordinates arrive counted from 1, so 10;5 becomes 9, 4. The first number adds 4 for Shift, 8
  // for Alt, 16 for Ctrl and 32 for motion: 20 is left button with Shift and Ctrl. The older form
  // adds 32 to each value: "#*%" is 3, 10, 5, a release at 9, 4 that does not name its button.
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", InputKind::MouseDown, 9, 4, kMouseLeft, 0, 0},
      {"\x1b[<0;10;5m", InputKind::MouseUp, 9, 4, kMouseLeft, 0, 0},
      {"\x1b[<2;1;1M", InputKind::MouseDown, 0, 0, kMouseRight, 0, 0},
      {"\x1b[<1;200;60M", InputKind::MouseDown, 199, 59, kMouseMiddle, 0, 0},
      {"\x1b[<32;11;5M", InputKind::MouseMove, 10, 4, kMouseLeft, 0, 0},
      {"\x1b[<35;11;5M", InputKind::MouseMove, 10, 4, 0, 0, 0},
      {"\x1b[<64;3;3M", InputKind::MouseWheel, 2, 2, 0, 0, -1},
      {"\x1b[<65;3;3M", InputKind::MouseWheel, 2, 2, 0, 0, 1},
      {"\x1b[<20;3;3M", InputKind::MouseDown, 2, 2, kMouseLeft, kShiftLeft | kShiftCtrl, 0},
      {"\x1b[<8;3;3M", InputKind::MouseDown, 2, 2, kMouseLeft, kShiftAlt, 0},
      {"\x1b[M !!", InputKind::MouseDown, 0, 0, kMouseLeft, 0, 0},
      {"\x1b[M#*%", InputKind::MouseUp, 9, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, 0);
    auto e = d.nextEvent();
    // Skipping the first byte keeps the raw Esc out of the failure message, where a terminal would
    // act on it.
    ASSERT_TRUE(e) << c.bytes + 1;
    EXPECT_EQ(e->kind, c.kind) << c.bytes + 1;
    EXPECT_EQ(e->x, c.x) << c.bytes + 1;
    EXPECT_EQ(e->y, c.y) << c.bytes + 1;
    EXPECT_EQ(e->buttons, c.buttons) << c.bytes + 1;
    EXPECT_EQ(e->shift, c.shift) << c.bytes + 1;
    EXPECT_EQ(e->wheel, c.wheel) << c.bytes + 1;
    EXPECT_FALSE(d.nextEvent());
  }
}

}  // namespace
}  // namespace calvora
