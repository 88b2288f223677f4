// The rules every stored form of a view follows, the helpers they share, and
// the registration of every framework kind.
//
// Each kind's stored form is its base kind's, then its own fields, in the
// order its class's header gives ("Stored form:" beside the class, whose
// .cpp holds the loader, the writer and the registration). Numbers are
// little-endian; "peer" is a 16-bit reference to a sibling in the group
// being read, "sub-view" a 16-bit reference to one of the group's own
// sub-views, both 1-based with 0 for none; "text" a length byte and bytes,
// "long text" a 16-bit length and bytes.
//
// A loaded view is checked: coordinates within kMaxViewCoord, indexes within
// their lists, texts within their fields; anything else is stError/siBadValue.
#pragma once
#include <cstdint>
#include <memory>

#include "tui/commands.h"
#include "tui/group.h"
#include "tui/menu.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/view.h"

namespace calvora::tui {

class Window;
class ScrollBar;
class ListViewer;
class StaticText;
class Cluster;
class InputLine;
class Button;
class Label;
class Background;
class Desktop;
class MenuView;
class StatusLine;

inline constexpr int kMaxViewCoord = 1024;
inline constexpr int kMaxSubViews = 1024;
inline constexpr int kMaxMenuDepth = 8;
inline constexpr int kMaxClusterItems = 32;
// State bits worth keeping; focus, selection and exposure come from where
// the view is inserted.
inline constexpr uint16_t kStoredState = sfVisible | sfCursorVis | sfCursorIns | sfShadow | sfDisabled;

// Registers every framework kind in registry: the core views, the
// collections, and the ready-made views (help, clock, free memory, calendar,
// calculator, file viewer, mouse, colour, file and change-directory
// dialogs).
void RegisterFrameworkKinds(StreamRegistry& registry = StreamRegistry::global());

// The stored form of each base kind, for kinds that extend it.
void storeView(ObjStream& s, const View& v);
void loadView(ObjStream& s, View& v);
void storeGroup(ObjStream& s, const Group& g);
void loadGroup(ObjStream& s, Group& g);
void storeWindow(ObjStream& s, const Window& w);
void loadWindow(ObjStream& s, Window& w);
void storeScrollBar(ObjStream& s, const ScrollBar& b);
void loadScrollBar(ObjStream& s, ScrollBar& b);
void storeListViewer(ObjStream& s, const ListViewer& l);
void loadListViewer(ObjStream& s, ListViewer& l);
void storeStaticText(ObjStream& s, const StaticText& t);
void loadStaticText(ObjStream& s, StaticText& t);
void storeCluster(ObjStream& s, const Cluster& c);
void loadCluster(ObjStream& s, Cluster& c);
void storeInputLine(ObjStream& s, const InputLine& l);
void loadInputLine(ObjStream& s, InputLine& l);
void storeButton(ObjStream& s, const Button& b);
void loadButton(ObjStream& s, Button& b);
void storeMenu(ObjStream& s, const Menu& m);
std::shared_ptr<Menu> loadMenu(ObjStream& s);
void storeStatusDefs(ObjStream& s, const StatusLine& l);
void loadStatusDefs(ObjStream& s, StatusLine& l);

// A peer reference: resolved when the group being read is complete; the
// member must be a T (else stError/siWrongKind).
template <class T>
void readPeer(ObjStream& s, T*& field) {
  field = nullptr;
  s.readPeer([&s, &field](void* p) {
    field = dynamic_cast<T*>(static_cast<View*>(p));
    if (field == nullptr) s.fail(stError, siWrongKind);
  });
}
inline void writePeer(ObjStream& s, const View* v) { s.writePeer(v); }

// A reference to a sub-view of a group that is already complete (fields a
// kind stores after its group part): 1-based position, 0 for none.
void writeSubView(ObjStream& s, const Group& g, const View* v);
template <class T>
void readSubView(ObjStream& s, Group& g, T*& field) {
  field = nullptr;
  int i = s.getU16();
  if (!s.ok() || i == 0) return;
  View* v = g.at(i - 1);
  field = dynamic_cast<T*>(v);
  if (v == nullptr)
    s.fail(stError, siBadReference);
  else if (field == nullptr)
    s.fail(stError, siWrongKind);
}

// MenuView's form (MenuBar, MenuBox), and a menu's.
void storeMenuView(ObjStream& s, const MenuView& m);
void loadMenuView(ObjStream& s, MenuView& m);

// Checks for loaders: stError/siBadValue unless `good` (returns good).
bool checkStored(ObjStream& s, bool good);
bool inRange(int v, int lo, int hi);
bool pointIn(Point p, int lo, int hi);  // both coordinates in [lo, hi]
void putPoint(ObjStream& s, Point p);   // 2 x i16
Point getPoint(ObjStream& s);
// A text of at most max bytes (else stError/siBadValue).
std::string readTextAtMost(ObjStream& s, size_t max);

// Long text: 16-bit length, then the bytes (longer than 65535 is refused).
std::string readLongText(ObjStream& s);
void writeLongText(ObjStream& s, const std::string& text);

}  // namespace calvora::tui
