/*
 * Separates hot key sequences from the other terminal input, even when one arrives in pieces. feed
 * keeps an unfinished sequence in held_ and puts it before the next input, while flush gives it up
 * after the delay. Nothing here runs on a timer, so the caller uses deadline to know when to call
 * flush.
 */
#include "resident/hot_key_filter.h"

#include "platform/terminal/key_table.h"

namespace calvora::resident {

HotKeyFilter::HotKeyFilter(uint16_t hotKey, int escDelayMs)
    : HotKeyFilter(
          keySequences(static_cast<uint8_t>(hotKey & 0xFF), static_cast<uint8_t>((hotKey >> 8) & 0x0F)),
          escDelayMs) {}

HotKeyFilter::HotKeyFilter(std::vector<std::string> sequences, int escDelayMs) : escDelayMs_(escDelayMs) {
  for (std::string& s : sequences) {
    // An empty sequence would match without moving feed forward, and its loop would never end.
    if (!s.empty()) sequences_.push_back(std::move(s));
  }
}

bool HotKeyFilter::isPrefix(std::string_view s) const {
  for (const std::string& seq : sequences_) {
    if (s.size() < seq.size() && seq.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

bool HotKeyFilter::beginsSequence(char byte) const {
  for (const std::string& seq : sequences_) {
    if (seq[0] == byte) return true;
  }
  return false;
}

std::string HotKeyFilter::feed(std::string_view bytes, int64_t nowMs, int& hits) {
  // Later pieces of a held sequence do not restart the clock.
  if (held_.empty()) heldSince_ = nowMs;
  std::string buf = std::move(held_);
  held_.clear();
  buf.append(bytes);
  std::string out;
  size_t i = 0;
  while (i < buf.size()) {
    bool matched = false;
    for (const std::string& seq : sequences_) {
      if (buf.compare(i, seq.size(), seq) == 0) {
        ++hits;
        i += seq.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (isPrefix(std::string_view(buf).substr(i))) {
      held_ = buf.substr(i);
      break;
    }
    // Pass on up to the next byte that may begin a hot key (a one-byte hot
    // key is a whole sequence, not a proper prefix of one).
    size_t j = i + 1;
    while (j < buf.size() && !beginsSequence(buf[j]) && buf[j] != '\x1b') ++j;
    out.append(buf, i, j - i);
    i = j;
  }
  return out;
}

std::string HotKeyFilter::flush(int64_t nowMs, bool force) {
  if (held_.empty() || (!force && nowMs < heldSince_ + escDelayMs_)) return {};
  std::string out = std::move(held_);
  held_.clear();
  return out;
}

std::optional<int64_t> HotKeyFilter::deadline() const {
  if (held_.empty()) return std::nullopt;
  return heldSince_ + escDelayMs_;
}

}  // namespace calvora::resident
