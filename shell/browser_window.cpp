#include "shell/browser_window.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "tui/application.h"
#include "tui/button.h"
#include "tui/label.h"
#include "tui/message_box.h"
#include "tui/scroll_bar.h"
#include "tui/stream_views.h"

namespace calvora::shell {

namespace {

constexpr uint8_t kButtonOptions = boAdd | boEdit | boDelete;
// With both the low and the high side growing, a view moves along with the window's edge and keeps
// its own size.
constexpr uint8_t kRightEdge = tui::gfGrowLoX | tui::gfGrowHiX;
constexpr uint8_t kBottomEdge = tui::gfGrowLoY | tui::gfGrowHiY;

int DesktopWidth() {
  tui::Application* app = tui::Application::instance();
  if (app && app->desktop) return app->desktop->size.x;
  return 80;
}

// The list width of construction: the longest line, kept on the desktop.
int FittedListWidth(const RecordHooks* list, int left) {
  // On an 80-column desktop with the window at column 10, a longest line of 90 is cut to 70. A
  // missing list, or a start beyond the right edge, gives 0, which SetUp turns into its smallest
  // width.
  int w = list ? list->LongestText() : 0;
  if (left + w > DesktopWidth()) w = std::max(0, DesktopWidth() - left);
  return w;
}

tui::Button* AddButton(tui::Group& g, const tui::Rect& r, const char* text, uint16_t cmd, uint8_t grow) {
  auto* b = g.add<tui::Button>(r, text, cmd, tui::bfNormal);
  b->growMode = grow;
  return b;
}

}  // namespace

// Six bytes, low byte first: the reference in four, the index in two. An index of -1 is written as
// FFFF, and the signed cast in GetBrowserData brings it back as -1.
void PutBrowserData(uint8_t* rec, const BrowserData& d) {
  put_u32le(rec, d.item_ref);
  put_u16le(rec + 4, static_cast<uint16_t>(d.index));
}

BrowserData GetBrowserData(const uint8_t* rec) {
  return BrowserData{get_u32le(rec), static_cast<int16_t>(get_u16le(rec + 4))};
}

BrowserWindow::BrowserWindow(tui::Rect bounds, std::string title, uint8_t opts,
                             std::unique_ptr<RecordHooks> list, std::string heading)
    : tui::Dialog(bounds, title) {
  // The width is measured while `list` still holds the records. SetUp must run before BuildList,
  // which works from the final size and from search_row.
  int width = FittedListWidth(list.get(), bounds.a.x);
  SetUp(bounds, title, opts, width);
  list_ = std::move(list);
  BuildList(heading);
}

// The list box is destroyed with the base class's subviews, after this body, so its pointer is
// cleared before the records go.
BrowserWindow::~BrowserWindow() {
  if (list_box) list_box->items = nullptr;
  list_.reset();
}

void BrowserWindow::SetUp(tui::Rect& bounds, const std::string& aTitle, uint8_t opts, int width) {
  if (width < 10) width = 11;
  bool buttons = (opts & kButtonOptions) != 0;
  int min_w = width + (buttons ? 18 : 5);
  int min_h = (opts & boHeading) ? 11 : 10;
  bounds.b.x = std::max(bounds.b.x, bounds.a.x + min_w);
  bounds.b.y = std::max(bounds.b.y, bounds.a.y + min_h);
  changeBounds(bounds);
  flags |= tui::wfGrow;
  // A click on an inactive window's line both brings it forward and
  // focuses that line, so that a Del right after removes what was clicked.
  tui::View::options |= tui::ofFirstClick;
  title = aTitle;
  list_width = static_cast<uint8_t>(std::min(width, 255));
  options = opts & static_cast<uint8_t>(~boHeading);
  chosen_item = nullptr;
  chosen_index = -1;
  search_column = search_row = (opts & boHeading) ? 1 : 0;
  int W = size.x, H = size.y;
  if (opts & boAdd) AddButton(*this, {W - 11, 2, W - 2, 4}, " ~A~dd ", cmBrowseAdd, kRightEdge);
  if (opts & boEdit) AddButton(*this, {W - 12, 4, W - 2, 6}, " ~E~dit ", cmBrowseEdit, kRightEdge);
  if (opts & boDelete) AddButton(*this, {W - 14, 6, W - 2, 8}, " ~D~elete ", cmBrowseDelete, kRightEdge);
  AddButton(*this, {1, H - 3, 9, H - 1}, kDesktopOkTitle, tui::cmOK, kBottomEdge);
  AddButton(*this, {10, H - 3, 22, H - 1}, " ~C~ancel ", tui::cmCancel, kBottomEdge);
}

void BrowserWindow::UseDialogOk() {
  for (tui::View* v : subviews()) {
    auto* b = dynamic_cast<tui::Button*>(v);
    if (b && b->command == tui::cmOK) {
      b->title = kDialogOkTitle;
      b->drawView();
    }
  }
}

void BrowserWindow::BuildList(const std::string& heading) {
  // The list starts on row 2, or on row 3 with a heading, whose label then takes row 2.
  int W = size.x, H = size.y, top = search_row + 2;
  auto* bar = add<tui::ScrollBar>(tui::Rect(W - 17, top, W - 16, H - 4));
  bar->growMode = tui::gfGrowLoX | tui::gfGrowHiX | tui::gfGrowHiY;
  list_box = add<BrowserList>(tui::Rect(1, top, W - 17, H - 4), bar);
  list_box->growMode = tui::gfGrowHiX | tui::gfGrowHiY;
  if (!heading.empty()) {
    int w = tui::cstrLen(heading) + 2;
    add<tui::Label>(tui::Rect(1, search_row + 1, 1 + w, search_row + 2), heading, list_box);
  }
  ShowList(0);
  list_box->select();
}

void BrowserWindow::Reload() {
  if (list_) list_->LoadItems();
  // A request still standing after the load is dropped, since the load has just answered it.
  if (list_) list_->TakeReloadRequest();
  // The items may have been replaced, so neither the old pointer nor the old index can be kept.
  chosen_item = nullptr;
  chosen_index = -1;
  ShowList(0);
  drawView();
}

void BrowserWindow::ShowList(int index) {
  if (!list_box) return;
  list_box->newList(list_.get());
  list_box->jumpByLetter = !TypesAhead();
  list_box->focusItemNum(index);
  list_box->drawView();
}

void BrowserWindow::SetList(std::unique_ptr<RecordHooks> new_list) {
  // Assigning list_ destroys the old records, so the box must stop pointing to them first.
  if (list_box) list_box->newList(nullptr);
  list_ = std::move(new_list);
  ShowList(0);
}

// Repeats the arithmetic of SetUp from the stored fields; a change to the numbers there must be
// made here too.
tui::Point BrowserWindow::MinimumSize() const {
  bool buttons = (options & kButtonOptions) != 0;
  int width = list_width < 10 ? 11 : list_width;
  return tui::Point(width + (buttons ? 18 : 5), search_row > 0 ? 11 : 10);
}

void BrowserWindow::sizeLimits(tui::Point& min, tui::Point& max) {
  tui::Dialog::sizeLimits(min, max);
  tui::Point least = MinimumSize();
  min.x = std::max(min.x, least.x);
  min.y = std::max(min.y, least.y);
}

int BrowserWindow::FocusedIndex() const { return list_box ? list_box->focused : 0; }

tui::Point BrowserWindow::EditorOrigin() const { return makeGlobal(tui::Point(1, 1)); }

void BrowserWindow::getData(void* rec) const {
  BrowserData d;
  d.index = chosen_index;
  // The reference is the index plus one, so the first item gives 1 and 0 is left to mean no
  // choice.
  d.item_ref = (chosen_item && chosen_index >= 0) ? static_cast<uint32_t>(chosen_index) + 1 : 0;
  PutBrowserData(static_cast<uint8_t*>(rec), d);
}

void BrowserWindow::setData(const void* rec) {
  BrowserData d = GetBrowserData(static_cast<const uint8_t*>(rec));
  chosen_index = d.index;
  int n = list_ ? list_->count() : 0;
  // The item is looked up by index and the record's reference is not used. With five items, -1 and
  // 5 both give no item.
  chosen_item = (d.index >= 0 && d.index < n) ? list_->items().at(d.index) : nullptr;
  if (d.index > 0 && d.index < n) ShowList(d.index);
}

void BrowserWindow::handleEvent(tui::Event& event) {
  if (event.what == tui::evKeyDown && KeepLetter(event)) return;
  // Only keys and the mouse move the line; a command may close the window.
  bool may_move = (event.what & (tui::evKeyDown | tui::evMouseDown)) != 0 && !search_text.empty();
  int before = FocusedIndex();
  HandleBrowserEvent(event);
  if (may_move && FocusedIndex() != before) {
    search_text.clear();
    drawView();
  }
}

void BrowserWindow::HandleBrowserEvent(tui::Event& event) {
  if (event.what == tui::evCommand) {
    uint16_t cmd = event.message.command;
    int n = list_ ? list_->count() : 0;
    if (cmd == tui::cmOK && n > 0) {
      chosen_index = static_cast<int16_t>(std::clamp(FocusedIndex(), 0, n - 1));
      chosen_item = list_->items().at(chosen_index);
    } else if (cmd == tui::cmOK || cmd == tui::cmCancel || cmd == tui::cmQuit) {
      chosen_item = nullptr;
      chosen_index = -1;
    }
    // A window on the desktop (not run modally) closes on OK and Cancel.
    if ((cmd == tui::cmOK || cmd == tui::cmCancel) && !getState(tui::sfModal) && owner) {
      clearEvent(event);
      putEvent(tui::Event::command(tui::cmClose, this));
      return;
    }
  }
  tui::Dialog::handleEvent(event);
  if (event.what != tui::evCommand) return;
  switch (event.message.command) {
    case cmItemChosen: ChooseItem(); break;
    case cmBrowseAdd: AddItem(); break;
    case cmBrowseEdit: EditFocused(); break;
    case cmBrowseDelete: DeleteFocused(); break;
    default: return;
  }
  clearEvent(event);
}

bool BrowserWindow::TypesAhead() const { return list_ && list_->HasSortKey(); }

// A plain character never presses a button here (buttons take Alt+letter,
// and Space or Enter when focused): it goes to the type-ahead when the list
// has one and is focused, else to the focused view alone (the list box's
// jump to a line), and goes no further.
bool BrowserWindow::KeepLetter(tui::Event& event) {
  uint16_t code = event.keyDown.keyCode;
  uint8_t ch = event.keyDown.charCode();
  bool alt = (event.keyDown.shift & kShiftAlt) != 0;
  bool on_list = current != nullptr && current == list_box;
  if (TypesAhead() && on_list && !alt && (code == kbBack || (ch > 31 && ch != 127))) {
    TypeAhead(code, ch);
    clearEvent(event);
    return true;
  }
  if (alt || ch <= 31 || ch == 127) return false;
  if (ch == ' ' && !on_list) return false;  // Space presses the focused button
  if (on_list) list_box->handleEvent(event);  // a jump to a line; Space chooses
  clearEvent(event);
  return true;
}

// Backspace takes the last character off the search text, any other
// character is added while the text is shorter than the list width; then
// the list focuses where the text lands and the window shows the text.
void BrowserWindow::TypeAhead(uint16_t code, uint8_t ch) {
  if (code == kbBack) {
    if (!search_text.empty()) search_text.pop_back();
  } else if (search_text.size() < list_width) {
    search_text.push_back(static_cast<char>(ch));
  }
  if (list_box && list_->count() > 0) list_box->focusItemNum(list_->TypeAheadIndex(search_text));
  drawView();
}

void BrowserWindow::draw() {
  tui::Dialog::draw();
  if (TypesAhead() && search_column != 0) {
    std::string shown = search_text;
    shown.resize(list_width, ' ');
    writeStr(search_column, search_row, shown, kSearchTextColor);
  }
}

// A window on the desktop (not run modally) edits the chosen item when it
// has an Edit button: OK would close it, which is not what choosing a line
// means there.
void BrowserWindow::ChooseItem() {
  if (options & boChooseMovesOn) {
    selectNext(true);
    selectNext(true);
  } else if (!getState(tui::sfModal) && (options & boEdit)) {
    EditFocused();
  } else {
    // Goes through the queue as an ordinary OK, so the choice is noted in one place, handleEvent.
    putEvent(tui::Event::command(tui::cmOK, this));
  }
}

void BrowserWindow::AddItem() {
  if (!list_) return;
  std::unique_ptr<tui::Object> item = list_->NewItem(EditorOrigin());
  if (item) {
    // The upper limit is the count itself, so an empty list takes its first item at 0. Otherwise
    // the new item goes in front of the focused one: with the focus on 2 it becomes item 2 and the
    // old one item 3.
    int at = std::clamp(FocusedIndex(), 0, list_->count());
    list_->items().atInsert(at, std::move(item));
    ShowList(at);
  }
  ReloadIfAsked();
}

void BrowserWindow::EditFocused() {
  if (!list_ || list_->count() == 0) return;
  int at = std::clamp(FocusedIndex(), 0, list_->count() - 1);
  list_->EditItem(EditorOrigin(), list_->items().at(at));
  // The box draws its texts from the items, so the edited one shows after a redraw.
  if (list_box) list_box->drawView();
  ReloadIfAsked();
}

void BrowserWindow::DeleteFocused() {
  if (!list_ || list_->count() == 0) return;
  int at = std::clamp(FocusedIndex(), 0, list_->count() - 1);
  tui::Object* item = list_->items().at(at);
  if (options & boConfirmDelete) {
    std::string text = "Delete: " + DeletePromptLine(at);
    uint16_t answer = tui::messageBox(text, tui::mfConfirmation | tui::mfYesButton | tui::mfNoButton);
    if (answer != tui::cmYes) return;
  }
  if (chosen_item == item) chosen_item = nullptr;
  list_->RemoveItem(item);  // an item handed back is disposed of here
  list_->items().pack();
  int n = list_->count();
  ShowList(n == 0 ? 0 : std::min(at, n - 1));
  ReloadIfAsked();
}

// The line as the list box shows it (at least the list width), without the
// blanks that pad its columns: a window made wider than its set-up list
// width shows more of a line than that width holds.
std::string BrowserWindow::DeletePromptLine(int index) const {
  int width = list_width;
  if (list_box) width = std::max(width, list_box->size.x - 1);
  std::string line = list_->itemText(index, width);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void BrowserWindow::ReloadIfAsked() {
  if (list_ && list_->TakeReloadRequest()) Reload();
}

// --- stored form ---

void StoreBrowserFields(tui::ObjStream& s, const BrowserWindow& w) {
  s.putU8(w.options);
  // Holds the place of the item reference, which LoadBrowserFields reads and drops; the fields
  // must be written and read in the same order.
  s.putU32(0);
  s.putI16(w.chosen_index);
  s.putU8(w.list_width);
  tui::writeSubView(s, w, w.list_box);
  s.putI16(w.search_column);
  s.putI16(w.search_row);
  s.writeText(w.search_text);
}

void LoadBrowserFields(tui::ObjStream& s, BrowserWindow& w) {
  w.options = s.getU8() & static_cast<uint8_t>(~boHeading);
  w.tui::View::options |= tui::ofFirstClick;  // also for windows stored before
  s.getU32();  // the item reference means nothing once read back
  w.chosen_item = nullptr;
  w.chosen_index = s.getI16();
  w.list_width = s.getU8();
  tui::readSubView(s, w, w.list_box);
  w.search_column = s.getI16();
  w.search_row = s.getI16();
  w.search_text = s.readText();
  if (!s.ok()) return;
  bool sane = w.chosen_index >= -1 && w.search_column >= 0 && w.search_column <= 1 && w.search_row >= 0 &&
              w.search_row <= 1 && w.search_text.size() <= w.list_width;
  if (!sane) s.fail(tui::stError, tui::siBadValue);
  if (w.list_box) w.list_box->newList(nullptr);
}

void StoreBrowserWindow(tui::ObjStream& s, const BrowserWindow& w) {
  tui::storeWindow(s, w);
  StoreBrowserFields(s, w);
}

void LoadBrowserWindow(tui::ObjStream& s, BrowserWindow& w) {
  tui::loadWindow(s, w);
  // The list box is stored as a reference to one of the window's subviews, so those must have
  // loaded first.
  if (s.ok()) LoadBrowserFields(s, w);
}

// --- the sorted variant ---

SearchBrowserWindow::SearchBrowserWindow(tui::Rect bounds, std::string aTitle, uint8_t opts,
                                         std::unique_ptr<SortedRecordList> list, std::string heading)
    : BrowserWindow(bounds, std::move(aTitle), opts, std::move(list), std::move(heading)) {
  search_text.clear();
}

// The cast is unchecked. The constructor accepts a sorted list by type, but SetList takes any
// RecordHooks, so a list handed over there must be a SortedRecordList too.
SortedRecordList* SearchBrowserWindow::sorted() const { return static_cast<SortedRecordList*>(list()); }

void SearchBrowserWindow::AddItem() {
  if (!list()) return;
  std::unique_ptr<tui::Object> item = list()->NewItem(EditorOrigin());
  if (item) {
    // The sort order decides the place, not the focus. A negative result shows the list from its
    // start.
    int at = sorted()->insert(std::move(item));
    ShowList(std::max(at, 0));
  }
  ReloadIfAsked();
}

void SearchBrowserWindow::EditFocused() {
  if (!list() || list()->count() == 0) return;
  int at = std::clamp(FocusedIndex(), 0, list()->count() - 1);
  tui::Object* item = list()->items().at(at);
  list()->EditItem(EditorOrigin(), item);
  // An edit may change what the item is sorted by. This comes before the reload, which may replace
  // the items and leave the pointer useless.
  Resort(item);
  ReloadIfAsked();
}

void SearchBrowserWindow::Resort(tui::Object* item) {
  // Taking the item out hands over its ownership, so it survives until it is inserted again. If it
  // is no longer in the list, nothing is moved; otherwise the focus follows it to its new place.
  std::unique_ptr<tui::Object> taken = list()->items().remove(item);
  if (!taken) return;
  int at = sorted()->insert(std::move(taken));
  ShowList(std::max(at, 0));
}

}  // namespace calvora::shell
