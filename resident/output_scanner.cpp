#include "resident/output_scanner.h"

#include <vector>

namespace calvora::resident {

namespace {

constexpr uint8_t kEsc = 0x1B;

struct Csi {
  char priv = 0;            // '<', '=', '>' or '?'
  std::vector<int> params;  // -1 for an empty parameter
  std::string inter;        // intermediate bytes
  char final = 0;
};

Csi ParseCsi(const std::string& seq) {
  Csi c;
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
  return c;
}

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
  size_t runStart = 0;
  size_t lead = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    switch (state_) {
      case State::Ground:
        if (b == kEsc) {
          if (i > runStart) emit_(bytes.substr(runStart, i - runStart));
          seq_.assign(1, '\x1b');
          state_ = State::Escape;
          utf8Left_ = 0;
          runStart = i + 1;
        } else if (utf8_ && b >= 0xC0) {
          utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
          lead = i;
        } else if (utf8_ && b >= 0x80) {
          if (utf8Left_ > 0) --utf8Left_;
        } else {
          utf8Left_ = 0;
          if (b == 0x0E) modes_.shiftedOut = true;
          if (b == 0x0F) modes_.shiftedOut = false;
        }
        break;
      case State::String:
        if (b == 0x07) state_ = State::Ground;
        if (b == kEsc) state_ = State::StringEsc;
        break;
      case State::StringEsc: state_ = b == '\\' ? State::Ground : State::String; break;
      default:
        seq_ += static_cast<char>(b);
        escapeByte(b);
        runStart = i + 1;
        if (state_ == State::String) {
          flushHeld();
        }
        break;
    }
  }
  size_t end = bytes.size();
  if (state_ == State::Ground && utf8Left_ > 0 && lead >= runStart) {
    // The emulator takes a character only whole.
    utf8Held_.assign(bytes.substr(lead));
    end = lead;
  }
  if (state_ == State::Ground || state_ == State::String || state_ == State::StringEsc) {
    if (runStart < end) emit_(bytes.substr(runStart, end - runStart));
  }
}

void OutputScanner::flushHeld() {
  if (!seq_.empty()) emit_(seq_);
  seq_.clear();
}

void OutputScanner::escapeByte(uint8_t b) {
  if (seq_.size() > kMaxSequence) {
    flushHeld();
    state_ = State::Ground;
    return;
  }
  if (state_ == State::Csi) {
    if (b >= 0x40 && b <= 0x7E) csiDone();
    return;
  }
  if (state_ == State::Intermediate) {
    if (b >= 0x20 && b <= 0x2F) return;
    if (seq_[1] == '(') modes_.g0 = static_cast<char>(b);
    if (seq_[1] == ')') modes_.g1 = static_cast<char>(b);
    flushHeld();
    state_ = State::Ground;
    return;
  }
  // State::Escape: the byte after ESC.
  switch (b) {
    case '[': state_ = State::Csi; return;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_': state_ = State::String; return;
    case '=': modes_.keypad = true; break;
    case '>': modes_.keypad = false; break;
    case 'c': modes_ = TerminalModes{}; break;
    case kEsc:
      seq_.pop_back();
      flushHeld();
      seq_.assign(1, '\x1b');
      return;
    default:
      if (b >= 0x20 && b <= 0x2F) {
        state_ = State::Intermediate;
        return;
      }
      break;
  }
  flushHeld();
  state_ = State::Ground;
}

void OutputScanner::csiDone() {
  state_ = State::Ground;
  const Csi c = ParseCsi(seq_);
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
    TerminalModes soft = modes_;
    soft.cursorKeys = soft.keypad = soft.originMode = soft.insertMode = false;
    soft.autowrap = true;
    soft.scrollTop = soft.scrollBottom = 0;
    soft.g0 = soft.g1 = 'B';
    soft.shiftedOut = false;
    modes_ = soft;
  }
  flushHeld();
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
