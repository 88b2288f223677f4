// A small scanner over the bytes a hosted program writes: it follows the
// terminal modes the screen mirror must put back after a pop-up and that the
// mirror's emulator does not report (cursor-key and keypad modes, mouse
// reporting and its encoding, bracketed paste, focus events, autowrap,
// origin mode, insert mode, the scroll region, character sets, the
// modify-other-keys level), and whether the output stands between two
// sequences and characters, which is when a pop-up may draw.
//
// It also rewrites "CSI s" and "CSI u" (save and restore the cursor, unless
// left/right margins are on) as ESC 7 and ESC 8 on their way to the
// emulator, which would read them as margins.
//
// The scanner is the one parser that splits the stream: it decides where
// every sequence and string ends, and the emulator receives only runs of
// text and whole, checked sequences (OUTPUT_PARSING.md beside this file
// holds the table of states × byte classes → action, and which component
// owns each mode). States: ground -> escape -> (csi | intermediate |
// string) -> ground; a UTF-8 lead byte in ground expects its continuation
// bytes. A C0 control inside a sequence is handed on at once; CAN and SUB
// drop a sequence (and end a string), ESC drops it and starts a new one;
// strings never reach the emulator.
//
// `emit` is told whether the bytes stand in ground (text and C0 controls,
// all in the character set state that plainText() gives): SO and SI end a
// piece, so that a piece never changes the set it is read in.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::resident {

struct TerminalModes {
  bool cursorKeys = false;              // DECCKM ?1
  bool keypad = false;                  // ESC = / ESC >
  bool originMode = false;              // ?6
  bool autowrap = true;                 // ?7
  bool insertMode = false;              // CSI 4 h
  bool newLineMode = false;             // CSI 20 h
  int mouseMode = 0;                    // 0, 9, 1000, 1001, 1002, 1003
  int mouseEncoding = 0;                // 0, 1005, 1006, 1015
  bool bracketedPaste = false;          // ?2004
  bool focusEvents = false;             // ?1004
  bool leftRightMargins = false;        // ?69
  int scrollTop = 0, scrollBottom = 0;  // 1-based; 0: the whole screen
  char g0 = 'B', g1 = 'B';              // designated sets ('0' DEC special graphics)
  bool shiftedOut = false;              // SO: G1 in use
  int modifyOtherKeys = 0;              // CSI > 4 ; n m
  bool operator==(const TerminalModes&) const = default;
};

// A control sequence taken apart.
struct CsiParts {
  char priv = 0;            // '<', '=', '>' or '?'
  std::vector<int> params;  // -1 for an empty parameter
  std::string inter;        // intermediate bytes
  char final = 0;
};

class OutputScanner {
 public:
  // What a control sequence holds at most; further bytes are ignored.
  static constexpr int kMaxHeldArgs = 64;
  static constexpr int kMaxDigits = 9;  // significant digits of a parameter
  static constexpr int kMaxIntermediates = 4;
  // `emit` receives the bytes for the emulator, in order, and whether
  // they stand in ground.
  // `utf8`: characters of more than one byte are followed (and held whole).
  explicit OutputScanner(std::function<void(std::string_view, bool)> emit, bool utf8 = true)
      : emit_(std::move(emit)), utf8_(utf8) {}

  void feed(std::string_view bytes);
  // The screen the output is drawn on (tab counts are cut to its width).
  // "CSI n b" goes here instead of to the emulator: repeat the last
  // character drawn n times. Only a repeat that follows a graphic character
  // straight away is passed on: after a control, another sequence or a
  // repeat, terminals have nothing to repeat and draw nothing.
  void onRepeat(std::function<void(uint64_t)> repeat) { repeat_ = std::move(repeat); }
  // A new size forgets the scroll region, as terminals do (true when one
  // was set).
  bool setSize(int rows, int cols) {
    const bool changed = rows != rows_ || cols != cols_;
    rows_ = rows;
    cols_ = cols;
    if (!changed || (modes_.scrollTop == 0 && modes_.scrollBottom == 0)) return false;
    modes_.scrollTop = modes_.scrollBottom = 0;
    return true;
  }
  // True between sequences and whole characters.
  bool atGround() const { return state_ == State::Ground && utf8Left_ == 0 && utf8Held_.empty(); }
  const TerminalModes& modes() const { return modes_; }
  // Printable ASCII in ground is drawn one cell a byte, left to right, over
  // what was there: G0 or G1 (whichever is in use) is ASCII, no other set
  // was ever invoked and no line doubled since the last full reset, and
  // neither insert mode nor left/right margins are on.
  bool plainText() const {
    return (modes_.shiftedOut ? modes_.g1 : modes_.g0) == 'B' && !modes_.insertMode &&
           !modes_.leftRightMargins && !oddText_;
  }
  // The bytes that set `modes` on a terminal in its initial state (scroll
  // region and origin mode excepted: they move the cursor; see regionBytes).
  static std::string modeBytes(const TerminalModes& modes);
  static std::string regionBytes(const TerminalModes& modes);

 private:
  enum class State : uint8_t { Ground, Escape, Intermediate, Csi, String, StringEsc };
  void feedPiece(std::string_view bytes);
  void escapeByte(uint8_t b);
  void csiDone();
  void designate(uint8_t final);
  void endSequence();
  void dropHeld(State next);
  void controlInside(uint8_t b);
  void csiByte(uint8_t b);
  void fitArgs();
  void limitRepeats();
  void decMode(int mode, bool on);
  void ansiMode(int mode, bool on);
  void text(std::string_view bytes) {
    if (bytes.empty()) return;
    const auto last = static_cast<uint8_t>(bytes.back());
    graphicLast_ = last >= 0x20 && last != 0x7F;
    emit_(bytes, true);
  }
  void raw(std::string_view bytes) {
    if (!bytes.empty()) emit_(bytes, false);
  }

  std::function<void(std::string_view, bool)> emit_;
  std::function<void(uint64_t)> repeat_;
  bool utf8_;
  State state_ = State::Ground;
  int utf8Left_ = 0;
  std::string seq_;           // the sequence held back from the emulator
  std::string utf8Held_;      // a character cut at the end of the last piece
  int separators_ = 0;        // parameter separators held in the control sequence
  int digits_ = 0;            // significant digits held of its last parameter
  int intermediates_ = 0;     // intermediate bytes held in the sequence
  bool oddText_ = false;      // see plainText()
  bool graphicLast_ = false;  // the last byte in ground was a graphic one
  bool repeatable_ = false;   // so it was when the sequence held now began
  CsiParts csi_;
  int rows_ = 24, cols_ = 80;
  TerminalModes modes_;
};

}  // namespace calvora::resident
