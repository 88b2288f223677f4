// Fixed text. A line starting with character 3 is centred; character 13 (or
// '\n') breaks the line; long lines wrap at word boundaries.
// Palette (onto a dialog's 6): 1 text.
#pragma once
#include <string>

#include "tui/view.h"

namespace calvora::tui {

class StaticText : public View {
 public:
  StaticText() = default;
  StaticText(const Rect& bounds, std::string text);
  const char* kind() const override { return "StaticText"; }
  void draw() override;
  const Palette* getPalette() const override;
  virtual std::string getText() const { return text; }

  std::string text;  // CP437
};

// Lays text out as StaticText does, in lines of at most `width` columns.
// centred[i] tells whether line i is centred.
std::vector<std::string> layoutText(const std::string& text, int width, std::vector<bool>* centred = nullptr);

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; long text.
void RegisterStaticTextKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeStaticText(ObjStream& s, const StaticText& t);
void loadStaticText(ObjStream& s, StaticText& t);

}  // namespace calvora::tui
