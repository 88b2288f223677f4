// The bytes of one fixed-length record and the field codecs every layout is
// read and written through. Integers are little-endian; a text of at most N
// characters is a length byte and N character bytes; a boolean is one byte
// (0 false, 1 true; any other value reads as true); an amount is a 6-byte real.
//
// Every record begins with StoreLink (4 bytes), which belongs to the record
// store: zero in every record the planner stores. A new record is all zero.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "datetime/real6.h"
#include "datetime/text_field.h"
#include "platform/bytes.h"

namespace calvora {

inline constexpr size_t kStoreLinkOffset = 0;
inline constexpr size_t kStoreLinkSize = 4;

template <size_t N>
class RecordBytes {
  static_assert(N >= 21, "the record store needs at least 21 bytes a record");

 public:
  static constexpr uint32_t kLength = N;

  RecordBytes() { bytes_.fill(0); }

  // Copies a stored record. Returns false, leaving the record unchanged, when
  // fewer than kLength bytes are given.
  bool Assign(std::span<const uint8_t> stored) {
    if (stored.size() < N) return false;
    std::memcpy(bytes_.data(), stored.data(), N);
    return true;
  }

  std::span<const uint8_t> bytes() const { return bytes_; }
  std::span<uint8_t> mutable_bytes() { return bytes_; }

  uint32_t StoreLink() const { return get_u32le(&bytes_[kStoreLinkOffset]); }

  friend bool operator==(const RecordBytes& a, const RecordBytes& b) { return a.bytes_ == b.bytes_; }

 protected:
  std::string Text(size_t offset, size_t max) const { return GetTextField(&bytes_[offset], max); }
  void SetText(size_t offset, size_t max, std::string_view s) { PutTextField(&bytes_[offset], max, s); }
  int32_t I32(size_t offset) const { return get_i32le(&bytes_[offset]); }
  void SetI32(size_t offset, int32_t v) { put_i32le(&bytes_[offset], v); }
  bool Bool(size_t offset) const { return bytes_[offset] != 0; }
  void SetBool(size_t offset, bool v) { bytes_[offset] = v ? 1 : 0; }
  uint8_t Byte(size_t offset) const { return bytes_[offset]; }
  void SetByte(size_t offset, uint8_t v) { bytes_[offset] = v; }
  double Real(size_t offset) const { return Real6ToDouble(&bytes_[offset]); }
  // False, and the field unchanged, for a value the format cannot hold.
  bool SetReal(size_t offset, double v) { return DoubleToReal6(v, &bytes_[offset]); }

 private:
  std::array<uint8_t, N> bytes_;
};

// The head shared by the dated layouts (APPTS, DAILYLOG, EXPENSE, TODO and
// DONE), after StoreLink:
//
// | offset | size | field | type                  |
// |--------|------|-------|-----------------------|
// | 4      | 17   | Stamp | text <= 16 (key 1)    |
// | 21     | 4    | Date  | DayNumber             |
// | 25     | 9    | Tag   | text <= 8, "CMP"      |
template <size_t N>
class DatedRecord : public RecordBytes<N> {
 public:
  static constexpr size_t kStampOffset = 4, kStampMax = 16;
  static constexpr size_t kDateOffset = 21;
  static constexpr size_t kTagOffset = 25, kTagMax = 8;
  static constexpr size_t kHeadEnd = kTagOffset + kTagMax + 1;  // 34

  std::string Stamp() const { return this->Text(kStampOffset, kStampMax); }
  void SetStamp(std::string_view s) { this->SetText(kStampOffset, kStampMax, s); }
  int32_t Date() const { return this->I32(kDateOffset); }
  void SetDate(int32_t d) { this->SetI32(kDateOffset, d); }
  std::string Tag() const { return this->Text(kTagOffset, kTagMax); }
  void SetTag(std::string_view s) { this->SetText(kTagOffset, kTagMax, s); }
};

}  // namespace calvora
