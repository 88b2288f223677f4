// A notice over the status line (and, one a line of its text, the rows above
// it): shown for a few seconds, or until the user presses a key or a mouse
// button, then it takes itself away.
// Palette (onto the application's 2): 1 text.
#pragma once
#include <chrono>
#include <string>

#include "tui/view.h"

namespace calvora::shell {

class NoticeLine : public tui::View {
 public:
  using Clock = std::chrono::steady_clock;
  NoticeLine(const tui::Rect& bounds, std::string text, std::chrono::milliseconds lasts);
  const char* kind() const override { return "NoticeLine"; }
  void draw() override;
  const tui::Palette* getPalette() const override;
  // The rows `text` takes: one per line ("\n" between lines).
  static int RowsOf(const std::string& text);
  // True once the notice has had its time.
  bool expired(Clock::time_point now = Clock::now()) const { return now >= until_; }

  std::string text;

 private:
  Clock::time_point until_;
};

}  // namespace calvora::shell
