// A one-line field that shows one item of a record list (a project) and
// opens a browser window over the list to choose another: Left, Right,
// Insert, Ctrl+F2 or a double click open it. Enter and Down move to the
// next field (as Tab), Up to the previous one (as Shift+Tab).
//
// With w the longest ItemText of the list: the field covers w + 4 columns
// and holds w + 2 characters. The browser's corner is 2 * position + offset
// (the field is not yet in its dialog when it is worked out); a box of
// w + 13 columns and rows - 1 lines there is fitted to the screen (the
// height less 2), then set-up may enlarge it.
//
// Data record (2 bytes): the chosen index, i16 LE (-1 for none).
//
// Stored form (kind 204), after the input line's:
//   offset size meaning
//   0      1    sorted (0/1)
//   1      ...  the browser window inline: the dialog's stored form, then
//               its browser fields (see browser_window.h)
//   ...    1    width
// On reading, the browser is a plain BrowserWindow, the chosen index 0 and
// there is no list until the owner attaches one (AttachList).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "shell/browser_window.h"
#include "tui/input_line.h"
#include "tui/objstream.h"

namespace calvora::shell {

class PickList : public tui::InputLine {
 public:
  PickList() = default;  // for loading
  // `list` goes to the browser, which owns it. With `sorted` and a
  // SortedRecordList the browser is a SearchBrowserWindow (any other list
  // gets a plain browser and the flag is cleared).
  PickList(tui::Point position, tui::Point offset, int rows, std::string title, uint8_t options,
           std::unique_ptr<RecordHooks> list, std::string heading, bool sorted);
  ~PickList() override;
  const char* kind() const override { return "PickList"; }

  void handleEvent(tui::Event& event) override;
  size_t dataSize() const override { return 2; }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  // Runs the browser modally; on OK the chosen item is shown and kept.
  // Returns the browser's ending command.
  uint16_t OpenBrowser();
  // Gives a loaded field its list (to the browser) and shows item 0.
  void AttachList(std::unique_ptr<RecordHooks> new_list);
  RecordHooks* list() const { return list_; }
  BrowserWindow* browser() const { return browser_.get(); }

  // The rectangle the browser starts from: corner 2 * position + offset,
  // w + 13 by rows - 1, fitted inside `screen` columns by `screen` rows - 2.
  static tui::Rect BrowserBox(tui::Point position, tui::Point offset, int rows, int w, tui::Point screen);

  // Fields (public for the stored form).
  uint8_t width = 0;
  int16_t chosen_index = -1;
  bool sorted = false;

 private:
  friend void LoadPickList(tui::ObjStream& s, PickList& p);
  friend void StorePickList(tui::ObjStream& s, const PickList& p);
  void ShowItem(int index);
  bool OpensBrowser(const tui::Event& event) const;
  std::unique_ptr<BrowserWindow> browser_;
  RecordHooks* list_ = nullptr;
};

void StorePickList(tui::ObjStream& s, const PickList& p);
void LoadPickList(tui::ObjStream& s, PickList& p);

}  // namespace calvora::shell
