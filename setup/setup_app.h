// The printer setup's application: the menu bar "PrintMenuBar" and status
// line "PrintStatusLine" of CALVORA.REZ, and the commands on the body of the
// planner's configuration block held in memory:
//   205 "PrinterDefDialog"  224 "Select Printer" over CALVSET.REZ
//   223 "OtherParmsDialog"  221 write the body back into the planner
//   1002 "PrintAboutDialog" cmHelp CALVORA.HLP at the current context
// A number field of the printer definition that is no number is told in an
// error box and the dialog runs again with the texts as typed.
// Dialogs change only the copy in memory; only 221 changes the file, and
// quitting without it drops the changes without a question.
// get-event: F1 asks for help (ignored while the help window is open); a
// mouse press with any button but the left alone becomes no event (both
// ResourceApp's).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/config_block.h"
#include "setup/patch_file.h"
#include "shell/resource_app.h"
#include "tui/resource_file.h"

namespace calvora::setup {

// The planner's file and the block found in it: the identification text
// followed by the 581-byte body read at `bodyPosition`.
struct SetupTarget {
  PatchFile* file = nullptr;
  uint32_t bodyPosition = 0;
  std::array<uint8_t, config_layout::kBlockSize> block{};
  ConfigBlock config() { return ConfigBlock(block.data()); }
  const uint8_t* body() const { return block.data() + config_layout::kBodyOffset; }
};

class SetupApp : public shell::ResourceApp {
 public:
  // `resources` is CALVORA.REZ, `printers` CALVSET.REZ (both opened and
  // checked); `screen` may be nullptr. The stream kinds are registered.
  SetupApp(std::unique_ptr<tui::ResourceFile> resources, std::unique_ptr<tui::ResourceFile> printers,
           SetupTarget& target, tui::Screen* screen, uint16_t screenMode);
  const char* kind() const override { return "SetupApp"; }

  void initMenuBar() override;
  void initStatusLine() override;
  void handleEvent(tui::Event& event) override;

  // --- the command table ---
  void editPrinterDefinition();
  void selectPrinter();
  void editOtherParameters();
  // True when the body reached the file.
  bool writeProgram();
  void about();

  // How a resource stream error ends the program (tests replace it):
  // by default the terminal is given back, "Error in stream: ..." goes to
  // standard output and the program ends with 1.
  std::function<void(int status, int info)> onStreamError;

 protected:
  // CALVORA.HLP in the current directory, else beside the planner's file,
  // else where the data files are.
  std::string helpFilePath() const override;

 private:
  std::unique_ptr<tui::ResourceFile> printers_;
  SetupTarget& target_;
};

// "Error in stream: Code = <status> Info = <info>".
std::string StreamErrorText(int status, int info);

}  // namespace calvora::setup
