/*
 * Turns the system's available-memory figure into the gadget's text. The constructor, update() and
 * the stream loader each call available() and format the result with Shown(); by default that call
 * reads /proc/meminfo whole and hands it to ParseMemAvailableKb, whose empty result becomes "?K".
 */
#include "tui/std_heap_view.h"

#include <fstream>
#include <sstream>

#include "tui/objstream.h"
#include "tui/stream_kinds.h"

namespace calvora::tui {
namespace {

std::string Shown(std::optional<uint64_t> kb) { return kb ? std::to_string(*kb) + "K" : std::string("?K"); }

}  // namespace

HeapView::HeapView(const Rect& bounds) : GadgetView(bounds) { text = Shown(available()); }

std::optional<uint64_t> ParseMemAvailableKb(std::string_view info) {
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = 0;
  while (at < info.size()) {
    size_t end = info.find('\n', at);
    // A last line without a line end still counts; at then passes the size and the loop stops.
    if (end == std::string_view::npos) end = info.size();
    std::string_view line = info.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    uint64_t v = 0;
    size_t digits = 0;
    // Fifteen digits stay below 10^15, so v cannot overflow 64 bits; later digits are ignored, and
    // so is the unit after the number.
    while (digits < line.size() && digits < 15 && line[digits] >= '0' && line[digits] <= '9') {
      v = v * 10 + static_cast<uint64_t>(line[digits] - '0');
      ++digits;
    }
    // The first line with the key decides: without a digit there, no later line is tried.
    if (digits == 0) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

std::optional<uint64_t> HeapView::systemAvailableKb() {
  std::ifstream in("/proc/meminfo");
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return ParseMemAvailableKb(s.str());
}

void HeapView::update() { show(Shown(available())); }

void RegisterHeapKind(StreamRegistry& r) {
  r.add<View, HeapView>(
      kHeapViewKind,
      [](ObjStream& s, HeapView& v) {
        loadView(s, v);
        v.text = Shown(v.available());
      },
      [](ObjStream& s, const HeapView& v) { storeView(s, v); });
}

}  // namespace calvora::tui
