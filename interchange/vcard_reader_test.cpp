/*
 * Checks the vCard reader on card texts held in the code, and the writer and the line folding by
 * what they give back. Most tests hand a text to ReadVCards and compare the record's planner
 * fields, or the line and words of the first fault. Records are flattened into one string, so a
 * whole card is compared at once. Planner text is one byte a character (ü is 0x81, ß is 0xE1)
 * while the cards are UTF-8, hence the escapes. The input line limit is shared state, which the
 * last test changes and sets again at its end.
 */
#include "interchange/vcard_reader.h"

#include <gtest/gtest.h>

#include "interchange/content_line.h"
#include "interchange/vcard_writer.h"

namespace calvora::interchange {
namespace {

// "Name|SortName|Text1|...|Text7" of a record.
std::string Fields(const NameRecord& n) {
  // An empty field still gets its bar, so a value's position tells its field: in "B|||||||2|1" the
  // 2 is Text6 and the 1 is Text7. Stamp, uid and telephone types are not part of the string.
  std::string s = n.Name() + "|" + n.SortName();
  for (int t = 1; t <= 7; ++t) s += "|" + n.FreeText(t);
  return s;
}

CardContent Read(const std::string& text) {
  CardContent c;
  std::vector<InputFault> faults;
  // EXPECT, not ASSERT: gtest's fatal assertions need a function returning void. Callers therefore
  // get the content even after a failure and check the count of names before indexing.
  EXPECT_TRUE(ReadVCards(text, c, faults))
      << (faults.empty() ? "" : std::to_string(faults[0].line) + ": " + faults[0].text);
  return c;
}

TEST(VCardReaderTest, CardsBecomeNames) {
  struct Case {
    const char* name;
    std::string card;
    std::string fields;
  };
  // In the first card the cell number is neither work nor home, so it waits until the home number
  // has taken Text7, then fills the free Text6. In the second, the untyped 3 finds both fields
  // taken and is dropped. The Latin-1 strings are split before "e" because that letter is a hex
  // digit and would be read as part of \xE1.
  const Case cases[] = {
      {"3.0 with two telephones, the preferred shown",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nORG:ACME\\, Inc.;Sales\r\n"
       "ADR;TYPE=home:;;1 Long Road;Springfield;IL;62701;USA\r\n"
       "TEL;TYPE=home:555-0100\r\nTEL;TYPE=cell,pref:555-0199\r\nEND:VCARD\r\n",
       "Ann Lee|Lee, Ann|ACME, Inc.|1 Long Road|Springfield|IL|62701|555-0199|555-0100"},
      {"the work number before a home number",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nTEL;TYPE=home:1\r\nTEL;TYPE=work:2\r\n"
       "TEL:3\r\nEND:VCARD\r\n",
       "B|||||||2|1"},
      {"4.0, folded lines, escaped semicolons, tel URI",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Carl \r\n Jones\\; Jr.\r\nN:Jones;Carl;;;Jr.\r\n"
       "TEL;VALUE=uri;PREF=1;TYPE=voice:tel:+1-555-0123\r\nEND:VCARD\r\n",
       "Carl Jones; Jr.|Jones, Carl||||||+1-555-0123|"},
      {"2.1, quoted-printable Latin-1, bare types",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Gr=FC=DFe;Bob\r\n"
       "TEL;WORK;VOICE:123\r\nEND:VCARD\r\n",
       "Bob Gr\x81\xE1"
       "e|Gr\x81\xE1"
       "e, Bob||||||123|"},
      {"no VERSION, no FN: the name from N",
       "BEGIN:VCARD\nN:Smith;Jo\nADR:;Suite 5;2 Main St;Town;TX;75001;\nEND:VCARD\n",
       "Jo Smith|Smith, Jo||2 Main St, Suite 5|Town|TX|75001||"},
      {"a value ending in a backslash", "BEGIN:VCARD\r\nFN:A\r\nORG:ACME\\\r\nEND:VCARD\r\n",
       "A||ACME\\||||||"},
      {"texts cut to their fields",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nN:Abcdefghijklmnop;Qrstuvwxyz\r\n"
       "ADR:;;;;Texas;7500123456789;\r\nTEL:+44 20 7946 0958\r\nEND:VCARD\r\n",
       "X|Abcdefghijklmnop||||Texa|7500123456|+44 20 7946 |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardContent content = Read(c.card);
    ASSERT_EQ(content.names.size(), 1u);
    EXPECT_EQ(Fields(content.names[0].record), c.fields);
    EXPECT_EQ(content.names[0].record.Tag(), "CMP");
  }
}

TEST(VCardReaderTest, WrittenCardsReadBackTheSame) {
  NameRecord n = NameRecord::Blank("CMP\x01\x02\x03\x04\x05\x06\x07\x08");
  n.SetName("Zo\x89 M\x81ller; \"Ltd\", \\ and a name long enough to be folded");
  n.SetSortName("M\x81ller, Zo\x89");
  // Comma and semicolon need escaping in a card, and the digit differs per field, so swapped
  // fields would show. Four characters just fit Text4, which cuts "Texas" to "Texa".
  for (int t = 1; t <= 7; ++t) n.SetFreeText(t, std::string("t,;") + char('0' + t));
  for (VCardVersion v : {VCardVersion::k30, VCardVersion::k40}) {
    std::string text = WriteVCards(std::span(&n, 1), v);
    for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
      // The length is counted in octets without the line end, which is how vCard sets its limit of
      // 75.
      EXPECT_LE(end - pos, 75u);
    }
    CardContent c = Read(text);
    ASSERT_EQ(c.names.size(), 1u);
    NameRecord back = c.names[0].record;
    back.SetStamp(n.Stamp());
    EXPECT_EQ(Fields(back), Fields(n));
    // The uid is the eleven bytes given to Blank in hex: 43 4d 50 is "CMP", then 01 to 08.
    EXPECT_EQ(c.names[0].uid, "434d500102030405060708-names@calvora");
  }
}

// N is family;given, read back from the sort name the import wrote (not the
// whole sort name in the family field with its comma escaped).
TEST(VCardWriterTest, NameIsFamilyAndGivenFromTheSortName) {
  NameRecord n = NameRecord::Blank("CMP\x01\x02\x03\x04\x05\x06\x07\x08");
  n.SetName("J\x81rgen Gro\xE1");
  n.SetSortName("Gro\xE1, J\x81rgen");
  // The leading line end ties the match to the start of a line; otherwise the "N:" inside "FN:"
  // could match as well.
  EXPECT_NE(WriteVCards(std::span(&n, 1), VCardVersion::k30).find("\r\nN:Gro\xC3\x9F;J\xC3\xBCrgen;;;\r\n"),
            std::string::npos);
  // With no ", " to split at, the whole sort name becomes the family name and the given name stays
  // empty.
  n.SetSortName("Cher");
  EXPECT_NE(WriteVCards(std::span(&n, 1), VCardVersion::k40).find("\r\nN:Cher;;;;\r\n"), std::string::npos);
}

TEST(VCardReaderTest, FaultsNameTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    size_t line;
    const char* words;
  };
  const Case cases[] = {
      {"empty", "\r\n", 0, "empty"},
      {"no colon", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN Ann\r\nEND:VCARD\r\n", 3, "NAME:value"},
      {"outside a card", "FN:Ann\r\n", 1, "outside"},
      {"never ended", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n", 1, "never ended"},
      {"nested", "BEGIN:VCARD\r\nBEGIN:VCARD\r\n", 2, "inside a card"},
      {"version", "BEGIN:VCARD\r\nVERSION:5.0\r\nFN:A\r\nEND:VCARD\r\n", 2, "5.0"},
      {"charset", "BEGIN:VCARD\r\nFN;CHARSET=KOI8-R:x\r\nEND:VCARD\r\n", 2, "KOI8-R"},
      {"decoded, not UTF-8", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:J=FCrgen\r\nEND:VCARD\r\n", 3,
       "not UTF-8"},
      {"open quote", "BEGIN:VCARD\r\nTEL;TYPE=\"work:1\r\nEND:VCARD\r\n", 2, "quoted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardContent content;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadVCards(c.text, content, faults));
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].line, c.line);
    EXPECT_NE(faults[0].text.find(c.words), std::string::npos) << faults[0].text;
  }
}

// A card without a name is left out with its line; the other cards are read.
TEST(VCardReaderTest, ACardWithoutANameIsSkippedWithItsLine) {
  CardContent c;
  std::vector<InputFault> faults;
  EXPECT_TRUE(ReadVCards("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nN:Lee;Ann\r\nEND:VCARD\r\n",
                         c, faults));
  // A skipped card is not a fault, so ReadVCards still returns true.
  EXPECT_TRUE(faults.empty());
  ASSERT_EQ(c.names.size(), 2u);
  // The third card follows directly on the first: the entry begun for the nameless card was taken
  // out again.
  EXPECT_EQ(c.names[1].record.Name(), "Ann Lee");
  ASSERT_EQ(c.skipped.size(), 1u);
  EXPECT_EQ(c.skipped[0].line, 4u);
  EXPECT_NE(c.skipped[0].text.find("neither FN nor N"), std::string::npos);
}

TEST(ContentLineTest, FoldNeverSplitsACharacter) {
  std::string line = "NOTE:" + std::string(69, 'a') + "\xC3\xA9\xC3\xA9";  // 74, then 2+2 octets
  // The first é would fill octets 75 and 76, so it moves whole to the next line.
  EXPECT_EQ(Fold(line), "NOTE:" + std::string(69, 'a') + "\r\n \xC3\xA9\xC3\xA9\r\n");
}

// A fold right after the name (or anywhere) is undone before the name is
// read; a line past the input limit is refused with the line where its
// property began.
TEST(VCardReaderTest, FoldsAnywhereAndLinesPastTheLimit) {
  // After "Ann" comes an empty line, yet the fold still joins. Only the first space of "  Lee"
  // marks the fold; the second belongs to the name.
  CardContent c = Read("BEGIN:VCARD\r\nVERSION:3.0\r\nFN\r\n :Ann\r\n\r\n  Lee\r\nTE\r\n L:555\r\nEND:VCARD\r\n");
  ASSERT_EQ(c.names.size(), 1u);
  EXPECT_EQ(c.names[0].record.Name(), "Ann Lee");
  EXPECT_EQ(c.names[0].record.FreeText(6), "555");
  SetInputLineLimit(32);
  struct Case {
    const char* name;
    std::string card;
    size_t line;
  } cases[] = {
      {"one line", "BEGIN:VCARD\r\nFN:A\r\nNOTE:" + std::string(40, 'x') + "\r\nEND:VCARD\r\n", 3},
      {"folded", "BEGIN:VCARD\r\nFN:A\r\nNOTE:" + std::string(20, 'x') + "\r\n " + std::string(20, 'y') +
                     "\r\nEND:VCARD\r\n",
       3},
  };
  // The folded note has physical lines of 25 and 21 bytes, each under 32, but 45 once joined: the
  // limit counts the unfolded line.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CardContent bad;
    std::vector<InputFault> faults;
    EXPECT_FALSE(ReadVCards(k.card, bad, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, k.line);
    EXPECT_NE(faults[0].text.find("longer than 32 bytes"), std::string::npos) << faults[0].text;
  }
  SetInputLineLimit(0);
}

}  // namespace
}  // namespace calvora::interchange
