/*
 * Handles a record window's two broadcasts ahead of the browser window's own event handling, and
 * saves and restores the window through the browser window's stored form.
 */
#include "shell/record_window.h"

#include "shell/commands.h"

namespace calvora::shell {

void RecordWindow::handleEvent(tui::Event& event) {
  if (event.what == tui::evBroadcast) {
    if (event.message.command == FindCommand()) {
      clearEvent(event);
      return;
    }
    if (event.message.command == cmReloadRecords) {
      Reload();
      return;  // every record window reloads: the broadcast goes on
    }
  }
  BrowserWindow::handleEvent(event);
}

void StoreRecordWindow(tui::ObjStream& s, const RecordWindow& w) { StoreBrowserWindow(s, w); }

void LoadRecordWindow(tui::ObjStream& s, RecordWindow& w) {
  LoadBrowserWindow(s, w);
  // After a failed read the window gets no new list, and the stream's status tells the caller.
  if (s.ok()) w.SetList(w.NewList());
}

}  // namespace calvora::shell
