// A record kind's window: a browser window that answers its kind's find
// broadcast (clearing it, so the sender learns which window answered) and
// cmReloadRecords (Reload), then handles everything else as a browser
// window. It is stored without its records: loading it reads the browser
// window and gives it a new, empty list of its kind; Reload fills it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "shell/browser_window.h"

namespace calvora::shell {

class RecordWindow : public BrowserWindow {
 public:
  using BrowserWindow::BrowserWindow;
  // The kind's find broadcast (cmFindProjectWindow, ...).
  virtual uint16_t FindCommand() const = 0;
  // A new, empty list of the kind.
  virtual std::unique_ptr<RecordHooks> NewList() const = 0;
  void handleEvent(tui::Event& event) override;
};

// The stored form is the browser window's.
void StoreRecordWindow(tui::ObjStream& s, const RecordWindow& w);
// Reads the browser window, then gives it NewList().
void LoadRecordWindow(tui::ObjStream& s, RecordWindow& w);

}  // namespace calvora::shell
