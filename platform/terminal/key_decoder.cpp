#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/key_table.h"

namespace calvora {

enum class KeyDecoder::State : uint8_t {
  Ground,
  Escape,    // ESC
  EscEsc,    // ESC ESC: Alt+Esc, or an Alt prefix before a sequence
  CsiEntry,  // ESC [
  CsiParam,  // ESC [ with parameter or intermediate bytes
  CsiLinux,  // ESC [ [ (Linux console F1-F5)
  MouseX10,  // ESC [ M and up to three raw bytes
  Ss3,       // ESC O
  Ss3Param,  // ESC O with modifier digits
  Utf8,      // inside a multi-byte character
};

namespace {

using State = KeyDecoder::State;

enum class Action : uint8_t {
  Control,    // a C0 byte or DEL in ground: a key
  Printable,  // 0x20-0x7E in ground: a key
  High,       // 0x80-0xFF in ground: UTF-8 lead or a Latin-1 character
  Start,      // begin a sequence (ESC)
  Collect,    // add to the sequence
  Dispatch,   // add, the sequence is complete
  AltKey,     // ESC + byte: that byte's key with Alt
  EscAgain,   // a byte that ends a bare Esc / Alt+Esc, then is read afresh
  Abort,      // the sequence is broken: give it up, read the byte afresh
  Utf8Cont,   // a continuation byte
  X10Byte,    // a raw byte of an X10 mouse report
};

struct Transition {
  Action action;
  State next;
};

struct Range {
  uint8_t lo, hi;
  Action action;
  State next;
};

constexpr int kStates = 10;
using Table = std::array<std::array<Transition, 256>, kStates>;

// Later ranges override earlier ones.
const std::vector<std::pair<State, std::vector<Range>>> kRanges = {
    {State::Ground,
     {{0x00, 0x7F, Action::Control, State::Ground},
      {0x20, 0x7E, Action::Printable, State::Ground},
      {0x1B, 0x1B, Action::Start, State::Escape},
      {0x80, 0xFF, Action::High, State::Ground}}},
    {State::Escape,
     {{0x00, 0x7F, Action::AltKey, State::Ground},
      {0x1B, 0x1B, Action::Collect, State::EscEsc},
      {'[', '[', Action::Collect, State::CsiEntry},
      {'O', 'O', Action::Collect, State::Ss3},
      {0x80, 0xFF, Action::EscAgain, State::Ground}}},
    {State::EscEsc,
     {{0x00, 0xFF, Action::EscAgain, State::Ground},
      {'[', '[', Action::Collect, State::CsiEntry},
      {'O', 'O', Action::Collect, State::Ss3}}},
    {State::CsiEntry,
     {{0x00, 0xFF, Action::Abort, State::Ground},
      {0x20, 0x3F, Action::Collect, State::CsiParam},
      {0x40, 0x7E, Action::Dispatch, State::Ground},
      {'$', '$', Action::Dispatch, State::Ground},
      {'[', '[', Action::Collect, State::CsiLinux},
      {'M', 'M', Action::Collect, State::MouseX10}}},
    {State::CsiParam,
     {{0x00, 0xFF, Action::Abort, State::Ground},
      {0x20, 0x3F, Action::Collect, State::CsiParam},
      {0x40, 0x7E, Action::Dispatch, State::Ground},
      {'$', '$', Action::Dispatch, State::Ground}}},
    {State::CsiLinux,
     {{0x00, 0xFF, Action::Abort, State::Ground}, {0x40, 0x7E, Action::Dispatch, State::Ground}}},
    {State::MouseX10, {{0x00, 0xFF, Action::X10Byte, State::MouseX10}}},
    {State::Ss3,
     {{0x00, 0xFF, Action::Abort, State::Ground},
      {'0', '9', Action::Collect, State::Ss3Param},
      {';', ';', Action::Collect, State::Ss3Param},
      {0x40, 0x7E, Action::Dispatch, State::Ground}}},
    {State::Ss3Param,
     {{0x00, 0xFF, Action::Abort, State::Ground},
      {'0', '9', Action::Collect, State::Ss3Param},
      {';', ';', Action::Collect, State::Ss3Param},
      {0x40, 0x7E, Action::Dispatch, State::Ground}}},
    {State::Utf8, {{0x00, 0xFF, Action::Abort, State::Ground}, {0x80, 0xBF, Action::Utf8Cont, State::Utf8}}},
};

Table buildTable() {
  Table t{};
  for (const auto& [state, ranges] : kRanges) {
    for (const Range& r : ranges) {
      for (int b = r.lo; b <= r.hi; ++b) t[static_cast<int>(state)][b] = {r.action, r.next};
    }
  }
  return t;
}

const Table& table() {
  static const Table t = buildTable();
  return t;
}

constexpr int kLongDelayMs = 500;  // for sequences that cannot be a typed Esc

// xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) as shift bits.
uint8_t shiftFromParam(int m) {
  if (m < 2) return 0;
  int bits = m - 1;
  uint8_t s = 0;
  if (bits & 1) s |= kShiftLeft;
  if (bits & 2) s |= kShiftAlt;
  if (bits & 4) s |= kShiftCtrl;
  if (bits & 8) s |= kShiftAlt;
  return s;
}

// Parameters of a CSI body: numbers separated by ';' (sub-parameters after ':'
// are skipped). Missing numbers are 0; values are capped.
std::vector<int> parseParams(std::string_view p) {
  std::vector<int> out(1, 0);
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      if (out.size() >= 16) break;
      out.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      out.back() = std::min(out.back() * 10 + (c - '0'), 99999);
    }
  }
  return out;
}

// The physical key and shift state of one byte typed without Esc.
bool plainKey(uint8_t b, uint8_t erase, uint8_t& scan, uint8_t& shift) {
  shift = 0;
  switch (b) {
    case 0x00:
      scan = kScanSpace;
      shift = kShiftCtrl;
      return true;
    case 0x08:
      scan = kScanBackspace;
      shift = erase == 0x08 ? 0 : kShiftCtrl;
      return true;
    case 0x09: scan = kScanTab; return true;
    case 0x0A:
      scan = kScanEnter;
      shift = kShiftCtrl;
      return true;
    case 0x0D: scan = kScanEnter; return true;
    case 0x1B: scan = kScanEsc; return true;
    case 0x1C:
      scan = kScanBackslash;
      shift = kShiftCtrl;
      return true;
    case 0x1D:
      scan = kScanRightBracket;
      shift = kShiftCtrl;
      return true;
    case 0x1E:
      scan = kScan6;
      shift = kShiftCtrl;
      return true;
    case 0x1F:
      scan = kScanMinus;
      shift = kShiftCtrl;
      return true;
    case 0x7F:
      scan = kScanBackspace;
      shift = erase == 0x7F ? 0 : kShiftCtrl;
      return true;
    default: break;
  }
  bool shifted = false;
  if (b < 0x20) {
    if (!keyForChar(static_cast<uint8_t>('a' + b - 1), scan, shifted)) return false;
    shift = kShiftCtrl;
    return true;
  }
  if (!keyForChar(b, scan, shifted)) return false;
  shift = shifted ? kShiftLeft : 0;
  return true;
}

// The key of a character code reported by modifyOtherKeys or CSI u.
bool keyForReported(int ch, uint8_t& scan, uint8_t& shift) {
  switch (ch) {
    case 8:
    case 127: scan = kScanBackspace; return true;
    case 9: scan = kScanTab; return true;
    case 13: scan = kScanEnter; return true;
    case 27: scan = kScanEsc; return true;
    default: break;
  }
  if (ch > 0 && ch < 0x20) {
    uint8_t s2 = 0;
    if (!plainKey(static_cast<uint8_t>(ch), 0x7F, scan, s2)) return false;
    shift |= s2;
    return true;
  }
  bool shifted = false;
  if (ch < 0x20 || ch > 0x7E || !keyForChar(static_cast<uint8_t>(ch), scan, shifted)) return false;
  if (shifted) shift |= kShiftLeft;
  return true;
}

// Keys of the keypad in application mode: SS3 j..y, M, X.
bool keypadKey(char f, uint8_t& scan, uint8_t& ch) {
  switch (f) {
    case 'j': scan = kScanPadStar; return true;
    case 'k': scan = kScanPadPlus; return true;
    case 'm': scan = kScanPadMinus; return true;
    case 'M': scan = kScanEnter; return true;
    default: break;
  }
  static constexpr std::string_view kChars = ",-./0123456789";  // l .. y
  if (f == 'X') {
    ch = '=';
    return true;
  }
  if (f >= 'l' && f <= 'y') {
    ch = static_cast<uint8_t>(kChars[f - 'l']);
    return true;
  }
  return false;
}

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options), state_(State::Ground) {}

void KeyDecoder::feed(std::string_view bytes, int64_t now_ms) {
  for (char c : bytes) {
    last_byte_ms_ = now_ms;
    step(static_cast<uint8_t>(c));
  }
}

void KeyDecoder::step(uint8_t b) {
  const Transition& t = table()[static_cast<int>(state_)][b];
  switch (t.action) {
    case Action::Control:
    case Action::Printable:
      seq_.assign(1, static_cast<char>(b));
      emitPlain(b, 0);
      break;
    case Action::High: return high(b);
    case Action::Start: seq_.assign(1, static_cast<char>(b)); break;
    case Action::Collect:
      if (!collect(b)) return;
      break;
    case Action::Dispatch:
      seq_ += static_cast<char>(b);
      dispatchSequence();
      break;
    case Action::AltKey:
      seq_ += static_cast<char>(b);
      emitPlain(b, kShiftAlt);
      break;
    case Action::EscAgain: finishEscape(); return reread(b);
    case Action::Abort: emitUnknown(); return reread(b);
    case Action::Utf8Cont: return utf8Continue(b);
    case Action::X10Byte: return x10Byte(b);
  }
  state_ = t.next;
}

void KeyDecoder::reread(uint8_t b) {
  state_ = State::Ground;
  step(b);
}

// One byte typed as it stands (with extra shift bits: Alt after an Esc).
void KeyDecoder::emitPlain(uint8_t b, uint8_t extra) {
  uint8_t scan = 0, shift = 0;
  if (!plainKey(b, options_.erase_char, scan, shift)) return emitUnknown();
  emitScan(scan, static_cast<uint8_t>(shift | extra));
}

void KeyDecoder::emitScan(uint8_t scan, uint8_t shift) { emitKey(biosKeyCode(scan, shift), shift); }

// A byte of 0x80-0xFF in ground: a Latin-1 character, or a UTF-8 lead.
void KeyDecoder::high(uint8_t b) {
  seq_.assign(1, static_cast<char>(b));
  state_ = State::Ground;
  if (!options_.utf8) return emitChar(b);
  if (b < 0xC2 || b > 0xF4) return emitUnknown();
  utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  utf8_cp_ = b & (0x3F >> utf8_left_);
  state_ = State::Utf8;
}

bool KeyDecoder::collect(uint8_t b) {
  seq_ += static_cast<char>(b);
  if (seq_.size() <= kMaxSequence) return true;
  emitUnknown();
  state_ = State::Ground;
  return false;
}

void KeyDecoder::utf8Continue(uint8_t b) {
  seq_ += static_cast<char>(b);
  utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::Ground;
  bool overlong = (seq_.size() == 3 && utf8_cp_ < 0x800) ||
                  (seq_.size() == 4 && (utf8_cp_ < 0x10000 || utf8_cp_ > 0x10FFFF));
  bool surrogate = utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF;
  if (overlong || surrogate) return emitUnknown();
  emitChar(utf8_cp_);
}

// ESC [ M and three raw bytes: button, column, row, each plus 32.
void KeyDecoder::x10Byte(uint8_t b) {
  seq_ += static_cast<char>(b);
  size_t m = seq_.find('M');
  if (seq_.size() - m != 4) return;
  state_ = State::Ground;
  emitMouse(static_cast<uint8_t>(seq_[m + 1]) - 32, static_cast<uint8_t>(seq_[m + 2]) - 32,
            static_cast<uint8_t>(seq_[m + 3]) - 32, false);
}

// A complete sequence: ESC (ESC for Alt) then "O" (SS3), "[[" (the Linux
// console's F1-F5) or "[" (CSI) and the body.
void KeyDecoder::dispatchSequence() {
  std::string_view s = seq_;
  uint8_t alt = 0;
  if (s.size() > 2 && s[1] == '\x1b') {
    alt = kShiftAlt;
    s.remove_prefix(1);
  }
  std::string_view body = s.substr(2);
  if (s[1] == 'O') return dispatchSs3(body, alt);
  if (body.size() == 2 && body[0] == '[') return dispatchLinuxF(body.back(), alt);
  dispatchCsi(body, alt);
}

void KeyDecoder::dispatchSs3(std::string_view body, uint8_t shift) {
  char final = body.back();
  shift |= shiftFromParam(parseParams(body.substr(0, body.size() - 1)).back());
  uint8_t scan = 0, ch = 0;
  if (keyForFinal(final, true, scan, shift)) return emitScan(scan, shift);
  if (!keypadKey(final, scan, ch)) return emitUnknown();
  if (ch != 0) {
    bool shifted = false;
    keyForChar(ch, scan, shifted);
    if (shifted) shift |= kShiftLeft;
  }
  emitScan(scan, shift);
}

void KeyDecoder::dispatchLinuxF(char final, uint8_t shift) {
  if (final < 'A' || final > 'E') return emitUnknown();
  emitScan(static_cast<uint8_t>(kScanF1 + (final - 'A')), shift);
}

void KeyDecoder::dispatchCsi(std::string_view body, uint8_t shift) {
  char final = body.back();
  char priv = body.size() > 1 && body[0] >= '<' && body[0] <= '?' ? body[0] : 0;
  std::vector<int> p = parseParams(body.substr(priv ? 1 : 0, body.size() - (priv ? 2 : 1)));
  if (priv == '<' && (final == 'M' || final == 'm') && p.size() == 3) {
    return emitMouse(p[0], p[1], p[2], final == 'm');
  }
  if (priv) return emitUnknown();
  int mods = p.size() > 1 ? p[1] : 1;
  uint8_t scan = 0;
  switch (final) {
    case '~': return csiTilde(p, shift);
    case '$':
    case '^':
    case '@': return csiRxvtTilde(final, body.size() >= 2 ? p[0] : -1, shift);
    case 'u': return csiReported(p[0], static_cast<uint8_t>(shift | shiftFromParam(mods)));
    case 'Z': return emitScan(kScanTab, static_cast<uint8_t>(shift | shiftFromParam(mods) | kShiftLeft));
    case 'R':
      if (p.size() > 1 && p[0] != 1) return emitUnknown();  // a cursor position report
      break;
    default: break;
  }
  if (!keyForFinal(final, false, scan, shift)) return emitUnknown();
  shift |= shiftFromParam(mods);
  emitScan(scan, shift);
}

// CSI n ; m ~ (VT220 keys with xterm modifiers), or CSI 27 ; m ; ch ~
// (modifyOtherKeys: a character with its modifiers).
void KeyDecoder::csiTilde(const std::vector<int>& p, uint8_t shift) {
  uint8_t scan = 0;
  if (p[0] == 27 && p.size() >= 3) {
    shift |= shiftFromParam(p[1]);
    if (keyForReported(p[2], scan, shift)) return emitScan(scan, shift);
    auto c = unicodeToCp437(static_cast<char32_t>(p[2]));
    if (p[2] < 0x80 || !c) return emitUnknown();
    return emitKey(*c, shift);
  }
  shift |= shiftFromParam(p.size() > 1 ? p[1] : 1);
  if (!keyForTilde(p[0], scan, shift)) return emitUnknown();
  emitScan(scan, shift);
}

// rxvt's CSI n $ (Shift), ^ (Ctrl) and @ (Ctrl+Shift); n -1 when absent.
void KeyDecoder::csiRxvtTilde(char final, int n, uint8_t shift) {
  uint8_t scan = 0;
  if (n < 0 || !keyForTilde(n, scan, shift)) return emitUnknown();
  if (final != '^') shift |= kShiftLeft;
  if (final != '$') shift |= kShiftCtrl;
  emitScan(scan, shift);
}

// CSI ch ; m u: a character code with its modifiers.
void KeyDecoder::csiReported(int ch, uint8_t shift) {
  uint8_t scan = 0;
  if (!keyForReported(ch, scan, shift)) return emitUnknown();
  emitScan(scan, shift);
}

void KeyDecoder::emitKey(uint16_t code, uint8_t shift) {
  DecodedInput d;
  d.event.kind = InputKind::Key;
  d.event.key_code = code;
  d.event.shift = shift;
  d.raw = std::move(seq_);
  seq_.clear();
  out_.push_back(std::move(d));
}

void KeyDecoder::emitChar(char32_t cp) {
  auto b = unicodeToCp437(cp);
  if (!b || *b < 0x20 || *b == 0x7F) return emitUnknown();
  emitKey(*b, 0);
}

void KeyDecoder::emitUnknown() {
  if (options_.report_unknown && !seq_.empty()) {
    DecodedInput d;
    d.raw = std::move(seq_);
    out_.push_back(std::move(d));
  }
  seq_.clear();
}

// cb: xterm button byte (low bits button, 4 Shift, 8 Meta, 16 Ctrl, 32 motion,
// 64 wheel); x, y 1-based cells.
void KeyDecoder::emitMouse(int cb, int x, int y, bool release) {
  DecodedInput d;
  InputEvent& e = d.event;
  e.x = std::max(x - 1, 0);
  e.y = std::max(y - 1, 0);
  if (cb & 4) e.shift |= kShiftLeft;
  if (cb & 8) e.shift |= kShiftAlt;
  if (cb & 16) e.shift |= kShiftCtrl;
  static constexpr uint8_t kButton[4] = {kMouseLeft, kMouseMiddle, kMouseRight, 0};
  uint8_t button = kButton[cb & 3];
  if (cb & 64) {
    if ((cb & 3) > 1) return emitUnknown();  // horizontal wheel
    e.kind = InputKind::MouseWheel;
    e.wheel = (cb & 3) == 0 ? -1 : 1;
  } else if (cb & 32) {
    e.kind = InputKind::MouseMove;
    e.buttons = button;
  } else if (release || button == 0) {
    e.kind = InputKind::MouseUp;
    e.buttons = button;  // 0 from an X10 release: every button
  } else {
    e.kind = InputKind::MouseDown;
    e.buttons = button;
  }
  d.raw = std::move(seq_);
  seq_.clear();
  out_.push_back(std::move(d));
}

// A sequence cut short by the delay: a bare Esc, Alt+Esc, or Alt with the
// byte after the Esc ("ESC [" is Alt+[, "ESC O" Alt+Shift+O).
void KeyDecoder::finishEscape() {
  if (seq_.empty()) return;
  std::string rest;
  switch (state_) {
    case State::Escape: emitKey(kbEsc, 0); return;
    case State::EscEsc: emitKey(kbAltEsc, kShiftAlt); return;
    case State::CsiEntry:
    case State::Ss3:
      if (seq_.size() == 3) {  // ESC ESC x: Alt+Esc, then x
        rest = seq_.substr(2);
        seq_.resize(2);
        emitKey(kbAltEsc, kShiftAlt);
        state_ = State::Ground;
        step(static_cast<uint8_t>(rest[0]));
        return;
      }
      {
        uint8_t scan = 0, shift = 0;
        plainKey(static_cast<uint8_t>(seq_[1]), options_.erase_char, scan, shift);
        shift |= kShiftAlt;
        emitKey(biosKeyCode(scan, shift), shift);
      }
      return;
    default: emitUnknown(); return;
  }
}

void KeyDecoder::flush(int64_t now_ms, bool force) {
  auto d = deadline();
  if (!d || (!force && now_ms < *d)) return;
  finishEscape();
  state_ = State::Ground;
}

std::optional<int64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground || seq_.empty()) return std::nullopt;
  bool short_wait =
      state_ == State::Escape || state_ == State::EscEsc || state_ == State::CsiEntry || state_ == State::Ss3;
  int delay = short_wait ? options_.escdelay_ms : std::max(options_.escdelay_ms, kLongDelayMs);
  return last_byte_ms_ + delay;
}

std::optional<DecodedInput> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  DecodedInput d = std::move(out_.front());
  out_.pop_front();
  return d;
}

std::optional<InputEvent> KeyDecoder::nextEvent() {
  auto d = next();
  if (!d) return std::nullopt;
  return d->event;
}

}  // namespace calvora
