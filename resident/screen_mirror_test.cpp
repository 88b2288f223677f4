#include "resident/screen_mirror.h"

#include "resident/output_scanner.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <memory>
#include <string>

namespace calvora::resident {
namespace {

// The emulator's own screen layer, fed the same bytes: the reference.
class Reference {
 public:
  Reference(int rows, int cols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_, [](const char*, size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }
  // The emulator alone reads "CSI s" and "CSI u" as margins; the mirror
  // saves and restores the cursor, as terminals do. The reference is given
  // the unambiguous forms.
  void feed(std::string b) {
    for (auto [from, to] : {std::pair{"\x1b[s",
                                      "\x1b"
                                      "7"},
                            std::pair{"\x1b[u",
                                      "\x1b"
                                      "8"}}) {
      for (size_t at; (at = b.find(from)) != std::string::npos;) b.replace(at, 3, to);
    }
    vterm_input_write(vt_, b.data(), b.size());
  }
  VTermScreenCell cell(int r, int c) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    return cell;
  }
  VTermPos cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

MirrorColor Expected(const VTermColor& c, bool fg) {
  MirrorColor m;
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return m;
  if (VTERM_COLOR_IS_INDEXED(&c)) return MirrorColor{1, c.indexed.idx, 0, 0};
  return MirrorColor{2, c.rgb.red, c.rgb.green, c.rgb.blue};
}

std::string Describe(const MirrorColor& c) {
  return std::to_string(c.kind) + ":" + std::to_string(c.a) + "," + std::to_string(c.b) + "," +
         std::to_string(c.c);
}

// Every cell of `m` as the reference shows it; the first difference is told.
::testing::AssertionResult SameCells(const ScreenMirror& m, const Reference& ref, bool cursor = true) {
  for (int r = 0; r < m.rows(); ++r) {
    for (int c = 0; c < m.cols(); ++c) {
      const MirrorCell& got = m.cell(r, c);
      const VTermScreenCell want = ref.cell(r, c);
      std::string why;
      const bool tail = want.chars[0] == static_cast<uint32_t>(-1);
      if (tail != (got.chars[0] == kWideTail)) why = "wide tail";
      for (int i = 0; !tail && i < kMaxChars && why.empty(); ++i) {
        if (got.chars[i] != want.chars[i]) why = "character " + std::to_string(i);
        if (want.chars[i] == 0) break;
      }
      if (why.empty() && !tail && want.chars[0] != 0 && got.width != want.width) why = "width";
      const MirrorPen& p = got.pen;
      if (why.empty() && want.chars[0] != 0 && !tail) {
        if (p.bold != !!want.attrs.bold || p.underline != want.attrs.underline ||
            p.italic != !!want.attrs.italic || p.blink != !!want.attrs.blink ||
            p.reverse != !!want.attrs.reverse || p.strike != !!want.attrs.strike ||
            p.font != want.attrs.font) {
          why = "attributes";
        }
      }
      if (why.empty() && !tail && !(p.fg == Expected(want.fg, true))) {
        why = "foreground " + Describe(p.fg) + " vs " + Describe(Expected(want.fg, true));
      }
      if (why.empty() && !tail && !(p.bg == Expected(want.bg, false))) {
        why = "background " + Describe(p.bg) + " vs " + Describe(Expected(want.bg, false));
      }
      if (!why.empty()) {
        return ::testing::AssertionFailure()
               << "cell " << r << "," << c << ": " << why << " (char " << std::hex << uint32_t(got.chars[0])
               << " vs " << want.chars[0] << ")";
      }
    }
  }
  const VTermPos cur = ref.cursor();
  if (cursor && (cur.row != m.cursorRow() || cur.col != m.cursorCol())) {
    return ::testing::AssertionFailure()
           << "cursor " << m.cursorRow() << "," << m.cursorCol() << " vs " << cur.row << "," << cur.col;
  }
  return ::testing::AssertionSuccess();
}

std::string Run(const char* command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command, "r"), ::pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

// What programs write, with the line ends a terminal in raw output mode gets.
std::string Cooked(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

std::string Colours256() {
  std::string s;
  for (int i = 0; i < 256; ++i) {
    s += "\x1b[38;5;" + std::to_string(i) + "m#\x1b[48;5;" + std::to_string(255 - i) + "m ";
  }
  s += "\x1b[0m\r\n\x1b[38;2;10;200;30;48;2;1;2;3mtrue colour\x1b[39;49m plain \x1b[1;3;4;5;7;9mall\x1b[m";
  s += "\x1b[21mdouble\x1b[24m \x1b[92;101mbright\x1b[0m\r\n";
  return s;
}

std::string Utf8Sample() {
  return "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e wide\r\n"
         "e\xcc\x81 and a\xcc\x88\xcc\x81 combining \xf0\x9f\x98\x80 \xe2\x94\x80\xe2\x94\x82\r\n"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
         "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5 wraps\r\n";
}

// A full-screen program's kind of output: the alternate screen, a scroll
// region with reverse index, inserted and deleted lines and characters,
// coloured erases, line drawing, saved cursor, hidden cursor.
std::string CursesSample() {
  std::string s = "shell line 1\r\nshell line 2\r\n\x1b[?1049h\x1b[?1h\x1b=\x1b[?25l\x1b[H\x1b[2J";
  s += "\x1b[44m\x1b[2J\x1b[1;1H\x1b(0lqqqqk\x1b(B title \x1b[33mx\x1b[0m";
  for (int i = 2; i <= 24; ++i) s += "\x1b[" + std::to_string(i) + ";3Hrow " + std::to_string(i);
  s += "\x1b[5;20r\x1b[5;1H\x1bM\x1bM\x1b[20;1H\n\n\n\x1b[r";
  s += "\x1b[8;1H\x1b[2L\x1b[10;1H\x1b[3M\x1b[12;4H\x1b[5@\x1b[41mins\x1b[13;2H\x1b[4P";
  s += "\x1b[14;10H\x1b[K\x1b[15;10H\x1b[1K\x1b[s\x1b[22;30Hsaved\x1b[u here";
  s += "\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[4h\x1b[3;5r\x1b[16;1H\x1b[38;5;200mpen stays";
  return s;
}

struct Sample {
  const char* name;
  std::string bytes;
};

std::vector<Sample> Samples() {
  std::vector<Sample> v = {
      {"256 colours", Colours256()},
      {"utf-8", Utf8Sample()},
      {"curses", CursesSample()},
  };
  const std::string ls = Run("ls --color=always -l /usr/bin /etc 2>/dev/null | head -400");
  if (!ls.empty()) v.push_back({"ls --color", Cooked(ls)});
  const std::string top = Run("COLUMNS=100 top -b -n 1 -w 100 2>/dev/null | head -60");
  if (!top.empty()) v.push_back({"top -b", Cooked(top)});
  return v;
}

TEST(ScreenMirrorTest, CellsMatchTheReferenceForRecordedOutput) {
  for (const auto& [rows, cols] : {std::pair{24, 80}, std::pair{50, 200}, std::pair{7, 13}}) {
    for (const Sample& s : Samples()) {
      ScreenMirror mirror(rows, cols);
      Reference ref(rows, cols);
      // In odd pieces, so that sequences and characters are cut.
      for (size_t i = 0; i < s.bytes.size(); i += 7) {
        mirror.feed(std::string_view(s.bytes).substr(i, 7));
      }
      ref.feed(s.bytes);
      EXPECT_TRUE(SameCells(mirror, ref)) << s.name << " at " << rows << "x" << cols;
    }
  }
}

// Output made of pieces that stress where text is drawn: long runs that
// wrap, runs ending at the last column, insert mode, character sets by
// designation, shifts and invocation, doubled lines, combining marks and
// wide characters after plain text, C0 controls, CAN and ESC inside
// sequences, strings ended every way, soft and full resets, scroll
// regions, the alternate screen and sequences longer than the scanner
// keeps.
std::string RandomOutput(uint32_t seed, int rows, int cols) {
  uint32_t x = seed * 2654435761u + 1;
  auto next = [&x](uint32_t n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x % n;
  };
  const std::vector<std::string> fixed = {
      "\r\n",
      "\n",
      "\r",
      "\b",
      "\t",
      "\x1b(0",
      "\x1b(B",
      "\x1b)0",
      "\x0e",
      "\x0f",
      "\x1b[4h",
      "\x1b[4l",
      "\x1b[?7l",
      "\x1b[?7h",
      "\x1b"
      "7",
      "\x1b"
      "8",
      "e\xcc\x81",
      "\xcc\x88",
      "\xe6\x97\xa5",
      "\x1b[1\x18x",
      "\x1b[3\x1b[2C",
      "\x1b\nc",
      "\x1b(\n0",
      "\x1b]0;t\x07",
      "\x1b]0;t\x1b\\",
      "\x1b]2;a\x18"
      "b",
      "\x1b]0;\x1b[31m",
      "\x1bPq\x07"
      "z",
      "\x1b_apc\x1b\\",
      "\x1b#6",
      "\x1b#8",
      "\x1b*0\x1bN",
      "\x1b*0\x1bn",
      "\x1b[!p",
      "\x1b"
      "c",
      "\x1b[K",
      "\x1b[1K",
      "\x1b[2J",
      "\x1b[3@",
      "\x1b[2P",
      "\x1b[L",
      "\x1b[M",
      "\x1bM",
      "\x1b[?1049h",
      "\x1b[?1049l",
      "\x1b[?69h\x1b[3;9s",
      "\x1b[?69l",
      "\x1b[m",
      "\x1b[1;4;38;5;99m",
      "\x1b[7;48;2;1;2;3m",
      "\x7f",
      "\x1b[3\xf7"
      "D",
      "\x1b*.\xf7[3C",
      "\x1b)[3C",
      "\x1b)]0;t\x07",
      "\x9b"
      "3C",
      "\x1b\x9b"
      "3C",
      "\x1b(\x7f"
      "0",
      "\x1b)[" + std::string(20, ';') + "H",
      "\x1b\xf7\x7f[" + std::string(20, ';') + "H",
      "x\x1b[" + std::to_string(next(1000)) + "b",
      "\x1b[" + std::to_string(next(90)) + "I",
      "\x1b[" + std::to_string(next(90)) + "Z",
      "y\x1b[2000000000b",
      "\x1b[2000000000I",
      "\x1b[" + std::string(300, '1') + "m",
      "\x1b[" + std::string(280, ';') + "H",
  };
  std::string out;
  for (int n = 0; n < 400; ++n) {
    switch (next(6)) {
      case 0:
      case 1: {
        // A run of text, sometimes longer than a line.
        const uint32_t len = next(3) == 0 ? next(3 * cols) + 1 : next(12) + 1;
        for (uint32_t i = 0; i < len; ++i) out += static_cast<char>('!' + next(94));
        break;
      }
      case 2:
        out += "\x1b[" + std::to_string(next(rows + 2)) + ";" + std::to_string(cols - next(8)) + "H";
        break;
      case 3:
        out += "\x1b[" + std::to_string(next(rows) + 1) + ";" + std::to_string(next(rows) + 1) + "r";
        break;
      default: out += fixed[next(static_cast<uint32_t>(fixed.size()))]; break;
    }
  }
  return out;
}

TEST(ScreenMirrorTest, TextWrittenStraightIntoTheCellsIsWhatTheEmulatorDraws) {
  struct Size {
    int rows, cols;
    bool utf8;
  };
  for (const auto& [rows, cols, utf8] : {Size{24, 80, true}, Size{5, 9, true}, Size{7, 30, false}}) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      const std::string bytes = RandomOutput(seed, rows, cols);
      ScreenMirror direct(rows, cols, utf8), slow(rows, cols, utf8);
      slow.setDirectText(false);
      for (size_t i = 0, piece = 1; i < bytes.size(); i += piece, piece = 1 + (i * 7 + seed) % 61) {
        direct.feed(std::string_view(bytes).substr(i, piece));
        slow.feed(std::string_view(bytes).substr(i, piece));
      }
      ASSERT_EQ(direct.repaint(), slow.repaint()) << "seed " << seed << " at " << rows << "x" << cols;
      ASSERT_EQ(direct.atGround(), slow.atGround());
    }
  }
}

// A control or escape sequence as the emulator may receive it: whole, with
// no control, DEL or high byte inside, at most 16 parameters.
bool CanonicalSequence(std::string_view s, size_t& at) {
  if (at >= s.size() || s[at] != '\x1b' || at + 1 >= s.size()) return false;
  size_t i = at + 1;
  auto in = [&](int lo, int hi) { return i < s.size() && s[i] >= lo && s[i] <= hi; };
  if (s[i] == '[') {
    ++i;
    int args = 1;
    while (in(0x30, 0x3F)) args += (s[i++] == ';' || s[i - 1] == ':') ? 1 : 0;
    while (in(0x20, 0x2F)) ++i;
    if (!in(0x40, 0x7E) || args > 16) return false;
  } else {
    while (in(0x20, 0x2F)) ++i;
    if (!in(0x30, 0x7E) || std::string_view("]PX^_").find(s[i]) != std::string_view::npos) return false;
  }
  at = i + 1;
  return true;
}

// Whatever the stream and however it is cut, the scanner alone decides where
// sequences end: the emulator is handed text without ESC and whole
// sequences in their canonical form, the same ones for every cut.
TEST(OutputScannerTest, TheEmulatorReceivesOnlyTextAndWholeSequences) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const std::string bytes = RandomOutput(seed, 24, 80);
    std::string sequences[2];
    for (int cut = 0; cut < 2; ++cut) {
      OutputScanner scanner([&](std::string_view piece, bool text) {
        if (text) {
          ASSERT_EQ(piece.find('\x1b'), std::string_view::npos) << "seed " << seed;
          return;
        }
        for (size_t at = 0; at < piece.size();) {
          ASSERT_TRUE(CanonicalSequence(piece, at))
              << "seed " << seed << ": " << testing::PrintToString(piece);
        }
        sequences[cut].append(piece);
      });
      scanner.onRepeat([](uint64_t) {});
      for (size_t i = 0, piece = cut == 0 ? bytes.size() : 1; i < bytes.size();
           i += piece, piece = cut == 0 ? bytes.size() : 1 + (i * 13 + seed) % 17) {
        scanner.feed(std::string_view(bytes).substr(i, piece));
      }
    }
    EXPECT_EQ(sequences[0], sequences[1]) << "seed " << seed;
  }
}

TEST(ScreenMirrorTest, SequencesWithMoreParametersThanTheEmulatorTakesStillCount) {
  // The emulator overruns its memory past 16 parameters: such sequences
  // reach it split (modes, renditions) or cut short (the rest).
  ScreenMirror m(24, 80);
  m.feed("\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;25;1000;1006;2004;1049h");
  EXPECT_EQ(m.modes().mouseMode, 1000);
  EXPECT_EQ(m.modes().mouseEncoding, 1006);
  EXPECT_TRUE(m.modes().bracketedPaste);
  EXPECT_TRUE(m.altScreen());
  m.feed("\x1b[1;3;4;5;7;9;31;42;1;1;1;1;1;1;1;38;5;200;48;2;1;2;3mx");
  MirrorPen want;
  want.bold = want.italic = want.blink = want.reverse = want.strike = true;
  want.underline = 1;
  want.fg = MirrorColor{1, 200, 0, 0};
  want.bg = MirrorColor{2, 1, 2, 3};
  EXPECT_EQ(m.pen, want);
  EXPECT_EQ(m.cell(0, 0).pen, want);
  std::string many = "\x1b[";
  for (int i = 0; i < 20; ++i) many += "3;";
  m.feed(many + "5H" + "\x1b[" + std::string(300, ';') + "Hy\x1b[" + std::string(40, ':') + "mz");
  EXPECT_EQ(m.cell(0, 0).chars[0], U'y');
  EXPECT_EQ(m.cursorCol(), 2);
  EXPECT_TRUE(m.atGround());
  // Cut short by ESC, aborted by CAN, or with a control inside.
  m.feed(many + "\x1b[H" + many + "\x18" + many + "\x0c" + many + "m");
  m.feed("\x1b[H" + many + "mw");
  EXPECT_EQ(m.cell(0, 0).chars[0], U'w');
  EXPECT_TRUE(m.atGround());
}

// As the terminal the user sees draws it: the character just drawn again,
// up to the right margin and no further, and nothing after a control,
// another sequence or a repeat.
TEST(ScreenMirrorTest, ARepeatDrawsTheLastCharacterAgainUpToTheMarginOnly) {
  const std::string huge = "\x1b[2000000000b";
  struct Case {
    std::string repeated, drawn;
  } cases[] = {
      {"q" + huge, "qqqqqqqqq"},
      {"\x1b[2;4r\x1b[3;1Hq" + huge, "\x1b[2;4r\x1b[3;1Hqqqqqqqqq"},
      {"\x1b[?7l\x1b[1;3Hq" + huge, "\x1b[?7l\x1b[1;3Hqqqqqqq"},
      {"\x1b[4hq" + huge, "\x1b[4hqqqqqqqqq"},
      {"\x1b(0q" + huge, "\x1b(0qqqqqqqqq"},
      {"q\x1b[3b", "qqqq"},
      {"q\x1b[b", "qq"},
      {"q\x1b[0b", "qq"},
      {"qqqqqqqqq\x1b[3b", "qqqqqqqqqq"},  // a wrap was pending: one, on the next line
      {"q\r\x1b[5b", "q\r"},
      {"q\n\x1b[5b", "q\n"},
      {"q\x1b[1m\x1b[5b", "q\x1b[1m"},
      {"q\x1b[C\x1b[5b", "q\x1b[C"},
      {"q\x1b[2b\x1b[2b", "qqq"},
      {"q\x0e\x1b[2b", "q\x0e"},
      {"\x1b[5b", ""},
      {"\xe6\x97\xa5" + huge, "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"},  // wide: whole ones
      {"e\xcc\x81\x1b[2b",
       "e\xcc\x81"
       "e\xcc\x81"
       "e\xcc\x81"},
  };
  for (const Case& c : cases) {
    ScreenMirror repeated(5, 9), drawn(5, 9);
    repeated.feed(c.repeated);
    drawn.setDirectText(false);
    drawn.feed(c.drawn);
    EXPECT_EQ(repeated.repaint(), drawn.repaint()) << testing::PrintToString(c.repeated);
  }
  ScreenMirror tabs(5, 9), fewer(5, 9);
  tabs.feed("a\x1b[2000000000Ib\x1b[2000000000Zc");
  fewer.feed("a\x1b[9Ib\x1b[9Zc");
  EXPECT_EQ(tabs.repaint(), fewer.repaint());
  // Nothing to repeat yet, a repeat cut short, and a count that would keep
  // the emulator busy for minutes.
  ScreenMirror big(24, 80);
  big.feed("\x1b[5b\x08\x1b[b\x1b[\x1b[bb");
  EXPECT_EQ(big.cell(0, 0).chars[0], U'b');
  EXPECT_EQ(big.cursorCol(), 1);
  big.feed("e\xcc\x81" + huge);
  EXPECT_EQ(big.cell(0, 79).chars[0], U'e');
  EXPECT_EQ(big.cell(0, 79).chars[1], U'\u0301');
  EXPECT_EQ(big.cell(1, 0).chars[0], 0u) << "not past the line's end";
  EXPECT_EQ(big.cursorRow(), 0);
}

// Bytes that are not UTF-8 (a stray continuation byte, a lead byte without
// its continuation, overlong forms, surrogates, past U+10FFFF, F5 to FF)
// and C1 controls are shown as nothing, as the terminal shows them.
TEST(ScreenMirrorTest, MalformedUtf8AndC1ControlsInTextAreLeftOut) {
  ScreenMirror m(5, 40), clean(5, 40);
  const std::string bad =
      "a\xff"
      "b\xc3"
      "c\x80"
      "d\xc2\x85"
      "e\xed\xa0\x80"
      "f\xc0\xaf"
      "g\xf4\x90\x80\x80"
      "h\xe0\x80\x80"
      "i\xf0\x9f\x98\x80"
      "j\xc3\xa9"
      "k";
  // In odd pieces too: a character cut between two reads is still one.
  for (size_t i = 0; i < bad.size(); i += 3) m.feed(std::string_view(bad).substr(i, 3));
  clean.feed(
      "abcdefgh"
      "i\xf0\x9f\x98\x80"
      "j\xc3\xa9"
      "k");
  EXPECT_EQ(m.repaint(), clean.repaint());
  for (int c = 0; c < 40; ++c) EXPECT_NE(m.cell(0, c).chars[0], 0xFFFDu) << c;
}

TEST(ScreenMirrorTest, ControlCharactersWrittenAsTextLeaveTheCursorOnTheScreen) {
  // C1 controls as UTF-8 (binary output, say) and as single bytes.
  ScreenMirror utf8(5, 20), single(5, 20, false);
  utf8.feed(
      "ab\xc2\x97\xc2\x88"
      "cd\xc2\x97\x1b[30b\t");
  single.feed(
      "ab\x97\x88"
      "cd\x97\x1b[30b\t");
  for (ScreenMirror* m : {&utf8, &single}) {
    EXPECT_EQ(m->cell(0, 1).chars[0], U'b');
    EXPECT_EQ(m->cell(0, 3).chars[0], U'd');
    EXPECT_GE(m->cursorCol(), 0);
    EXPECT_LT(m->cursorCol(), 20);
  }
}

TEST(ScreenMirrorTest, AScreenMadeSmallerKeepsTheCursorOnIt) {
  // A cursor saved, or a scroll region set, on the larger screen.
  for (const std::string before : {"\x1b[20;70H\x1b"
                                   "7",
                                   "\x1b[3;22r\x1b[21;1H", "\x1b[?6h\x1b[5;20r\x1b[14;60H"}) {
    ScreenMirror m(24, 80);
    m.feed(before);
    m.resize(5, 30);
    m.feed(
        "\x1b"
        "8\n\n\n\nx\t\ty");
    EXPECT_LT(m.cursorRow(), 5) << testing::PrintToString(before);
    EXPECT_LT(m.cursorCol(), 30) << testing::PrintToString(before);
    EXPECT_EQ(m.modes().scrollBottom, 0) << "the region goes with the old size";
  }
}

TEST(ScreenMirrorTest, RepaintRebuildsCellsModesAndCursorOnAFreshTerminal) {
  for (const Sample& s : Samples()) {
    ScreenMirror mirror(24, 80);
    Reference original(24, 80);
    mirror.feed(s.bytes);
    original.feed(s.bytes);
    const std::string paint = mirror.repaint();
    // The terminal after a pop-up: something else was drawn on it.
    Reference shown(24, 80);
    ScreenMirror again(24, 80);
    const std::string other = "\x1b[?1049h\x1b[41m\x1b[2Jplanner\x1b[?1049l";
    shown.feed(other + paint);
    again.feed(other + paint);
    EXPECT_TRUE(SameCells(again, original)) << s.name;
    EXPECT_EQ(again.modes(), mirror.modes()) << s.name;
    EXPECT_EQ(again.altScreen(), mirror.altScreen()) << s.name;
    EXPECT_EQ(again.cursorVisible(), mirror.cursorVisible()) << s.name;
    EXPECT_EQ(again.pen, mirror.pen) << s.name;
    // Leaving the alternate screen shows the main screen as it was.
    const std::string leave = "\x1b[?1049l";
    again.feed(leave);
    original.feed(leave);
    // (Not the cursor: the emulator keeps one saved cursor for ESC 7 and the
    // alternate screen, where terminals keep one a screen.)
    EXPECT_TRUE(SameCells(again, original, false)) << s.name << " after the alternate screen";
  }
}

TEST(ScreenMirrorTest, ScannerFollowsModesAndTheSafeMoment) {
  struct Case {
    std::string bytes;
    bool ground;
  } cases[] = {
      {"plain", true},        {"\x1b", false},         {"\x1b[", false},
      {"\x1b[31", false},     {"\x1b[31m", true},      {"\xe6\x97", false},
      {"\xe6\x97\xa5", true}, {"\x1b]0;title", false}, {"\x1b]0;title\x07", true},
      {"\x1b(", false},       {"\x1b(0", true},
  };
  for (const Case& c : cases) {
    ScreenMirror m(5, 10);
    m.feed(c.bytes);
    EXPECT_EQ(m.atGround(), c.ground) << testing::PrintToString(c.bytes);
  }
  ScreenMirror m(5, 10);
  m.feed("\x1b[?1000h\x1b[?1015h\x1b[?7l\x1b(0\x0e\x1b[>4;2m\x1b[2;4r\x1b[?6h");
  TerminalModes want;
  want.mouseMode = 1000;
  want.mouseEncoding = 1015;
  want.autowrap = false;
  want.g0 = '0';
  want.shiftedOut = true;
  want.modifyOtherKeys = 2;
  want.scrollTop = 2;
  want.scrollBottom = 4;
  want.originMode = true;
  EXPECT_EQ(m.modes(), want);
  m.feed("\x1b[!p");
  EXPECT_FALSE(m.modes().originMode);
  EXPECT_EQ(m.modes().mouseMode, 1000) << "a soft reset keeps the mouse";
  m.feed(
      "\x1b"
      "c");
  EXPECT_EQ(m.modes(), TerminalModes{});
}

TEST(ScreenMirrorTest, OneByteCharactersWithoutUtf8) {
  ScreenMirror m(2, 10, false);
  m.feed("caf\xe9\x0e");
  EXPECT_EQ(m.cell(0, 3).chars[0], U'\u00e9');
  EXPECT_TRUE(m.atGround());
  EXPECT_TRUE(m.modes().shiftedOut);
  EXPECT_NE(m.repaint().find("caf\xe9"), std::string::npos);
}

TEST(ScreenMirrorTest, ScrollingTurnsTheRingAndResizeKeepsTheTopLeft) {
  ScreenMirror m(3, 4);
  m.feed("a\r\nb\r\nc\r\nd");
  EXPECT_EQ(m.cell(0, 0).chars[0], U'b');
  EXPECT_EQ(m.cell(2, 0).chars[0], U'd');
  m.resize(2, 6);
  EXPECT_EQ(m.cell(0, 0).chars[0], U'b');
  EXPECT_EQ(m.cursorRow(), 1);
  m.feed("\r\nxyzuvw");
  EXPECT_EQ(m.cell(1, 5).chars[0], U'w');
}

}  // namespace
}  // namespace calvora::resident
