// `calvdb sync` as a user runs it: the built program in a fresh directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/temp_dir.h"
#include "tools/calvdb/program_run_test_util.h"

namespace calvora {
namespace {

namespace fs = std::filesystem;
using testing::Ran;

// Each test gets its own temporary directory with "tables", where the program runs, and "cal"
// beside it as a collection.
class SyncCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(tables_);
    fs::create_directory(cal_);
  }
  Ran Calvdb(std::vector<std::string> args) {
    args.insert(args.begin(), CALVDB_PATH);
    return testing::RunIn(tables_, dir_.path(), args);
  }
  // A calendar file with one event of an hour; the tests vary only its UID and title.
  static std::string Event(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTART:20270104T090000\r\nDTEND:20270104T100000\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  }

  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in the order of declaration.
  TempDir dir_;
  fs::path tables_ = fs::path(dir_.path()) / "tables";
  fs::path cal_ = fs::path(dir_.path()) / "cal";
};

TEST_F(SyncCommandTest, WrongUsageIsNamed) {
  const std::string none = "calvdb: sync needs a directory: --calendar, --tasks or --contacts";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"sync", "--calendar"}, "calvdb: --calendar needs a directory (see calvdb sync --help)\n"},
      {{"sync", "--tasks="}, "calvdb: --tasks needs a directory (see calvdb sync --help)\n"},
      {{"sync", "--calendar", "x", "--bogus"}, "calvdb: unknown argument '--bogus' (see calvdb sync --help)\n"},
      {{"sync", "cal"}, "calvdb: unknown argument 'cal' (see calvdb sync --help)\n"},
  };
  for (const Case& c : cases) {
    Ran r = Calvdb(c.args);
    EXPECT_EQ(r.rc, 2) << c.args.back();
    EXPECT_EQ(r.err, c.err);
  }
  // Points the configuration at a directory that has no configuration file yet, so that a bare
  // "sync" finds no directory whatever the user's own settings are.
  setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  Ran r = Calvdb({"sync"});
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.rc, 2);
  // rfind with position 0 is a test for a prefix; the text after it depends on the temporary
  // directory.
  EXPECT_EQ(r.err.rfind(none, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("[sync] section of " + dir_.path() + "/calvora/calvora.conf"), std::string::npos);

  // The usage is right but the directory does not exist, so the code is 1 and not 2. The message
  // shows the relative name resolved in the tables' directory.
  r = Calvdb({"sync", "--calendar", "missing"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err.rfind("calvdb: --calendar missing (" + fs::canonical(tables_).string() + "/missing): No such file or directory", 0), 0u)
      << r.err;
  EXPECT_FALSE(fs::exists(tables_ / "APPTS.DAT")) << "nothing made when nothing can be synced";

  r = Calvdb({"sync", "--help"});
  EXPECT_EQ(r.rc, 0);
  for (const char* option : {"--calendar DIR", "--tasks DIR", "--contacts DIR", "--dry-run", "(conflict)",
                             "begin \xE2\x88\x9E", "CALVORA.SYN"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(Calvdb({"--help"}).out.find("  sync [--calendar DIR]"), std::string::npos);
}

TEST_F(SyncCommandTest, SyncsTheCollectionsOfTheOptionsOrOfTheConfiguration) {
  testing::WriteFile(cal_ / "a.ics", Event("a@phone", "Dentist"));
  // The real sync below still reports one item added, which shows that this dry run left the
  // tables as they were.
  Ran dry = Calvdb({"sync", "--calendar=" + cal_.string(), "--dry-run"});
  EXPECT_EQ(dry.rc, 0) << dry.err;
  EXPECT_EQ(dry.out, "calendar " + fs::canonical(cal_).string() +
                         ": would make tables 1 added, 0 changed, 0 removed; files 0 added, 0 changed, 0 removed\n");
  EXPECT_FALSE(fs::exists(tables_ / "CALVORA.SYN"));

  // The relative name is taken from the tables' directory, yet the line shows the same resolved
  // path as the dry run did.
  Ran r = Calvdb({"sync", "--calendar", "../cal"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "calendar " + fs::canonical(cal_).string() +
                       ": tables 1 added, 0 changed, 0 removed; files 0 added, 0 changed, 0 removed\n");
  EXPECT_NE(Calvdb({"dump", "APPTS"}).out.find("\tDentist\t"), std::string::npos);

  // The configuration's [sync] directory, "~/" for the home directory.
  fs::create_directories(fs::path(dir_.path()) / "calvora");
  testing::WriteFile(fs::path(dir_.path()) / "calvora" / "calvora.conf", "[sync]\ncalendar = ~/cal\n");
  testing::WriteFile(cal_ / "b.ics", Event("b@phone", "Lunch"));
  const char* home = std::getenv("HOME");
  // Copied before HOME is set, because the pointer from getenv may no longer be valid after
  // setenv.
  std::string saved = home ? home : "";
  setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  setenv("HOME", dir_.path().c_str(), 1);
  r = Calvdb({"sync"});
  setenv("HOME", saved.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.rc, 0) << r.err;
  // Only the new b.ics counts: a.ics was paired by the sync before, through the state saved for
  // the same resolved directory.
  EXPECT_NE(r.out.find(": tables 1 added, 0 changed, 0 removed;"), std::string::npos) << r.out;
}

TEST_F(SyncCommandTest, ADamagedStateChangesNothing) {
  testing::WriteFile(cal_ / "a.ics", Event("a@phone", "Dentist"));
  ASSERT_EQ(Calvdb({"sync", "--calendar", cal_.string()}).rc, 0);
  std::string state = testing::ReadFile(tables_ / "CALVORA.SYN");
  // Cuts the last four characters, which damages the closing line of the state.
  testing::WriteFile(tables_ / "CALVORA.SYN", state.substr(0, state.size() - 4));
  // With a sound state this removal would be carried over and take the Dentist record out of the
  // table. The record found at the end shows that the sync stopped before that.
  fs::remove(cal_ / "a.ics");
  Ran r = Calvdb({"sync", "--calendar", cal_.string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err.rfind("calvdb: CALVORA.SYN: line 4: the end line is missing (the file is cut short); nothing synced", 0), 0u)
      << r.err;
  EXPECT_NE(Calvdb({"dump", "APPTS"}).out.find("\tDentist\t"), std::string::npos);
}

// A card synced in gives its telephones back with their own types; a
// damaged CALVORA.TEL gets one line, and the sync goes on.
TEST_F(SyncCommandTest, ACardsTelephonesGoOutWithTheirTypes) {
  const fs::path contacts = fs::path(dir_.path()) / "contacts";
  fs::create_directory(contacts);
  testing::WriteFile(contacts / "ann.vcf",
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann@phone\r\nFN:Ann Lee\r\n"
                     "TEL;TYPE=CELL:0170 5555\r\nTEL;TYPE=WORK:030 1234\r\nEND:VCARD\r\n");
  Ran r = Calvdb({"sync", "--contacts", contacts.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  Ran out = Calvdb({"export", "vcard"});
  // The export puts the work number before the mobile one, the reverse of the card, and writes the
  // types in small letters, so the check is for this order and not for the card's own text.
  EXPECT_NE(out.out.find("TEL;TYPE=work:030 1234\r\nTEL;TYPE=cell:0170 5555\r\n"), std::string::npos) << out.out;

  const std::string damaged = testing::ReadFile(tables_ / "CALVORA.TEL") + "T\tzz\n";
  testing::WriteFile(tables_ / "CALVORA.TEL", damaged);
  testing::WriteFile(contacts / "bob.vcf",
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob@phone\r\nFN:Bob Roe\r\n"
                     "TEL;TYPE=CELL:0171 999\r\nEND:VCARD\r\n");
  r = Calvdb({"sync", "--contacts", contacts.string()});
  // A damaged telephone file is reported but is no fault of the sync: the code stays 0 and Bob's
  // card is still added.
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err,
            "calvdb: CALVORA.TEL line 4: not an entry (T, stamp, field, number, types); it is left as it is, "
            "and these numbers' types are not kept\n");
  EXPECT_NE(r.out.find(": tables 1 added, 0 changed, 0 removed;"), std::string::npos) << r.out;
  // The file must stay the same byte for byte, so the types of Bob's number are not added to it.
  EXPECT_EQ(testing::ReadFile(tables_ / "CALVORA.TEL"), damaged);
}

}  // namespace
}  // namespace calvora
