/*
 * Shows one item of a record list in an input line and lets a modal browser window change it. The
 * browser owns the list, and the field keeps only a raw pointer to it for texts and counts. The
 * constructor measures the list first, since the width of both field and browser depends on it,
 * and then hands it over. A field read from a stream has a browser but no list until AttachList
 * gives it one.
 */
#include "shell/pick_list.h"

#include <algorithm>

#include "platform/bytes.h"
#include "shell/commands.h"
#include "platform/terminal/key_codes.h"
#include "tui/application.h"
#include "tui/objstream.h"

namespace calvora::shell {

namespace {

// One axis of the fitting: a box of `len` cells from `start` kept within
// 0..limit-1; wider than the limit it covers 0..limit.
void FitAxis(int& start, int& end, int len, int limit) {
  // With start 70, len 23 and limit 80 the end would be 93, so the box moves left to 57..80. A box
  // ending exactly at the limit is left where it is, because `end` is exclusive.
  start = std::max(start, 0);
  end = start + len;
  if (end - 1 >= limit) {
    if (len > limit) {
      start = 0;
      end = limit;
    } else {
      start = limit - len;
      end = limit;
    }
  }
}

// A field can be built before an application has its size; 80 by 25 then stands in.
tui::Point ScreenSize() {
  tui::Application* app = tui::Application::instance();
  if (app && app->size.x > 0) return app->size;
  return tui::Point(80, 25);
}

// The browser's Delete button (rows 6 to 8) and its OK and Cancel (the last
// three rows) meet when it is 10 rows high, the least set-up gives: the
// Delete shadow lay over Cancel. One row more keeps them apart; the box
// moves up when it would leave the screen.
void KeepButtonsApart(BrowserWindow& browser, tui::Point screen) {
  constexpr int kApart = 11;
  if (!(browser.options & boDelete) || browser.size.y >= kApart) return;
  tui::Rect r = browser.getBounds();
  r.b.y = r.a.y + kApart;
  // On 25 rows the lowest permitted end is 23. A box of 10 rows from 13 to 23 grows to 24, so it
  // moves up by one to 12..23. The move never exceeds the top coordinate, so the box does not rise
  // above row 0.
  if (r.b.y > screen.y - 2 && r.a.y > 0) {
    int up = std::min(r.a.y, r.b.y - (screen.y - 2));
    r.a.y -= up;
    r.b.y -= up;
  }
  browser.changeBounds(r);
}

}  // namespace

tui::Rect PickList::BrowserBox(tui::Point position, tui::Point offset, int rows, int w, tui::Point screen) {
  tui::Point c(2 * position.x + offset.x, 2 * position.y + offset.y);
  tui::Rect r;
  r.a = c;
  FitAxis(r.a.x, r.b.x, w + 13, screen.x);
  FitAxis(r.a.y, r.b.y, rows - 1, screen.y - 2);
  return r;
}

PickList::PickList(tui::Point position, tui::Point offset, int rows, std::string title, uint8_t opts,
                   std::unique_ptr<RecordHooks> new_list, std::string heading, bool is_sorted)
    : tui::InputLine(tui::Rect(position.x, position.y, 0, position.y + 1), 0) {
  // The cap keeps w within the one-byte `width`; maxLen then reaches 252 at most.
  int w = std::min(new_list ? new_list->LongestText() : 0, 250);
  setBounds(tui::Rect(position.x, position.y, position.x + w + 4, position.y + 1));
  maxLen = w + 2;
  width = static_cast<uint8_t>(w);
  chosen_index = 0;
  // Only a sorted list can have the searching browser.
  sorted = is_sorted && dynamic_cast<SortedRecordList*>(new_list.get()) != nullptr;
  tui::Rect box = BrowserBox(position, offset, rows, w, ScreenSize());
  // The pointer is taken before either branch moves the list out of new_list, which is empty
  // afterwards.
  list_ = new_list.get();
  if (sorted) {
    // `sorted` is true only when the dynamic_cast above succeeded, so this cast names the list's
    // real type.
    std::unique_ptr<SortedRecordList> s(static_cast<SortedRecordList*>(new_list.release()));
    browser_ = std::make_unique<SearchBrowserWindow>(box, title, opts, std::move(s), heading);
  } else {
    browser_ = std::make_unique<BrowserWindow>(box, title, opts, std::move(new_list), heading);
  }
  browser_->UseDialogOk();
  // This runs once the browser has its final set of buttons and the height set-up gave it, since
  // it measures that height.
  KeepButtonsApart(*browser_, ScreenSize());
  if (list_ && list_->count() > 0) ShowItem(0);
}

PickList::~PickList() = default;

// An index outside the list, or a missing list, blanks the text; chosen_index is left to the
// caller.
void PickList::ShowItem(int index) {
  if (list_ && index >= 0 && index < list_->count()) {
    setText(list_->itemText(index, width));
  } else {
    setText("");
  }
}

bool PickList::OpensBrowser(const tui::Event& event) const {
  if (event.what == tui::evMouseDown) {
    // A double click opens the browser only when the field already has the focus. Other clicks go
    // on to the input line.
    return event.mouse.doubleClick && getState(tui::sfSelected) && getState(tui::sfFocused);
  }
  if (event.what != tui::evKeyDown) return false;
  uint16_t k = event.keyDown.keyCode;
  return k == kbLeft || k == kbRight || k == kbIns || k == kbCtrlF2;
}

void PickList::handleEvent(tui::Event& event) {
  if (OpensBrowser(event)) {
    OpenBrowser();
    clearEvent(event);
    return;
  }
  if (event.what == tui::evKeyDown) {
    // The key is rewritten in the event itself, so the input line and whatever sees the event
    // after it get Tab or Shift+Tab.
    uint16_t& k = event.keyDown.keyCode;
    if (k == kbEnter || k == kbDown) {
      k = kbTab;
      event.keyDown.shift = 0;
    } else if (k == kbUp) {
      k = kbShiftTab;
    }
  }
  tui::InputLine::handleEvent(event);
}

uint16_t PickList::OpenBrowser() {
  tui::Application* app = tui::Application::instance();
  if (!browser_ || !app) return tui::cmCancel;
  if (chosen_index != -1) {
    uint8_t rec[kBrowserDataSize];
    // The browser's record takes the position counted from 1 and the index counted from 0: item 2
    // is passed as 3 and 2. With nothing chosen the browser stays where it was.
    PutBrowserData(rec, BrowserData{static_cast<uint32_t>(chosen_index + 1), chosen_index});
    browser_->setData(rec);
  }
  uint16_t result = app->executeDialog(browser_.get());
  if (result == tui::cmOK) {
    chosen_index = browser_->chosen_index;
    ShowItem(chosen_index);
    selectAll(true);
  }
  drawView();
  return result;
}

void PickList::AttachList(std::unique_ptr<RecordHooks> new_list) {
  list_ = new_list.get();
  if (!browser_) browser_ = std::make_unique<BrowserWindow>();
  browser_->SetList(std::move(new_list));
  chosen_index = 0;
  ShowItem(0);
}

void PickList::setData(const void* rec) {
  int index = static_cast<int16_t>(get_u16le(static_cast<const uint8_t*>(rec)));
  int n = list_ ? list_->count() : 0;
  // In a list of three both -1 and 9 become 2. An empty list turns 0 into -1, and the field shows
  // nothing.
  if (index == -1 || index >= n) index = n - 1;
  chosen_index = static_cast<int16_t>(index);
  ShowItem(index);
}

// A text typed before anything was chosen picks the first item that starts
// with it (-1 when none does).
void PickList::getData(void* rec) const {
  int index = chosen_index;
  // Index 0 is also the state of an untouched field, so it is checked against the text just as -1
  // is. An index above 0 counts as a real choice, and the text is then ignored.
  if ((index == 0 || index == -1) && !data.empty()) {
    index = -1;
    int n = list_ ? list_->count() : 0;
    for (int i = 0; i < n && index < 0; ++i) {
      if (list_->itemText(i, 255).substr(0, data.size()) == data) index = i;
    }
  }
  put_u16le(static_cast<uint8_t*>(rec), static_cast<uint16_t>(index));
}

void StorePickList(tui::ObjStream& s, const PickList& p) {
  tui::storeInputLine(s, p);
  s.putBool(p.sorted);
  // A field without a browser writes an empty one, so the stored form has the same parts in either
  // case.
  BrowserWindow empty;
  const BrowserWindow& b = p.browser_ ? *p.browser_ : empty;
  tui::storeWindow(s, b);
  StoreBrowserFields(s, b);
  s.putU8(p.width);
}

void LoadPickList(tui::ObjStream& s, PickList& p) {
  tui::loadInputLine(s, p);
  p.sorted = s.getBool();
  p.browser_ = std::make_unique<BrowserWindow>();
  // The reads follow the order of StorePickList exactly. After a failed read the browser parts are
  // skipped.
  if (s.ok()) tui::loadWindow(s, *p.browser_);
  if (s.ok()) LoadBrowserFields(s, *p.browser_);
  p.width = s.getU8();
  p.chosen_index = 0;
  p.list_ = nullptr;
}

}  // namespace calvora::shell
