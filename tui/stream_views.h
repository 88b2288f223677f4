// The rules every stored form of a view follows and the helpers they share
// (the registration of every framework kind: framework_kinds.h).
//
// Each kind's stored form is its base kind's, then its own fields, in the
// order its class's header gives ("Stored form:" beside the class, with the
// writer and loader of a base kind's form; the class's .cpp holds them and
// the registration). Numbers are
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

#include <string>

#include "tui/geometry.h"
#include "tui/objstream.h"
#include "tui/stream_kinds.h"
#include "tui/view_flags.h"

namespace calvora::tui {

class View;
class Group;

inline constexpr int kMaxViewCoord = 1024;
inline constexpr int kMaxSubViews = 1024;
inline constexpr int kMaxMenuDepth = 8;
inline constexpr int kMaxClusterItems = 32;
// State bits worth keeping; focus, selection and exposure come from where
// the view is inserted.
inline constexpr uint16_t kStoredState = sfVisible | sfCursorVis | sfCursorIns | sfShadow | sfDisabled;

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
// readSubViewOf gives the sub-view read, nullptr for 0 or a failed read (a
// position beyond the group: stError/siBadReference); the member must be a T
// (else stError/siWrongKind). Both are defined with the group's form.
void writeSubView(ObjStream& s, const Group& g, const View* v);
View* readSubViewOf(ObjStream& s, Group& g);
template <class T>
void readSubView(ObjStream& s, Group& g, T*& field) {
  View* v = readSubViewOf(s, g);
  field = dynamic_cast<T*>(v);
  if (v != nullptr && field == nullptr) s.fail(stError, siWrongKind);
}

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
