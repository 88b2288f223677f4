#include "interchange/record_uid.h"

#include <cctype>

namespace calvora::interchange {
namespace {

constexpr std::string_view kSuffix = "@calvora";
constexpr size_t kStampMax = 16;

std::string LowerName(TableId table) {
  if (table == TableId::Done) table = TableId::Todo;
  std::string name(TableName(table));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Takes lower case only, as UidOfStamp writes it, so a Stamp has just one accepted spelling.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string UidOfStamp(TableId table, std::string_view stamp) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string uid;
  for (char c : stamp) {
    uint8_t b = static_cast<uint8_t>(c);
    uid += kDigits[b >> 4];
    uid += kDigits[b & 15];
  }
  return uid + "-" + LowerName(table) + std::string(kSuffix);
}

std::optional<std::string> StampOfUid(TableId table, std::string_view uid) {
  std::string tail = "-" + LowerName(table) + std::string(kSuffix);
  // The size test also refuses a bare tail, so an empty Stamp is never returned.
  if (uid.size() <= tail.size() || !uid.ends_with(tail)) return std::nullopt;
  std::string_view hex = uid.substr(0, uid.size() - tail.size());
  // At most 16 bytes, or 32 digits; an odd count would leave half a byte.
  if (hex.size() % 2 != 0 || hex.size() / 2 > kStampMax) return std::nullopt;
  std::string stamp;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    stamp += static_cast<char>(hi * 16 + lo);
  }
  return stamp;
}

}  // namespace calvora::interchange
