// The free-memory gadget: the memory the system reports as available
// (MemAvailable of /proc/meminfo) in kilobytes with a "K", right-aligned in
// the view (9 columns on the status line). update(), called from the
// application's idle step, redraws only when the figure changed. When the
// figure cannot be read the view shows "?K".
// Palette (onto the application's 2): 1 text.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tui/std_gadget.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

class HeapView : public GadgetView {
 public:
  HeapView() = default;
  explicit HeapView(const Rect& bounds);
  const char* kind() const override { return "HeapView"; }

  void update();

  // Available memory in kilobytes; tests replace it.
  std::function<std::optional<uint64_t>()> available = systemAvailableKb;

  static std::optional<uint64_t> systemAvailableKb();
};

// The MemAvailable figure (kB) of a /proc/meminfo text; nothing when absent
// or not a number.
std::optional<uint64_t> ParseMemAvailableKb(std::string_view meminfo);

// Stored form: View.
void RegisterHeapKind(StreamRegistry& registry);

}  // namespace calvora::tui
