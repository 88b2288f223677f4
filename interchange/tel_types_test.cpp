// The telephones' types: read with each number, kept in CALVORA.TEL beside
// the tables, written back while the field holds that number, else as the
// names dialog labels it; a damaged file is named and loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <sstream>

#include "interchange/card_import.h"
#include "interchange/content_line.h"
#include "interchange/sync_test_fixture.h"
#include "interchange/tel_types.h"
#include "interchange/vcard_writer.h"
#include "records/name_record.h"
#include "records/record_writer.h"
#include "records/table_frame.h"

namespace calvora::interchange {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(TelTypesTest, TypesOfATelLine) {
  struct Case {
    const char* line;
    const char* types;
  };
  const Case cases[] = {
      {"TEL;TYPE=CELL:1", "cell"},
      {"TEL;TYPE=work,voice;PREF=1:1", "work,voice,pref"},
      {"TEL;TYPE=\"home,voice\":1", "home,voice"},
      {"TEL;TYPE=cell;TYPE=pref:1", "cell,pref"},
      {"TEL;WORK;VOICE:1", "work,voice"},  // 2.1
      {"TEL;TYPE=pref:1", ""},             // no kind: the default
      {"TEL:1", ""},
      {"TEL;TYPE=x-ca\xC3\xA9,cell:1", "cell"},  // a value the file cannot hold is left out
  };
  for (const Case& c : cases) {
    std::vector<ContentLine> lines;
    std::vector<InputFault> faults;
    ASSERT_TRUE(ReadContentLines(c.line, lines, faults)) << c.line;
    EXPECT_EQ(TelTypesOf(lines[0].params), c.types) << c.line;
  }
}

// Puts in any order give the book that puts in order give: the later put
// of a number wins, a put without types forgets, and each put says whether
// it changed the book.
TEST(TelTypesTest, PutsInAnyOrderGiveOneBook) {
  TelTypes in_order, mixed;
  for (int i = 0; i < 50; ++i) in_order.Put("S" + std::to_string(100 + i), 6, std::to_string(i), "cell");
  for (int i = 49; i >= 0; --i) EXPECT_TRUE(mixed.Put("S" + std::to_string(100 + i), 6, "0", "work"));
  for (int i = 0; i < 50; i += 2) EXPECT_TRUE(mixed.Put("S" + std::to_string(100 + i), 6, std::to_string(i), "cell"));
  for (int i = 49; i > 0; i -= 2) EXPECT_TRUE(mixed.Put("S" + std::to_string(100 + i), 6, std::to_string(i), "cell"));
  EXPECT_EQ(mixed, in_order);
  EXPECT_EQ(mixed.Serialize(), in_order.Serialize());
  EXPECT_FALSE(mixed.Put("S110", 6, "10", "cell")) << "the same again changes nothing";
  EXPECT_TRUE(mixed.Put("S110", 6, "10", ""));
  EXPECT_TRUE(mixed.Put("S120", 7, "5", "home"));
  EXPECT_EQ(mixed.Kept("S110", 6, "10"), "");
  EXPECT_EQ(mixed.Kept("S120", 7, "5"), "home");
  EXPECT_EQ(mixed.Kept("S120", 6, "20"), "cell");
  EXPECT_EQ(mixed.entries().size(), 50u);
}

TEST(TelTypesTest, TheFileReadsBackAndNamesEachDamagedLine) {
  TelTypes book;
  book.Put(std::string("CMP\0\x02", 5), 6, "+49 170 1234", "cell,pref");
  book.Put(std::string("CMP\0\x02", 5), 7, "030 1234", "work");
  book.Put("CMPx", 6, "1", "");  // nothing to keep
  EXPECT_EQ(book.entries().size(), 2u);
  const std::string text = book.Serialize();
  EXPECT_EQ(text,
            "calvora-tel\t1\nT\t434d500002\t6\t2b3439203137302031323334\tcell,pref\n"
            "T\t434d500002\t7\t3033302031323334\twork\n");
  TelTypes again;
  std::vector<std::string> faults;
  ASSERT_TRUE(TelTypes::Parse(text, again, faults));
  EXPECT_EQ(again, book);

  struct Case {
    std::string text;
    std::string fault;
    size_t kept;
  };
  const std::string head = "calvora-tel\t1\n", good = "T\t4344\t6\t31\tcell\n";
  const Case cases[] = {
      {"", "line 1: not a telephone types file (\"calvora-tel\", version 1)", 0},
      {"calvora-tel\t2\n" + good, "line 1: not a telephone types file (\"calvora-tel\", version 1)", 0},
      {head + good + "T\tzz\t6\t31\tcell\n", "line 3: the stamp is not 2 to 32 hex digits", 1},
      {head + "T\t4344\t8\t31\twork\n" + good, "line 2: the field is not 6 or 7", 1},
      {head + good + "T\t4345\t7\t\twork\n", "line 3: the number is not 2 to 24 hex digits", 1},
      {head + good + "T\t4345\t7\t3100\twork\n", "line 3: the number is not 2 to 24 hex digits", 1},
      {head + good + "T\t4345\t7\t31\tpref\n", "line 3: the types are not a list of vCard telephone types",
       1},
      {head + good + "T\t4345\t7\t31\tCELL\n", "line 3: the types are not a list of vCard telephone types",
       1},
      {head + good + "T\t4345\t7\t31\tcell,,work\n",
       "line 3: the types are not a list of vCard telephone types", 1},
      {head + good + good, "line 3: the stamp and field come twice", 1},
      {head + good + "T\t4345\t7", "line 3: the line is cut short (no end of line)", 1},
      {"calvora-tel\t1", "line 1: the line is cut short (no end of line)", 0},
      {head + "T\t4345\t7\t31\twork\n" + good + "T\t4345\t7\t32\thome\n",
       "line 4: the stamp and field come twice", 2},
      {head + "T\t4344\t6\t31\n", "line 2: not an entry (T, stamp, field, number, types)", 0},
  };
  for (const Case& c : cases) {
    TelTypes got;
    faults.clear();
    EXPECT_FALSE(TelTypes::Parse(c.text, got, faults)) << c.text;
    ASSERT_FALSE(faults.empty()) << c.text;
    EXPECT_EQ(faults[0], c.fault) << c.text;
    EXPECT_EQ(got.entries().size(), c.kept) << c.text;
  }
}

// A card with a mobile, then a work number: the work number where its label
// says (Text6), the mobile in the free one, and each goes out with its type;
// a number changed since goes out with the label's.
TEST(TelTypesTest, TypesGoOutWithTheirNumbersTillANumberChanges) {
  CardContent content;
  std::vector<InputFault> faults;
  ASSERT_TRUE(
      ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL;TYPE=CELL:0170 5555\r\n"
                 "TEL;TYPE=WORK,VOICE:030 1234\r\nEND:VCARD\r\n",
                 content, faults));
  ASSERT_EQ(content.names.size(), 1u);
  NameRecord n = content.names[0].record;
  EXPECT_EQ(n.Text6(), "030 1234");
  EXPECT_EQ(n.Text7(), "0170 5555");
  EXPECT_EQ(content.names[0].tel_types, (std::array<std::string, 2>{"work,voice", "cell"}));
  n.SetStamp("CMP1");
  TelTypes book;
  for (int i = 0; i < 2; ++i) book.Put("CMP1", 6 + i, n.FreeText(6 + i), content.names[0].tel_types[i]);

  struct Case {
    const char* name;
    const char* text6;
    const char* text7;
    VCardVersion version;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"as imported, 3.0",
       "030 1234",
       "0170 5555",
       VCardVersion::k30,
       {"TEL;TYPE=work,voice:030 1234\r\n", "TEL;TYPE=cell:0170 5555\r\n"}},
      {"as imported, 4.0",
       "030 1234",
       "0170 5555",
       VCardVersion::k40,
       {"TEL;TYPE=work,voice;VALUE=text:030 1234\r\n", "TEL;TYPE=cell;VALUE=text:0170 5555\r\n"}},
      {"the mobile changed",
       "030 1234",
       "0170 6666",
       VCardVersion::k30,
       {"TEL;TYPE=work,voice:030 1234\r\n", "TEL;TYPE=home,voice:0170 6666\r\n"}},
      {"the numbers swapped",
       "0170 5555",
       "030 1234",
       VCardVersion::k40,
       {"TEL;TYPE=work,voice;PREF=1;VALUE=text:0170 5555\r\n",
        "TEL;TYPE=home,voice;VALUE=text:030 1234\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    n.SetFreeText(6, c.text6);
    n.SetFreeText(7, c.text7);
    const std::string card = WriteVCards(std::span(&n, 1), c.version, &book);
    for (const std::string& l : c.lines) EXPECT_NE(card.find(l), std::string::npos) << l << " in\n" << card;
  }
  // Without a book: the labels' types.
  const std::string card = WriteVCard(n, "u", VCardVersion::k30);
  EXPECT_NE(card.find("TEL;TYPE=work,voice,pref:0170 5555\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("TEL;TYPE=home,voice:030 1234\r\n"), std::string::npos) << card;
}

TEST(TelTypesTest, WhereTheNumbersLand) {
  struct Case {
    const char* tels;
    const char* text6;
    const char* text7;
  };
  const Case cases[] = {
      {"TEL;TYPE=home:1\r\n", "1", ""},  // a lone number is shown in the list
      {"TEL;TYPE=cell:1\r\nTEL;TYPE=home:2\r\n", "1", "2"},
      {"TEL;TYPE=home:1\r\nTEL;TYPE=cell:2\r\nTEL;TYPE=work:3\r\n", "3", "1"},
      {"TEL;TYPE=cell:1\r\nTEL;TYPE=fax:2\r\nTEL;TYPE=cell,pref:3\r\n", "3", "1"},
      {"TEL;TYPE=work:1\r\nTEL;TYPE=work,pref:2\r\n", "2", "1"},
      {"TEL;TYPE=work,home:1\r\nTEL;TYPE=home:2\r\n", "1", "2"},
  };
  for (const Case& c : cases) {
    CardContent content;
    std::vector<InputFault> faults;
    ASSERT_TRUE(
        ReadVCards(std::string("BEGIN:VCARD\r\nFN:A\r\n") + c.tels + "END:VCARD\r\n", content, faults));
    EXPECT_EQ(content.names[0].record.Text6(), c.text6) << c.tels;
    EXPECT_EQ(content.names[0].record.Text7(), c.text7) << c.tels;
  }
}

class TelTypesFileTest : public SyncFixture {
 protected:
  static std::string Card(const std::string& uid, const std::string& fn, const std::string& tels) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + fn + "\r\n" + tels + "END:VCARD\r\n";
  }
  static std::vector<NameRecord> Names() {
    std::vector<NameRecord> names;
    EXPECT_TRUE(ReadWholeTable(TableId::Names, names).ok());
    return names;
  }
  static std::string StampOf(const std::string& name) {
    for (const NameRecord& n : Names()) {
      if (n.Name() == name) return n.Stamp();
    }
    ADD_FAILURE() << "no record named " << name;
    return {};
  }
  static TelTypes Book() {
    TelTypes book;
    std::vector<std::string> faults;
    EXPECT_TRUE(TelTypes::Load(kTelTypesName, book, faults)) << (faults.empty() ? "" : faults[0]);
    return book;
  }
  // The file of the card whose FN is `fn` in the current collection.
  std::string FileOf(const std::string& fn) const {
    for (const std::string& f : Files()) {
      if (Slurp(f).find("FN:" + fn + "\r\n") != std::string::npos) return Slurp(f);
    }
    ADD_FAILURE() << "no card of " << fn << " in " << vdir_path_;
    return {};
  }
  static void Has(const std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << "in\n" << text;
  }

  const std::vector<std::string> ann_tels_ = {"TEL;TYPE=work:030 1234\r\n", "TEL;TYPE=cell,pref:0170 5555\r\n"};
  const std::vector<std::string> bob_tels_ = {"TEL;TYPE=cell:0171 888\r\n", "TEL;TYPE=home:040 777\r\n"};
  // Two cards from a phone, each with two telephones: Ann's work number
  // goes to Text6 and her preferred mobile to Text7; Bob's mobile to Text6,
  // his home number to Text7.
  void PutPhoneCards() {
    PutFile("ann.vcf", Card("ann@phone", "Ann Lee", "TEL;TYPE=CELL;TYPE=PREF:0170 5555\r\nTEL;TYPE=WORK:030 1234\r\n"));
    PutFile("bob.vcf", Card("bob@phone", "Bob Roe", "TEL;TYPE=HOME:040 777\r\nTEL;TYPE=cell:0171 888\r\n"));
  }
};

// Two writers at once (an import and a sync): the second reads the book
// only after the first has written it, so neither drops the other's entry.
TEST_F(TelTypesFileTest, TwoWritersAtOnceKeepBothEntries) {
  const int held = ::open(kTelTypesLockName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::string why;
  bool updated = false;
  std::thread second([&] {
    const WrittenTel mine[] = {{"CMP b", 6, "2", "work"}};
    updated = UpdateTelTypes(mine, [](const std::string&) { return true; }, why);
  });
  // The first writer, holding the lock, writes its entry a while after
  // the second has begun waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  TelTypes first;
  first.Put("CMP a", 6, "1", "cell");
  std::string first_why;
  ASSERT_TRUE(first.Save(kTelTypesName, first_why)) << first_why;
  ::close(held);
  second.join();
  ASSERT_TRUE(updated) << why;
  EXPECT_EQ(Book().Kept("CMP a", 6, "1"), "cell");
  EXPECT_EQ(Book().Kept("CMP b", 6, "2"), "work");
}

// Cards synced in keep their telephones' types under their records'
// Stamps: the export gives them back, and so does every file the sync
// writes from the planner (a fresh collection, a file removed while its
// record changed); a card rewritten on the phone brings its new types.
TEST_F(TelTypesFileTest, ASyncKeepsTheTypesOfTheCardsItBringsIn) {
  PutPhoneCards();
  SyncReport r = Sync(SyncKind::Id::Contacts);
  ASSERT_EQ(r.table_added, 2u);
  ASSERT_TRUE(r.notes.empty()) << r.notes[0];
  const std::string ann = StampOf("Ann Lee"), bob = StampOf("Bob Roe");
  TelTypes book = Book();
  EXPECT_EQ(book.Kept(ann, 6, "030 1234"), "work");
  EXPECT_EQ(book.Kept(ann, 7, "0170 5555"), "cell,pref");
  EXPECT_EQ(book.Kept(bob, 6, "0171 888"), "cell");
  EXPECT_EQ(book.Kept(bob, 7, "040 777"), "home");
  EXPECT_EQ(book.entries().size(), 4u);
  const std::string exported = WriteVCards(Names(), VCardVersion::k30, &book);
  Has(exported, ann_tels_);
  Has(exported, bob_tels_);

  UseVdir("fresh");
  r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.file_added, 2u);
  EXPECT_EQ(r.table_added + r.table_changed + r.table_removed, 0u);
  Has(FileOf("Ann Lee"), ann_tels_);
  Has(FileOf("Bob Roe"), bob_tels_);

  // Ann renamed in the planner while her file went: written anew, whole.
  {
    std::vector<NameRecord> names = Names();
    auto at = std::find_if(names.begin(), names.end(), [](const NameRecord& n) { return n.Name() == "Ann Lee"; });
    ASSERT_NE(at, names.end());
    NameRecord now = *at;
    now.SetName("Ann Lee-Roe");
    TableFrame f(TableId::Names);
    ASSERT_TRUE(RewriteWithKeys(f.handle(), TableId::Names, at->bytes(), now.bytes()).ok());
  }
  for (const std::string& f : Files()) {
    if (Slurp(f).find("FN:Ann Lee\r\n") != std::string::npos) std::filesystem::remove(PathOf(f));
  }
  r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.file_added, 1u);
  Has(FileOf("Ann Lee-Roe"), ann_tels_);

  // Bob's mobile changed on the phone, with another type.
  std::string card = FileOf("Bob Roe");
  for (const std::string& f : Files()) {
    if (Slurp(f) == card) {
      card.replace(card.find(bob_tels_[0]), bob_tels_[0].size(), "TEL;TYPE=CELL,VOICE:0171 999\r\n");
      PutFile(f, card);
    }
  }
  r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.table_changed, 1u);
  book = Book();
  EXPECT_EQ(book.Kept(bob, 6, "0171 999"), "cell,voice");
  EXPECT_EQ(book.Kept(bob, 7, "040 777"), "home");
  Has(WriteVCards(Names(), VCardVersion::k30, &book), {"TEL;TYPE=cell,voice:0171 999\r\n", bob_tels_[1]});
}

// A card removed on the phone removes its record and its entries; a
// damaged CALVORA.TEL is named in one note and left byte for byte, and the
// sync is carried out all the same.
TEST_F(TelTypesFileTest, ARemovedCardIsForgottenAndADamagedFileLeftAlone) {
  PutPhoneCards();
  Sync(SyncKind::Id::Contacts);
  const std::string ann = StampOf("Ann Lee");
  std::filesystem::remove(PathOf("bob.vcf"));
  SyncReport r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.table_removed, 1u);
  TelTypes book = Book();
  ASSERT_EQ(book.entries().size(), 2u) << "Bob's entries are forgotten";
  for (const auto& [key, entry] : book.entries()) EXPECT_EQ(key.first, ann);

  const std::string damaged = ReadBytes(kTelTypesName) + "T\tzz\n";
  { std::ofstream(kTelTypesName, std::ios::binary) << damaged; }
  PutFile("cid.vcf", Card("cid@phone", "Cid Fox", "TEL;TYPE=CELL:0172 111\r\n"));
  std::filesystem::remove(PathOf("ann.vcf"));
  bool ok = false;
  r = Sync(SyncKind::Id::Contacts, false, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.faults, 0u);
  EXPECT_EQ(r.table_added, 1u);
  EXPECT_EQ(r.table_removed, 1u);
  EXPECT_EQ(r.notes, std::vector<std::string>{"CALVORA.TEL line 4: not an entry (T, stamp, field, number, types); "
                                              "it is left as it is, and these numbers' types are not kept"});
  EXPECT_EQ(ReadBytes(kTelTypesName), damaged);
  r = Sync(SyncKind::Id::Contacts);
  EXPECT_EQ(r.table_added + r.table_removed + r.file_added + r.file_removed, 0u) << "the state was kept";
}

// The import keeps the types of what it wrote; a sync writes a new card of
// the planner's with them; a damaged file is left as it is.
TEST_F(TelTypesFileTest, TheImportKeepsTypesAndLeavesADamagedFileAlone) {
  CardContent content;
  std::vector<InputFault> faults;
  ASSERT_TRUE(
      ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL;TYPE=CELL:0170 5555\r\n"
                 "TEL;TYPE=WORK:030 1234\r\nEND:VCARD\r\n",
                 content, faults));
  TelTypes gone;
  gone.Put("CMP gone", 6, "1", "cell");  // a record removed since
  std::string why;
  ASSERT_TRUE(gone.Save(kTelTypesName, why)) << why;
  ImportReport report;
  ASSERT_TRUE(ImportCards(content, ImportOptions{}, report, why).ok());
  ASSERT_EQ(why, "");
  TelTypes book;
  std::vector<std::string> read_faults;
  ASSERT_TRUE(TelTypes::Load(kTelTypesName, book, read_faults));
  const std::string stamp = content.names[0].record.Stamp();
  EXPECT_EQ(book.Kept(stamp, 6, "030 1234"), "work");
  EXPECT_EQ(book.Kept(stamp, 7, "0170 5555"), "cell");
  EXPECT_EQ(book.entries().size(), 2u) << "the removed record's entry is forgotten";
  EXPECT_FALSE(std::filesystem::exists(std::string(kTelTypesName) + ".tmp"));

  Sync(SyncKind::Id::Contacts);
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 1u);
  const std::string card = Slurp(files[0]);
  EXPECT_NE(card.find("TEL;TYPE=cell:0170 5555\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("TEL;TYPE=work:030 1234\r\n"), std::string::npos) << card;

  const std::string damaged = ReadBytes(kTelTypesName) + "T\tzz\n";
  { std::ofstream(kTelTypesName, std::ios::binary) << damaged; }
  ASSERT_TRUE(ImportCards(content, ImportOptions{}, report, why).ok()) << "the import stands";
  EXPECT_EQ(why,
            "CALVORA.TEL line 4: not an entry (T, stamp, field, number, types); it is left as it is, "
            "and these numbers' types are not kept");
  EXPECT_EQ(ReadBytes(kTelTypesName), damaged);
  read_faults.clear();
  EXPECT_FALSE(TelTypes::Load(kTelTypesName, book, read_faults));
  EXPECT_EQ(book.Kept(stamp, 7, "0170 5555"), "cell") << "the good lines are read all the same";
}

}  // namespace
}  // namespace calvora::interchange
