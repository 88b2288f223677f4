// The help window: a help viewer with scroll bars in a window titled
// "Help", which owns its help file. Esc or the close icon end it (it runs
// modally).
// Palette (onto the application's 64-71): 1 frame passive, 2 frame active,
// 3 frame icon, 4 scroll bar page, 5 scroll bar controls, 6 text,
// 7 cross reference, 8 selected cross reference.
#pragma once
#include <memory>

#include "tui/help_file.h"
#include "tui/help_viewer.h"
#include "tui/stream_registry.h"
#include "tui/window.h"

namespace calvora::tui {

class HelpWindow : public Window {
 public:
  HelpWindow() = default;
  // Centred on a desktop of deskSize.
  HelpWindow(std::unique_ptr<HelpFile> file, uint16_t context, Point deskSize = {80, 23});
  const char* kind() const override { return "HelpWindow"; }

  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;
  // Gives a loaded window its file.
  void setFile(std::unique_ptr<HelpFile> file);

  HelpViewer* viewer = nullptr;  // one of the sub-views
  std::unique_ptr<HelpFile> helpFile;
};

// Registers HelpWindow and HelpViewer. Stored forms: HelpViewer = View;
// hScrollBar peer; vScrollBar peer; context u16; selected i16. HelpWindow =
// Window; viewer (sub-view reference). A loaded window has no file until
// setFile().
void RegisterHelpKinds(StreamRegistry& registry);

}  // namespace calvora::tui
