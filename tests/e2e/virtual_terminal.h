// A terminal emulator without a window: the bytes a program writes go in, the
// screen it would show comes out (characters, colours, attributes, cursor),
// and keys and mouse actions become the bytes such a terminal sends, in the
// modes the program has set. Built on libvterm.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace calvora::e2e {

// One cell as shown. Colours are ANSI numbers 0-15, -1 for the default.
struct ScreenCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
  bool bold = false, underline = false, reverse = false, blink = false;
  // The PC attribute these colours stand for (bright background as the blink
  // bit); the default colours count as light grey on black.
  uint8_t pcAttribute() const;
};

enum class CursorLook : uint8_t { Block = 1, Underline = 2, Bar = 3 };

struct CursorInfo {
  int x = 0, y = 0;
  bool visible = true;
  CursorLook look = CursorLook::Block;
};

enum class MouseButton : uint8_t { Left = 1, Middle = 2, Right = 3, WheelUp = 4, WheelDown = 5 };

class VirtualTerminal {
 public:
  VirtualTerminal(int width, int height);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // Bytes from the program.
  void feed(std::string_view bytes);
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  ScreenCell cell(int x, int y) const;
  // Row y as UTF-8, trailing blanks removed.
  std::string row(int y) const;
  // All rows joined by '\n'.
  std::string text() const;
  // Position of the first occurrence of UTF-8 `needle` (within a row), if any.
  std::optional<std::pair<int, int>> find(std::string_view needle) const;
  CursorInfo cursor() const;
  bool altScreen() const { return alt_screen_; }
  bool mouseReporting() const { return mouse_mode_ != 0; }

  // The bytes this terminal sends for a key named like "Enter", "Alt+X",
  // "Ctrl+F2", "Shift+Tab", "a", "é", "Space". False for an unknown name.
  bool keyBytes(std::string_view name, std::string& out);
  // The bytes for a printable UTF-8 text typed as it is.
  std::string textBytes(std::string_view utf8);
  // Mouse actions at cell (x, y); empty when the program has no mouse reporting on.
  std::string mouseBytes(int x, int y, MouseButton button, bool pressed, uint8_t mods = 0);
  std::string mouseMoveBytes(int x, int y, uint8_t mods = 0);

  // Replies the terminal owes the program (answers to queries), taken out.
  std::string takeReplies();

 private:
  std::string takeOutput();

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int width_, height_;
  bool cursor_visible_ = true;
  CursorLook cursor_look_ = CursorLook::Block;
  bool alt_screen_ = false;
  int mouse_mode_ = 0;
  std::string output_;  // bytes libvterm produced for the program
  friend struct VirtualTerminalCallbacks;
};

}  // namespace calvora::e2e
