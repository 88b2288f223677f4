/*
 * Implements a pocket calculator that works strictly from left to right, without operator
 * precedence. Keys typed and buttons clicked both end in calcKey(), which edits the number as text
 * or hands an operator to operatorKey(). There the waiting operation is applied to operand and the
 * displayed number, and the new operator is kept until the next one arrives. status links the
 * steps: First means the next digit starts a new number, Valid that one is being entered, and
 * Error blocks keys until C.
 */
#include "tui/std_calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace {

// A button's title is also its key: KeyOfTitle() takes the first character, except for the two
// titles it translates.
constexpr const char* kPad[5][4] = {{"C", "\x1B", "%", "\xF1"},
                                    {"7", "8", "9", "/"},
                                    {"4", "5", "6", "*"},
                                    {"1", "2", "3", "-"},
                                    {"0", ".", "=", "+"}};
constexpr int kDisplayWidth = 22;

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '=' || c == '%'; }

// The calculator key of a button title (arrow = take back, +- = sign).
char KeyOfTitle(const std::string& t) {
  if (t == "\x1B") return '\b';
  if (t == "\xF1") return '_';
  return t.empty() ? ' ' : t[0];
}

}  // namespace

CalcDisplay::CalcDisplay(const Rect& bounds) : View(bounds) {
  options |= ofSelectable;
  // Assigned rather than added to, so this view asks for keys and broadcasts and for no mouse
  // events.
  eventMask = evKeyDown | evBroadcast;
}

const Palette* CalcDisplay::getPalette() const {
  static const Palette p = {19};
  return &p;
}

void CalcDisplay::clear() {
  status = Status::First;
  number = "0";
  sign = ' ';
  // '=' stands for no waiting operation: the next operator then just takes over the number
  // entered.
  operate = '=';
  operand = 0;
  drawView();
}

std::string CalcDisplay::shown() const {
  if (status == Status::Error) return "Error";
  return sign == '-' ? "-" + number : number;
}

double CalcDisplay::displayed() const {
  double v = std::strtod(number.c_str(), nullptr);
  return sign == '-' ? -v : v;
}

void CalcDisplay::setDisplay(double r) {
  // Catches infinity and NaN before they are printed; the old number stays but shown() hides it
  // behind "Error".
  if (!std::isfinite(r)) {
    status = Status::Error;
    return;
  }
  char buf[64];
  // The magnitude alone is printed, since the sign has its own field. With 15 significant digits
  // 9999999800000001 becomes 9.9999998e+15.
  std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(kMaxDigits), std::fabs(r));
  std::string t = buf;
  if (t.size() > static_cast<size_t>(kDisplayWidth - 1)) {
    status = Status::Error;
    return;
  }
  number = t;
  sign = r < 0 ? '-' : ' ';
}

void CalcDisplay::operatorKey(char key) {
  // Without a newly entered number nothing is calculated, so a second operator in a row merely
  // replaces the first. For "2*3+4=" the '+' computes 6 and keeps it as operand, then '=' gives
  // 10.
  if (status == Status::Valid) {
    // Must come before the calculation, which may set Error; done afterwards it would wipe that
    // out.
    status = Status::First;
    double r = displayed();
    // After + or - the percentage is taken of operand: 200+10% adds 20 and gives 220. Otherwise it
    // is a plain fraction: 50*10% is 50*0.1, or 5.
    if (key == '%') r = (operate == '+' || operate == '-') ? operand * r / 100 : r / 100;
    switch (operate) {
      case '+': setDisplay(operand + r); break;
      case '-': setDisplay(operand - r); break;
      case '*': setDisplay(operand * r); break;
      case '/':
        if (r == 0)
          status = Status::Error;
        else
          setDisplay(operand / r);
        break;
      default: setDisplay(r); break;
    }
  }
  operate = key == '%' ? '=' : key;
  // Read back from the display, so a chain goes on with the rounded value that is shown.
  operand = displayed();
}

void CalcDisplay::calcKey(char key) {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (status == Status::Error && key != 'C') return;
  if ((key >= '0' && key <= '9') || key == '.') {
    if (status == Status::First) {
      status = Status::Valid;
      number = "0";
      sign = ' ';
    }
    if (key == '.') {
      // A second point is ignored, and the point counts towards the length limit like a digit.
      if (number.find('.') == std::string::npos && number.size() < kMaxDigits) number += '.';
    } else if (number == "0") {
      // A lone zero is replaced, so "0000" stays "0" and "07" becomes "7".
      number = std::string(1, key);
    } else if (number.size() < kMaxDigits) {
      number += key;
    }
  } else if (key == '\b') {
    // Takes digits from a number being entered, not from a result. Removing the last one leaves
    // "0", so number does not become empty.
    if (status == Status::Valid) {
      number.pop_back();
      if (number.empty() || number == "-") number = "0";
    }
  } else if (key == '_') {
    sign = sign == '-' ? ' ' : '-';
  } else if (key == 'C') {
    clear();
  } else if (IsOperator(key)) {
    operatorKey(key);
  } else {
    return;
  }
  drawView();
}

void CalcDisplay::draw() {
  DrawBuffer b(size.x);
  uint8_t c = mapColor(1);
  b.moveChar(0, ' ', c, size.x);
  std::string t = shown();
  b.moveStr(std::max(size.x - 1 - static_cast<int>(t.size()), 0), t, c);
  writeLine(0, 0, size.x, 1, b);
}

void CalcDisplay::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evKeyDown) {
    uint16_t k = event.keyDown.keyCode;
    char ch = static_cast<char>(event.keyDown.charCode());
    char key = 0;
    if (k == kbEnter)
      key = '=';
    else if (k == kbBack)
      key = '\b';
    else if (k == kbDel)
      key = 'C';
    else if ((ch >= '0' && ch <= '9') || ch == '.' || IsOperator(ch) || ch == 'c' || ch == 'C' || ch == '_')
      key = ch;
    // Keys the calculator has no use for stay in the event for other views.
    if (key != 0) {
      calcKey(key);
      clearEvent(event);
    }
  } else if (event.what == evBroadcast && event.message.command == cmCalcButton) {
    if (auto* b = static_cast<View*>(event.message.infoPtr)) {
      if (auto* button = dynamic_cast<Button*>(b)) calcKey(KeyOfTitle(button->title));
    }
    clearEvent(event);
  }
}

Calculator::Calculator(Point at) : Dialog(Rect(at, at + Point(kDisplayWidth + 6, 16)), "Calculator") {
  options |= ofFirstClick;
  display = add<CalcDisplay>(Rect(3, 2, 3 + kDisplayWidth, 3));
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Cells are 6 columns by 2 rows and a button is 5 wide, which leaves one blank column
      // between neighbours.
      Rect r(3 + col * 6, 4 + row * 2, 3 + col * 6 + 5, 4 + row * 2 + 2);
      auto* b = add<Button>(r, kPad[row][col], cmCalcButton, static_cast<uint8_t>(bfNormal | bfBroadcast));
      b->options &= ~ofSelectable;  // the keys stay with the display
    }
  }
  display->select();
}

void RegisterCalculatorKinds(StreamRegistry& r) {
  r.add<View, CalcDisplay>(
      kCalcDisplayKind,
      [](ObjStream& s, CalcDisplay& d) {
        loadView(s, d);
        int st = s.getU8();
        d.number = s.readText();
        d.sign = static_cast<char>(s.getU8());
        d.operate = static_cast<char>(s.getU8());
        d.operand = std::strtod(s.readText().c_str(), nullptr);
        d.status = static_cast<CalcDisplay::Status>(st);
        bool digits = !d.number.empty() && d.number.size() <= kDisplayWidth;
        // st is tested as the raw byte, and an operand text too large for a double arrives as
        // infinity and is refused here.
        if (s.ok() && (st > 2 || !digits || (d.sign != ' ' && d.sign != '-') || !IsOperator(d.operate) ||
                       !std::isfinite(d.operand))) {
          s.fail(stError, siBadValue);
        }
      },
      [](ObjStream& s, const CalcDisplay& d) {
        storeView(s, d);
        s.putU8(static_cast<uint8_t>(d.status));
        s.writeText(d.number);
        s.putU8(static_cast<uint8_t>(d.sign));
        s.putU8(static_cast<uint8_t>(d.operate));
        char buf[40];
        // 17 significant digits are enough to get the same double back.
        std::snprintf(buf, sizeof buf, "%.17g", d.operand);
        s.writeText(buf);
      });
  r.add<View, Calculator>(
      kCalculatorKind,
      [](ObjStream& s, Calculator& c) {
        loadWindow(s, c);
        // Comes after the window's own data, in the order in which the store function writes them.
        readSubView(s, c, c.display);
      },
      [](ObjStream& s, const Calculator& c) {
        storeWindow(s, c);
        writeSubView(s, c, c.display);
      });
}

}  // namespace calvora::tui
