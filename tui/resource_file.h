// Resource files: objects stored under text keys, with an index in key order.
//
// File layout (all numbers little-endian):
//   offset    size  meaning
//   0         4     magic "CVRZ"
//   4         2     format version (1)
//   6         2     reserved, 0
//   8         4     index offset I (>= 16)
//   12        4     number of index entries n
//   16        ...   the objects, each in object-stream form (registration
//                   number, then stored form), one after another
//   I         ...   n index entries, keys strictly ascending (bytes unsigned):
//                     +0    1  key length k (1..255)
//                     +1    k  key bytes (CP437)
//                     +1+k  4  object offset (16 <= offset, offset+size <= I)
//                     +5+k  4  object size in bytes (>= 2)
//   end-4     4     CRC-32 of the index bytes; the file ends here
//
// Design notes:
//  1. The index is read and checked once, at open; afterwards a lookup is a
//     binary search in memory and one read of the object's bytes.
//  2. Any failure is the status of the underlying stream (whose error hook
//     the application sets): a damaged index at open, a damaged object on
//     get(). A key that is absent is not a failure: get() yields nullptr.
//  3. An object's load must consume exactly its stored size.
//  4. Writer::save writes a new file beside the target and renames it over
//     the target only when every byte is written, so a full disk loses
//     nothing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/objstream.h"
#include "tui/stream.h"

namespace calvora::tui {

inline constexpr char kResourceMagic[4] = {'C', 'V', 'R', 'Z'};
inline constexpr uint16_t kResourceVersion = 1;
inline constexpr uint32_t kResourceHeaderSize = 16;
inline constexpr uint32_t kResMagicOffset = 0;
inline constexpr uint32_t kResVersionOffset = 4;
inline constexpr uint32_t kResIndexOffsetOffset = 8;
inline constexpr uint32_t kResCountOffset = 12;
inline constexpr uint32_t kResCrcSize = 4;
inline constexpr uint32_t kResEntryFixedSize = 9;  // length byte + offset + size
static_assert(kResCountOffset + 4 == kResourceHeaderSize);

class ResourceFile {
 public:
  // Reads and checks the header and index of `stream`; the file keeps the
  // stream. A damaged file leaves no keys and the stream's status set.
  explicit ResourceFile(std::unique_ptr<Stream> stream,
                        const StreamRegistry& registry = StreamRegistry::global());
  // Opens `path` read-only on a buffered file stream.
  static std::unique_ptr<ResourceFile> open(const std::string& path,
                                            const StreamRegistry& registry = StreamRegistry::global());

  bool ok() const { return stream_->ok(); }
  int status() const { return stream_->status(); }
  int errorInfo() const { return stream_->errorInfo(); }
  Stream& stream() { return *stream_; }

  int count() const { return static_cast<int>(entries_.size()); }
  // Keys in index order; keyAt(i) for 0 <= i < count().
  const std::string& keyAt(int i) const { return entries_[static_cast<size_t>(i)].key; }
  std::vector<std::string> keys() const;
  bool contains(std::string_view key) const { return find(key) >= 0; }

  // The object under key; nullptr when the key is absent (status unchanged)
  // or the object is damaged (status set).
  template <class Root>
  std::unique_ptr<Root> get(std::string_view key) {
    std::unique_ptr<Root> obj;
    readEntry(key, [&](ObjStream& s) { obj = s.readObject<Root>(); });
    return obj;
  }

  // The object under key, which must be a T (else stError/siWrongKind).
  template <class Root, class T>
  std::unique_ptr<T> getAs(std::string_view key) {
    std::unique_ptr<T> obj;
    readEntry(key, [&](ObjStream& s) { obj = s.readObjectAs<Root, T>(); });
    return obj;
  }

  // Builds a new resource file.
  class Writer {
   public:
    explicit Writer(const StreamRegistry& registry = StreamRegistry::global()) : registry_(registry) {}
    // Stores obj under key (1 to 255 bytes), replacing what the key held.
    // Returns the object stream's status (stPutError for an unregistered kind,
    // stError/siBadCount for a bad key); nothing is stored on failure.
    template <class Root>
    int put(std::string_view key, const Root* obj) {
      MemoryStream m;
      ObjStream s(m, registry_);
      s.writeObject(obj);
      return putBytes(key, m, s.status());
    }
    size_t size() const { return objects_.size(); }
    // Writes the whole file to `out`; returns its status.
    int write(Stream& out) const;
    // Writes `path` through a temporary file renamed over it. OUT: info.
    int save(const std::string& path, int* info = nullptr) const;

   private:
    int putBytes(std::string_view key, MemoryStream& m, int status);
    const StreamRegistry& registry_;
    std::map<std::string, std::vector<uint8_t>> objects_;
  };

 private:
  struct Entry {
    std::string key;
    uint32_t offset;
    uint32_t size;
  };
  void readIndex();
  bool readEntries(MemoryStream& index, uint32_t index_at, uint32_t n);
  int find(std::string_view key) const;
  void readEntry(std::string_view key, const std::function<void(ObjStream&)>& read);

  std::unique_ptr<Stream> stream_;
  const StreamRegistry& registry_;
  std::vector<Entry> entries_;
};

}  // namespace calvora::tui
