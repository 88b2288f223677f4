// Stored forms of the framework's views, and their registration.
//
// Each kind's stored form is its base kind's, then its own fields, in the
// order below (numbers little-endian; "peer" is a 16-bit reference to a
// sibling in the group being read, "sub-view" a 16-bit reference to one of
// the group's own sub-views, both 1-based with 0 for none; "text" a length
// byte and bytes, "long text" a 16-bit length and bytes):
//
//   View        origin x, y, size x, y, cursor x, y (6 x i16); growMode u8;
//               dragMode u8; helpCtx u16; state u16 (only the kStoredState
//               bits); options u16; eventMask u16                    22 bytes
//   Frame       View (at least 2 x 2)
//   ScrollBar   View; value, min, max, page step, arrow step (5 x i32,
//               each within 2^26, steps not negative); 4 characters;
//               keyboard u8
//   Scroller    View; hScrollBar peer; vScrollBar peer; delta x, y;
//               limit x, y (4 x i16; 0 <= delta <= limit - size, limit
//               at most 32767)
//   ListViewer  View; hScrollBar peer; vScrollBar peer; numCols i16;
//               topItem, focused, range (3 x i32)
//   ListBox     ListViewer (the list itself is the program's: not stored,
//               a loaded list box shows no list until it is given one)
//   Group       View; count u16; count sub-views as objects, front first;
//               current (sub-view)
//   Window      Group; flags u8; zoomRect (4 x i16); number i16;
//               palette i16; title text; frame (sub-view)
//   Dialog      Window
//   StaticText  View; long text
//   Label       StaticText; link peer
//   History     View; link peer (an InputLine); historyId u8
//   ParamText   StaticText; paramCount u16 (the format's directives that
//               take a value); the parameter record as a long text (its
//               length is what the format lays out)
//   Button      View; title text; command u16; flags u8; amDefault u8
//   Cluster     View; value u16; sel i16; count u8; count texts
//   RadioButtons, CheckBoxes   Cluster
//   InputLine   View; maxLen u8; data text; curPos, firstPos, selStart,
//               selEnd (4 x i16)
//   Background  View; pattern u8
//   Desktop     Group; background (sub-view); tileColumnsFirst u8
//   MenuBar, MenuBox   View; menu; current (highlighted item, -1 none) i16
//     menu      item count u8; items; defaultIndex i16
//     item      name text; command u16; keyCode u16; helpCtx u16; param text;
//               disabled u8; has sub-menu u8; then the sub-menu (a menu)
//   StatusLine  View; definition count u8; each: min u16, max u16, item
//               count u8, items: text, keyCode u16, command u16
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

// Registers every framework kind in registry: the views above, the
// collections, and the ready-made views (help, clock, free memory, calendar,
// calculator, file viewer, mouse, colour, file and change-directory
// dialogs), whose stored
// forms are described beside each of them.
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
  if (v == nullptr) s.fail(stError, siBadReference);
  else if (field == nullptr) s.fail(stError, siWrongKind);
}

// Long text: 16-bit length, then the bytes (longer than 65535 is refused).
std::string readLongText(ObjStream& s);
void writeLongText(ObjStream& s, const std::string& text);

}  // namespace calvora::tui
