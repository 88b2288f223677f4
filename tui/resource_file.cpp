/*
 * Reads and writes files of objects stored under keys. Opening checks the header, the index bounds
 * and the checksum before it fills entries_, which find then searches. readEntry copies one
 * object's bytes into a memory stream and lets the caller's function decode them there. Failures
 * end up as the status of stream_, and while that is set readEntry does nothing. On the writing
 * side, Writer collects encoded objects in a map, write lays them out and save goes through a
 * temporary file.
 */
#include "tui/resource_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "tui/stream_crc.h"
#include "tui/stream_file.h"

namespace calvora::tui {

ResourceFile::ResourceFile(std::unique_ptr<Stream> stream, const StreamRegistry& registry)
    : stream_(std::move(stream)), registry_(registry) {
  if (stream_->ok()) readIndex();
}

std::unique_ptr<ResourceFile> ResourceFile::open(const std::string& path, const StreamRegistry& registry) {
  return std::make_unique<ResourceFile>(std::make_unique<FileStream>(path, FileStreamMode::Read), registry);
}

void ResourceFile::readIndex() {
  Stream& s = *stream_;
  uint32_t file_size = s.size();
  // The smallest file is 16 + 4 = 20 bytes. Checking this first also keeps the subtraction of
  // kResCrcSize below from wrapping.
  if (file_size < kResourceHeaderSize + kResCrcSize) {
    s.error(stError, siBadValue);
    return;
  }
  s.seek(0);
  uint8_t h[kResourceHeaderSize];
  s.read(h, sizeof h);
  if (!s.ok()) return;
  uint32_t index_at = get_u32le(h + kResIndexOffsetOffset);
  uint32_t n = get_u32le(h + kResCountOffset);
  if (std::memcmp(h + kResMagicOffset, kResourceMagic, 4) != 0 ||
      get_u16le(h + kResVersionOffset) != kResourceVersion || index_at < kResourceHeaderSize ||
      index_at > file_size - kResCrcSize) {
    s.error(stError, siBadValue);
    return;
  }
  uint32_t index_size = file_size - kResCrcSize - index_at;
  // An entry takes at least 10 bytes, 9 fixed and one of key, so a 100-byte index can hold no more
  // than 10. This bounds n before readEntries reserves memory for it.
  if (n > index_size / (kResEntryFixedSize + 1)) {
    s.error(stError, siBadCount);
    return;
  }
  s.seek(index_at);
  // The index is taken whole, so its checksum can be compared before any entry is decoded. The
  // stream is then at the stored CRC, which the next line reads.
  MemoryStream index(s.readBytes(index_size));
  uint32_t crc = s.getU32();
  if (!s.ok()) return;
  if (Crc32(index.bytes().data(), index.bytes().size()) != crc) {
    s.error(stError, siBadValue);
    return;
  }
  // Entries accepted before the bad one are dropped too.
  if (!readEntries(index, index_at, n)) entries_.clear();
}

bool ResourceFile::readEntries(MemoryStream& index, uint32_t index_at, uint32_t n) {
  Stream& s = *stream_;
  entries_.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    Entry e;
    e.key = index.readText();
    e.offset = index.getU32();
    e.size = index.getU32();
    // Comparing size with index_at - offset avoids a sum that could overflow, and the test before
    // it keeps that subtraction from wrapping.
    bool in_range = e.offset >= kResourceHeaderSize && e.size >= 2 && e.offset <= index_at &&
                    e.size <= index_at - e.offset;
    // Strictly ascending keys rule out duplicates and are what the binary search in find relies
    // on.
    bool ordered = entries_.empty() || entries_.back().key < e.key;
    if (!index.ok() || e.key.empty() || !in_range || !ordered) {
      s.error(stError, index.ok() ? siBadValue : siPastEnd);
      return false;
    }
    entries_.push_back(std::move(e));
  }
  // Bytes left over mean the header's count is smaller than the index.
  if (index.remaining() != 0) {
    s.error(stError, siBadCount);
    return false;
  }
  return true;
}

std::vector<std::string> ResourceFile::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.key);
  return out;
}

int ResourceFile::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != entries_.end() && it->key == key ? static_cast<int>(it - entries_.begin()) : -1;
}

void ResourceFile::readEntry(std::string_view key, const std::function<void(ObjStream&)>& read) {
  int i = find(key);
  // An absent key returns before the stream is touched, so the status stays as it was.
  if (i < 0 || !ok()) return;
  const Entry& e = entries_[static_cast<size_t>(i)];
  stream_->seek(e.offset);
  MemoryStream bytes(stream_->readBytes(e.size));
  if (!ok()) return;
  ObjStream s(bytes, registry_);
  read(s);
  if (s.ok() && bytes.remaining() != 0) s.fail(stError, siBadCount);
  // The decoding error sits on the local object stream and would be lost without this copy.
  if (!s.ok()) stream_->error(s.status(), s.errorInfo());
}

int ResourceFile::Writer::putBytes(std::string_view key, MemoryStream& m, int status) {
  if (status != stOk) return status;
  if (key.empty() || key.size() > 255) return stError;
  objects_[std::string(key)] = m.takeBytes();
  return stOk;
}

// Offsets are worked out before anything is written, because the header comes first and holds the
// index offset. Objects of 30 and 12 bytes get offsets 16 and 46, and the index starts at 58.
int ResourceFile::Writer::write(Stream& out) const {
  uint32_t at = kResourceHeaderSize;
  MemoryStream index;
  for (const auto& [key, bytes] : objects_) {  // std::map: key order
    index.writeText(key);
    index.putU32(at);
    index.putU32(static_cast<uint32_t>(bytes.size()));
    at += static_cast<uint32_t>(bytes.size());
  }
  uint8_t h[kResourceHeaderSize] = {};
  std::memcpy(h + kResMagicOffset, kResourceMagic, 4);
  put_u16le(h + kResVersionOffset, kResourceVersion);
  put_u32le(h + kResIndexOffsetOffset, at);
  put_u32le(h + kResCountOffset, static_cast<uint32_t>(objects_.size()));
  out.write(h, sizeof h);
  for (const auto& [key, bytes] : objects_) out.write(bytes.data(), bytes.size());
  out.write(index.bytes().data(), index.bytes().size());
  out.putU32(Crc32(index.bytes().data(), index.bytes().size()));
  out.flush();
  return out.status();
}

int ResourceFile::Writer::save(const std::string& path, int* info) const {
  std::string temp = path + ".new";
  int status = stOk;
  int errorInfo = siNone;
  {
    FileStream out(temp, FileStreamMode::Create);
    if (out.ok()) write(out);
    // The status is read after close, so an error raised while closing counts as well.
    out.close();
    status = out.status();
    errorInfo = out.errorInfo();
  }
  if (status == stOk && std::rename(temp.c_str(), path.c_str()) != 0) {
    status = stWriteError;
    // errno is read before FileDelete, which could change it.
    errorInfo = DosErrorFromErrno(errno);
  }
  if (status != stOk) FileDelete(temp);
  if (info) *info = errorInfo;
  return status;
}

}  // namespace calvora::tui
