/*
 * Enters the shell's lists and views in a stream registry, tying each kind number to a load and a
 * store function that must agree on the fields and their order.
 */
#include "shell/shell_streams.h"

#include "shell/browser_list.h"
#include "shell/browser_window.h"
#include "shell/date_time_lines.h"
#include "shell/pick_list.h"
#include "shell/record_list.h"
#include "tui/objstream.h"

namespace calvora::shell {

void RegisterShellStreams(tui::StreamRegistry& r) {
  r.add<tui::Object, RecordList>(
      kRecordListKind, "RecordList", [](tui::ObjStream& s, RecordList& c) { c.load(s); },
      [](tui::ObjStream& s, const RecordList& c) { c.store(s); });
  r.add<tui::Object, SortedRecordList>(
      kSortedRecordListKind, "SortedRecordList",
      [](tui::ObjStream& s, SortedRecordList& c) { c.LoadInStreamOrder(s); },
      [](tui::ObjStream& s, const SortedRecordList& c) { c.store(s); });
  r.add<tui::View, BrowserWindow>(kBrowserWindowKind, "BrowserWindow", LoadBrowserWindow, StoreBrowserWindow);
  r.add<tui::View, BrowserList>(
      kBrowserListKind, "BrowserList",
      [](tui::ObjStream& s, BrowserList& l) {
        // The stored fields are read in full, so the stream stays aligned for the next object. Any
        // position among them is then dropped, since no list is attached yet: a stored focus of 12
        // would point at nothing and becomes 0.
        tui::loadListViewer(s, l);
        l.items = nullptr;  // the window hands it its list
        l.range = l.focused = l.topItem = 0;
      },
      [](tui::ObjStream& s, const BrowserList& l) { tui::storeListViewer(s, l); });
  r.add<tui::View, PickList>(kPickListKind, "PickList", LoadPickList, StorePickList);
  // Time and date lines store just what a plain input line does, so the kind number alone tells a
  // reader which class to build.
  r.add<tui::View, TimeInputLine>(
      kTimeInputLineKind, "TimeInputLine",
      [](tui::ObjStream& s, TimeInputLine& l) { tui::loadInputLine(s, l); },
      [](tui::ObjStream& s, const TimeInputLine& l) { tui::storeInputLine(s, l); });
  r.add<tui::View, DateInputLine>(
      kDateInputLineKind, "DateInputLine",
      [](tui::ObjStream& s, DateInputLine& l) { tui::loadInputLine(s, l); },
      [](tui::ObjStream& s, const DateInputLine& l) { tui::storeInputLine(s, l); });
}

}  // namespace calvora::shell
