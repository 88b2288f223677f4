/*
 * Runs libvterm as a terminal without a window. Program output enters through feed(), and cell()
 * reads the resulting screen; row(), text() and find() are built on it. Callbacks record the
 * cursor's look and the screen and mouse modes as the program sets them. Whatever libvterm sends
 * towards the program, query replies and encoded input alike, lands in the one buffer output_. The
 * key, text and mouse encoders therefore set waiting replies aside, collect their own bytes and
 * put the replies back.
 */
#include "tests/e2e/virtual_terminal.h"

#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace calvora::e2e {

// libvterm is a C library and takes plain function pointers with a user pointer, so these are
// static functions that get the VirtualTerminal back from `user`. The class names this struct a
// friend to let it write the private members.
struct VirtualTerminalCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<VirtualTerminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: t->cursor_visible_ = val->boolean != 0; break;
      case VTERM_PROP_ALTSCREEN: t->alt_screen_ = val->boolean != 0; break;
      case VTERM_PROP_MOUSE: t->mouse_mode_ = val->number; break;
      // libvterm numbers the shapes block 1, underline 2, bar 3, the same as CursorLook, so the
      // cast needs no table.
      case VTERM_PROP_CURSORSHAPE: t->cursor_look_ = static_cast<CursorLook>(val->number); break;
      default: break;
    }
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    // Appends, since one key or reply may arrive in several pieces.
    static_cast<VirtualTerminal*>(user)->output_.append(s, len);
  }
};

namespace {

// The entries are positional and the fourth is the property callback. libvterm keeps the pointer,
// so the table must outlive every terminal.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &VirtualTerminalCallbacks::setTermProp, nullptr, nullptr, nullptr, nullptr};


// Decodes UTF-8 (malformed bytes are skipped).
std::vector<char32_t> codePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<uint8_t>(s[i]);
    // The lead byte gives the length; a continuation byte (0x80 to 0xBF) cannot start a character
    // and gives 0.
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For é, bytes C3 A9: 0xC3 & 0x1F is 3, and 3 <<
    // 6 | 0x29 makes 0xE9.
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

int colourIndex(const VTermColor& c, bool is_fg) {
  // Tested first, because a default colour carries its flag in addition to being indexed or RGB.
  if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // an RGB colour: not one of ours
}

struct NamedKey {
  const char* name;
  VTermKey key;
};
// Names are in lower case because keyBytes() lowers its input before comparing.
constexpr NamedKey kKeys[] = {
    {"enter", VTERM_KEY_ENTER},       {"tab", VTERM_KEY_TAB},       {"backspace", VTERM_KEY_BACKSPACE},
    {"esc", VTERM_KEY_ESCAPE},        {"escape", VTERM_KEY_ESCAPE}, {"up", VTERM_KEY_UP},
    {"down", VTERM_KEY_DOWN},         {"left", VTERM_KEY_LEFT},     {"right", VTERM_KEY_RIGHT},
    {"ins", VTERM_KEY_INS},           {"insert", VTERM_KEY_INS},    {"del", VTERM_KEY_DEL},
    {"delete", VTERM_KEY_DEL},        {"home", VTERM_KEY_HOME},     {"end", VTERM_KEY_END},
    {"pgup", VTERM_KEY_PAGEUP},       {"pageup", VTERM_KEY_PAGEUP}, {"pgdn", VTERM_KEY_PAGEDOWN},
    {"pagedown", VTERM_KEY_PAGEDOWN},
};

std::string lower(std::string_view s) {
  std::string l(s);
  std::transform(l.begin(), l.end(), l.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return l;
}

}  // namespace

uint8_t ScreenCell::pcAttribute() const {
  // ANSI has red in bit 0 and blue in bit 2, the PC the other way round, so the table swaps these
  // bits. Bright red (9) on blue (4) gives 4 | 8 = 0x0C and 1 << 4 = 0x10, together 0x1C.
  static constexpr uint8_t kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI -> PC colour
  int f = fg < 0 ? 7 : fg, b = bg < 0 ? 0 : bg;
  if (f < 0 || f > 15 || b < 0 || b > 15) return 0;
  uint8_t attr = static_cast<uint8_t>(kPc[f & 7] | (f & 8));
  attr = static_cast<uint8_t>(attr | kPc[b & 7] << 4);
  if (b & 8) attr |= 0x80;
  return attr;
}

VirtualTerminal::VirtualTerminal(int width, int height) : width_(width), height_(height) {
  // libvterm takes rows before columns, here and in its other calls.
  vt_ = vterm_new(height, width);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &VirtualTerminalCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm holds `this` from here on, so the object must stay at its address; the class cannot
  // be copied for that reason.
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without the second buffer libvterm would refuse the program's switch to the alternate screen,
  // and alt_screen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen as well, which belongs to vt_.
VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VirtualTerminal::resize(int width, int height) {
  // cell() checks against these bounds, so they must change together with libvterm's own size.
  width_ = width;
  height_ = height;
  vterm_set_size(vt_, height, width);
}

ScreenCell VirtualTerminal::cell(int x, int y) const {
  ScreenCell out;
  VTermScreenCell c{};
  // A position off the screen reads as a blank cell in default colours.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return out;
  if (!vterm_screen_get_cell(screen_, VTermPos{y, x}, &c)) return out;
  // A cell never written holds 0; as a blank it lets row() and find() treat it like a typed space.
  out.ch = c.chars[0] == 0 ? U' ' : c.chars[0];
  out.fg = colourIndex(c.fg, true);
  out.bg = colourIndex(c.bg, false);
  out.bold = c.attrs.bold;
  out.underline = c.attrs.underline != 0;
  out.reverse = c.attrs.reverse;
  out.blink = c.attrs.blink;
  return out;
}

std::string VirtualTerminal::row(int y) const {
  std::string s;
  for (int x = 0; x < width_; ++x) appendUtf8(s, cell(x, y).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string VirtualTerminal::text() const {
  std::string s;
  for (int y = 0; y < height_; ++y) {
    if (y) s += '\n';
    s += row(y);
  }
  return s;
}

// Compares cells, not the bytes of row(), so the result is a column that can be clicked. In "│ OK"
// the O is at byte 4 but in column 2. The search goes row by row from the top, and a text that
// wraps is not found.
std::optional<std::pair<int, int>> VirtualTerminal::find(std::string_view needle) const {
  std::vector<char32_t> want = codePoints(needle);
  if (want.empty()) return std::nullopt;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x + static_cast<int>(want.size()) <= width_; ++x) {
      bool match = true;
      for (size_t i = 0; i < want.size() && match; ++i) match = cell(x + int(i), y).ch == want[i];
      if (match) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

CursorInfo VirtualTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.col, pos.row, cursor_visible_, cursor_look_};
}

std::string VirtualTerminal::takeOutput() {
  std::string s;
  s.swap(output_);
  return s;
}

// The encoders restore what they set aside, so only replies are left here to take.
std::string VirtualTerminal::takeReplies() { return takeOutput(); }

bool VirtualTerminal::keyBytes(std::string_view name, std::string& out) {
  int mod = VTERM_MOD_NONE;
  std::string rest(name);
  for (;;) {
    std::string l = lower(rest);
    // A plus sign at the very end is the key itself: "Ctrl++" loses "Ctrl+" and leaves "+".
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    std::string m = l.substr(0, plus);
    if (m == "ctrl")
      mod |= VTERM_MOD_CTRL;
    else if (m == "alt")
      mod |= VTERM_MOD_ALT;
    else if (m == "shift")
      mod |= VTERM_MOD_SHIFT;
    else
      return false;
    // `rest` keeps its case, as a plain "X" must be sent as a capital.
    rest = rest.substr(plus + 1);
  }
  std::string pending = takeOutput();  // keep replies apart from the key
  std::string l = lower(rest);
  auto m = static_cast<VTermModifier>(mod);
  bool ok = true;
  if (l == "space") {
    vterm_keyboard_unichar(vt_, ' ', m);
  } else if (l.size() >= 2 && l[0] == 'f' && std::all_of(l.begin() + 1, l.end(), ::isdigit)) {
    int n = std::stoi(l.substr(1));
    // F1 to F12 are known; "F13" is refused. A lone "f" is too short to get here and counts as a
    // letter.
    if (n < 1 || n > 12)
      ok = false;
    else
      vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), m);
  } else {
    auto it =
        std::find_if(std::begin(kKeys), std::end(kKeys), [&](const NamedKey& k) { return l == k.name; });
    if (it != std::end(kKeys)) {
      vterm_keyboard_key(vt_, it->key, m);
    } else {
      std::vector<char32_t> cps = codePoints(rest);
      // What is no named key must be exactly one character; "é" is one although it has two bytes.
      if (cps.size() != 1) {
        ok = false;
      } else {
        char32_t c = cps[0];
        // Ctrl and Alt combine with the key's own letter; Shift with a letter is its capital.
        if ((mod & VTERM_MOD_SHIFT) && c < 0x80 && std::isalpha(static_cast<int>(c))) {
          c = static_cast<char32_t>(std::toupper(static_cast<int>(c)));
          // The capital already expresses Shift, so the modifier is dropped and "Shift+a" sends
          // the same as "A".
          m = static_cast<VTermModifier>(mod & ~VTERM_MOD_SHIFT);
        } else if ((mod & (VTERM_MOD_CTRL | VTERM_MOD_ALT)) && c < 0x80) {
          // Makes "Alt+X" and "Alt+x" send the same bytes.
          c = static_cast<char32_t>(std::tolower(static_cast<int>(c)));
        }
        vterm_keyboard_unichar(vt_, c, m);
      }
    }
  }
  out = takeOutput();
  // Put back for unknown names too, or replies the program waits for would be lost.
  output_ = pending;
  return ok;
}

std::string VirtualTerminal::textBytes(std::string_view utf8) {
  std::string pending = takeOutput();
  for (char32_t c : codePoints(utf8)) vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
  std::string out = takeOutput();
  output_ = pending;
  return out;
}

// libvterm reports mouse actions even with reporting off; a terminal does not.
std::string VirtualTerminal::mouseBytes(int x, int y, MouseButton button, bool pressed, uint8_t mods) {
  if (mouse_mode_ == 0) return "";
  std::string pending = takeOutput();
  auto m = static_cast<VTermModifier>(mods);
  vterm_mouse_move(vt_, y, x, m);  // a drag report when a button is held, else nothing
  // The button call carries no position; libvterm uses the one from the last move, so the move
  // must come first.
  vterm_mouse_button(vt_, static_cast<int>(button), pressed, m);
  std::string out = takeOutput();
  output_ = pending;
  return out;
}

std::string VirtualTerminal::mouseMoveBytes(int x, int y, uint8_t mods) {
  if (mouse_mode_ == 0) return "";
  std::string pending = takeOutput();
  // Yields bytes only if the program's mouse mode reports this motion; drag mode needs a button
  // held down by an earlier mouseBytes().
  vterm_mouse_move(vt_, y, x, static_cast<VTermModifier>(mods));
  std::string out = takeOutput();
  output_ = pending;
  return out;
}

}  // namespace calvora::e2e
