// The keyboard side of the host: terminal input bytes pass to the hosted
// program unchanged, except the byte sequences that terminals send for the
// hot key (from the key table's reverse lookup), which are taken out.
//
// Invariant: every byte fed is passed on, taken out as part of a whole hot
// key sequence, or held. Bytes are held only while they are a proper prefix
// of a hot key sequence, and no longer than the Esc delay after the first of
// them came (a lone Esc is then passed on as it was).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::resident {

class HotKeyFilter {
 public:
  // `hotKey`: low byte scan code, high byte shift state.
  HotKeyFilter(uint16_t hotKey, int escDelayMs);
  explicit HotKeyFilter(std::vector<std::string> sequences, int escDelayMs);

  // The bytes to pass on now; `hits` is increased for each hot key seen.
  std::string feed(std::string_view bytes, int64_t nowMs, int& hits);
  // The held bytes once their delay is over (or at once with `force`).
  std::string flush(int64_t nowMs, bool force = false);
  std::optional<int64_t> deadline() const;
  // Without a hot key every byte passes at once (after an unload).
  void disable() { sequences_.clear(); }
  const std::vector<std::string>& sequences() const { return sequences_; }

 private:
  bool isPrefix(std::string_view s) const;
  bool beginsSequence(char byte) const;
  std::vector<std::string> sequences_;
  int escDelayMs_;
  std::string held_;
  int64_t heldSince_ = 0;
};

}  // namespace calvora::resident
