// Help files: topics reached by 16-bit context numbers, each a title, text
// paragraphs and cross references to other contexts.
//
// File layout (all numbers little-endian):
//   offset   size  meaning
//   0        4     magic "CVHL"
//   4        2     format version (1)
//   6        2     context of the index topic
//   8        4     number of directory entries n
//   12       4     reserved, 0
//   16       8n    directory, contexts strictly ascending; several contexts
//                  may share one topic:
//                    +0  2  context
//                    +2  4  topic offset (at or after the topics' start)
//                    +6  2  reserved, 0
//   16+8n    4     CRC-32 of the directory bytes
//   20+8n    ...   topics, each:
//                    +0  1+t  title (length byte, text)
//                    2        paragraph count p (<= kMaxHelpParagraphs)
//                    p times: 1 flags (bit 0: wrap to the window's width),
//                             2 text length L, L text bytes (CP437)
//                    2        cross-reference count r (<= kMaxHelpRefs)
//                    r times: 2 paragraph, 2 offset in its text, 1 length,
//                             2 target context
//
// Design notes:
//  1. The directory is read and checked at open; a topic is read when asked
//     for, and every count and length in it is tested against the bytes left.
//  2. A cross reference lies inside its paragraph's text; one that does not is
//     damage (stError/siBadReference).
//  3. Failures are the status of the stream; topic() then yields nothing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tui/stream.h"

namespace calvora::tui {

inline constexpr char kHelpMagic[4] = {'C', 'V', 'H', 'L'};
inline constexpr uint16_t kHelpVersion = 1;
inline constexpr uint32_t kHelpHeaderSize = 16;
inline constexpr uint32_t kHelpDirEntrySize = 8;
inline constexpr uint32_t kHelpVersionOffset = 4;
inline constexpr uint32_t kHelpIndexContextOffset = 6;
inline constexpr uint32_t kHelpCountOffset = 8;
inline constexpr int kMaxHelpParagraphs = 4096;
inline constexpr int kMaxHelpRefs = 4096;
inline constexpr uint8_t kHelpWrap = 0x01;
static_assert(kHelpCountOffset + 8 == kHelpHeaderSize);

struct HelpParagraph {
  std::string text;
  bool wrap = true;
  bool operator==(const HelpParagraph&) const = default;
};

struct HelpCrossRef {
  uint16_t paragraph = 0;
  uint16_t offset = 0;
  uint8_t length = 0;
  uint16_t target = 0;
  bool operator==(const HelpCrossRef&) const = default;
};

struct HelpTopic {
  std::string title;
  std::vector<HelpParagraph> paragraphs;
  std::vector<HelpCrossRef> refs;  // in text order
  bool operator==(const HelpTopic&) const = default;
};

class HelpFile {
 public:
  explicit HelpFile(std::unique_ptr<Stream> stream);
  static std::unique_ptr<HelpFile> open(const std::string& path);

  bool ok() const { return stream_->ok(); }
  int status() const { return stream_->status(); }
  int errorInfo() const { return stream_->errorInfo(); }
  uint16_t indexContext() const { return index_context_; }
  bool has(uint16_t context) const { return directory_.count(context) != 0; }
  std::vector<uint16_t> contexts() const;
  // The topic for context; nothing when there is none or it is damaged.
  std::optional<HelpTopic> topic(uint16_t context);

  class Writer {
   public:
    // Adds a topic under every context in `contexts` (each used once).
    // Returns false, adding nothing, when a context is taken or the topic
    // does not fit the format (limits above, references inside their text).
    bool add(const std::vector<uint16_t>& contexts, HelpTopic topic);
    void setIndexContext(uint16_t c) { index_context_ = c; }
    // The whole file; identical input gives identical bytes.
    std::vector<uint8_t> bytes() const;

   private:
    std::vector<HelpTopic> topics_;
    std::map<uint16_t, size_t> contexts_;
    uint16_t index_context_ = 0;
  };

 private:
  void readDirectory();
  std::optional<HelpTopic> readTopic(Stream& s);

  std::unique_ptr<Stream> stream_;
  std::map<uint16_t, uint32_t> directory_;
  uint16_t index_context_ = 0;
};

}  // namespace calvora::tui
