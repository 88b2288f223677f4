// Round trips through the real peers, each in private directories of the
// test: calcurse, khal (its own configuration and vdir), abook and hledger,
// on files with non-ASCII names, several telephones and recurring events.
// A peer that is not installed skips its test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// Umlauts, sharp s, an accent and a dash CP437 lacks (it becomes "-").
const std::string kEvents =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
    "BEGIN:VEVENT\r\nUID:p1@t\r\nDTSTART:20260310T093000\r\nDTEND:20260310T110000\r\n"
    "SUMMARY:Besprechung mit J\xC3\xBCrgen Gro\xC3\x9F \xE2\x80\x93 Caf\xC3\xA9\r\nLOCATION:B\xC3\xBCro 4\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:p2@t\r\nDTSTART:20260302T080000\r\nDTEND:20260302T081500\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Stand-up \xC3\xA0 l'\xC3\xA9quipe\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";
// Given with every import made through Import. All occurrences in kEvents fall in March 2026, so
// this range cuts none off; dates moved outside it would change the counts of 4 below.
const std::vector<std::string> kWindow = {"--from", "2026-01-01", "--to", "2026-12-31"};

// googletest builds a new fixture object for each test, so each works under its own dir_. One
// directory holds one set of tables: `data` is filled from the test's source text, `other` only
// from what a peer gave back.
class PeerRoundTripTest : public ::testing::Test {
 protected:
  // May be called again for the same name: an existing directory is kept with its files, which
  // Calvdb relies on when it asks for "io" at each run.
  fs::path Dir(const std::string& name) {
    fs::path p = fs::path(dir_.path()) / name;
    fs::create_directories(p);
    return p;
  }
  // The program starts inside `in`, so relative file names and the tables are those of that
  // directory. Each run overwrites the output files in "io", but RunIn has already copied the
  // earlier ones into its Ran.
  Ran Calvdb(const fs::path& in, std::vector<std::string> args) {
    args.insert(args.begin(), CALVDB_PATH);
    return RunIn(in, Dir("io"), args);
  }
  Ran Import(const fs::path& in, const std::vector<std::string>& files) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), kWindow.begin(), kWindow.end());
    return Calvdb(in, args);
  }
  // The records of a table without their number and stamp, sorted.
  std::vector<std::string> Rows(const fs::path& in, const std::string& table) {
    // A dump that fails without output gives no rows, and two empty lists would compare equal; the
    // tests therefore also check the number of rows.
    std::istringstream lines(Calvdb(in, {"dump", table}).out);
    std::vector<std::string> rows;
    std::string line;
    // Drops the heading. In each later line the inner find gets the first tab and the outer one
    // the second, and the text after that is kept: "7\tstamp\tA\tB" gives "A\tB".
    std::getline(lines, line);
    while (std::getline(lines, line)) rows.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
    // Text order makes two lists comparable whatever order a peer returned the records in.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Our tables from kEvents, exported as out.ics in `data`.
  void EventsExported(const fs::path& data) {
    WriteFile(data / "in.ics", kEvents);
    Ran in = Import(data, {"in.ics"});
    ASSERT_EQ(in.rc, 0) << in.err;
    ASSERT_EQ(Calvdb(data, {"export", "ical", "-o", "out.ics"}).rc, 0);
    // One single event and three of the weekly rule, on 2, 9 and 16 March: 1 + 3 = 4.
    ASSERT_EQ(Rows(data, "APPTS").size(), 4u);
  }

  TempDir dir_;
};

TEST_F(PeerRoundTripTest, AppointmentsThroughCalcurse) {
  if (!Installed("calcurse")) GTEST_SKIP() << "calcurse is not installed";
  const fs::path data = Dir("data"), cc = Dir("calcurse"), other = Dir("other");
  EventsExported(data);
  // With -D calcurse keeps its data in `cc`, so the calendar of the user running the test is
  // neither read nor changed.
  Ran in = RunIn(data, Dir("io"), {"calcurse", "-D", cc.string(), "-i", "out.ics"});
  ASSERT_EQ(in.rc, 0) << in.err;
  Ran back = RunIn(data, Dir("io"), {"calcurse", "-D", cc.string(), "-xical"});
  ASSERT_EQ(back.rc, 0) << back.err;
  EXPECT_NE(back.out.find("Besprechung mit J\xC3\xBCrgen Gro\xC3\x9F - Caf\xC3\xA9"), std::string::npos)
      << back.out;
  WriteFile(other / "back.ics", back.out);
  // `other` has no tables yet, so its rows can come only from calcurse's export.
  Ran again = Import(other, {"back.ics"});
  ASSERT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(Rows(other, "APPTS"), Rows(data, "APPTS"));
}

TEST_F(PeerRoundTripTest, AppointmentsThroughKhal) {
  if (!Installed("khal")) GTEST_SKIP() << "khal is not installed";
  const fs::path data = Dir("data"), home = Dir("khal"), cal = Dir("khal/cal"), other = Dir("other");
  // Called only to create the directory: the configuration below puts khal.db in it, and
  // XDG_DATA_HOME names it.
  Dir("khal/data");
  EventsExported(data);
  // Fixed formats keep the listing, which is matched as text below, independent of the machine's
  // locale. The event times carry no zone, and UTC on both sides keeps them from shifting.
  WriteFile(home / "khal.conf", "[calendars]\n[[private]]\npath = " + cal.string() +
                                    "\ntype = calendar\n[locale]\ntimeformat = %H:%M\n"
                                    "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                    "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                    "default_timezone = UTC\nlocal_timezone = UTC\n[sqlite]\npath = " +
                                    (home / "data" / "khal.db").string() + "\n");
  // RunIn has no parameter for the environment, so `env` sets it and then starts khal. Both the
  // import and the listing extend this prefix.
  const std::vector<std::string> khal = {"env",  "HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                                         "XDG_DATA_HOME=" + (home / "data").string(),
                                         "khal", "-c", (home / "khal.conf").string()};
  std::vector<std::string> import = khal;
  import.insert(import.end(), {"import", "--batch", "-a", "private", (data / "out.ics").string()});
  Ran in = RunIn(data, Dir("io"), import);
  ASSERT_EQ(in.rc, 0) << in.err;
  std::vector<std::string> list = khal;
  // Thirty days from 1 March take in all four events, the last on 16 March.
  list.insert(list.end(), {"list", "2026-03-01", "30d"});
  Ran listed = RunIn(data, Dir("io"), list);
  ASSERT_EQ(listed.rc, 0) << listed.err;
  EXPECT_NE(listed.out.find("09:30-11:00 Besprechung mit J\xC3\xBCrgen Gro\xC3\x9F - Caf\xC3\xA9"),
            std::string::npos)
      << listed.out;
  // The events fall on 2, 9, 10 and 16 March, so each day has a heading line and one event line.
  // Two events on one day would share a heading and change the sum.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 8) << listed.out;  // 4 days, 4 events
  // khal's vdir back into the planner: the same appointments.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(cal)) files.push_back(e.path().string());
  // A vdir keeps one file per event UID, so four files show that the weekly event was exported as
  // three separate events; as one recurring event it would give two files in all.
  ASSERT_EQ(files.size(), 4u);
  Ran again = Import(other, files);
  ASSERT_EQ(again.rc, 0) << again.err;
  EXPECT_EQ(Rows(other, "APPTS"), Rows(data, "APPTS"));
}

TEST_F(PeerRoundTripTest, NamesWithSeveralTelephonesThroughAbook) {
  if (!Installed("abook")) GTEST_SKIP() << "abook is not installed";
  const fs::path data = Dir("data"), other = Dir("other");
  // The string is split after \x9F because a hex escape takes in every hex digit that follows: the
  // "e" of the street name would otherwise become part of it.
  WriteFile(data / "in.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xC3\xBCrgen Gro\xC3\x9F\r\nN:Gro\xC3\x9F;J\xC3\xBCrgen;;;\r\n"
            "ADR;TYPE=home:;;Hauptstra\xC3\x9F" "e 5;K\xC3\xB6ln;NRW;50667;\r\n"
            "TEL;TYPE=work:0221 1234\r\nTEL;TYPE=home:0221 9876\r\nTEL;TYPE=cell:0170 5555\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xC3\xAB \xC3\x85str\xC3\xB6m\r\nN:\xC3\x85str\xC3\xB6m;Zo\xC3\xAB;;;\r\n"
            "TEL;TYPE=cell:555 0101\r\nEND:VCARD\r\n");
  Ran in = Calvdb(data, {"import", "in.vcf"});
  ASSERT_EQ(in.rc, 0) << in.err;
  EXPECT_NE(in.out.find("in.vcf:1: not carried: TEL\n"), std::string::npos) << in.out;  // the third number
  ASSERT_EQ(Calvdb(data, {"export", "vcard", "-o", "out.vcf"}).rc, 0);
  EXPECT_NE(ReadFile(data / "out.vcf").find("N:Gro\xC3\x9F;J\xC3\xBCrgen;;;\r\n"), std::string::npos);
  Ran to = RunIn(data, Dir("io"),
                 {"abook", "--convert", "--informat", "vcard", "--infile", "out.vcf", "--outformat", "abook",
                  "--outfile", "book"});
  ASSERT_EQ(to.rc, 0) << to.err;
  // The first conversion wrote `book` into `data`; this one reads it there and puts its result
  // straight into `other`.
  Ran back = RunIn(data, Dir("io"),
                   {"abook", "--convert", "--informat", "abook", "--infile", "book", "--outformat", "vcard",
                    "--outfile", (other / "back.vcf").string()});
  ASSERT_EQ(back.rc, 0) << back.err;
  Ran again = Calvdb(other, {"import", "back.vcf"});
  ASSERT_EQ(again.rc, 0) << again.err;
  const std::vector<std::string> rows = Rows(data, "NAMES");
  EXPECT_EQ(Rows(other, "NAMES"), rows);
  // Has to hold before rows[0] is used below.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("J\xC3\xBCrgen Gro\xC3\x9F\tGro\xC3\x9F, J\xC3\xBCrgen"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("\t0221 1234\t0221 9876"), std::string::npos) << rows[0];
  // Each number went out, and came back through abook, with its own type.
  for (const fs::path& dir : {data, other}) {
    Ran out = Calvdb(dir, {"export", "vcard"});
    ASSERT_EQ(out.rc, 0) << out.err;
    // The work and home numbers are the two of one record, the cell number is the only one of the
    // other. A type guessed from the position alone would therefore fail for one of them.
    for (const char* tel :
         {"TEL;TYPE=work:0221 1234\r\n", "TEL;TYPE=home:0221 9876\r\n", "TEL;TYPE=cell:555 0101\r\n"}) {
      EXPECT_NE(out.out.find(tel), std::string::npos) << dir << ": " << tel << " in\n" << out.out;
    }
  }
}

TEST_F(PeerRoundTripTest, ExpensesWithNonAsciiNotesThroughHledger) {
  if (!Installed("hledger")) GTEST_SKIP() << "hledger is not installed";
  const fs::path data = Dir("data");
  WriteFile(data / "in.csv",
            "Date,Amount,Category,Note,Project,Billable\r\n"
            "2026-03-10,12.40,Meals,Caf\xC3\xA9 M\xC3\xBCller,ACME,yes\r\n"
            "2026-03-11,30,Travel,Stra\xC3\x9F" "enbahn K\xC3\xB6ln,,no\r\n");
  ASSERT_EQ(Calvdb(data, {"import", "in.csv"}).rc, 0);
  ASSERT_EQ(Calvdb(data, {"export", "hledger", "-o", "x.journal"}).rc, 0);
  // hledger parses the whole journal before it prints, so an exit code of 0 also shows that it
  // accepts the exported syntax.
  Ran print = RunIn(data, Dir("io"), {"hledger", "-f", "x.journal", "print"});
  ASSERT_EQ(print.rc, 0) << print.err;
  EXPECT_NE(print.out.find("2026-03-10 Caf\xC3\xA9 M\xC3\xBCller"), std::string::npos) << print.out;
  EXPECT_NE(print.out.find("2026-03-11 Stra\xC3\x9F" "enbahn K\xC3\xB6ln"), std::string::npos) << print.out;
  // --flat puts the full account name on each line instead of an indented tree, which the texts
  // matched below need; --no-total leaves out the sum, 42.40.
  Ran balance = RunIn(data, Dir("io"), {"hledger", "-f", "x.journal", "balance", "expenses", "--flat",
                                        "--no-total"});
  ASSERT_EQ(balance.rc, 0) << balance.err;
  EXPECT_NE(balance.out.find("12.40  expenses:Meals"), std::string::npos) << balance.out;
  // The amount was imported as "30" and is expected here with two decimals, like 12.40.
  EXPECT_NE(balance.out.find("30.00  expenses:Travel"), std::string::npos) << balance.out;
}

}  // namespace
}  // namespace calvora
