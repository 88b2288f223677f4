/*
 * Renders a format and a packed byte record into the text a view shows. Parse reads one directive,
 * ParamSize gives the record bytes it takes and Convert renders them. paramLayout and formatParams
 * walk the format with these same helpers, so the record that setFormat sizes is the one getText
 * later consumes. A new conversion therefore has to be added to Parse's character list, ParamSize
 * and Convert together. Loading from a stream bypasses setFormat and checks the stored record
 * against the format instead.
 */
#include "tui/param_text.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

constexpr size_t kTextParam = 256;
constexpr int kMaxWidth = 255;

struct Directive {
  size_t end = 0;  // index after the directive
  bool left = false;
  bool zero = false;
  int width = 0;
  char conv = 0;  // 0: not a directive
};

// The directive at format[at] == '%'.
Directive Parse(const std::string& f, size_t at) {
  Directive d;
  size_t i = at + 1;
  for (; i < f.size() && (f[i] == '-' || f[i] == '0'); ++i) {
    if (f[i] == '-')
      d.left = true;
    else
      d.zero = true;
  }
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    // Clamping after each digit keeps the number from overflowing however many digits follow: 999
    // goes 9, 99, then 999 cut to 255.
    d.width = d.width * 10 + (f[i] - '0');
    if (d.width > kMaxWidth) d.width = kMaxWidth;
  }
  // strchr also matches a NUL character, but conv is then 0, so that still counts as no directive.
  if (i < f.size() && std::strchr("duxcs%", f[i]) != nullptr) {
    d.conv = f[i];
    d.end = i + 1;
  }
  return d;
}

size_t ParamSize(char conv) {
  switch (conv) {
    case 'd':
    case 'u':
    case 'x': return 4;
    case 'c': return 1;
    case 's': return kTextParam;
    default: return 0;
  }
}

// Never shortens s. The left flag is tested first, so it wins over the zero flag, and texts and
// characters are padded with spaces even when zeros are asked for.
std::string Pad(std::string s, const Directive& d, bool number) {
  size_t w = static_cast<size_t>(d.width);
  if (s.size() >= w) return s;
  size_t n = w - s.size();
  if (d.left) return s + std::string(n, ' ');
  if (number && d.zero) {
    // Zeros go between the sign and the digits: -7 under %05d needs three, inserted at index 1,
    // giving -0007.
    size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.insert(sign, std::string(n, '0'));
  }
  return std::string(n, ' ') + s;
}

std::string Convert(const Directive& d, const uint8_t* p) {
  switch (d.conv) {
    case 'd': return Pad(std::to_string(static_cast<int32_t>(get_u32le(p))), d, true);
    case 'u': return Pad(std::to_string(get_u32le(p)), d, true);
    case 'x': {
      static const char kHex[] = "0123456789ABCDEF";
      uint32_t v = get_u32le(p);
      std::string s;
      // The body runs at least once, so the value 0 yields one digit instead of an empty string.
      do {
        s.insert(s.begin(), kHex[v & 15]);
        v >>= 4;
      } while (v != 0);
      return Pad(s, d, true);
    }
    case 'c': return Pad(std::string(1, static_cast<char>(p[0])), d, false);
    case 's':
      // A length byte of at most 255 keeps the copy inside the 256-byte field.
      return Pad(std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], 255)), d, false);
    default: return "%";
  }
}

}  // namespace

std::vector<size_t> paramLayout(const std::string& f) {
  std::vector<size_t> out;
  for (size_t i = 0; i < f.size() && out.size() < kMaxParams; ++i) {
    if (f[i] != '%') continue;
    Directive d = Parse(f, i);
    if (d.conv == 0) continue;
    // "%%" has size 0 and adds no entry, so it does not count towards kMaxParams either.
    if (size_t n = ParamSize(d.conv)) out.push_back(n);
    i = d.end - 1;
  }
  return out;
}

std::string formatParams(const std::string& f, const uint8_t* rec, size_t recSize) {
  std::string out;
  size_t used = 0;
  int taken = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    Directive d = Parse(f, i);
    size_t n = ParamSize(d.conv);
    // The bound is checked before Convert reads anything, so rec is not read past recSize. "%%"
    // needs no room and passes even when the record is used up.
    bool fits = d.conv == '%' || (d.conv != 0 && taken < kMaxParams && used + n <= recSize);
    if (!fits) {
      out += f[i];  // shown as it stands
      continue;
    }
    out += Convert(d, rec + used);
    if (n > 0) {
      used += n;
      ++taken;
    }
    // The loop's own ++i then lands on the character after the directive.
    i = d.end - 1;
  }
  return out;
}

ParamText::ParamText(const Rect& bounds, std::string format) : StaticText(bounds, std::string()) {
  setFormat(std::move(format));
}

void ParamText::setFormat(std::string format) {
  text = std::move(format);
  std::vector<size_t> layout = paramLayout(text);
  paramCount = static_cast<int>(layout.size());
  size_t total = 0;
  for (size_t n : layout) total += n;
  // The old record is dropped because its fields need not line up with the new format; "%d/%d"
  // gives 8 zero bytes.
  params.assign(total, 0);
  drawView();
}

std::string ParamText::getText() const { return formatParams(text, params.data(), params.size()); }

void ParamText::getData(void* rec) const {
  // rec must have room for dataSize() bytes. An empty vector may have a null data(), which memcpy
  // must not be given.
  if (!params.empty()) std::memcpy(rec, params.data(), params.size());
}

void ParamText::setData(const void* rec) {
  if (!params.empty()) std::memcpy(params.data(), rec, params.size());
  drawView();
}

// --- stored form ---

namespace {

void LoadParamText(ObjStream& s, ParamText& t) {
  loadStaticText(s, t);
  int count = s.getU16();
  std::string bytes = readLongText(s);
  if (!s.ok()) return;
  // The layout is worked out again from the loaded format, and count and record are assigned only
  // once both agree with it.
  std::vector<size_t> layout = paramLayout(t.text);
  size_t total = 0;
  for (size_t n : layout) total += n;
  if (!checkStored(s, count == static_cast<int>(layout.size()) && bytes.size() == total)) return;
  t.paramCount = count;
  t.params.assign(bytes.begin(), bytes.end());
}

void StoreParamText(ObjStream& s, const ParamText& t) {
  storeStaticText(s, t);
  s.putU16(static_cast<uint16_t>(t.paramCount));
  writeLongText(s, std::string(t.params.begin(), t.params.end()));
}

}  // namespace

void RegisterParamTextKind(StreamRegistry& r) {
  r.add<View, ParamText>(kParamTextKind, LoadParamText, StoreParamText);
}

}  // namespace calvora::tui
