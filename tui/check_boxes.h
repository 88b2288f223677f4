// Check boxes: bit i of value is item i's mark.
#pragma once
#include "tui/cluster.h"

namespace calvora::tui {

class CheckBoxes : public Cluster {
 public:
  CheckBoxes() = default;
  CheckBoxes(const Rect& bounds, std::vector<std::string> items) : Cluster(bounds, std::move(items)) {}
  const char* kind() const override { return "CheckBoxes"; }
  void draw() override;
  bool mark(int item) const override { return item < 16 && ((value >> item) & 1); }
  void press(int item) override;
};

class StreamRegistry;
// Stored form (see stream_views.h): Cluster.
void RegisterCheckBoxesKind(StreamRegistry& registry);

}  // namespace calvora::tui
