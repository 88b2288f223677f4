#include "tui/stream_views.h"

#include <algorithm>

#include "tui/background.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/collection.h"
#include "tui/desktop.h"
#include "tui/dialog.h"
#include "tui/frame.h"
#include "tui/help_window.h"
#include "tui/history.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/menu_box.h"
#include "tui/param_text.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/scroller.h"
#include "tui/static_text.h"
#include "tui/std_calculator.h"
#include "tui/std_calendar.h"
#include "tui/std_chdir_dialog.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"
#include "tui/std_file_viewer.h"
#include "tui/std_mouse_dialog.h"
#include "tui/std_clock.h"
#include "tui/std_heap_view.h"
#include "tui/status_line.h"
#include "tui/window.h"

namespace calvora::tui {
namespace {

constexpr int kMaxListColumns = 64;
constexpr int kMaxStatusDefs = 64;
constexpr int kMaxStatusItems = 64;
constexpr int kMaxMenuItems = 255;
constexpr int kMaxScrollValue = 1 << 26;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Sets stError/siBadValue unless `good`; returns good.
bool Check(ObjStream& s, bool good) {
  if (!good) s.fail(stError, siBadValue);
  return good;
}

void PutPoint(ObjStream& s, Point p) {
  s.putI16(static_cast<int16_t>(p.x));
  s.putI16(static_cast<int16_t>(p.y));
}

Point GetPoint(ObjStream& s) {
  int x = s.getI16();
  int y = s.getI16();
  return {x, y};
}

bool PointIn(Point p, int lo, int hi) { return InRange(p.x, lo, hi) && InRange(p.y, lo, hi); }

std::string ReadTextAtMost(ObjStream& s, size_t max) {
  std::string t = s.readText();
  Check(s, t.size() <= max);
  return t;
}

void StoreMenuAt(ObjStream& s, const Menu& m, int depth);
std::shared_ptr<Menu> LoadMenuAt(ObjStream& s, int depth);

void StoreItem(ObjStream& s, const MenuItem& it, int depth) {
  s.writeText(it.name);
  s.putU16(it.command);
  s.putU16(it.keyCode);
  s.putU16(it.helpCtx);
  s.writeText(it.param);
  s.putBool(it.disabled);
  s.putBool(it.subMenu != nullptr);
  if (it.subMenu) StoreMenuAt(s, *it.subMenu, depth + 1);
}

void StoreMenuAt(ObjStream& s, const Menu& m, int depth) {
  if (depth > kMaxMenuDepth || m.items.size() > kMaxMenuItems) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(m.items.size()));
  for (const auto& it : m.items) StoreItem(s, it, depth);
  s.putI16(static_cast<int16_t>(m.defaultIndex));
}

MenuItem LoadItem(ObjStream& s, int depth) {
  MenuItem it;
  it.name = s.readText();
  it.command = s.getU16();
  it.keyCode = s.getU16();
  it.helpCtx = s.getU16();
  it.param = s.readText();
  it.disabled = s.getBool();
  if (s.getBool() && s.ok()) it.subMenu = LoadMenuAt(s, depth + 1);
  return it;
}

std::shared_ptr<Menu> LoadMenuAt(ObjStream& s, int depth) {
  if (depth > kMaxMenuDepth) {
    s.fail(stError, siTooDeep);
    return nullptr;
  }
  auto m = std::make_shared<Menu>();
  int n = s.getU8();
  for (int i = 0; i < n && s.ok(); ++i) m->items.push_back(LoadItem(s, depth));
  m->defaultIndex = s.getI16();
  Check(s, m->defaultIndex >= 0 && (m->defaultIndex < n || m->defaultIndex == 0));
  return s.ok() ? m : nullptr;
}

template <class C>
void Add(StreamRegistry& r, uint16_t number, void (*load)(ObjStream&, C&), void (*store)(ObjStream&, const C&)) {
  r.add<View, C>(number, load, store);
}

// A frame is at least its corners; drawing relies on it.
void LoadFrame(ObjStream& s, Frame& f) {
  loadView(s, f);
  Check(s, f.size.x >= 2 && f.size.y >= 2);
}
void StoreFrame(ObjStream& s, const Frame& f) { storeView(s, f); }
void LoadDialog(ObjStream& s, Dialog& d) { loadWindow(s, d); }
void StoreDialog(ObjStream& s, const Dialog& d) { storeWindow(s, d); }

void LoadListBox(ObjStream& s, ListBox& l) {
  loadListViewer(s, l);
  // The list is the program's to give; until then the box shows nothing.
  l.items = nullptr;
  l.range = 0;
  l.focused = 0;
  l.topItem = 0;
}
void StoreListBox(ObjStream& s, const ListBox& l) { storeListViewer(s, l); }

void LoadLabel(ObjStream& s, Label& l) {
  loadStaticText(s, l);
  readPeer(s, l.link);
}
void StoreLabel(ObjStream& s, const Label& l) {
  storeStaticText(s, l);
  writePeer(s, l.link);
}

template <class C>
void LoadClusterKind(ObjStream& s, C& c) { loadCluster(s, c); }
template <class C>
void StoreClusterKind(ObjStream& s, const C& c) { storeCluster(s, c); }

void LoadBackground(ObjStream& s, Background& b) {
  loadView(s, b);
  b.pattern = s.getU8();
}
void StoreBackground(ObjStream& s, const Background& b) {
  storeView(s, b);
  s.putU8(b.pattern);
}

void LoadDesktop(ObjStream& s, Desktop& d) {
  loadGroup(s, d);
  readSubView(s, d, d.background);
  d.tileColumnsFirst = s.getBool();
}
void StoreDesktop(ObjStream& s, const Desktop& d) {
  storeGroup(s, d);
  writeSubView(s, d, d.background);
  s.putBool(d.tileColumnsFirst);
}

template <class M>
void LoadMenuView(ObjStream& s, M& m) {
  loadView(s, m);
  m.menu = loadMenu(s);
  m.current = s.getI16();
  int n = m.menu ? static_cast<int>(m.menu->items.size()) : 0;
  Check(s, InRange(m.current, -1, n - 1));
}
template <class M>
void StoreMenuView(ObjStream& s, const M& m) {
  storeView(s, m);
  if (m.menu) {
    storeMenu(s, *m.menu);
  } else {
    storeMenu(s, Menu{});
  }
  s.putI16(static_cast<int16_t>(m.current));
}

void LoadScroller(ObjStream& s, Scroller& v) {
  loadView(s, v);
  readPeer(s, v.hScrollBar);
  readPeer(s, v.vScrollBar);
  v.delta = GetPoint(s);
  v.limit = GetPoint(s);
  Check(s, PointIn(v.limit, 0, 32767) && InRange(v.delta.x, 0, std::max(v.limit.x - v.size.x, 0)) &&
               InRange(v.delta.y, 0, std::max(v.limit.y - v.size.y, 0)));
}
void StoreScroller(ObjStream& s, const Scroller& v) {
  storeView(s, v);
  writePeer(s, v.hScrollBar);
  writePeer(s, v.vScrollBar);
  PutPoint(s, v.delta);
  PutPoint(s, v.limit);
}

void LoadHistory(ObjStream& s, History& h) {
  loadView(s, h);
  readPeer(s, h.link);
  h.historyId = s.getU8();
}
void StoreHistory(ObjStream& s, const History& h) {
  storeView(s, h);
  writePeer(s, h.link);
  s.putU8(h.historyId);
}

void LoadParamText(ObjStream& s, ParamText& t) {
  loadStaticText(s, t);
  int count = s.getU16();
  std::string bytes = readLongText(s);
  if (!s.ok()) return;
  std::vector<size_t> layout = paramLayout(t.text);
  size_t total = 0;
  for (size_t n : layout) total += n;
  if (!Check(s, count == static_cast<int>(layout.size()) && bytes.size() == total)) return;
  t.paramCount = count;
  t.params.assign(bytes.begin(), bytes.end());
}
void StoreParamText(ObjStream& s, const ParamText& t) {
  storeStaticText(s, t);
  s.putU16(static_cast<uint16_t>(t.paramCount));
  writeLongText(s, std::string(t.params.begin(), t.params.end()));
}

void LoadStatusLine(ObjStream& s, StatusLine& l) {
  loadView(s, l);
  loadStatusDefs(s, l);
}
void StoreStatusLine(ObjStream& s, const StatusLine& l) {
  storeView(s, l);
  storeStatusDefs(s, l);
}

}  // namespace

void storeView(ObjStream& s, const View& v) {
  PutPoint(s, v.origin);
  PutPoint(s, v.size);
  PutPoint(s, v.cursor);
  s.putU8(v.growMode);
  s.putU8(v.dragMode);
  s.putU16(v.helpCtx);
  s.putU16(v.state & kStoredState);
  s.putU16(v.options);
  s.putU16(v.eventMask);
}

void loadView(ObjStream& s, View& v) {
  v.origin = GetPoint(s);
  v.size = GetPoint(s);
  v.cursor = GetPoint(s);
  v.growMode = s.getU8();
  v.dragMode = s.getU8();
  v.helpCtx = s.getU16();
  v.state = s.getU16() & kStoredState;
  v.options = s.getU16();
  v.eventMask = s.getU16();
  Check(s, PointIn(v.origin, -kMaxViewCoord, kMaxViewCoord) && PointIn(v.size, 0, kMaxViewCoord) &&
               PointIn(v.cursor, -kMaxViewCoord, kMaxViewCoord));
}

void writeSubView(ObjStream& s, const Group& g, const View* v) {
  int i = v ? g.indexOf(v) : -1;
  s.putU16(static_cast<uint16_t>(i + 1));
}

void storeGroup(ObjStream& s, const Group& g) {
  storeView(s, g);
  const auto& views = g.subviews();
  if (views.size() > kMaxSubViews) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  std::vector<const void*> members(views.begin(), views.end());
  ObjStream::GroupWriteScope scope(s, std::move(members));
  s.putU16(static_cast<uint16_t>(views.size()));
  for (const View* v : views) s.writeObject<View>(v);
  writeSubView(s, g, g.current);
}

void loadGroup(ObjStream& s, Group& g) {
  loadView(s, g);
  int n = s.getCount(kMaxSubViews, 2);
  {
    ObjStream::GroupReadScope scope(s);
    for (int i = 0; i < n && s.ok(); ++i) {
      auto v = s.readObject<View>();
      if (v) g.insertBefore(std::move(v), nullptr);  // keeps the stored order
    }
    if (!s.ok()) return;
    std::vector<void*> members(g.subviews().begin(), g.subviews().end());
    scope.resolve(members);
  }
  View* cur = nullptr;
  readSubView(s, g, cur);
  if (s.ok()) g.setCurrent(cur);
}

void storeWindow(ObjStream& s, const Window& w) {
  storeGroup(s, w);
  s.putU8(w.flags);
  PutPoint(s, w.zoomRect.a);
  PutPoint(s, w.zoomRect.b);
  s.putI16(w.number);
  s.putI16(w.palette);
  s.writeText(w.title);
  writeSubView(s, w, w.frame);
}

void loadWindow(ObjStream& s, Window& w) {
  loadGroup(s, w);
  w.flags = s.getU8();
  w.zoomRect.a = GetPoint(s);
  w.zoomRect.b = GetPoint(s);
  w.number = s.getI16();
  w.palette = s.getI16();
  w.title = s.readText();
  readSubView(s, w, w.frame);
  Check(s, PointIn(w.zoomRect.a, -kMaxViewCoord, kMaxViewCoord) &&
               PointIn(w.zoomRect.b, -kMaxViewCoord, kMaxViewCoord) &&
               InRange(w.palette, wpBlueWindow, wpGrayWindow));
}

void storeScrollBar(ObjStream& s, const ScrollBar& b) {
  storeView(s, b);
  for (int v : {b.value, b.minVal, b.maxVal, b.pgStep, b.arStep}) s.putI32(v);
  for (uint8_t c : b.chars) s.putU8(c);
  s.putBool(b.keyboard);
}

void loadScrollBar(ObjStream& s, ScrollBar& b) {
  loadView(s, b);
  b.value = s.getI32();
  b.minVal = s.getI32();
  b.maxVal = s.getI32();
  b.pgStep = s.getI32();
  b.arStep = s.getI32();
  for (uint8_t& c : b.chars) c = s.getU8();
  b.keyboard = s.getBool();
  // Bounded, so that value +- step cannot overflow.
  bool bounded = InRange(b.minVal, -kMaxScrollValue, kMaxScrollValue) &&
                 InRange(b.maxVal, -kMaxScrollValue, kMaxScrollValue) &&
                 InRange(b.pgStep, 0, kMaxScrollValue) && InRange(b.arStep, 0, kMaxScrollValue);
  Check(s, bounded && b.minVal <= b.maxVal && InRange(b.value, b.minVal, b.maxVal));
}

void storeListViewer(ObjStream& s, const ListViewer& l) {
  storeView(s, l);
  writePeer(s, l.hScrollBar);
  writePeer(s, l.vScrollBar);
  s.putI16(static_cast<int16_t>(l.numCols));
  s.putI32(l.topItem);
  s.putI32(l.focused);
  s.putI32(l.range);
}

void loadListViewer(ObjStream& s, ListViewer& l) {
  loadView(s, l);
  readPeer(s, l.hScrollBar);
  readPeer(s, l.vScrollBar);
  l.numCols = s.getI16();
  l.topItem = s.getI32();
  l.focused = s.getI32();
  l.range = s.getI32();
  Check(s, InRange(l.numCols, 1, kMaxListColumns) && InRange(l.range, 0, kMaxCollectionSize) &&
               InRange(l.topItem, 0, std::max(l.range - 1, 0)) &&
               InRange(l.focused, 0, std::max(l.range - 1, 0)));
}

std::string readLongText(ObjStream& s) {
  size_t n = s.getU16();
  auto bytes = s.bytes().readBytes(n);
  return std::string(bytes.begin(), bytes.end());
}

void writeLongText(ObjStream& s, const std::string& text) {
  if (text.size() > 65535) {
    s.fail(stWriteError, siTextTooLong);
    return;
  }
  s.putU16(static_cast<uint16_t>(text.size()));
  s.bytes().write(text.data(), text.size());
}

void storeStaticText(ObjStream& s, const StaticText& t) {
  storeView(s, t);
  writeLongText(s, t.text);
}

void loadStaticText(ObjStream& s, StaticText& t) {
  loadView(s, t);
  t.text = readLongText(s);
}

void storeCluster(ObjStream& s, const Cluster& c) {
  storeView(s, c);
  s.putU16(c.value);
  s.putI16(static_cast<int16_t>(c.sel));
  if (c.strings.size() > kMaxClusterItems) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(c.strings.size()));
  for (const auto& t : c.strings) s.writeText(t);
}

void loadCluster(ObjStream& s, Cluster& c) {
  loadView(s, c);
  c.value = s.getU16();
  c.sel = s.getI16();
  int n = s.getU8();
  if (!Check(s, n <= kMaxClusterItems)) return;
  c.strings.clear();
  for (int i = 0; i < n && s.ok(); ++i) c.strings.push_back(s.readText());
  Check(s, InRange(c.sel, 0, std::max(n - 1, 0)));
}

void storeInputLine(ObjStream& s, const InputLine& l) {
  storeView(s, l);
  s.putU8(static_cast<uint8_t>(std::clamp(l.maxLen, 0, 255)));
  s.writeText(l.data);
  for (int v : {l.curPos, l.firstPos, l.selStart, l.selEnd}) s.putI16(static_cast<int16_t>(v));
}

void loadInputLine(ObjStream& s, InputLine& l) {
  loadView(s, l);
  l.maxLen = s.getU8();
  l.data = ReadTextAtMost(s, static_cast<size_t>(l.maxLen));
  l.curPos = s.getI16();
  l.firstPos = s.getI16();
  l.selStart = s.getI16();
  l.selEnd = s.getI16();
  int n = static_cast<int>(l.data.size());
  Check(s, InRange(l.curPos, 0, n) && InRange(l.firstPos, 0, n) && InRange(l.selStart, 0, n) &&
               InRange(l.selEnd, l.selStart, n));
}

void storeButton(ObjStream& s, const Button& b) {
  storeView(s, b);
  s.writeText(b.title);
  s.putU16(b.command);
  s.putU8(b.flags);
  s.putBool(b.amDefault);
}

void loadButton(ObjStream& s, Button& b) {
  loadView(s, b);
  b.title = s.readText();
  b.command = s.getU16();
  b.flags = s.getU8();
  b.amDefault = s.getBool();
}

void storeMenu(ObjStream& s, const Menu& m) { StoreMenuAt(s, m, 0); }
std::shared_ptr<Menu> loadMenu(ObjStream& s) { return LoadMenuAt(s, 0); }

void storeStatusDefs(ObjStream& s, const StatusLine& l) {
  if (l.defs.size() > kMaxStatusDefs) {
    s.fail(stWriteError, siBadCount);
    return;
  }
  s.putU8(static_cast<uint8_t>(l.defs.size()));
  for (const auto& d : l.defs) {
    s.putU16(d.min);
    s.putU16(d.max);
    if (d.items.size() > kMaxStatusItems) {
      s.fail(stWriteError, siBadCount);
      return;
    }
    s.putU8(static_cast<uint8_t>(d.items.size()));
    for (const auto& it : d.items) {
      s.writeText(it.text);
      s.putU16(it.keyCode);
      s.putU16(it.command);
    }
  }
}

void loadStatusDefs(ObjStream& s, StatusLine& l) {
  int n = s.getU8();
  if (!Check(s, n <= kMaxStatusDefs)) return;
  l.defs.clear();
  for (int i = 0; i < n && s.ok(); ++i) {
    StatusDef d;
    d.min = s.getU16();
    d.max = s.getU16();
    int k = s.getU8();
    if (!Check(s, k <= kMaxStatusItems)) return;
    for (int j = 0; j < k && s.ok(); ++j) {
      StatusItem it;
      it.text = s.readText();
      it.keyCode = s.getU16();
      it.command = s.getU16();
      d.items.push_back(std::move(it));
    }
    l.defs.push_back(std::move(d));
  }
}

void RegisterFrameworkKinds(StreamRegistry& r) {
  RegisterCollectionKinds(r);
  Add<View>(r, kViewKind, loadView, storeView);
  Add<Frame>(r, kFrameKind, LoadFrame, StoreFrame);
  Add<ScrollBar>(r, kScrollBarKind, loadScrollBar, storeScrollBar);
  Add<Scroller>(r, kScrollerKind, LoadScroller, StoreScroller);
  Add<Group>(r, kGroupKind, loadGroup, storeGroup);
  Add<Window>(r, kWindowKind, loadWindow, storeWindow);
  Add<Dialog>(r, kDialogKind, LoadDialog, StoreDialog);
  Add<InputLine>(r, kInputLineKind, loadInputLine, storeInputLine);
  Add<Button>(r, kButtonKind, loadButton, storeButton);
  Add<RadioButtons>(r, kRadioButtonsKind, LoadClusterKind<RadioButtons>,
                    StoreClusterKind<RadioButtons>);
  Add<CheckBoxes>(r, kCheckBoxesKind, LoadClusterKind<CheckBoxes>,
                  StoreClusterKind<CheckBoxes>);
  Add<ListBox>(r, kListBoxKind, LoadListBox, StoreListBox);
  Add<StaticText>(r, kStaticTextKind, loadStaticText, storeStaticText);
  Add<Label>(r, kLabelKind, LoadLabel, StoreLabel);
  Add<History>(r, kHistoryKind, LoadHistory, StoreHistory);
  Add<ParamText>(r, kParamTextKind, LoadParamText, StoreParamText);
  Add<Background>(r, kBackgroundKind, LoadBackground, StoreBackground);
  Add<Desktop>(r, kDesktopKind, LoadDesktop, StoreDesktop);
  Add<MenuBar>(r, kMenuBarKind, LoadMenuView<MenuBar>, StoreMenuView<MenuBar>);
  Add<MenuBox>(r, kMenuBoxKind, LoadMenuView<MenuBox>, StoreMenuView<MenuBox>);
  Add<StatusLine>(r, kStatusLineKind, LoadStatusLine, StoreStatusLine);
  RegisterHelpKinds(r);
  RegisterClockKind(r);
  RegisterHeapKind(r);
  RegisterCalendarKinds(r);
  RegisterCalculatorKinds(r);
  RegisterFileViewerKinds(r);
  RegisterMouseDialogKinds(r);
  RegisterColorDialogKinds(r);
  RegisterFileDialogKinds(r);
  RegisterChDirDialogKinds(r);
}

}  // namespace calvora::tui
