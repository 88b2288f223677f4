/*
 * Makes appointment records for benchmarks that come out the same on each run. Row derives a row's
 * fields from its index through a small generator, EncodeAppt lays them out as record bytes, and
 * ApptKey works the key texts out of those bytes again. The constructor keeps fields and bytes
 * under the same index and counts rows by day, so that a benchmark can check how many a day's
 * search must find. The shuffles give a repeatable order of access.
 */
#include "bench/appt_data.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <string_view>

#include "datetime/text_field.h"
#include "platform/bytes.h"

namespace calvora::bench {

namespace {

// SplitMix64: a row's fields come from its index alone.
class Mix {
 public:
  explicit Mix(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  // Steps the state first and then mixes a copy, so equal seeds give equal sequences.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in lo..hi (inclusive).
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

 private:
  uint64_t state_;
};

// Stamps are taken one second apart from this day on.
constexpr DayNumber kStampDay = 150'000;

// Texts joined by appending (the key texts hold binary sort keys).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string s;
  // Appends by length, so a zero byte inside a sort key does not end the text.
  for (std::string_view p : parts) s.append(p);
  return s;
}

// After the first letter about one character in seven is a blank, and the letter after a blank is
// a capital. Blanks may follow each other or end the text.
std::string Words(Mix& mix, int min_len, int max_len) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  const int len = mix.Between(min_len, max_len);
  std::string s;
  s.reserve(static_cast<size_t>(len));
  while (static_cast<int>(s.size()) < len) {
    if (!s.empty() && mix.Between(0, 6) == 0) {
      s.push_back(' ');
      continue;
    }
    char c = kLetters[static_cast<size_t>(mix.Between(0, 25))];
    if (s.empty() || s.back() == ' ') c = static_cast<char>(c - 'a' + 'A');
    s.push_back(c);
  }
  return s;
}

std::string ProjectCode(int n) {
  // Seeded by the number alone, so rows that draw the same project get the same text, and key 3
  // has duplicates.
  Mix mix(0xC0DE0000ull + static_cast<uint64_t>(n));
  return Join({"P", std::to_string(100 + n), " ", Words(mix, 2, 25)});
}

std::string Cut(std::string s) {
  if (s.size() > static_cast<size_t>(kMaxKeyLength)) s.resize(kMaxKeyLength);
  return s;
}

}  // namespace

ApptBytes EncodeAppt(const ApptFields& f) {
  // Starts from zeros, so bytes that no field fills are the same in each run.
  ApptBytes r{};
  PutTextField(&r[kStampOffset], kStampMax, f.stamp);
  put_i32le(&r[kDateOffset], f.date);
  PutTextField(&r[kTagOffset], kTagMax, f.tag);
  put_i32le(&r[kStartOffset], f.start);
  put_i32le(&r[kEndOffset], f.end);
  PutTextField(&r[kProjectOffset], kProjectMax, f.project);
  PutTextField(&r[kWithOffset], kWithMax, f.with);
  PutTextField(&r[kTopicOffset], kTopicMax, f.topic);
  PutTextField(&r[kLocationOffset], kLocationMax, f.location);
  return r;
}

std::string ApptKey(std::span<const uint8_t> record, int key) {
  // A record that is too short gives an empty key, as does a key number other than 1 to 3.
  if (record.size() < kApptLength) return {};
  const uint8_t* r = record.data();
  const std::string tag = GetTextField(r + kTagOffset, kTagMax);
  switch (key) {
    case 1: return Cut(GetTextField(r + kStampOffset, kStampMax));
    case 2:
      // Tag, then day, then start: one tag's appointments sort by time.
      return Cut(
          Join({tag, DateSortKey(get_i32le(r + kDateOffset)), TimeSortKey(get_i32le(r + kStartOffset))}));
    case 3: return Cut(Join({tag, GetTextField(r + kProjectOffset, kProjectMax)}));
    default: return {};
  }
}

KeyDescriptions ApptKeyDescriptions() {
  KeyDescriptions d;
  d.Set(1, 16, false);
  d.Set(2, 16, true);
  d.Set(3, 30, true);
  return d;
}

// The key 2 text for midnight of the day. Rows start at 08:00 or later, so a search from here
// meets all of the day's rows.
std::string DaySeekText(DayNumber day) { return Join({"CMP", DateSortKey(day), TimeSortKey(0)}); }

ApptFields ApptData::Row(uint64_t index) {
  // The order of the draws below is part of the data: one more or one moved changes the fields
  // after it.
  Mix mix(index);
  ApptFields f;
  const auto day = static_cast<DayNumber>(kStampDay + static_cast<int64_t>(index / kSecondsPerDay));
  // One second a row keeps the stamps unique; row kSecondsPerDay is second 0 of the following day.
  f.stamp = Join({"CMP", DateSortKey(day), TimeSortKey(static_cast<DaySeconds>(index % kSecondsPerDay))});
  f.date = kFirstDay + mix.Between(0, kDays - 1);
  f.tag = "CMP";
  // Quarter hours: 32 * 900 is 08:00 and 71 * 900 is 17:45. With one to eight more, the latest end
  // is 19:45.
  f.start = mix.Between(32, 71) * 900;
  f.end = f.start + mix.Between(1, 8) * 900;
  // About one row in four has no project.
  if (mix.Between(0, 3) != 0) f.project = ProjectCode(mix.Between(0, kProjects - 1));
  f.with = Words(mix, 5, 40);
  f.topic = Words(mix, 10, 80);
  f.location = Words(mix, 5, 40);
  return f;
}

ApptData::ApptData(uint32_t count) : per_day_(kDays, 0) {
  records_.reserve(count);
  fields_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    fields_.push_back(Row(i));
    records_.push_back(EncodeAppt(fields_.back()));
    // Row draws dates from kFirstDay on, within kDays, so the index stays inside per_day_.
    per_day_[static_cast<size_t>(fields_.back().date - kFirstDay)] += 1;
  }
}

uint32_t ApptData::RowsOnDay(DayNumber day) const {
  if (day < kFirstDay || day >= kFirstDay + kDays) return 0;
  return per_day_[static_cast<size_t>(day - kFirstDay)];
}

std::vector<uint32_t> ApptData::ShuffledRows(uint64_t seed) const {
  std::vector<uint32_t> v(records_.size());
  std::iota(v.begin(), v.end(), 0u);
  Mix mix(seed);
  // Swaps the last open place with one of the first i, itself included: with i = 4, place 3 with
  // one of 0 to 3. None or one row needs no step.
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[mix.Next() % i]);
  return v;
}

std::vector<DayNumber> ApptData::ShuffledDays(uint64_t seed) {
  std::vector<DayNumber> v(kDays);
  std::iota(v.begin(), v.end(), kFirstDay);
  Mix mix(seed);
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[mix.Next() % i]);
  return v;
}

}  // namespace calvora::bench
