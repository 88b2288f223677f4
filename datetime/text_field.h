// The fixed-length text field of records, dialog data records and keys.
//
// | offset | size | meaning                                            |
// |--------|------|----------------------------------------------------|
// | 0      | 1    | length L (0..N)                                    |
// | 1      | N    | characters 0..L-1; bytes beyond L carry no meaning |
//
// A damaged length byte above N is read as N. Writing a text cuts it to N
// and leaves the bytes beyond its length as they were.
#pragma once
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "datetime/text.h"

namespace calvora {

// The text of the field at p with at most max characters.
std::string GetTextField(const uint8_t* p, size_t max);
// The same without a copy, valid while the bytes are.
inline std::string_view TextFieldView(const uint8_t* p, size_t max) {
  return std::string_view(reinterpret_cast<const char*>(p + 1), p[0] < max ? p[0] : max);
}
// Writes s (cut to max, and to 255) as the field at p of max characters.
void PutTextField(uint8_t* p, size_t max, std::string_view s);

// A field of at most N characters, held as its exact N + 1 bytes. Equality
// and order look only at the text, never at the bytes beyond its length.
template <size_t N>
class TextField {
  static_assert(N >= 1 && N <= 255, "the length is one byte");

 public:
  static constexpr size_t kMax = N;
  static constexpr size_t kSize = N + 1;

  TextField() { bytes_.fill(0); }
  explicit TextField(std::string_view s) : TextField() { set(s); }

  // Copies the field's kSize bytes from p, as stored.
  static TextField FromBytes(const uint8_t* p) {
    TextField f;
    std::memcpy(f.bytes_.data(), p, kSize);
    return f;
  }
  // Copies the field's kSize bytes to p.
  void CopyTo(uint8_t* p) const { std::memcpy(p, bytes_.data(), kSize); }

  size_t length() const { return bytes_[0] > N ? N : bytes_[0]; }
  bool empty() const { return length() == 0; }
  std::string str() const { return std::string(view()); }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data() + 1), length()}; }
  // Cuts s to N characters.
  void set(std::string_view s) { PutTextField(bytes_.data(), N, s); }

  const uint8_t* data() const { return bytes_.data(); }
  uint8_t* data() { return bytes_.data(); }

  friend bool operator==(const TextField& a, const TextField& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const TextField& a, const TextField& b) {
    return CompareText(a.view(), b.view()) <=> 0;
  }

 private:
  std::array<uint8_t, kSize> bytes_;
};

}  // namespace calvora
