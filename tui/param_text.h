// Static text filled in from its data record: the text is a format whose
// directives take their values from the record set by setData, in order.
//
// Directives: '%' [flags] [width] conversion, where flags are '-' (left
// align) and '0' (pad numbers with zeros), width is at most 255, and the
// conversion and the bytes it takes from the record are:
//   d   4 bytes, signed 32-bit little-endian, in decimal
//   u   4 bytes, unsigned 32-bit little-endian, in decimal
//   x   4 bytes, unsigned 32-bit little-endian, in hexadecimal (upper case)
//   c   1 byte, the character itself
//   s   256 bytes, a text: length byte, then 255 bytes
//   %   nothing; a '%' itself
// Anything else after '%' is shown as it stands. The record is these fields
// in the order of the directives (dataSize() bytes, at most kMaxParams).
// The format is never handed to a system formatter.
// Palette: StaticText's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tui/static_text.h"

namespace calvora::tui {

inline constexpr int kMaxParams = 16;

class ParamText : public StaticText {
 public:
  ParamText() = default;
  ParamText(const Rect& bounds, std::string format);
  const char* kind() const override { return "ParamText"; }

  std::string getText() const override;
  size_t dataSize() const override { return params.size(); }
  void getData(void* rec) const override;
  void setData(const void* rec) override;
  // Replaces the format; the parameters are reset to zero.
  void setFormat(std::string format);

  int paramCount = 0;           // directives that take a value
  std::vector<uint8_t> params;  // the record, dataSize() bytes
};

// The layout of format's record: bytes per directive that takes a value, in
// order (at most kMaxParams; later directives are shown as they stand).
std::vector<size_t> paramLayout(const std::string& format);
// format with values taken from rec (laid out as paramLayout says; rec holds
// at least the sum of its sizes).
std::string formatParams(const std::string& format, const uint8_t* rec, size_t recSize);

class StreamRegistry;
// Stored form (see stream_views.h): StaticText; paramCount u16 (the format's directives that
// take a value); the parameter record as a long text (its length is what the
// format lays out).
void RegisterParamTextKind(StreamRegistry& registry);

}  // namespace calvora::tui
