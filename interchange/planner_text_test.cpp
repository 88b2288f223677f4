/*
 * Pins the exact bytes of the text conversions and of the UIDs made from record stamps. The
 * planner text cases each start from fresh counters, so the counts belong to one text alone; other
 * tests convert a value and turn it back to show that nothing is lost.
 */
#include "interchange/planner_text.h"

#include <gtest/gtest.h>

#include <array>

#include "interchange/record_uid.h"

namespace calvora::interchange {
namespace {

TEST(PlannerTextTest, ToPlannerTextKeepsCp437AndReplacesTheRest) {
  struct Case {
    std::string utf8;
    size_t max;
    std::string cp437;
    // A shorter list leaves the rest zero: {0, 1} means nothing cut, one text replaced, none
    // unknown.
    std::array<size_t, 3> counts;  // cut, replaced, unknown
  };
  const Case cases[] = {
      {"plain", 10, "plain", {0, 0}},
      {"M\xC3\xBCller \xC3\xA9t\xC3\xA9", 20, "M\x81ller \x82t\x82", {0, 0}},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       10,
       "L\xA2"
       "dz",
       {0, 1}},  // Łódź: ó is in CP437
      {"\xE2\x80\x9C"
       "q\xE2\x80\x9D \xE2\x80\x94 \xE2\x82\xAC"
       "5",
       20,
       "\"q\" - EUR5",
       {0, 1}},
      {"line\nnext\tcol\x01", 20, "line next col", {0, 0}},
      {"abcdef", 4, "abcd", {1, 0}},
      {"\xF0\x9F\x98\x80!", 4, "?!", {0, 0, 1}},
      {"\xC5\x99\xC5\x91 \xE2\x80\x93 \xF0\x9F\x98\x80", 10, "ro - ?", {0, 1, 1}},  // ř ő – and an emoji
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    TextCounts counts;
    // No field name is passed, so a cut is counted but no note is made.
    EXPECT_EQ(ToPlannerText(c.utf8, c.max, counts), c.cp437);
    EXPECT_EQ(counts.cut, c.counts[0]);
    EXPECT_EQ(counts.replaced, c.counts[1]);
    EXPECT_EQ(counts.unknown, c.counts[2]);
  }
}

TEST(PlannerTextTest, OutsideTextIsUtf8AndComesBack) {
  // The literal is split before the 5, which the hex escape would otherwise take as a digit.
  std::string cp437 =
      "Caf\x82 \x9C"
      "5 \xE1";  // é £ ß
  std::string utf8 = ToOutsideText(cp437);
  EXPECT_EQ(utf8,
            "Caf\xC3\xA9 \xC2\xA3"
            "5 \xC3\x9F");
  TextCounts counts;
  EXPECT_EQ(ToPlannerText(utf8, 50, counts), cp437);
  EXPECT_EQ(counts.replaced, 0u);
}

TEST(PlannerTextTest, FirstNonUtf8LineAndLatin1) {
  EXPECT_EQ(FirstNonUtf8Line("a\nb\xC3\xA9\n"), 0u);
  EXPECT_EQ(FirstNonUtf8Line("a\nb\nc\xE9t\xE9\n"), 3u);
  // Long runs of ASCII around the fault, and a sequence cut at the end.
  EXPECT_EQ(FirstNonUtf8Line(std::string(30, 'x') + "\n\n12345678\xC3\xA9" "abcdefgh\n\xFF"), 4u);
  // Two steps of eight and one single step pass the 17 letters; the three-byte sequence then lacks
  // its last byte.
  EXPECT_EQ(FirstNonUtf8Line(std::string(17, 'x') + "\xE2\x82"), 1u);
  EXPECT_EQ(FirstNonUtf8Line("\xC0\x80"), 1u);         // overlong
  EXPECT_EQ(FirstNonUtf8Line("x\n\xED\xA0\x80"), 2u);  // surrogate
  EXPECT_EQ(FirstNonUtf8Line("\xE2\x82"), 1u);         // cut short
  EXPECT_EQ(Latin1ToUtf8("c\xE9t\xE9"), "c\xC3\xA9t\xC3\xA9");
}

TEST(RecordUidTest, StampsComeBackFromTheirUid) {
  // The length is given because the stamp holds zero bytes, at which a plain C string would end.
  // Its 11 bytes become 22 hex digits.
  std::string stamp = std::string("CMP\0\x02\x61\x2b\0\x01\x02\xc6", 11);
  std::string uid = UidOfStamp(TableId::Appts, stamp);
  EXPECT_EQ(uid, "434d500002612b000102c6-appts@calvora");
  EXPECT_EQ(StampOfUid(TableId::Appts, uid), stamp);
  EXPECT_EQ(StampOfUid(TableId::Todo, uid), std::nullopt);
  // TODO and DONE share one form, so a thing moved between them is found.
  EXPECT_EQ(StampOfUid(TableId::Done, UidOfStamp(TableId::Todo, stamp)), stamp);
  // In turn: no table name, an odd number of digits, letters that are not hex, another domain, and
  // nothing at all.
  for (const char* foreign :
       {"x@calvora", "434d5-appts@calvora", "ZZ-appts@calvora", "434d50-appts@example.org", ""}) {
    EXPECT_EQ(StampOfUid(TableId::Appts, foreign), std::nullopt) << foreign;
  }
}

}  // namespace
}  // namespace calvora::interchange
