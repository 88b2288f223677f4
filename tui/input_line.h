// A one-line text field: insert and overwrite (Ins), selection by
// Shift+arrows, Shift+Home/End, mouse drag and double click (all), Ctrl+Y
// clears, horizontal scrolling with arrows at the ends, at most maxLen
// characters. Typing over a selection replaces it. Entering the field by
// Tab selects all of its text.
// Data record (maxLen + 1 bytes): length byte, then maxLen CP437 bytes
// (bytes past the length are zero).
// Palette (onto a dialog's 19-21): 1 passive, 2 active, 3 selected text,
// 4 arrows.
#pragma once
#include <string>

#include "tui/view.h"

namespace calvora::tui {

class InputLine : public View {
 public:
  InputLine() = default;
  // maxLen is capped at 255 (one length byte).
  InputLine(const Rect& bounds, int maxLen);
  const char* kind() const override { return "InputLine"; }

  void draw() override;
  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  const Palette* getPalette() const override;
  size_t dataSize() const override { return static_cast<size_t>(maxLen) + 1; }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  void selectAll(bool enable);
  // Replaces the text (cut to maxLen) and selects none; cursor at the end.
  void setText(const std::string& t);
  bool hasSelection() const { return selStart < selEnd; }

  std::string data;  // CP437, at most maxLen bytes
  int maxLen = 0;
  int curPos = 0;
  int firstPos = 0;  // first shown character
  int selStart = 0;
  int selEnd = 0;
  bool overwrite = false;

 private:
  void deleteSelect();
  void adjustFirst();
  int mouseDelta(const Event& e);
  int mousePos(const Event& e);
  void moveCursor(int pos, bool extend);
  void trackMouse(Event& event);
  // Applies an editing key; false when the key is not the line's.
  bool editKey(const KeyEvent& key);
  int wordLeft() const;
  int wordRight() const;
  // Deletes the selection, or else the character at pos.
  void deleteAt(int pos);
  void typeChar(uint8_t c);
  int anchor_ = 0;
};

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; maxLen u8; data text; curPos, firstPos, selStart,
// selEnd (4 x i16).
void RegisterInputLineKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeInputLine(ObjStream& s, const InputLine& l);
void loadInputLine(ObjStream& s, InputLine& l);

}  // namespace calvora::tui
