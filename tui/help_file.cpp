/*
 * Reads and writes the help file format. Opening loads and checks only the directory, a map from
 * context to topic offset; topic() then seeks and parses one topic per call, so damage inside a
 * topic shows only when that topic is asked for. Failures are recorded on the stream, and while it
 * is not ok topic() yields nothing for any context. The Writer gathers topics in memory, refuses
 * those the format cannot hold, and lays them out in the order the reader expects.
 */
#include "tui/help_file.h"

#include <cstring>

#include "platform/bytes.h"
#include "tui/stream_crc.h"
#include "tui/stream_file.h"

namespace calvora::tui {

HelpFile::HelpFile(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {
  // A stream that has already failed is not read, so its first status stays and the directory is
  // empty.
  if (stream_->ok()) readDirectory();
}

std::unique_ptr<HelpFile> HelpFile::open(const std::string& path) {
  // Read whole topics at a time; a small buffer would only add calls.
  return std::make_unique<HelpFile>(
      std::make_unique<FileStream>(path, FileStreamMode::Read, FileStream::kDefaultBuffer));
}

void HelpFile::readDirectory() {
  Stream& s = *stream_;
  uint8_t h[kHelpHeaderSize];
  s.seek(0);
  s.read(h, sizeof h);
  if (!s.ok()) return;
  uint32_t n = get_u32le(h + kHelpCountOffset);
  if (std::memcmp(h, kHelpMagic, 4) != 0 || get_u16le(h + kHelpVersionOffset) != kHelpVersion) {
    s.error(stError, siBadValue);
    return;
  }
  // Dividing the bytes left avoids a product that could wrap in 32 bits: a count of 0x20000000
  // times 8 would become 0 and pass.
  if (n > s.remaining() / kHelpDirEntrySize) {
    s.error(stError, siBadCount);
    return;
  }
  std::vector<uint8_t> dir = s.readBytes(n * kHelpDirEntrySize);
  uint32_t crc = s.getU32();
  if (!s.ok()) return;
  if (Crc32(dir.data(), dir.size()) != crc) {
    s.error(stError, siBadValue);
    return;
  }
  uint32_t topics_at = kHelpHeaderSize + n * kHelpDirEntrySize + 4;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = dir.data() + i * kHelpDirEntrySize;
    uint16_t context = get_u16le(e);
    uint32_t offset = get_u32le(e + 2);
    // The map's last key is the previous entry, so this demands strictly ascending contexts and
    // rules out duplicates. With 3 entries topics start at 16 + 24 + 4 = 44, and a smaller offset
    // would point into the header or directory.
    bool ordered = directory_.empty() || directory_.rbegin()->first < context;
    if (!ordered || offset < topics_at || offset >= s.size()) {
      // Entries already taken are dropped, so has() and contexts() do not list part of a bad
      // directory.
      directory_.clear();
      s.error(stError, siBadValue);
      return;
    }
    directory_.emplace(context, offset);
  }
  index_context_ = get_u16le(h + kHelpIndexContextOffset);
}

std::vector<uint16_t> HelpFile::contexts() const {
  std::vector<uint16_t> out;
  for (const auto& [c, off] : directory_) out.push_back(c);
  return out;
}

std::optional<HelpTopic> HelpFile::topic(uint16_t context) {
  auto it = directory_.find(context);
  // Nothing here resets the status, so after one damaged topic sound ones are refused too.
  if (it == directory_.end() || !ok()) return std::nullopt;
  stream_->seek(it->second);
  return readTopic(*stream_);
}

namespace {

// Tests a count before memory is sized from it: with 10 bytes left, 3 items of at least 3 bytes
// pass and 4 fail.
bool CountFits(Stream& s, int n, int limit, int min_bytes) {
  if (n <= limit && static_cast<uint64_t>(n) * min_bytes <= s.remaining()) return true;
  s.error(stError, siBadCount);
  return false;
}

}  // namespace

std::optional<HelpTopic> HelpFile::readTopic(Stream& s) {
  HelpTopic t;
  t.title = s.readText();
  int p = s.getU16();
  // The smallest paragraph takes 3 bytes: flags, a two-byte length and no text.
  if (!s.ok() || !CountFits(s, p, kMaxHelpParagraphs, 3)) return std::nullopt;
  t.paragraphs.resize(static_cast<size_t>(p));
  for (auto& para : t.paragraphs) {
    para.wrap = (s.getU8() & kHelpWrap) != 0;
    uint16_t len = s.getU16();
    auto bytes = s.readBytes(len);
    if (!s.ok()) return std::nullopt;
    para.text.assign(bytes.begin(), bytes.end());
  }
  int r = s.getU16();
  if (!s.ok() || !CountFits(s, r, kMaxHelpRefs, 7)) return std::nullopt;
  t.refs.resize(static_cast<size_t>(r));
  for (auto& ref : t.refs) {
    ref.paragraph = s.getU16();
    ref.offset = s.getU16();
    ref.length = s.getU8();
    ref.target = s.getU16();
    if (!s.ok()) return std::nullopt;
    // The paragraph number is tested first because the last operand indexes with it. The sum is an
    // int, so 65535 + 255 does not wrap.
    bool inside = ref.paragraph < t.paragraphs.size() && ref.length > 0 &&
                  ref.offset + ref.length <= t.paragraphs[ref.paragraph].text.size();
    if (!inside) {
      s.error(stError, siBadReference);
      return std::nullopt;
    }
  }
  return t;
}

bool HelpFile::Writer::add(const std::vector<uint16_t>& contexts, HelpTopic topic) {
  bool fits = !contexts.empty() && topic.title.size() <= 255 &&
              topic.paragraphs.size() <= kMaxHelpParagraphs && topic.refs.size() <= kMaxHelpRefs;
  for (const auto& p : topic.paragraphs) fits = fits && p.text.size() <= 65535;
  for (const auto& r : topic.refs) {
    fits = fits && r.paragraph < topic.paragraphs.size() && r.length > 0 &&
           r.offset + r.length <= topic.paragraphs[r.paragraph].text.size();
  }
  if (!fits) return false;
  for (uint16_t c : contexts) {
    if (contexts_.count(c)) return false;
  }
  // The index is taken before the push_back below, so it is the new topic's own; aliases share it.
  for (uint16_t c : contexts) contexts_[c] = topics_.size();
  topics_.push_back(std::move(topic));
  return true;
}

namespace {

// Must match readTopic() field by field. The casts lose nothing because add() has checked the
// sizes.
void WriteTopic(MemoryStream& s, const HelpTopic& t) {
  s.writeText(t.title);
  s.putU16(static_cast<uint16_t>(t.paragraphs.size()));
  for (const auto& p : t.paragraphs) {
    s.putU8(p.wrap ? kHelpWrap : 0);
    s.putU16(static_cast<uint16_t>(p.text.size()));
    s.write(p.text.data(), p.text.size());
  }
  s.putU16(static_cast<uint16_t>(t.refs.size()));
  for (const auto& r : t.refs) {
    s.putU16(r.paragraph);
    s.putU16(r.offset);
    s.putU8(r.length);
    s.putU16(r.target);
  }
}

}  // namespace

// Bodies are written first so that each offset is known when the directory is made. The map yields
// contexts in ascending order, as readDirectory() requires.
std::vector<uint8_t> HelpFile::Writer::bytes() const {
  uint32_t topics_at = kHelpHeaderSize + static_cast<uint32_t>(contexts_.size()) * kHelpDirEntrySize + 4;
  MemoryStream body;
  std::vector<uint32_t> offsets;
  for (const auto& t : topics_) {
    offsets.push_back(topics_at + body.size());
    WriteTopic(body, t);
  }
  MemoryStream dir;
  for (const auto& [c, i] : contexts_) {
    dir.putU16(c);
    dir.putU32(offsets[i]);
    dir.putU16(0);
  }
  MemoryStream out;
  out.write(kHelpMagic, 4);
  out.putU16(kHelpVersion);
  out.putU16(index_context_);
  out.putU32(static_cast<uint32_t>(contexts_.size()));
  out.putU32(0);
  out.write(dir.bytes().data(), dir.bytes().size());
  out.putU32(Crc32(dir.bytes().data(), dir.bytes().size()));
  out.write(body.bytes().data(), body.bytes().size());
  return out.takeBytes();
}

}  // namespace calvora::tui
