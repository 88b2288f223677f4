// Terminal input bytes -> InputEvents: PC key codes with the shift state, and
// mouse reports (xterm SGR 1006 and the older X10 form) in cell coordinates.
//
// A table-driven state machine over byte ranges: each state maps a byte range
// to an action and a next state. Pure: no clock, no fd. The caller passes the
// time in milliseconds; a lone Esc (or an incomplete sequence) is given out
// once `escdelay_ms` has passed without the rest of it, by flush().
//
// Invariants:
//  1. With `report_unknown`, every byte fed ends in exactly one event's raw
//     bytes or in the pending bytes: the raw bytes of all events in order,
//     then pending(), equal the input.
//  2. Malformed or unknown sequences yield no key; with `report_unknown` they
//     yield an event of kind None carrying their bytes.
//  3. Memory is bounded: a sequence longer than kMaxSequence bytes is cut and
//     treated as unknown.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/input_event.h"

namespace calvora {

struct KeyDecoderOptions {
  int escdelay_ms = 25;       // wait this long for the rest of an Esc sequence
  bool utf8 = true;           // input is UTF-8 (else Latin-1, one byte a character)
  uint8_t erase_char = 0x7F;  // the terminal's erase byte: it is Backspace; the
                              // other of 0x08 / 0x7F is Ctrl+Backspace
  bool report_unknown = false;
};

// One decoded input with the bytes it came from.
struct DecodedInput {
  InputEvent event;
  std::string raw;
};

class KeyDecoder {
 public:
  static constexpr size_t kMaxSequence = 64;

  explicit KeyDecoder(KeyDecoderOptions options = {});

  // Feeds terminal bytes received at `now_ms`.
  void feed(std::string_view bytes, int64_t now_ms);
  // Gives out what is pending (lone Esc, cut sequence) when `now_ms` has reached
  // deadline(); with `force` regardless of the time.
  void flush(int64_t now_ms, bool force = false);
  // The time at which flush() will give out pending bytes, or nullopt.
  std::optional<int64_t> deadline() const;

  // The next decoded input, in order.
  std::optional<DecodedInput> next();
  // Shorthand for next() without the raw bytes.
  std::optional<InputEvent> nextEvent();
  bool empty() const { return out_.empty(); }

  // Bytes received but not yet decoded.
  const std::string& pending() const { return seq_; }
  const KeyDecoderOptions& options() const { return options_; }

  enum class State : uint8_t;

 private:
  // One handler a table action (see the state table in the .cpp).
  void step(uint8_t b);
  void reread(uint8_t b);
  void high(uint8_t b);
  bool collect(uint8_t b);  // false when the sequence grew too long
  void utf8Continue(uint8_t b);
  void x10Byte(uint8_t b);
  // One handler a kind of complete sequence.
  void dispatchSequence();
  void dispatchSs3(std::string_view body, uint8_t shift);
  void dispatchLinuxF(char final, uint8_t shift);
  void dispatchCsi(std::string_view body, uint8_t shift);
  void csiTilde(const std::vector<int>& params, uint8_t shift);
  void csiRxvtTilde(char final, int n, uint8_t shift);
  void csiReported(int ch, uint8_t shift);
  void emitPlain(uint8_t b, uint8_t extra_shift);
  void emitScan(uint8_t scan, uint8_t shift);
  void emitKey(uint16_t code, uint8_t shift);
  void emitChar(char32_t cp);
  void emitUnknown();
  void emitMouse(int cb, int x, int y, bool release);
  void finishEscape();

  KeyDecoderOptions options_;
  State state_;
  std::string seq_;           // bytes of the sequence being read
  int64_t last_byte_ms_ = 0;  // when the last byte came: the delay runs from it
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  std::deque<DecodedInput> out_;
};

}  // namespace calvora
