// A set of commands 0-255 (one bit each). Codes above 255 are never in a set
// and always count as enabled.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

namespace calvora::tui {

class CommandSet {
 public:
  CommandSet() = default;
  CommandSet(std::initializer_list<uint16_t> cmds) {
    for (uint16_t c : cmds) enable(c);
  }

  bool has(uint16_t cmd) const { return cmd > 255 || (bits_[cmd >> 5] >> (cmd & 31)) & 1u; }
  void enable(uint16_t cmd) {
    if (cmd <= 255) bits_[cmd >> 5] |= 1u << (cmd & 31);
  }
  void disable(uint16_t cmd) {
    if (cmd <= 255) bits_[cmd >> 5] &= ~(1u << (cmd & 31));
  }
  void enable(const CommandSet& s) {
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] |= s.bits_[i];
  }
  void disable(const CommandSet& s) {
    for (size_t i = 0; i < bits_.size(); ++i) bits_[i] &= ~s.bits_[i];
  }
  void enableAll() { bits_.fill(~0u); }
  bool empty() const {
    for (uint32_t b : bits_)
      if (b) return false;
    return true;
  }
  bool operator==(const CommandSet&) const = default;

 private:
  std::array<uint32_t, 8> bits_{};
};

}  // namespace calvora::tui
