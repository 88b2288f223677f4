/*
 * Binds a resource file to the application's lifetime and serves help requests. The constructor
 * publishes the file and the destructor withdraws it once the views are gone. Each event passes
 * from getEvent to takeHelpRequest, which may run help() before the caller sees it, with helpInUse
 * blocking a second window meanwhile.
 */
#include "shell/resource_app.h"

#include "platform/terminal/key_codes.h"
#include "shell/data_files.h"
#include "shell/help_contexts.h"
#include "shell/planner_resources.h"
#include "tui/help_file.h"
#include "tui/help_window.h"
#include "tui/message_box.h"

namespace calvora::shell {

ResourceApp::ResourceApp(std::unique_ptr<tui::ResourceFile> resources, uint16_t desktopHelpCtx)
    : resources_(std::move(resources)), desktopHelpCtx_(desktopHelpCtx) {
  SetPlannerResources(resources_.get());
  tui::messageBoxHelpCtx = hcMessageBox;
}

ResourceApp::~ResourceApp() {
  // The views go while resources_ is still alive: members are destroyed only after this body.
  removeAll();
  desktop = nullptr;
  menuBar = nullptr;
  statusLine = nullptr;
  // A ResourceApp built later may have published its own file, which must stay.
  if (PlannerResources() == resources_.get()) SetPlannerResources(nullptr);
  tui::messageBoxHelpCtx = tui::hcNoContext;
}

void ResourceApp::getEvent(tui::Event& event) {
  tui::Application::getEvent(event);
  takeHelpRequest(event);
}

void ResourceApp::takeHelpRequest(tui::Event& event) {
  // A converted F1 falls through to the test below, so it opens help in this same call; while
  // helpInUse is set, cmHelp passes on uncleared.
  if (event.what == tui::evKeyDown && event.keyDown.keyCode == kbF1) {
    event = tui::Event::command(tui::cmHelp);
  }
  if (event.what == tui::evCommand && event.message.command == tui::cmHelp && !helpInUse) {
    help();
    clearEvent(event);
  }
}

void ResourceApp::filterEvent(tui::Event& event) {
  if (event.what == tui::evMouseDown && event.mouse.buttons != tui::mbLeftButton) {
    event.what = tui::evNothing;
  }
}

std::string ResourceApp::helpFilePath() const { return FindDataFile(kHelpFileName); }

bool ResourceApp::help() {
  if (helpInUse) return false;
  helpInUse = true;
  const std::string path = helpFilePath();
  std::unique_ptr<tui::HelpFile> file = tui::HelpFile::open(path.empty() ? kHelpFileName : path);
  if (!file->ok()) {
    file.reset();
    tui::messageBox("Could not open help file.", tui::mfError | tui::mfOKButton);
  } else {
    uint16_t context = currentHelpCtx();
    if (context == tui::hcNoContext) context = desktopHelpCtx_;
    const tui::Point deskSize = desktop ? desktop->size : size;
    auto window = std::make_unique<tui::HelpWindow>(std::move(file), context, deskSize);
    window->helpCtx = hcHelpWindow;
    if (validView(window.get())) executeDialog(window.get());
  }
  helpInUse = false;
  // True even after the error box: false means only that help was already in use.
  return true;
}

}  // namespace calvora::shell
