#include "resident/output_scanner.h"

#include <algorithm>
#include <array>
#include <vector>

namespace calvora::resident {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

using Csi = CsiParts;

// Into `c`, whose buffers are kept from one sequence to the next.
void ParseCsi(const std::string& seq, Csi& c) {
  c.priv = 0;
  c.params.clear();
  c.inter.clear();
  size_t i = 2;
  if (i < seq.size() && seq[i] >= '<' && seq[i] <= '?') c.priv = seq[i++];
  int value = -1;
  bool any = false;
  for (; i + 1 < seq.size(); ++i) {
    const char ch = seq[i];
    if (ch >= '0' && ch <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (ch - '0');
      if (value > 99999) value = 99999;
      any = true;
    } else if (ch == ';' || ch == ':') {
      c.params.push_back(value);
      value = -1;
      any = true;
    } else if (ch >= 0x20 && ch <= 0x2F) {
      c.inter += ch;
    }
  }
  if (any) c.params.push_back(value);
  c.final = seq.back();
}

// The emulator takes at most kMaxArgs parameters (";" and ":" both count)
// in a control sequence; more overrun it.
constexpr int kMaxArgs = 16;

bool Separator(char ch) { return ch == ';' || ch == ':'; }

// Drops the parameter bytes after the kMaxArgs-th parameter of seq[from..];
// `separators` counts those seen so far in the sequence.
void DropExtraArgs(std::string& seq, size_t from, int& separators) {
  size_t out = from;
  for (size_t i = from; i < seq.size(); ++i) {
    const char ch = seq[i];
    if (Separator(ch) ? ++separators >= kMaxArgs : ch >= '0' && ch <= '9' && separators >= kMaxArgs) continue;
    seq[out++] = ch;
  }
  seq.resize(out);
}

// A select-graphic-rendition with too many parameters, as several: an
// extended colour (38, 48 or 58 followed by 5;n or 2;r;g;b) stays whole.
std::string SplitRendition(std::string_view params) {
  std::vector<std::string_view> tokens;
  for (size_t at = 0;;) {
    const size_t semi = params.find(';', at);
    tokens.push_back(params.substr(at, semi == std::string_view::npos ? semi : semi - at));
    if (semi == std::string_view::npos) break;
    at = semi + 1;
  }
  std::string out, part;
  int args = 0;
  for (size_t i = 0; i < tokens.size();) {
    size_t n = 1;
    if (tokens[i] == "38" || tokens[i] == "48" || tokens[i] == "58") {
      if (i + 1 < tokens.size() && tokens[i + 1] == "5") n = 3;
      if (i + 1 < tokens.size() && tokens[i + 1] == "2") n = 5;
      n = std::min(n, tokens.size() - i);
    }
    std::string group;
    int groupArgs = static_cast<int>(n);
    for (size_t k = i; k < i + n; ++k) {
      if (k > i) group += ';';
      group += tokens[k];
      groupArgs += static_cast<int>(std::count(tokens[k].begin(), tokens[k].end(), ':'));
    }
    if (groupArgs > kMaxArgs) {
      int seen = 0;
      DropExtraArgs(group, 0, seen);
      groupArgs = kMaxArgs;
    }
    if (args + groupArgs > kMaxArgs) {
      out += "\x1b[" + part + "m";
      part.clear();
      args = 0;
    }
    if (!part.empty()) part += ';';
    part += group;
    args += groupArgs;
    i += n;
  }
  return out + "\x1b[" + part + "m";
}

// The bytes that end a stretch of text: ESC, SO and SI.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> t{};
  t[0x1B] = t[0x0E] = t[0x0F] = true;
  return t;
}();

int Param(const Csi& c, size_t i, int fallback) {
  return i < c.params.size() && c.params[i] >= 0 ? c.params[i] : fallback;
}

void SetCode(int& field, int mode, bool on) {
  if (on) {
    field = mode;
  } else if (field == mode) {
    field = 0;
  }
}

}  // namespace

void OutputScanner::feed(std::string_view bytes) {
  if (!utf8Held_.empty()) {
    std::string joined = std::move(utf8Held_);
    utf8Held_.clear();
    joined.append(bytes);
    utf8Left_ = 0;
    feedPiece(joined);
    return;
  }
  feedPiece(bytes);
}

void OutputScanner::feedPiece(std::string_view bytes) {
  size_t runStart = 0;  // the first byte of text or string not yet emitted
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    switch (state_) {
      case State::Ground: {
        // Inside text only ESC, SO and SI matter; a UTF-8 character cut
        // at the end of the piece is looked for once, below.
        size_t stop = i;
        while (stop < bytes.size() && !kTextStops[static_cast<uint8_t>(bytes[stop])]) ++stop;
        i = stop;
        if (stop == bytes.size()) break;
        if (bytes[i] == '\x1b') {
          text(bytes.substr(runStart, i - runStart));
          repeatable_ = graphicLast_;
          graphicLast_ = false;
          seq_.assign(1, '\x1b');
          state_ = State::Escape;
          runStart = i + 1;
        } else {
          // The text before it is read in the set in use until now.
          text(bytes.substr(runStart, i - runStart));
          runStart = i;
          modes_.shiftedOut = bytes[i] == 0x0E;
          graphicLast_ = false;  // SO or SI: a control
        }
        break;
      }
      case State::String:
        // Swallowed: nothing of a string reaches the emulator.
        if (b == 0x07 || b == kCan || b == kSub) state_ = State::Ground;
        if (b == kEsc) state_ = State::StringEsc;  // ST, or a new sequence
        runStart = i + 1;
        break;
      case State::StringEsc:
        runStart = i + 1;
        if (b == '\\') {
          state_ = State::Ground;
          break;
        }
        // The ESC ended the string and begins a sequence.
        seq_.assign(1, '\x1b');
        state_ = State::Escape;
        [[fallthrough]];
      default:
        escapeByte(b);
        runStart = i + 1;
        break;
    }
  }
  size_t end = bytes.size();
  utf8Left_ = 0;
  if (state_ == State::Ground) {
    if (utf8_) {
      // The emulator takes a character only whole: a lead byte among the
      // last three with fewer continuation bytes after it than it needs.
      for (size_t k = end; k > runStart && end - k < 4;) {
        const uint8_t c = static_cast<uint8_t>(bytes[--k]);
        if ((c & 0xC0) == 0x80) continue;
        const int need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        const int have = static_cast<int>(end - 1 - k);
        if (have < need) {
          utf8Held_.assign(bytes.substr(k));
          utf8Left_ = need - have;
          end = k;
        }
        break;
      }
    }
    text(bytes.substr(runStart, end - runStart));
  }
}

// The held sequence, whole and checked, to the emulator.
void OutputScanner::endSequence() {
  raw(seq_);
  seq_.clear();
  repeatable_ = false;
  state_ = State::Ground;
}

// Cut short, aborted or broken: the emulator never hears of it.
void OutputScanner::dropHeld(State next) {
  seq_.clear();
  repeatable_ = false;
  state_ = next;
}

// A C0 control inside a sequence is carried out where it stands: before
// the sequence, which goes on.
void OutputScanner::controlInside(uint8_t b) {
  if (b == 0x0E || b == 0x0F) modes_.shiftedOut = b == 0x0E;
  const char c = static_cast<char>(b);
  text(std::string_view(&c, 1));
  repeatable_ = false;
}

// One byte of a control sequence after "ESC [" (a parameter, intermediate
// or final byte); see the bounds in OUTPUT_PARSING.md.
void OutputScanner::csiByte(uint8_t b) {
  if (b >= 0x40) {
    seq_ += static_cast<char>(b);
    csiDone();
    return;
  }
  if (b < 0x30) {
    if (intermediates_ < kMaxIntermediates) {
      seq_ += static_cast<char>(b);
      ++intermediates_;
    }
    return;
  }
  if (Separator(static_cast<char>(b))) {
    if (separators_ + 1 >= kMaxHeldArgs) return;
    ++separators_;
    digits_ = 0;
  } else if (b >= '0' && b <= '9') {
    if (separators_ + 1 > kMaxHeldArgs || digits_ >= kMaxDigits) return;
    if (b != '0' || digits_ > 0) ++digits_;  // leading zeros count nothing
  }
  seq_ += static_cast<char>(b);
}

void OutputScanner::escapeByte(uint8_t b) {
  if (b == kEsc) {
    dropHeld(State::Escape);  // a new sequence begins; the one before is gone
    seq_.assign(1, '\x1b');
    return;
  }
  if (b == kCan || b == kSub) return dropHeld(State::Ground);
  if (b < 0x20) return controlInside(b);
  if (b == 0x7F) return;  // ignored
  if (b >= 0x80) {
    if (state_ == State::Csi) dropHeld(State::Ground);  // a control sequence breaks there
    return;                                             // passed over in an escape sequence
  }
  if (state_ == State::Csi) return csiByte(b);
  if (b <= 0x2F) {
    if (intermediates_ < kMaxIntermediates) {
      seq_ += static_cast<char>(b);
      ++intermediates_;
    }
    state_ = State::Intermediate;
    return;
  }
  if (state_ == State::Intermediate && (b == '[' || b == ']' || b == 'P')) {
    // The intermediates are forgotten and the sequence or string opens.
    seq_.assign(1, '\x1b');
    state_ = State::Escape;
  }
  seq_ += static_cast<char>(b);
  if (state_ == State::Intermediate) {
    designate(b);
    return endSequence();
  }
  // State::Escape: the byte after ESC.
  switch (b) {
    case '[':
      state_ = State::Csi;
      separators_ = digits_ = intermediates_ = 0;
      return;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_': return dropHeld(State::String);
    case '=': modes_.keypad = true; break;
    case '>': modes_.keypad = false; break;
    case 'c':
      modes_ = TerminalModes{};
      oddText_ = false;
      break;
    case 'n':
    case 'o':
    case 'N':
    case 'O': oddText_ = true; break;  // G2 or G3 invoked
    default: break;
  }
  endSequence();
}

void OutputScanner::designate(uint8_t final) {
  char first = 0;
  for (size_t i = 1; i < seq_.size() && !first; ++i) {
    if (seq_[i] >= 0x20 && seq_[i] <= 0x2F) first = seq_[i];
  }
  if (first == '(') modes_.g0 = static_cast<char>(final);
  if (first == ')') modes_.g1 = static_cast<char>(final);
  if (first == '#' && (final == '3' || final == '4' || final == '6')) oddText_ = true;  // a doubled line
}

void OutputScanner::csiDone() {
  state_ = State::Ground;
  ParseCsi(seq_, csi_);
  const Csi& c = csi_;
  if (c.inter.empty() && c.params.empty() && !c.priv && !modes_.leftRightMargins &&
      (c.final == 's' || c.final == 'u')) {
    seq_ = c.final == 's' ? "\x1b"
                            "7"
                          : "\x1b"
                            "8";
  } else if (c.inter.empty() && (c.final == 'h' || c.final == 'l') && (c.priv == '?' || !c.priv)) {
    for (size_t i = 0; i < c.params.size(); ++i) {
      const int mode = Param(c, i, 0);
      if (c.priv)
        decMode(mode, c.final == 'h');
      else
        ansiMode(mode, c.final == 'h');
    }
  } else if (c.inter.empty() && !c.priv && c.final == 'r') {
    modes_.scrollTop = Param(c, 0, 0);
    modes_.scrollBottom = Param(c, 1, 0);
  } else if (c.inter.empty() && c.priv == '>' && c.final == 'm' && Param(c, 0, -1) == 4) {
    modes_.modifyOtherKeys = Param(c, 1, 0);
  } else if (c.inter == "!" && c.final == 'p') {
    // The emulator keeps the character sets and insert mode through a soft reset.
    if (modes_.g0 != 'B' || modes_.g1 != 'B' || modes_.shiftedOut || modes_.insertMode) oddText_ = true;
    TerminalModes soft = modes_;
    soft.cursorKeys = soft.keypad = soft.originMode = soft.insertMode = false;
    soft.autowrap = true;
    soft.scrollTop = soft.scrollBottom = 0;
    soft.g0 = soft.g1 = 'B';
    soft.shiftedOut = false;
    modes_ = soft;
  }
  fitArgs();
  limitRepeats();
  endSequence();
}

void OutputScanner::limitRepeats() {
  // The emulator steps to a tab stop once for each unit of the count: past
  // the width the end is the same, so a count that would keep it busy for
  // minutes is cut there.
  const char final = seq_.back();
  if (!csi_.inter.empty() || csi_.priv || (final != 'b' && final != 'I' && final != 'Z')) return;
  uint64_t count = 0;
  for (size_t i = 2; i + 1 < seq_.size() && seq_[i] >= '0' && seq_[i] <= '9'; ++i) {
    count = std::min<uint64_t>(count * 10 + static_cast<uint64_t>(seq_[i] - '0'), uint64_t{1} << 50);
  }
  if (final == 'b' && repeat_) {
    // Its repeat of the last character can run without end: the character
    // is drawn again by the mirror instead, as terminals do, and the
    // emulator is handed nothing.
    const bool repeatable = repeatable_;
    dropHeld(State::Ground);
    if (repeatable) repeat_(std::max<uint64_t>(count, 1));
    return;
  }
  if (count > static_cast<uint64_t>(cols_)) seq_ = "\x1b[" + std::to_string(cols_) + final;
}

void OutputScanner::fitArgs() {
  const int args = 1 + static_cast<int>(std::count_if(seq_.begin() + 2, seq_.end(), Separator));
  if (args <= kMaxArgs) return;
  const Csi& c = csi_;
  if (c.inter.empty() && (c.final == 'h' || c.final == 'l') && (c.priv == '?' || !c.priv)) {
    // Each mode on its own.
    std::string split;
    for (int mode : c.params) {
      split += "\x1b[";
      if (c.priv) split += c.priv;
      if (mode >= 0) split += std::to_string(mode);
      split += c.final;
    }
    seq_ = split;
  } else if (c.inter.empty() && !c.priv && c.final == 'm' &&
             std::none_of(seq_.begin() + 2, seq_.end(),
                          [](char ch) { return static_cast<uint8_t>(ch) < 0x20; })) {
    seq_ = SplitRendition(std::string_view(seq_).substr(2, seq_.size() - 3));
  } else {
    int seen = 0;
    DropExtraArgs(seq_, 2, seen);
  }
}

void OutputScanner::decMode(int mode, bool on) {
  switch (mode) {
    case 1: modes_.cursorKeys = on; break;
    case 6: modes_.originMode = on; break;
    case 7: modes_.autowrap = on; break;
    case 69: modes_.leftRightMargins = on; break;
    case 1004: modes_.focusEvents = on; break;
    case 2004: modes_.bracketedPaste = on; break;
    case 9:
    case 1000:
    case 1001:
    case 1002:
    case 1003:
      if (on)
        modes_.mouseMode = mode;
      else
        modes_.mouseMode = 0;
      break;
    case 1005:
    case 1006:
    case 1015: SetCode(modes_.mouseEncoding, mode, on); break;
    default: break;
  }
}

void OutputScanner::ansiMode(int mode, bool on) {
  if (mode == 4) modes_.insertMode = on;
  if (mode == 20) modes_.newLineMode = on;
}

std::string OutputScanner::modeBytes(const TerminalModes& m) {
  std::string s;
  if (m.cursorKeys) s += "\x1b[?1h";
  if (m.keypad) s += "\x1b=";
  if (!m.autowrap) s += "\x1b[?7l";
  if (m.insertMode) s += "\x1b[4h";
  if (m.newLineMode) s += "\x1b[20h";
  if (m.mouseMode) s += "\x1b[?" + std::to_string(m.mouseMode) + "h";
  if (m.mouseEncoding) s += "\x1b[?" + std::to_string(m.mouseEncoding) + "h";
  if (m.bracketedPaste) s += "\x1b[?2004h";
  if (m.focusEvents) s += "\x1b[?1004h";
  if (m.leftRightMargins) s += "\x1b[?69h";
  if (m.g0 != 'B') s += std::string("\x1b(") + m.g0;
  if (m.g1 != 'B') s += std::string("\x1b)") + m.g1;
  if (m.shiftedOut) s += "\x0e";
  if (m.modifyOtherKeys) s += "\x1b[>4;" + std::to_string(m.modifyOtherKeys) + "m";
  return s;
}

std::string OutputScanner::regionBytes(const TerminalModes& m) {
  std::string s;
  if (m.scrollTop || m.scrollBottom) {
    s += "\x1b[" + std::to_string(m.scrollTop) + ";" +
         (m.scrollBottom ? std::to_string(m.scrollBottom) : std::string()) + "r";
  }
  if (m.originMode) s += "\x1b[?6h";
  return s;
}

}  // namespace calvora::resident
