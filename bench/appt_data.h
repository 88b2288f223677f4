// The benchmark's data set: APPTS records made from their index alone, so
// that any row can be made again in any order and every side of a
// comparison sees exactly the same bytes.
//
// Record layout (236 bytes, integers little-endian, texts a length byte and
// their maximum of character bytes):
//
// | offset | size | field     | value here                                   |
// |--------|------|-----------|----------------------------------------------|
// | 0      | 4    | StoreLink | 0                                            |
// | 4      | 17   | Stamp     | "CMP" + date key + time key of creation, unique |
// | 21     | 4    | Date      | one of kDays days from kFirstDay             |
// | 25     | 9    | Tag       | "CMP"                                        |
// | 34     | 4    | StartTime | a quarter hour from 08:00 to 17:45           |
// | 38     | 4    | EndTime   | StartTime + 15 min .. 2 h                    |
// | 42     | 31   | Project   | empty (1 in 4) or one of kProjects codes     |
// | 73     | 41   | With      | text of 5..40 characters                     |
// | 114    | 81   | Topic     | text of 10..80 characters                    |
// | 195    | 41   | Location  | text of 5..40 characters                     |
//
// Keys: 1 Stamp (16, unique); 2 Tag + DateSortKey(Date) + TimeSortKey(StartTime)
// (16, equal keys); 3 Tag + Project (30, equal keys). Each cut to 30 bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datetime/datetime.h"
#include "store/store.h"

namespace calvora::bench {

inline constexpr uint32_t kApptLength = 236;
inline constexpr int kApptKeys = 3;

inline constexpr size_t kStampOffset = 4, kStampMax = 16;
inline constexpr size_t kDateOffset = 21;
inline constexpr size_t kTagOffset = 25, kTagMax = 8;
inline constexpr size_t kStartOffset = 34;
inline constexpr size_t kEndOffset = 38;
inline constexpr size_t kProjectOffset = 42, kProjectMax = 30;
inline constexpr size_t kWithOffset = 73, kWithMax = 40;
inline constexpr size_t kTopicOffset = 114, kTopicMax = 80;
inline constexpr size_t kLocationOffset = 195, kLocationMax = 40;
static_assert(kLocationOffset + kLocationMax + 1 == kApptLength);

using ApptBytes = std::array<uint8_t, kApptLength>;

// The fields of one appointment, as a SQLite row holds them.
struct ApptFields {
  std::string stamp;
  DayNumber date = NoDate;
  std::string tag;
  DaySeconds start = NoTime;
  DaySeconds end = NoTime;
  std::string project;
  std::string with;
  std::string topic;
  std::string location;

  friend bool operator==(const ApptFields&, const ApptFields&) = default;
};

ApptBytes EncodeAppt(const ApptFields& f);

// The APPTS key builder (keys 1..3; empty for any other number).
std::string ApptKey(std::span<const uint8_t> record, int key);
KeyDescriptions ApptKeyDescriptions();

// Key 2's seek text for the first appointment of `day`.
std::string DaySeekText(DayNumber day);

class ApptData {
 public:
  static constexpr DayNumber kFirstDay = 154'000;  // about 2021
  static constexpr int kDays = 2'500;
  static constexpr int kProjects = 40;

  // Row `index` (any 64-bit value; distinct indexes give distinct stamps).
  static ApptFields Row(uint64_t index);

  // The first `count` rows, encoded, with what the reads must return.
  explicit ApptData(uint32_t count);

  uint32_t size() const { return static_cast<uint32_t>(records_.size()); }
  const ApptBytes& record(uint32_t i) const { return records_[i]; }
  const ApptFields& fields(uint32_t i) const { return fields_[i]; }
  // Rows on `day` (kFirstDay + offset), for checking day reads.
  uint32_t RowsOnDay(DayNumber day) const;

  // Row indexes in a fixed random order (lookups).
  std::vector<uint32_t> ShuffledRows(uint64_t seed) const;
  // Every day of the range in a fixed random order (day reads).
  static std::vector<DayNumber> ShuffledDays(uint64_t seed);

 private:
  std::vector<ApptBytes> records_;
  std::vector<ApptFields> fields_;
  std::vector<uint32_t> per_day_;
};

}  // namespace calvora::bench
