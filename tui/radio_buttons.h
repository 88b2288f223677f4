// Radio buttons: value is the index of the chosen item; moving the cursor
// chooses.
#pragma once
#include "tui/cluster.h"

namespace calvora::tui {

class RadioButtons : public Cluster {
 public:
  RadioButtons() = default;
  RadioButtons(const Rect& bounds, std::vector<std::string> items) : Cluster(bounds, std::move(items)) {}
  const char* kind() const override { return "RadioButtons"; }
  void draw() override;
  bool mark(int item) const override { return item == value; }
  void press(int item) override;
  void movedTo(int item) override;
  void setData(const void* rec) override;
};

class StreamRegistry;
// Stored form (see stream_views.h): Cluster.
void RegisterRadioButtonsKind(StreamRegistry& registry);

}  // namespace calvora::tui
