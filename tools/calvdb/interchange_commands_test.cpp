// calvdb export and import end to end: the built program in a fresh
// directory, and the files it writes read by real peers when they are
// installed (calcurse).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/temp_dir.h"
#include "tools/calvdb/program_run_test_util.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;

using testing::Installed;
using testing::Ran;
using testing::ReadFile;
using testing::RunIn;
using testing::WriteFile;

std::string Calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n" + body + "END:VCALENDAR\r\n";
}

const std::string kEvents = Calendar(
    "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTART:20260310T093000\r\nDTEND:20260310T110000\r\n"
    "SUMMARY:Budget\\, first draft\r\nLOCATION:Room 4\r\nDESCRIPTION:Ann\r\n"
    "CATEGORIES:ACME\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:2@t\r\nDTSTART:20260311T230000\r\nDTEND:20260312T003000\r\n"
    "SUMMARY:Night train\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:3@t\r\nDTSTART;VALUE=DATE:20260320\r\nSUMMARY:Fair\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:4@t\r\nDUE;VALUE=DATE:20260401\r\nSUMMARY:Taxes\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:5@t\r\nSUMMARY:Tickets\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n");

// Import() passes this window on each run, which keeps the expected results independent of the day
// the tests run. Its two dates also appear word for word in the closing line for recurring events.
const std::vector<std::string> kWindow = {"--from", "2026-01-01", "--to", "2026-12-31"};

// GoogleTest builds a new fixture for each test, so no table carries over from one test to the
// next. The program runs in data unless a test names another directory, and io goes to RunIn
// separately, which keeps it out of what TableFiles() lists.
class InterchangeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() + "/data");
    fs::create_directory(dir_.path() + "/io");
  }
  fs::path Data() const { return fs::path(dir_.path()) / "data"; }
  fs::path Io() const { return fs::path(dir_.path()) / "io"; }

  // `args` is taken by value because the program's path is put in front of it. File names in the
  // arguments are relative to `in`, or to Data() when `in` is empty.
  Ran Calvdb(std::vector<std::string> args, const fs::path& in = {}) {
    args.insert(args.begin(), CALVDB_PATH);
    return RunIn(in.empty() ? Data() : in, Io(), args);
  }
  // The options in `more` follow the window. This helper runs in Data() only, so a test that
  // imports into another directory calls Calvdb() with the window spelled out.
  Ran Import(const std::string& file, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"import", file};
    args.insert(args.end(), kWindow.begin(), kWindow.end());
    args.insert(args.end(), more.begin(), more.end());
    return Calvdb(args);
  }
  // The records of a table without their number and stamp, for comparing.
  std::vector<std::string> Rows(const std::string& table, const fs::path& in = {}) {
    // The exit code is not looked at here, so a dump that prints nothing gives an empty list. A
    // row is what follows the second tab: "1\tstamp\t03/10/2026\tCMP" becomes "03/10/2026\tCMP". A
    // line with fewer than two tabs is kept whole, because npos + 1 wraps to 0.
    Ran r = Calvdb({"dump", table}, in);
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) rows.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
    // Sorting makes the comparison independent of the order in the table. It is plain text order,
    // so expected lists must be written that way; MM/DD/YYYY dates follow the calendar only within
    // one year.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The table files (upper-case names) with their bytes.
  std::map<std::string, std::string> TableFiles() {
    // Comparing two of these maps finds a file that was added, removed or changed by a single
    // byte. Files that a test writes itself need lower-case names, such as bad.ics, or they would
    // count as tables. CALVORA.TEL is included too.
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(Data())) {
      std::string name = e.path().filename().string();
      if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') m[name] = ReadFile(e.path());
    }
    return m;
  }

  TempDir dir_;
};

// The order of the runs matters: the dry run has to come while there are no tables, the second
// import needs the first one's records, and the export needs both to have left exactly five.
TEST_F(InterchangeCommandTest, ImportReportsAndASecondImportAddsNothing) {
  WriteFile(Data() / "in.ics", kEvents);
  Ran dry = Import("in.ics", {"--dry-run"});
  EXPECT_EQ(dry.rc, 0) << dry.err;
  EXPECT_EQ(dry.out, "in.ics: would add 5, update 0, skip 0, 0 refused\n");
  // A dry run may not even create empty table files.
  EXPECT_TRUE(TableFiles().empty());

  Ran first = Import("in.ics");
  EXPECT_EQ(first.rc, 0) << first.err;
  EXPECT_EQ(first.out, "in.ics: 5 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  // The columns after CMP are start, end, category, description, summary and location. The night
  // train keeps only its starting date, so its end of 00:30 reads earlier than its start. The
  // all-day event is stored as 06:00 to 20:00, and an empty last field leaves a tab at the end of
  // the row.
  EXPECT_EQ(Rows("APPTS"), (std::vector<std::string>{
                               "03/10/2026\tCMP\t09:30:00\t11:00:00\tACME\tAnn\tBudget, first draft\tRoom 4",
                               "03/11/2026\tCMP\t23:00:00\t00:30:00\t\t\tNight train\t",
                               "03/20/2026\tCMP\t06:00:00\t20:00:00\t\t\tFair\t"}));
  EXPECT_EQ(Rows("DONE").size(), 1u);
  ASSERT_EQ(Rows("TODO").size(), 1u);
  EXPECT_NE(Rows("TODO")[0].find("04/01/2026\tno\tTaxes"), std::string::npos) << Rows("TODO")[0];

  Ran second = Import("in.ics");
  EXPECT_EQ(second.out, "in.ics: 0 added, 0 updated, 5 skipped (5 already there), 0 refused; the import is complete\n");

  // What is exported comes back as the same records: nothing added.
  Ran out = Calvdb({"export", "ical", "-o", "out.ics"});
  ASSERT_EQ(out.rc, 0) << out.err;
  std::string text = ReadFile(Data() / "out.ics");
  // An end earlier than the start is written out on the following day, so 23:00 to 00:30 on 11
  // March ends on the 12th.
  EXPECT_NE(text.find("DTSTART:20260311T230000\r\nDTEND:20260312T003000\r\n"), std::string::npos);
  // The 06:00 to 20:00 row goes out as an all-day event again. DTEND is exclusive in iCalendar, so
  // a one-day event on the 20th ends on the 21st.
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20260320\r\nDTEND;VALUE=DATE:20260321\r\n"), std::string::npos);
  EXPECT_NE(text.find("SUMMARY:Budget\\, first draft\r\n"), std::string::npos);
  EXPECT_NE(text.find("STATUS:COMPLETED"), std::string::npos);
  // The export writes UIDs of its own form, unlike the 1@t of the input, and the import that
  // follows must still recognise the records.
  EXPECT_NE(text.find("-appts@calvora\r\n"), std::string::npos);
  EXPECT_EQ(Import("out.ics").out, "out.ics: 0 added, 0 updated, 5 skipped (5 already there), 0 refused; the import is complete\n");
  EXPECT_EQ(Calvdb({"export", "ical", "TODO"}).out.find("BEGIN:VEVENT"), std::string::npos);
}

TEST_F(InterchangeCommandTest, BadInputNamesItsLineAndChangesNoTable) {
  WriteFile(Data() / "in.ics", kEvents);
  ASSERT_EQ(Import("in.ics").rc, 0);
  // Taken after a good import, so the comparisons below work on tables that hold records and would
  // show damage to them as well as additions.
  std::map<std::string, std::string> before = TableFiles();
  // `message` is a part of the expected error text, not the whole of it. `more` holds extra
  // options and stays empty unless a case sets it.
  struct Case {
    const char* name;
    std::string bytes;  // empty with `file` naming a directory or a missing file
    const char* message;
    std::vector<std::string> more = {};
  };
  fs::create_directory(Data() / "dir.ics");
  const Case cases[] = {
      {"malformed line",
       Calendar("BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\nSUMMARY:ok\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nDTSTART:20260311T100000\r\ngarbage\r\nEND:VEVENT\r\n"),
       "bad.ics:10: not an iCalendar content line"},
      {"Latin-1 without --charset",
       Calendar("BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\nSUMMARY:caf\xE9\r\nEND:VEVENT\r\n"),
       "bad.ics:6: not UTF-8 (a Latin-1 file needs --charset latin1); nothing imported"},
      {"empty", "\r\n \r\n", "bad.ics: the file is empty; nothing imported"},
      {"outside the calendar",
       Calendar("BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nDTSTART:40010310T100000\r\nEND:VEVENT\r\n"),
       "bad.ics:7: its DTSTART 40010310T100000 is outside the planner's calendar"},
      {"not a format", "Name,Phone\r\nAnn,123\r\n", "bad.ics:1: the format is not recognised"},
      {"wrong charset name", Calendar(""), "--charset takes utf-8 or latin1", {"--charset", "ebcdic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Data() / "bad.ics", c.bytes);
    Ran r = Import("bad.ics", c.more);
    // The code is only required to be non-zero, since the list mixes bad files with a bad option
    // value.
    EXPECT_NE(r.rc, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused import prints no report line, so a script reading `out` sees nothing that looks
    // like a result.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(TableFiles(), before);
  }
  Ran missing = Import("nowhere.ics");
  EXPECT_EQ(missing.rc, 1);
  // The reason after the colon is left unchecked here; for the directory below it is part of the
  // expected text.
  EXPECT_NE(missing.err.find("calvdb: nowhere.ics: cannot be read: "), std::string::npos);
  Ran dir = Import("dir.ics");
  EXPECT_EQ(dir.rc, 1);
  EXPECT_NE(dir.err.find("dir.ics: cannot be read: it is a directory"), std::string::npos) << dir.err;
  EXPECT_EQ(TableFiles(), before);

  // The same Latin-1 file is taken with --charset latin1.
  WriteFile(Data() / "latin.ics", Calendar("BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\n"
                                           "SUMMARY:caf\xE9\r\nEND:VEVENT\r\n"));
  Ran latin = Import("latin.ics", {"--charset", "latin1"});
  EXPECT_EQ(latin.rc, 0) << latin.err;
  // Three appointments from in.ics and the one just taken.
  EXPECT_EQ(Rows("APPTS").size(), 4u);
}

// Wrong usage ends with 2, while a file that cannot be read ends with 1. No x.ics exists here, so
// a result of 2 also shows that the options are judged before the file is opened.
TEST_F(InterchangeCommandTest, UsageErrors) {
  // Besides missing arguments and unknown words, the list has a table that ical does not export
  // (NAMES), a day that does not exist (30 February) and a window whose end comes before its
  // start.
  const std::vector<std::vector<std::string>> cases = {
      {"export"},
      {"export", "pdf"},
      {"export", "ical", "NAMES"},
      {"export", "ical", "-o"},
      {"import"},
      {"import", "x.ics", "--from", "2026-02-30"},
      {"import", "x.ics", "--from", "2026-03-01", "--to", "2026-02-01"},
      {"import", "x.ics", "--format", "pdf"},
      {"import", "x.ics", "--bogus"},
  };
  for (const std::vector<std::string>& args : cases) {
    Ran r = Calvdb(args);
    EXPECT_EQ(r.rc, 2) << args.back();
    EXPECT_NE(r.err.find("(see calvdb --help)"), std::string::npos) << r.err;
  }
  // Help that is asked for is a success and goes to `out`, unlike the usage errors above.
  Ran help = Calvdb({"import", "--help"});
  EXPECT_EQ(help.rc, 0);
  EXPECT_NE(help.out.find("Usage: calvdb import FILE..."), std::string::npos);
  EXPECT_NE(Calvdb({"--help"}).out.find("  export FORMAT [TABLE...] [-o FILE]\n"), std::string::npos);
}

// calcurse takes what calvdb exports and gives back the same dates, times and
// texts (it keeps no categories, so no project); calvdb takes calcurse's
// own export.
TEST_F(InterchangeCommandTest, RoundTripThroughCalcurse) {
  if (!Installed("calcurse")) GTEST_SKIP() << "calcurse is not installed";
  WriteFile(Data() / "in.ics", kEvents);
  ASSERT_EQ(Import("in.ics").rc, 0);
  ASSERT_EQ(Calvdb({"export", "ical", "-o", "out.ics"}).rc, 0);
  // The -D option gives calcurse a data directory of its own, so the test neither reads nor
  // changes the calendar of the user running it.
  fs::path cc = fs::path(dir_.path()) / "calcurse";
  fs::create_directory(cc);
  Ran in = RunIn(Data(), Io(), {"calcurse", "-D", cc.string(), "-i", "out.ics"});
  ASSERT_EQ(in.rc, 0) << in.err;
  Ran back = RunIn(Data(), Io(), {"calcurse", "-D", cc.string(), "-xical"});
  ASSERT_EQ(back.rc, 0) << back.err;
  // The way back needs an empty directory. In Data() the five records would be found as already
  // there, and the import would prove nothing about what calcurse returned.
  fs::path other = fs::path(dir_.path()) / "other";
  fs::create_directory(other);
  WriteFile(other / "back.ics", back.out);
  Ran again = Calvdb({"import", "back.ics", "--from", "2026-01-01", "--to", "2026-12-31"}, other);
  ASSERT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(again.out, "back.ics: 5 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");

  // Empties the fifth column and leaves its tabs in place. Four steps past a tab lead from the
  // date to the project: in "03/10/2026\tCMP\t09:30:00\t11:00:00\tACME\tAnn" p stops at ACME, and
  // the erase runs up to the next tab. A project that is already empty erases nothing.
  auto without_project = [](std::vector<std::string> rows) {
    for (std::string& row : rows) {
      size_t p = 0;
      for (int i = 0; i < 4; ++i) p = row.find('\t', p) + 1;
      row.erase(p, row.find('\t', p) - p);
    }
    return rows;
  };
  EXPECT_EQ(without_project(Rows("APPTS", other)), without_project(Rows("APPTS")));
  // Keeps a row's last field with the tab before it. The search starts one character before the
  // end, so a tab that closes the row is stepped over and does not give an empty result. The
  // columns before it are not compared. A row needs a tab in it, or substr would throw.
  auto items = [&](const std::string& table, const fs::path& in) {
    std::vector<std::string> v;
    for (const std::string& row : Rows(table, in)) v.push_back(row.substr(row.rfind('\t', row.size() - 2)));
    return v;
  };
  EXPECT_EQ(items("DONE", other), items("DONE", Data()));
  // The open task is compared by number only, not by its text.
  EXPECT_EQ(Rows("TODO", other).size(), 1u);
}

// Names go to abook's own format and back as vCards with their name, sort
// name, address and both telephones (abook keeps no organisation).
TEST_F(InterchangeCommandTest, NamesRoundTripThroughAbook) {
  if (!Installed("abook")) GTEST_SKIP() << "abook is not installed";
  // The first card fills all the fields and has a two-byte letter in its name; the second has a
  // single telephone and no address, so empty fields make the trip too.
  WriteFile(Data() / "in.vcf",
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann M\xC3\xBCller\r\nN:M\xC3\xBCller;Ann;;;\r\n"
            "ORG:ACME\r\nADR:;;1 Long Road;Springfield;IL;62701;\r\n"
            "TEL;TYPE=work:555-0100\r\nTEL;TYPE=home:555-0199\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Stone\r\nN:Stone;Bob;;;\r\n"
            "TEL;TYPE=work:123\r\nEND:VCARD\r\n");
  ASSERT_EQ(Calvdb({"import", "in.vcf"}).out, "in.vcf: 2 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  ASSERT_EQ(Calvdb({"export", "vcard", "-o", "out.vcf"}).rc, 0);
  // Two conversions, because the cards must really pass through abook's own format: out.vcf to
  // book here, then book to back.vcf below.
  Ran to = RunIn(Data(), Io(),
                 {"abook", "--convert", "--informat", "vcard", "--infile", "out.vcf", "--outformat", "abook",
                  "--outfile", "book"});
  ASSERT_EQ(to.rc, 0) << to.err;
  Ran back = RunIn(Data(), Io(),
                   {"abook", "--convert", "--informat", "abook", "--infile", "book", "--outformat", "vcard",
                    "--outfile", "back.vcf"});
  ASSERT_EQ(back.rc, 0) << back.err;
  // A fresh directory again, so that the rows read from it can only come from abook's file.
  fs::path other = fs::path(dir_.path()) / "other";
  fs::create_directory(other);
  fs::copy_file(Data() / "back.vcf", other / "back.vcf");
  Ran again = Calvdb({"import", "back.vcf"}, other);
  ASSERT_EQ(again.rc, 0) << again.err;
  // Works as without_project does in the calcurse test, but three tabs in: one column, the name
  // and the sort name come before the organisation. It is applied to both sides of the comparison,
  // as only our own rows still have ACME.
  auto without_org = [](std::vector<std::string> rows) {
    for (std::string& row : rows) {
      size_t p = 0;
      for (int i = 0; i < 3; ++i) p = row.find('\t', p) + 1;
      row.erase(p, row.find('\t', p) - p);
    }
    return rows;
  };
  std::vector<std::string> rows = Rows("NAMES");
  EXPECT_EQ(without_org(Rows("NAMES", other)), without_org(rows));
  // This checks our own first import in full, including the organisation that the comparison above
  // leaves out. The sort name "Müller, Ann" comes from the family and given parts of N.
  EXPECT_NE(rows[0].find("Ann M\xC3\xBCller\tM\xC3\xBCller, Ann\tACME\t1 Long "
                         "Road\tSpringfield\tIL\t62701\t555-0100\t555-0199"),
            std::string::npos)
      << rows[0];
}

// Expenses as CSV come back as the same records; as a journal, hledger
// reads them and gives each category's total.
// Each telephone goes out with the type it came with (kept in CALVORA.TEL),
// through our own import and export and through abook; a number that is
// not the one imported goes out as the names dialog labels it; a damaged
// CALVORA.TEL is named, left as it is, and the export still writes.
TEST_F(InterchangeCommandTest, TelephonesGoOutWithTheTypesTheyCameWith) {
  // The mobile comes first and the types are in capitals; the expected lines have them in lower
  // case.
  WriteFile(Data() / "in.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nTEL;TYPE=CELL:0170 5555\r\n"
            "TEL;TYPE=WORK:030 1234\r\nEND:VCARD\r\n");
  ASSERT_EQ(Calvdb({"import", "in.vcf"}).rc, 0);
  EXPECT_TRUE(fs::exists(Data() / "CALVORA.TEL"));
  const std::vector<std::string> kept = {"TEL;TYPE=work:030 1234\r\n", "TEL;TYPE=cell:0170 5555\r\n"};
  // Each line is looked for by itself, so their order is not checked. With EXPECT instead of
  // ASSERT, all missing lines are reported in one run. The CRLF in the wanted text makes sure that
  // the number ends there.
  const auto has = [](const std::string& text, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << " in\n" << text;
  };
  Ran out = Calvdb({"export", "vcard"});
  ASSERT_EQ(out.rc, 0) << out.err;
  has(out.out, kept);

  // Our own round trip, and abook's.
  fs::path ours = fs::path(dir_.path()) / "ours";
  // A directory without a CALVORA.TEL: the types exported from it can only have come from the TYPE
  // values in out.vcf.
  fs::create_directory(ours);
  WriteFile(ours / "out.vcf", out.out);
  ASSERT_EQ(Calvdb({"import", "out.vcf"}, ours).rc, 0);
  has(Calvdb({"export", "vcard"}, ours).out, kept);
  // A condition and not GTEST_SKIP, because the checks further down do not need abook.
  if (Installed("abook")) {
    ASSERT_EQ(RunIn(ours, Io(),
                    {"abook", "--convert", "--informat", "vcard", "--infile", "out.vcf", "--outformat",
                     "abook", "--outfile", "book"})
                  .rc,
              0);
    // abook runs in `ours`, so the file for this directory is given to it with its full path.
    fs::path theirs = fs::path(dir_.path()) / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(RunIn(ours, Io(),
                    {"abook", "--convert", "--informat", "abook", "--infile", "book", "--outformat", "vcard",
                     "--outfile", (theirs / "back.vcf").string()})
                  .rc,
              0);
    ASSERT_EQ(Calvdb({"import", "back.vcf"}, theirs).rc, 0);
    has(Calvdb({"export", "vcard"}, theirs).out, kept);
  }

  // The mobile changed (the card's own UID, no type): the label's default;
  // the work number still holds its own.
  std::string changed = out.out;
  // 23 is the length of "TEL;TYPE=cell:0170 5555", so the line's CRLF stays. The search text must
  // be in the export, otherwise replace() throws.
  changed.replace(changed.find("TEL;TYPE=cell:0170 5555"), 23, "TEL:0170 6666");
  WriteFile(Data() / "changed.vcf", changed);
  // Without --update a changed record is kept as it was, and the new number would not reach the
  // table.
  ASSERT_EQ(Calvdb({"import", "changed.vcf", "--update"}).rc, 0);
  Ran now = Calvdb({"export", "vcard"});
  has(now.out, {"TEL;TYPE=work:030 1234\r\n", "TEL;TYPE=home,voice:0170 6666\r\n"});

  // Damage: named, left alone, and the export writes all the same.
  const std::string damaged = ReadFile(Data() / "CALVORA.TEL") + "T\t4344\t9\t31\tcell\n";
  WriteFile(Data() / "CALVORA.TEL", damaged);
  Ran hurt = Calvdb({"export", "vcard"});
  EXPECT_EQ(hurt.rc, 0);
  EXPECT_EQ(hurt.out, now.out) << "the good lines still count";
  EXPECT_NE(hurt.err.find("calvdb: CALVORA.TEL line 3: the field is not 6 or 7\n"), std::string::npos)
      << hurt.err;
  EXPECT_NE(hurt.err.find("is damaged and left as it is"), std::string::npos) << hurt.err;
  // An import, the command that created CALVORA.TEL, must also succeed and leave the damaged file
  // byte for byte as it was.
  Ran again = Calvdb({"import", "in.vcf"});
  EXPECT_EQ(again.rc, 0) << again.err;
  EXPECT_NE(again.err.find("CALVORA.TEL line 3: the field is not 6 or 7; it is left as it is"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(ReadFile(Data() / "CALVORA.TEL"), damaged);
}

TEST_F(InterchangeCommandTest, ExpensesAsCsvAndAsAJournal) {
  // The first note has a comma and doubled quotes inside a quoted field. "travel" differs from
  // "Travel" only in case, the amount 12 has no decimals, and Billable appears as yes, no and
  // empty.
  WriteFile(Data() / "in.csv",
            "Date,Amount,Category,Note,Project,Billable\r\n"
            "2026-03-10,42.50,Travel,\"Taxi, to the \"\"fair\"\"\",ACME,yes\r\n"
            "2026-03-11,12,Meals,Lunch,,no\r\n"
            "2026-03-12,7.25,travel,Bus,ACME,\r\n");
  Ran in = Calvdb({"import", "in.csv"});
  ASSERT_EQ(in.rc, 0) << in.err;
  EXPECT_EQ(in.out, "in.csv: 3 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  ASSERT_EQ(Calvdb({"export", "csv", "EXPENSE", "-o", "out.csv"}).rc, 0);
  std::string csv = ReadFile(Data() / "out.csv");
  // The export puts a UID column before the columns of the input.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "UID,Date,Amount,Category,Note,Project,Billable");
  EXPECT_NE(csv.find(",2026-03-10,42.50,Travel,\"Taxi, to the \"\"fair\"\"\",ACME,yes\r\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(Calvdb({"import", "out.csv"}).out,
            "out.csv: 0 added, 0 updated, 3 skipped (3 already there), 0 refused; the import is complete\n");
  EXPECT_EQ(Calvdb({"export", "csv"}).rc, 2);  // one table a file

  ASSERT_EQ(Calvdb({"export", "hledger", "-o", "x.journal"}).rc, 0);
  std::string journal = ReadFile(Data() / "x.journal");
  EXPECT_NE(journal.find("2026-03-10 Taxi, to the \"fair\"  ; uid:"), std::string::npos) << journal;
  // The second posting has no amount; hledger works it out so that the entry balances. The project
  // and the billable mark travel as tags in the comment.
  EXPECT_NE(journal.find(", project:ACME, billable:\n    expenses:Travel  42.50\n    assets:cash\n"),
            std::string::npos)
      << journal;
  // Skipping comes this late so that the CSV and journal text are checked even where hledger is
  // missing.
  if (!Installed("hledger")) GTEST_SKIP() << "hledger is not installed";
  Ran balance =
      RunIn(Data(), Io(), {"hledger", "-f", "x.journal", "balance", "expenses", "--flat", "--no-total"});
  ASSERT_EQ(balance.rc, 0) << balance.err;
  std::vector<std::string> lines;
  std::istringstream text(balance.out);
  for (std::string line; std::getline(text, line);) {
    // hledger pads the amounts on the left to line them up, and the width depends on the largest
    // one. Cutting the padding keeps the expected lines free of it.
    lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  // 42.50 and 7.25 make 49.75 under one name, so "travel" was counted as Travel.
  EXPECT_EQ(lines, (std::vector<std::string>{"12.00  expenses:Meals", "49.75  expenses:Travel"}));
}

// A log line that does not fit refuses the whole file.
TEST_F(InterchangeCommandTest, WorkLogAndProjectsAsCsv) {
  // Times are given with and without seconds, and the second entry runs past midnight. The lines
  // end in LF alone, which the import must take as well as CRLF.
  WriteFile(Data() / "log.csv",
            "Task,Date,StartTime,EndTime,Billable\nWrite,2026-03-10,09:00,10:30:15,yes\n"
            "Night,2026-03-10,23:00:00,01:00:00,no\n");
  ASSERT_EQ(Calvdb({"import", "log.csv"}).rc, 0);
  EXPECT_EQ(Rows("DAILYLOG").size(), 2u);
  WriteFile(Data() / "p.csv", "Code,Name,DueDate\nACME,Acme works,2026-12-31\n");
  ASSERT_EQ(Calvdb({"import", "p.csv"}).rc, 0);
  // One project with a changed name and one new project. The first run adds NEW and keeps the old
  // ACME; only then can the run with --update report one updated and one already there.
  WriteFile(Data() / "p.csv", "Code,Name,DueDate\nACME,Acme & Co,2026-12-31\nNEW,New one,\n");
  EXPECT_EQ(Calvdb({"import", "p.csv"}).out,
            "p.csv: 1 added, 0 updated, 1 skipped (1 changed, kept without --update), 0 refused; the import is complete\n");
  EXPECT_EQ(Calvdb({"import", "p.csv", "--update"}).out,
            "p.csv: 0 added, 1 updated, 1 skipped (1 already there), 0 refused; the import is complete\n");
  Ran out = Calvdb({"export", "csv", "PROJECTS"});
  // All columns are written, also Remark and Manager, which the input did not have, and the lines
  // end in CRLF although the input used LF.
  EXPECT_EQ(out.out, "Code,Name,Remark,Manager,DueDate\r\nACME,Acme & Co,,,2026-12-31\r\nNEW,New one,,,\r\n");
  std::map<std::string, std::string> before = TableFiles();
  WriteFile(Data() / "bad.csv", "Task,Date\nok,2026-03-10\nbad,2026-03-32\n");
  Ran bad = Calvdb({"import", "bad.csv"});
  EXPECT_EQ(bad.rc, 1);
  EXPECT_NE(bad.err.find("calvdb: bad.csv:3: Date '2026-03-32' is not a date"), std::string::npos) << bad.err;
  EXPECT_EQ(TableFiles(), before);
}

// A line longer than the limit (1 MiB) is refused as the file is read,
// with its file and line, whatever the format; nothing is imported.
TEST_F(InterchangeCommandTest, ALineOfMoreThanAMebibyteIsRefusedWithItsLine) {
  // 2 << 20 is 2097152 bytes, twice the limit.
  const std::string huge(2 << 20, 'x');
  const std::pair<const char*, std::string> files[] = {
      {"long.ics", Calendar("BEGIN:VEVENT\r\nDTSTART:20260310T093000\r\nSUMMARY:" + huge + "\r\nEND:VEVENT\r\n")},
      {"long.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nNOTE:" + huge + "\r\nEND:VCARD\r\n"},
      {"long.csv", "date,start,end,project,task,billable\r\n2026-03-10,09:00,10:00,,\"" + huge + "\",no\r\n"},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    WriteFile(Data() / name, text);
    Ran r = Import(name);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    // name[5] is the first letter after "long.", so it tells the formats apart and picks the line
    // expected for each. A new entry must keep a five-character beginning.
    EXPECT_NE(r.err.find(std::string(name) + ":" + (name[5] == 'v' ? "4" : name[5] == 'c' ? "2" : "6") +
                         ": a line longer than 1 MiB (1048576 bytes); nothing imported"),
              std::string::npos)
        << r.err;
  }
  // There was no import before, so no table may exist at all.
  EXPECT_EQ(TableFiles().size(), 0u);
}

// import --help offers only the formats that import reads.
TEST_F(InterchangeCommandTest, ImportHelpNamesOnlyTheFormatsItReads) {
  Ran help = Calvdb({"import", "--help"});
  EXPECT_EQ(help.rc, 0);
  EXPECT_NE(help.out.find("(ical, vcard, csv)"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("hledger"), std::string::npos) << help.out;
  // Export's help must still name hledger, which shows that the word is absent from import's help
  // by choice of format and not gone altogether.
  EXPECT_NE(Calvdb({"export", "--help"}).out.find("hledger"), std::string::npos);
}

// One card without a name is skipped with its line; the rest is imported and
// the exit code is 1. A file that is not vCard at all changes nothing.
TEST_F(InterchangeCommandTest, ACardWithoutANameIsSkippedAndTheRestImported) {
  WriteFile(Data() / "cards.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:555\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Roe\r\nEND:VCARD\r\n");
  Ran r = Calvdb({"import", "cards.vcf"});
  // The code is 1 although two cards were imported: a refused item makes the run count as failed,
  // while the closing line still says that it is complete.
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cards.vcf:5: the card has neither FN nor N; skipped"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "cards.vcf: 2 added, 0 updated, 0 skipped, 1 refused; the import is complete\n");
  EXPECT_EQ(Rows("NAMES").size(), 2u);
  WriteFile(Data() / "not.vcf", "hello\r\n");
  // The format is forced, so "hello" is read as a vCard and refused for its content rather than
  // for an unknown format.
  EXPECT_EQ(Calvdb({"import", "not.vcf", "--format", "vcard"}).rc, 1);
  EXPECT_EQ(Rows("NAMES").size(), 2u);
}

// Every option takes "--option value" and "--option=value"; the dates take
// ISO 8601 and the planner's MM/DD/YY (or MM/DD/YYYY).
TEST_F(InterchangeCommandTest, OptionsTakeEitherFormAndDatesEitherForm) {
  WriteFile(Data() / "in.ics", kEvents);
  // Mixes both option forms and both date forms in one command, so they must also work side by
  // side.
  Ran in = Calvdb({"import", "in.ics", "--format=ical", "--from=01/01/2026", "--to", "2026-12-31"});
  EXPECT_EQ(in.rc, 0) << in.err;
  EXPECT_EQ(in.out, "in.ics: 5 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  // A date of the right shape with a month 13 is a usage error, and the message shows the accepted
  // forms.
  Ran bad = Calvdb({"import", "in.ics", "--from=2026-13-01"});
  EXPECT_EQ(bad.rc, 2);
  EXPECT_NE(bad.err.find("YYYY-MM-DD or MM/DD/YY"), std::string::npos) << bad.err;
  EXPECT_EQ(Calvdb({"import", "in.ics", "--from"}).rc, 2);
  // The type is written out for the first list only; the braces after it are then read as vectors
  // of the same type. args[2] is the output option in each of them and labels a failure.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", "ical", "-o=a.ics"}, {"export", "ical", "--output=b.ics"},
        {"export", "ical", "--output", "c.ics"}}) {
    EXPECT_EQ(Calvdb(args).rc, 0) << args[2];
  }
  // Only the sizes of these two files are compared, not their bytes.
  EXPECT_EQ(ReadFile(Data() / "a.ics").size(), ReadFile(Data() / "c.ics").size());
  EXPECT_NE(ReadFile(Data() / "b.ics").find("SUMMARY:Night train"), std::string::npos);
  EXPECT_EQ(Calvdb({"export", "vcard", "--vcard-version=4.0"}).rc, 0);
  EXPECT_EQ(Calvdb({"export", "vcard", "--vcard-version=5.0"}).rc, 2);
}

// The closing line says how many single appointments were made from how
// many recurring events, and the window used.
TEST_F(InterchangeCommandTest, TheClosingLineCountsTheOccurrencesOfRecurringEvents) {
  // Of the ten daily occurrences from 28 December, four fall inside the window (28 to 31). Both
  // monthly ones do, which gives the 6 from 2 recurring events. The single event makes 7 added but
  // is not part of the 6.
  WriteFile(Data() / "rec.ics",
            Calendar("BEGIN:VEVENT\r\nUID:r1@t\r\nDTSTART:20261228T090000\r\nRRULE:FREQ=DAILY;COUNT=10\r\n"
                     "SUMMARY:Standup\r\nEND:VEVENT\r\n"
                     "BEGIN:VEVENT\r\nUID:r2@t\r\nDTSTART:20260105T100000\r\nRRULE:FREQ=MONTHLY;COUNT=2\r\n"
                     "SUMMARY:Review\r\nEND:VEVENT\r\n"
                     "BEGIN:VEVENT\r\nUID:s@t\r\nDTSTART:20260301T100000\r\nSUMMARY:Once\r\nEND:VEVENT\r\n"));
  Ran r = Import("rec.ics");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out,
            "rec.ics: 7 added, 0 updated, 0 skipped, 0 refused; 6 appointments made from 2 recurring events "
            "within 2026-01-01 to 2026-12-31; the import is complete\n");
}

// An override of one occurrence (same UID, a RECURRENCE-ID) takes that
// occurrence's place in APPTS: one copy a day, and the closing line counts it.
TEST_F(InterchangeCommandTest, AnOverrideReplacesTheOccurrenceItNames) {
  const char* tz = std::getenv("TZ");
  // The value is copied because a later setenv may overwrite the text that getenv points to. After
  // that `tz` only tells whether the variable was set.
  const std::string old_tz = tz != nullptr ? tz : "";
  // The program inherits this variable, and the expected rows are New York times. Without it the
  // time zone case would depend on the machine.
  setenv("TZ", "America/New_York", 1);
  // Occurrences on 2, 9 and 16 March 2026. Most cases below override the one on the 9th.
  const std::string weekly =
      "BEGIN:VEVENT\r\nUID:w@t\r\nDTSTART:20260302T100000\r\nDTEND:20260302T103000\r\n"
      "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\n";
  // Begins after the number, so "made from 1" + tail reads as one phrase in the singular.
  const std::string tail = " recurring event within 2026-01-01 to 2026-12-31; the import is complete\n";
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> rows;  // sorted
    std::string out;
  };
  // In the time zone case 16:00 in Berlin is 15:00 UTC and 10:00 in New York. The override names
  // the second call in UTC, so it matches only if moments are compared, not texts. Its new start,
  // 02:00 on 7 January in Tokyo, is 12:00 on the 6th in New York. Without a DTEND the end equals
  // the start. An override that matches nothing is added as one more appointment and counted with
  // the others.
  const Case cases[] = {
      {"moved",
       weekly + "BEGIN:VEVENT\r\nUID:w@t\r\nRECURRENCE-ID:20260309T100000\r\nDTSTART:20260310T140000\r\n"
                "DTEND:20260310T150000\r\nSUMMARY:Weekly moved\r\nEND:VEVENT\r\n",
       {"03/02/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t", "03/10/2026\tCMP\t14:00:00\t15:00:00\t\t\tWeekly moved\t",
        "03/16/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t"},
       "in.ics: 3 added, 0 updated, 0 skipped, 0 refused; 3 appointments made from 1" + tail},
      {"changed summary",
       weekly + "BEGIN:VEVENT\r\nUID:w@t\r\nRECURRENCE-ID:20260309T100000\r\nDTSTART:20260309T100000\r\n"
                "DTEND:20260309T103000\r\nSUMMARY:Weekly with Ann\r\nEND:VEVENT\r\n",
       {"03/02/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t", "03/09/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly with Ann\t",
        "03/16/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t"},
       "in.ics: 3 added, 0 updated, 0 skipped, 0 refused; 3 appointments made from 1" + tail},
      {"cancelled",
       weekly + "BEGIN:VEVENT\r\nUID:w@t\r\nRECURRENCE-ID:20260309T100000\r\nDTSTART:20260309T100000\r\n"
                "STATUS:CANCELLED\r\nEND:VEVENT\r\n",
       {"03/02/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t", "03/16/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t"},
       "in.ics: 2 added, 0 updated, 0 skipped, 0 refused; 2 appointments made from 1" + tail},
      {"all-day rule",
       "BEGIN:VEVENT\r\nUID:d@t\r\nDTSTART;VALUE=DATE:20260601\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
       "SUMMARY:Fair\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:d@t\r\nRECURRENCE-ID;VALUE=DATE:20260602\r\n"
       "DTSTART;VALUE=DATE:20260605\r\nSUMMARY:Fair again\r\nEND:VEVENT\r\n",
       {"06/01/2026\tCMP\t06:00:00\t20:00:00\t\t\tFair\t", "06/05/2026\tCMP\t06:00:00\t20:00:00\t\t\tFair again\t"},
       "in.ics: 2 added, 0 updated, 0 skipped, 0 refused; 2 appointments made from 1" + tail},
      {"another time zone",
       "BEGIN:VEVENT\r\nUID:z@t\r\nDTSTART;TZID=Europe/Berlin:20260105T160000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
       "SUMMARY:Call\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:z@t\r\nRECURRENCE-ID:20260106T150000Z\r\n"
       "DTSTART;TZID=Asia/Tokyo:20260107T020000\r\nSUMMARY:Call later\r\nEND:VEVENT\r\n",
       {"01/05/2026\tCMP\t10:00:00\t10:00:00\t\t\tCall\t", "01/06/2026\tCMP\t12:00:00\t12:00:00\t\t\tCall later\t"},
       "in.ics: 2 added, 0 updated, 0 skipped, 0 refused; 2 appointments made from 1" + tail},
      {"matching no occurrence",
       weekly + "BEGIN:VEVENT\r\nUID:w@t\r\nRECURRENCE-ID:20260303T100000\r\nDTSTART:20260303T100000\r\n"
                "SUMMARY:Extra\r\nEND:VEVENT\r\n",
       {"03/02/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t", "03/03/2026\tCMP\t10:00:00\t10:00:00\t\t\tExtra\t",
        "03/09/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t", "03/16/2026\tCMP\t10:00:00\t10:30:00\t\t\tWeekly\t"},
       "in.ics: 4 added, 0 updated, 0 skipped, 0 refused; 4 appointments made from 1" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case, named after it, because many cases share the UID w@t and earlier
    // rows would mix with later ones. Names must therefore differ and be valid as file names.
    const fs::path in = fs::path(dir_.path()) / c.name;
    fs::create_directory(in);
    WriteFile(in / "in.ics", Calendar(c.body));
    std::vector<std::string> args = {"import", "in.ics"};
    args.insert(args.end(), kWindow.begin(), kWindow.end());
    Ran r = Calvdb(args, in);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(Rows("APPTS", in), c.rows);
    // A second import finds each copy already there.
    EXPECT_NE(Calvdb(args, in).out.find("0 added"), std::string::npos);
  }
  // Puts the time zone back for the tests that follow in this process. The loop above uses EXPECT
  // only, since a failing ASSERT would return before reaching this.
  if (tz != nullptr) {
    setenv("TZ", old_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

// Nothing is cut or dropped without a word: each item names, by its line,
// the fields cut (with what was kept) and the properties not carried, and
// the closing line counts them by property; a dry run says the same first.
TEST_F(InterchangeCommandTest, CutFieldsAndPropertiesNotCarriedAreNamedPerItem) {
  // Three numbers for two telephone fields: the work number and the mobile are taken, and the fax
  // is the one TEL not carried.
  WriteFile(Data() / "cards.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL;TYPE=cell:+49 170 1234567\r\n"
            "TEL;TYPE=work:030 1234\r\nTEL;TYPE=fax:030 9999\r\nEMAIL:ann@example.org\r\n"
            "NOTE:met at the fair\r\nBDAY:1980-02-03\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob Roe\r\nEND:VCARD\r\n");
  // The mobile is cut to 12 characters: "+49 170 1234567" becomes "+49 170 1234". The properties
  // are in alphabetical order, and the item is named by the line where its card begins.
  const std::string notes =
      "cards.vcf:1: Telephone 2 kept as \"+49 170 1234\"; not carried: BDAY, EMAIL, NOTE, TEL\n";
  Ran dry = Calvdb({"import", "cards.vcf", "--dry-run"});
  EXPECT_EQ(dry.out, notes +
                         "cards.vcf: would add 2, update 0, skip 0, 0 refused; 1 text cut to its field; "
                         "not carried: 1 BDAY, 1 EMAIL, 1 NOTE, 1 TEL\n");
  Ran in = Calvdb({"import", "cards.vcf"});
  EXPECT_EQ(in.out, notes +
                        "cards.vcf: 2 added, 0 updated, 0 skipped, 0 refused; 1 text cut to its field; "
                        "not carried: 1 BDAY, 1 EMAIL, 1 NOTE, 1 TEL; the import is complete\n");

  // A summary of 90 characters is cut to 80. The alarm is reported once as VALARM, without naming
  // the lines inside it.
  WriteFile(Data() / "meet.ics",
            Calendar("BEGIN:VEVENT\r\nUID:m@t\r\nDTSTART:20260310T093000\r\nSUMMARY:" + std::string(90, 's') +
                     "\r\nORGANIZER:mailto:a@example.org\r\nATTENDEE:mailto:b@example.org\r\n"
                     "ATTENDEE:mailto:c@example.org\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
                     "END:VALARM\r\nEND:VEVENT\r\n"));
  Ran cal = Import("meet.ics");
  // In the item's line a number appears only when a property occurs more than once (2 ATTENDEE,
  // ORGANIZER); the closing line gives a number for each.
  EXPECT_EQ(cal.out, "meet.ics:4: Topic kept as \"" + std::string(80, 's') +
                         "\"; not carried: 2 ATTENDEE, ORGANIZER, VALARM\n"
                         "meet.ics: 1 added, 0 updated, 0 skipped, 0 refused; 1 text cut to its field; "
                         "not carried: 2 ATTENDEE, 1 ORGANIZER, 1 VALARM; the import is complete\n");
}

// A file that cannot be read twice (a pipe) is held whole as it comes and
// imports as the same text in a file does; a file on disk is read in pieces.
TEST_F(InterchangeCommandTest, APipeImportsAsItsFileDoes) {
  const std::string fifo = (Data() / "pipe.ics").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe waits for the other side, so the writer has to be a separate process from the
  // one that runs the import.
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    // A byte order mark is put in front here but not in the file imported later, so equal rows
    // also show that the mark is dropped.
    const std::string text = "\xEF\xBB\xBF" + kEvents;
    ssize_t done = fd < 0 ? -1 : write(fd, text.data(), text.size());
    // _exit and not exit or return: the child is a copy of the test program and must not run its
    // exit handlers or destructors, which belong to the parent.
    _exit(done == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  Ran piped = Import("pipe.ics");
  kill(writer, SIGKILL);  // a no-op when it wrote all and ended
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(piped.rc, 0) << piped.err;
  EXPECT_EQ(piped.out, "pipe.ics: 5 added, 0 updated, 0 skipped, 0 refused; the import is complete\n");
  const std::vector<std::string> from_pipe = Rows("APPTS");
  // A separate directory, since importing the same events into Data() would only find them already
  // there.
  fs::path other = fs::path(Io()) / "other";
  fs::create_directory(other);
  WriteFile(other / "in.ics", kEvents);
  Ran filed = RunIn(other, Io(), {CALVDB_PATH, "import", "in.ics", "--from", "2026-01-01", "--to", "2026-12-31"});
  EXPECT_EQ(filed.rc, 0) << filed.err;
  EXPECT_EQ(Rows("APPTS", other), from_pipe);
  // Guards the comparison before it, which two empty lists would also pass.
  EXPECT_EQ(from_pipe.size(), 3u);
}

}  // namespace
}  // namespace calvora
