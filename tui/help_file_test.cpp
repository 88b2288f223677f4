/*
 * Checks that help files survive writing and reading, that the writer refuses what the format
 * cannot hold, that damaged bytes end in a failed status, and that layout wraps text and places
 * references. The file tests build on SampleFile(), which stores Sample() under contexts 2 and 3
 * and a topic with only a title under 7. The damage tests alter a copy of those bytes and open it
 * from memory. Expected offsets and spans are counted from the sample text, so a change to it
 * means counting them again.
 */
#include "tui/help_file.h"

#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "tui/help_layout.h"

namespace calvora::tui {
namespace {

// The references cover "beta" (offset 6, length 4) in the wrapping paragraph and "fixed" (offset
// 1, length 5) in the other.
HelpTopic Sample() {
  HelpTopic t;
  t.title = "Title";
  t.paragraphs = {{"alpha beta gamma delta", true}, {" fixed line", false}};
  t.refs = {{0, 6, 4, 7}, {1, 1, 5, 2}};
  return t;
}

std::vector<uint8_t> SampleFile() {
  HelpFile::Writer w;
  EXPECT_TRUE(w.add({2, 3}, Sample()));
  HelpTopic other;
  other.title = "Other";
  EXPECT_TRUE(w.add({7}, other));
  EXPECT_FALSE(w.add({3}, other));  // context taken
  w.setIndexContext(7);
  return w.bytes();
}

TEST(HelpFile, RoundTripAndAliases) {
  HelpFile f(std::make_unique<MemoryStream>(SampleFile()));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.contexts(), (std::vector<uint16_t>{2, 3, 7}));
  EXPECT_EQ(f.indexContext(), 7);
  EXPECT_EQ(f.topic(2), Sample());
  EXPECT_EQ(f.topic(3), Sample());
  EXPECT_EQ(f.topic(7)->title, "Other");
  EXPECT_FALSE(f.topic(4));
  // Asking for a context that is not listed is no damage, so the status stays ok.
  EXPECT_TRUE(f.ok());
}

TEST(HelpFile, WriterRefusesTopicsTheFormatCannotHold) {
  HelpFile::Writer w;
  HelpTopic bad = Sample();
  // 20 + 9 = 29 lies beyond the 22 characters of the first paragraph.
  bad.refs.push_back({0, 20, 9, 1});  // past its paragraph
  EXPECT_FALSE(w.add({1}, bad));
  bad = Sample();
  // One character more than the title's length byte can count.
  bad.title = std::string(256, 't');
  EXPECT_FALSE(w.add({1}, bad));
  EXPECT_FALSE(w.add({}, Sample()));
}

TEST(HelpFile, DamageIsAStatus) {
  std::vector<uint8_t> good = SampleFile();
  // The offset field of the first entry, which is context 2. From there the title takes 1 + 5
  // bytes, so the paragraph count is at +6, the first flags at +8 and the first length at +9.
  uint32_t topic_at = get_u32le(good.data() + kHelpHeaderSize + 2);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool opens;  // the directory is sound, the topic is not
  };
  const Case cases[] = {
      {"magic", [](auto& b) { b[1] = 'x'; }, false},
      {"absurd count", [](auto& b) { put_u32le(b.data() + kHelpCountOffset, 0x10000000); }, false},
      {"directory", [](auto& b) { b[kHelpHeaderSize] ^= 1; }, false},
      {"truncated header", [](auto& b) { b.resize(10); }, false},
      {"paragraph count", [&](auto& b) { put_u16le(b.data() + topic_at + 6, 0xFFFF); }, true},
      {"paragraph length", [&](auto& b) { put_u16le(b.data() + topic_at + 9, 0x7FFF); }, true},
      {"truncated last topic", [](auto& b) { b.pop_back(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.damage(bytes);
    HelpFile f(std::make_unique<MemoryStream>(bytes));
    EXPECT_EQ(f.ok(), c.opens);
    // Cutting the last byte harms only topic 7, so topic 2 still reads there; hence the test is
    // that not both succeed.
    bool both = f.topic(2).has_value() && f.topic(7).has_value();
    EXPECT_FALSE(both);
    // Checked again because a file with a sound directory turns bad only once a topic is read.
    EXPECT_FALSE(f.ok());
  }
}

// Each mutated file either reports damage as its status, or yields a sound
// topic (references inside their paragraphs) for every context it lists.
// The directory and its checksum are covered: damage there is a status.
TEST(HelpFile, EveryOneByteMutationIsAStatusOrATopic) {
  std::vector<uint8_t> good = SampleFile();
  // Contexts 2, 3 and 7 have an entry each, aliases included, so this is 16 + 24 + 4 = 44,
  // checksum included.
  const size_t dirEnd = kHelpHeaderSize + 3 * kHelpDirEntrySize + 4;
  int statuses = 0, topics = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    SCOPED_TRACE(i);
    auto bytes = good;
    // XOR with a nonzero value changes the byte whatever it was, so no round tests the undamaged
    // file.
    bytes[i] ^= 0xA5;
    HelpFile f(std::make_unique<MemoryStream>(bytes));
    if (i >= kHelpHeaderSize && i < dirEnd) {
      EXPECT_FALSE(f.ok());
    }
    bool allTopics = true;
    for (uint16_t c : f.contexts()) {
      auto t = f.topic(c);
      if (!t) {
        allTopics = false;
        continue;
      }
      for (const HelpCrossRef& r : t->refs) {
        ASSERT_LT(r.paragraph, t->paragraphs.size());
        EXPECT_LE(r.offset + r.length, t->paragraphs[r.paragraph].text.size());
      }
      HelpLayout l = LayoutHelpTopic(*t, 20);
      EXPECT_EQ(l.refs.size(), t->refs.size());
    }
    if (f.ok()) {
      EXPECT_TRUE(allTopics);
      EXPECT_FALSE(f.contexts().empty());
      ++topics;
    } else {
      EXPECT_NE(f.status(), 0);
      ++statuses;
    }
  }
  // Both outcomes occur: text bytes change a topic, structure bytes do not.
  EXPECT_GT(statuses, 0);
  EXPECT_GT(topics, 0);
}

TEST(HelpLayout, WrapsAtBlanksAndPlacesReferences) {
  HelpLayout l = LayoutHelpTopic(Sample(), 11);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"Title", "", "alpha beta", "gamma delta", " fixed line"}));
  ASSERT_EQ(l.refs.size(), 2u);
  EXPECT_EQ(l.refs[0].target, 7);
  EXPECT_EQ(l.refs[0].spans, (std::vector<HelpRefSpan>{{2, 6, 4}}));
  EXPECT_EQ(l.refs[1].spans, (std::vector<HelpRefSpan>{{4, 1, 5}}));

  HelpTopic t;
  t.paragraphs = {{"abcdefghij klm", true}};
  t.refs = {{0, 2, 10, 1}};  // "cdefghij k": split over two lines
  HelpLayout split = LayoutHelpTopic(t, 4);
  EXPECT_EQ(split.lines, (std::vector<std::string>{"", "", "abcd", "efgh", "ij", "klm"}));
  // The spans add up to 9 of the 10 characters, as the blank dropped at the break has no place.
  EXPECT_EQ(split.refs[0].spans, (std::vector<HelpRefSpan>{{2, 2, 2}, {3, 0, 4}, {4, 0, 2}, {5, 0, 1}}));
}

}  // namespace
}  // namespace calvora::tui
