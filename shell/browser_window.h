// The window of every record kind: a dialog holding a one-column list of
// one-line texts with Add, Edit and Delete buttons (each by option) and OK
// and Cancel. The window owns its record list; the list's hooks do the
// table work, the window decides when each hook is called. It can be moved
// and resized (not below its set-up size); on the desktop, OK and Cancel
// close it and choosing a line (Enter, double click) edits it when it has
// an Edit button.
//
// Geometry of set-up (cells, W x H the window after adjustment):
//   list width below 10 -> 11 (10 and more unchanged);
//   width at least list width + 18 with any of Add/Edit/Delete, else + 5;
//   height at least 11 with boHeading, else 10 (right/bottom edges move);
//   Add    " ~A~dd "    x W-11..W-2, y 2..4   (follows the right edge)
//   Edit   " ~E~dit "   x W-12..W-2, y 4..6
//   Delete " ~D~elete " x W-14..W-2, y 6..8
//   OK     " O~k~ "     x 1..9,      y H-3..H-1 (follows the bottom edge;
//                                   Alt+K: Alt+O opens the Options menu)
//   Cancel " ~C~ancel " x 10..22,    y H-3..H-1
//   scroll bar x W-17, list box x 1..W-17, both y search row+2..H-4;
//   heading label at (1, search row+1), as wide as the text + 2.
//
// Data record (6 bytes, get-data / set-data):
//   offset size meaning
//   0      4    chosen item reference: 1 + its position when recorded, 0 none
//   4      2    chosen index, i16 LE, -1 for none
//
// Stored form (kind 202), after the dialog's:
//   offset size meaning
//   0      1    options (boHeading never set)
//   1      4    chosen item reference, written as zeros (it means nothing
//               when read back, and zeros keep the resource file
//               reproducible)
//   5      2    chosen index, i16 LE
//   7      1    list width
//   8      2    list box, a sub-view reference (1-based, 0 none)
//   10     2    search column, i16 LE (1 with a heading line, else 0)
//   12     2    search row, i16 LE
//   14     1+n  search text (length byte and bytes)
// The list is never stored: a loaded window has none until its kind gives
// it one (SetList), and Reload fills it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "shell/browser_list.h"
#include "shell/record_list.h"
#include "tui/dialog.h"
#include "tui/objstream.h"

namespace calvora::shell {

inline constexpr size_t kBrowserDataSize = 6;
// OK of a window on the desktop takes Alt+K: the menu titles' letters
// (Alt+O opens Options) are never a desktop window's buttons'. Run modally
// (a pick field's browser), where the menus cannot open, it is Alt+O as in
// every dialog.
inline constexpr const char* kDesktopOkTitle = " O~k~ ";
inline constexpr const char* kDialogOkTitle = " ~O~k ";
// Palette entry of the window used for the type-ahead text.
inline constexpr uint8_t kSearchTextColor = 28;

// The 6-byte data record in memory.
struct BrowserData {
  uint32_t item_ref = 0;  // 1 + position, 0 none
  int16_t index = -1;
};
void PutBrowserData(uint8_t* rec, const BrowserData& d);
BrowserData GetBrowserData(const uint8_t* rec);

class BrowserWindow : public tui::Dialog {
 public:
  BrowserWindow() = default;  // for loading
  // `bounds` is widened as set-up says; the window takes `list` (may be
  // nullptr: a list comes later through SetList).
  BrowserWindow(tui::Rect bounds, std::string title, uint8_t options, std::unique_ptr<RecordHooks> list,
                std::string heading);
  ~BrowserWindow() override;
  const char* kind() const override { return "BrowserWindow"; }

  // Frame, fields and buttons for `bounds` (adjusted in place, OUT).
  virtual void SetUp(tui::Rect& bounds, const std::string& title, uint8_t opts, int width);
  // LoadItems, nothing chosen, the list shown from item 0, redraw.
  virtual void Reload();
  // Hands the list box the window's list, focused on `index`.
  void ShowList(int index);
  // Gives the window a list (the old one is destroyed) and shows it.
  void SetList(std::unique_ptr<RecordHooks> new_list);
  RecordHooks* list() const { return list_.get(); }
  // The OK button becomes " ~O~k " (a browser that is only run modally).
  void UseDialogOk();
  // The list box's focused index (0 when there is no list box).
  int FocusedIndex() const;

  // Plain characters first (KeepLetter), then the window's handling; a
  // move to another line empties the search text.
  void handleEvent(tui::Event& event) override;
  // The dialog, then (with type-ahead and a heading line) the search text
  // padded to the list width at the search column and row, in palette
  // entry 28.
  void draw() override;
  // The list has a sort key: printable keys on the list are type-ahead.
  bool TypesAhead() const;
  // Resizable, never below the size set-up gives.
  void sizeLimits(tui::Point& min, tui::Point& max) override;
  tui::Point MinimumSize() const;
  size_t dataSize() const override { return kBrowserDataSize; }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  // The window's point (1, 1) in screen coordinates: where editors open.
  tui::Point EditorOrigin() const;

  // Fields (public for the stored form).
  uint8_t options = 0;
  tui::Object* chosen_item = nullptr;
  int16_t chosen_index = -1;
  uint8_t list_width = 0;
  BrowserList* list_box = nullptr;  // one of the sub-views
  int16_t search_column = 0;
  int16_t search_row = 0;
  std::string search_text;

 protected:
  // The steps of the window's own commands.
  void ChooseItem();
  virtual void AddItem();
  virtual void EditFocused();
  void DeleteFocused();
  // The item's text for the "Delete: %s" question.
  std::string DeletePromptLine(int index) const;
  // After a hook: a list that asked for it is read again.
  void ReloadIfAsked();
  // Builds the scroll bar, list box and heading label (construction 3-5).
  void BuildList(const std::string& heading);
  // The browser's own handling of an event (data record, commands).
  void HandleBrowserEvent(tui::Event& event);
  // True when a plain character was dealt with here (then it is cleared).
  bool KeepLetter(tui::Event& event);
  void TypeAhead(uint16_t code, uint8_t ch);

 private:
  std::unique_ptr<RecordHooks> list_;
};

// The window over a sorted list: type-ahead searches with the sorted
// collection's own search, and adding or editing keeps the list in order.
// Not stored in streams.
class SearchBrowserWindow : public BrowserWindow {
 public:
  SearchBrowserWindow(tui::Rect bounds, std::string title, uint8_t options,
                      std::unique_ptr<SortedRecordList> list, std::string heading);
  const char* kind() const override { return "SearchBrowserWindow"; }

 protected:
  void AddItem() override;
  void EditFocused() override;

 private:
  SortedRecordList* sorted() const;
  // Takes the item out and in again so the order holds; focuses it.
  void Resort(tui::Object* item);
};

void StoreBrowserWindow(tui::ObjStream& s, const BrowserWindow& w);
void LoadBrowserWindow(tui::ObjStream& s, BrowserWindow& w);
// The browser fields alone (after a dialog's stored form): pick fields write
// their browser inline.
void StoreBrowserFields(tui::ObjStream& s, const BrowserWindow& w);
void LoadBrowserFields(tui::ObjStream& s, BrowserWindow& w);

}  // namespace calvora::shell
