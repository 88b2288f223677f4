/*
 * Wraps a text into lines and draws them, centred where marked. draw asks getText(), so a derived
 * class can supply other text, and passes it to layoutText with the view's width. That returns the
 * lines and, at the same index, a centred flag for each. Storing saves the text field itself.
 */
#include "tui/static_text.h"

#include "tui/stream_registry.h"
#include "tui/stream_views.h"

namespace calvora::tui {

StaticText::StaticText(const Rect& bounds, std::string t) : View(bounds), text(std::move(t)) {}

const Palette* StaticText::getPalette() const {
  static const Palette p = {6};
  return &p;
}

std::vector<std::string> layoutText(const std::string& s, int width, std::vector<bool>* centred) {
  std::vector<std::string> lines;
  if (centred) centred->clear();
  if (width <= 0) return lines;
  size_t i = 0;
  bool center = false;
  while (i < s.size()) {
    // Looked for only at the start of a paragraph; the flag then holds for its wrapped lines until
    // the next break.
    if (s[i] == 3) {
      center = true;
      ++i;
      continue;
    }
    // One paragraph up to a break.
    size_t end = s.find_first_of("\r\n", i);
    if (end == std::string::npos) end = s.size();
    std::string para = s.substr(i, end - i);
    // Runs at least once, so an empty paragraph still gives an empty line.
    do {
      std::string line;
      if (static_cast<int>(para.size()) <= width) {
        line = para;
        para.clear();
      } else {
        // The search includes position width, so a word that just fits stays whole: "hello world"
        // at width 5 is cut at 5.
        size_t cut = para.rfind(' ', static_cast<size_t>(width));
        // With no space, or only a leading one, the text is split at the width. cut stays above 0,
        // so para shrinks and the loop ends.
        if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
        line = para.substr(0, cut);
        size_t next = cut;
        while (next < para.size() && para[next] == ' ') ++next;
        para = para.substr(next);
      }
      lines.push_back(line);
      if (centred) centred->push_back(center);
    } while (!para.empty());
    i = end;
    if (i < s.size()) {
      // "\r\n" counts as one break.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      ++i;
      center = false;
      // A break at the very end adds an empty last line, so "a\n" gives two lines.
      if (i == s.size()) {
        lines.emplace_back();
        if (centred) centred->push_back(false);
      }
    }
  }
  return lines;
}

void StaticText::draw() {
  uint8_t color = mapColor(1);
  std::vector<bool> centred;
  std::vector<std::string> lines = layoutText(getText(), size.x, &centred);
  DrawBuffer b(size.x);
  for (int y = 0; y < size.y; ++y) {
    b.moveChar(0, ' ', color, size.x);
    if (y < static_cast<int>(lines.size())) {
      const std::string& l = lines[y];
      int at = centred[y] ? (size.x - static_cast<int>(l.size())) / 2 : 0;
      b.moveStr(at < 0 ? 0 : at, l, color);
    }
    writeLine(0, y, size.x, 1, b);
  }
}

// --- stored form ---

void storeStaticText(ObjStream& s, const StaticText& t) {
  storeView(s, t);
  writeLongText(s, t.text);
}

void loadStaticText(ObjStream& s, StaticText& t) {
  loadView(s, t);
  t.text = readLongText(s);
}

void RegisterStaticTextKind(StreamRegistry& r) {
  r.add<View, StaticText>(kStaticTextKind, loadStaticText, storeStaticText);
}

}  // namespace calvora::tui
