// ResourceApp: an application whose views come from a resource file (the
// planner's and the printer setup's). For its life the file is
// PlannerResources() and message boxes carry the help context hcMessageBox;
// when it goes, its views go before the file they may still read from.
//
// get-event: F1 becomes cmHelp; cmHelp opens the help file at the context
// of the focused view (the application's desktop context when nothing
// is focused), one help window at a time, and ends there. A mouse press
// with any button but the left alone becomes no event, before anything (the
// status line too) sees it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "tui/application.h"
#include "tui/resource_file.h"

namespace calvora::shell {

class ResourceApp : public tui::Application {
 public:
  ~ResourceApp() override;

  void getEvent(tui::Event& event) override;

  // Help for the focused view; false when a help window is already shown.
  bool help();
  bool helpInUse = false;

 protected:
  // `resources` may be nullptr (no views from a file); `desktopHelpCtx` is
  // the help shown when nothing is focused.
  ResourceApp(std::unique_ptr<tui::ResourceFile> resources, uint16_t desktopHelpCtx);

  tui::ResourceFile* resourceFile() const { return resources_.get(); }
  // The F1 part of get-event, on an event just taken.
  void takeHelpRequest(tui::Event& event);
  void filterEvent(tui::Event& event) override;
  // The help file to open; empty for its bare name. Default: the data file
  // search for CALVORA.HLP.
  virtual std::string helpFilePath() const;

 private:
  std::unique_ptr<tui::ResourceFile> resources_;
  uint16_t desktopHelpCtx_;
};

}  // namespace calvora::shell
