// A modal window of controls, gray, not resizable. Esc (and the close icon)
// end it with cmCancel; Enter presses the default button (cmDefault);
// cmOK, cmCancel, cmYes and cmNo end a modal run with that command after
// valid(command). Tab and Shift+Tab move between controls (in Group).
// It stays within its owner as far as it fits; when it cannot fit, its top
// left and the focused control stay in view (it moves as the focus does).
// A centred dialog the user has not moved is centred again on a resize.
// Palette: 32 entries onto the dialog range (see palette.h).
#pragma once
#include "tui/window.h"

namespace calvora::tui {

class Dialog : public Window {
 public:
  Dialog() = default;
  Dialog(const Rect& bounds, std::string title);
  const char* kind() const override { return "Dialog"; }
  void handleEvent(Event& event) override;
  bool valid(uint16_t command) override;
  const Palette* getPalette() const override;
  void calcBounds(Rect& bounds, Point delta) override;
  uint16_t execute() override;

 private:
  void keepInView();
};

class StreamRegistry;
// Stored form (see stream_views.h): Window.
void RegisterDialogKind(StreamRegistry& registry);

}  // namespace calvora::tui
