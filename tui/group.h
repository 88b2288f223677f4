// A view made of views. Sub-views are kept in z-order, front-most first;
// the group owns them.
//
// Design notes
// 1. Routing: positional (mouse) events go to the front-most visible
//    sub-view under the mouse; focused events (keys, commands) go to the
//    ofPreProcess views, then the current view, then the ofPostProcess
//    views (phase says which pass is running); broadcasts go to every
//    sub-view until one clears it. Disabled views get nothing.
// 2. current is the selected sub-view (sfSelected), or nullptr. When the
//    group is focused, current and its chain are focused.
// 3. execView runs a view modally: it becomes the group's modal view
//    (sfModal), gets every event through its own execute() loop and ends
//    with endModal(command); the previous current view and the previous
//    modal view come back afterwards.
// 4. A group's draw() paints only its own background (default: nothing);
//    the render pass paints the sub-views after it, back to front, each
//    with its shadow.
#pragma once
#include <memory>
#include <vector>

#include "tui/view.h"

namespace calvora::tui {

class Group : public View {
 public:
  Group() = default;
  explicit Group(const Rect& bounds);
  ~Group() override;
  const char* kind() const override { return "Group"; }

  // Takes ownership; inserted in front of all others (or of `target`). A
  // selectable view becomes current when it has ofTopSelect (windows) or
  // when the group has no current view yet (the first control of a dialog).
  View* insert(std::unique_ptr<View> view) { return insertBefore(std::move(view), firstView()); }
  View* insertBefore(std::unique_ptr<View> view, View* target);
  // Builds a T inside the group. Returns the new view.
  template <class T, class... A>
  T* add(A&&... args) {
    auto v = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = v.get();
    insert(std::move(v));
    return raw;
  }
  // Takes the view out and hands ownership back; nullptr if not ours.
  std::unique_ptr<View> remove(View* view);
  // Removes and deletes every sub-view.
  void removeAll();

  const std::vector<View*>& subviews() const { return views_; }  // front first
  View* firstView() const { return views_.empty() ? nullptr : views_.front(); }
  View* lastView() const { return views_.empty() ? nullptr : views_.back(); }
  int indexOf(const View* v) const;  // z-order position, -1 when absent
  View* at(int index) const {
    return index >= 0 && index < static_cast<int>(views_.size()) ? views_[index] : nullptr;
  }

  // --- selection ---
  void setCurrent(View* view, bool asNormal = true);
  // Moves the selection to the next (forwards: Tab) or previous (Shift+Tab)
  // selectable sub-view in insertion order, wrapping around.
  void selectNext(bool forwards);
  // The first view from the front matching the test.
  template <class F>
  View* firstThat(F&& test) const {
    for (View* v : views_)
      if (test(v)) return v;
    return nullptr;
  }
  bool focusNext(bool forwards);

  // --- modal execution ---
  uint16_t execute() override;
  uint16_t execView(View* view);
  void endModal(uint16_t command) override;
  bool valid(uint16_t command) override;

  // --- overrides ---
  void handleEvent(Event& event) override;
  void setState(uint16_t aState, bool enable) override;
  void changeBounds(const Rect& bounds) override;
  void draw() override;
  uint16_t getHelpCtx() const override;
  size_t dataSize() const override;
  void getData(void* rec) const override;
  void setData(const void* rec) override;
  void awaken() override;

  // The view run by the innermost execView (nullptr: none).
  static View* theTopView;

  // Fields.
  View* current = nullptr;
  Phase phase = Phase::Focused;
  uint16_t endState = 0;

 private:
  friend class View;
  friend class Application;
  void forEachDelivering(Event& event);
  void routeFocused(Event& event);
  void routePositional(Event& event);
  // Drops a view being deleted, without notifications.
  void forget(View* view);
  std::vector<View*> views_;
};

// Sends a command or broadcast to `receiver` and yields the view that
// cleared it (nullptr when none did).
View* message(View* receiver, uint16_t what, uint16_t command, void* infoPtr = nullptr);

class ObjStream;
class StreamRegistry;
// Stored form (see stream_views.h): View; count u16; count sub-views as objects, front first;
// current (sub-view).
void RegisterGroupKind(StreamRegistry& registry);
// The stored form, written and read for the kinds that extend it.
void storeGroup(ObjStream& s, const Group& g);
void loadGroup(ObjStream& s, Group& g);

}  // namespace calvora::tui
