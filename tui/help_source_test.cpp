/*
 * Compiles small help sources held in string literals and checks the outcome by opening the
 * produced bytes again through HelpFile, so the compiler and the reader are tested against each
 * other. One sample source serves the topic, index and same-bytes tests, while the error and UTF-8
 * tests bring short sources of their own. Expected reference positions are written out as numbers,
 * so an edit to the sample text moves them.
 */
#include "tui/help_source.h"

#include <gtest/gtest.h>

#include "tui/help_file.h"

namespace calvora::tui {
namespace {

// The topics stand in neither number nor title order (0, 10, 4), so the index test can tell
// sorting by title from both.
constexpr const char* kSample =
    "; sample help\n"
    ".topic NoContext=0\n"
    "Press {F1:Keys} for help on keys.\n"
    ".topic Keys=10, KeysAlias\n"
    ".title Keyboard\n"
    "Line one\n"
    "joins line two.\n"
    "\n"
    "  F1   Help {{not a ref}}\n"
    ".topic Calendar=4\n"
    "See {Keys} and {the index:Index}.\n"
    ".index Index=900 Help index\n";

// Opens the compiled bytes anew for each lookup and returns the topic by value, so it outlives the
// local HelpFile.
std::optional<HelpTopic> TopicOf(const HelpCompileResult& r, uint16_t context) {
  HelpFile f(std::make_unique<MemoryStream>(r.file));
  EXPECT_TRUE(f.ok());
  return f.topic(context);
}

TEST(HelpCompiler, TopicsParagraphsAndCrossReferences) {
  HelpCompileResult r = CompileHelp(kSample, "sample.txt");
  ASSERT_TRUE(r.ok()) << r.errors.front();
  auto keys = TopicOf(r, 10);
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->title, "Keyboard");
  EXPECT_EQ(keys->paragraphs,
            (std::vector<HelpParagraph>{
                {"Line one joins line two.", true}, {"", false}, {"  F1   Help {not a ref}", false}}));
  EXPECT_EQ(TopicOf(r, 11), keys);  // the alias took the next number
  auto none = TopicOf(r, 0);
  ASSERT_TRUE(none);
  // Paragraph 0, offset 6 (after "Press "), 2 characters ("F1"), target context 10.
  EXPECT_EQ(none->refs, (std::vector<HelpCrossRef>{{0, 6, 2, 10}}));
  auto cal = TopicOf(r, 4);
  ASSERT_TRUE(cal);
  // Offsets count the shown text without braces: "See " is 4, then "Keys" and " and " bring the
  // second reference to 4 + 4 + 5 = 13.
  EXPECT_EQ(cal->refs, (std::vector<HelpCrossRef>{{0, 4, 4, 10}, {0, 13, 9, 900}}));
  EXPECT_NE(r.header.find("inline constexpr uint16_t hcKeysAlias = 11;"), std::string::npos);
  EXPECT_NE(r.header.find("hcIndex = 900;"), std::string::npos);
}

TEST(HelpCompiler, BuildsAnIndexOfAllTopicsByTitle) {
  HelpCompileResult r = CompileHelp(kSample, "sample.txt");
  HelpFile f(std::make_unique<MemoryStream>(r.file));
  EXPECT_EQ(f.indexContext(), 900);
  auto index = f.topic(900);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->title, "Help index");
  EXPECT_EQ(index->paragraphs, (std::vector<HelpParagraph>{
                                   {"  Calendar", false}, {"  Keyboard", false}, {"  NoContext", false}}));
  // The index holds one line per topic, so the alias 11 gets none; the two leading blanks put each
  // reference at offset 2.
  EXPECT_EQ(index->refs, (std::vector<HelpCrossRef>{{0, 2, 8, 4}, {1, 2, 8, 10}, {2, 2, 9, 0}}));
}

TEST(HelpCompiler, SameSourceSameBytes) {
  EXPECT_EQ(CompileHelp(kSample, "a").file, CompileHelp(kSample, "b").file);
  HelpCompileResult plain = CompileHelp(".topic A\nx\n", "a");
  EXPECT_EQ(plain.file, CompileHelp(".topic A\r\nx\r\n", "a").file);  // CRLF sources alike
}

TEST(HelpCompiler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"text first\n.topic A\n", "s:1: text before the first .topic"},
      {".topic A\n.topic A\n", "s:2: topic A defined twice"},
      {".topic A=5\n.topic B=5\n", "s:2: context 5 of B is taken by A"},
      {".topic A=70000\n", "s:1: context number of A is not 0 to 65535"},
      {".topic A\nsee {B}\n", "s:2: cross reference to unknown topic B"},
      {".topic A\nsee {B\n", "s:2: '{' without '}' on its line"},
      {".topic A\n.frobnicate\n", "s:2: unknown directive .frobnicate"},
      {".topic 9x\n", "s:1: a topic name is expected"},
      {".topic A=65535\n", "s:0: the index topic Index=65535 clashes with a topic"},
      {"", "s:1: no topics"},
  };
  for (const auto& c : cases) {
    HelpCompileResult r = CompileHelp(c.source, "s");
    ASSERT_FALSE(r.ok()) << c.source;
    EXPECT_EQ(r.errors.front(), c.error);
    EXPECT_TRUE(r.file.empty());
  }
}

TEST(HelpCompiler, Utf8SourceBecomesCp437) {
  HelpCompileResult r = CompileHelp(".topic A\n.title Caf\xC3\xA9\n\xE2\x94\x80\n", "s");
  ASSERT_TRUE(r.ok());
  // A has no number and is the first topic, so its context is 1.
  auto t = TopicOf(r, 1);
  EXPECT_EQ(t->title, "Caf\x82");
  EXPECT_EQ(t->paragraphs.front().text, "\xC4");
}

}  // namespace
}  // namespace calvora::tui
