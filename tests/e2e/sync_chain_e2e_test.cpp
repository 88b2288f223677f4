// The whole chain of several devices on this machine: a private Radicale
// (the server a phone talks to), vdirsyncer between it and a vdir, calvdb
// sync between the vdir and the tables, the planner in a pseudo-terminal,
// and khal reading the same vdir. Every program has a private configuration
// and state under the test's directory; the server is stopped at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/private_radicale.h"
#include "tests/e2e/pty_session.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// Local time on purpose: the events made from this text carry no zone, so they mean the wall clock
// that the planner and khal show as well.
std::string TodayIcal() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

// An event of today from `start` to `end` (HHMM).
std::string Event(const std::string& uid, const std::string& summary, const std::string& start,
                  const std::string& end) {
  std::string day = TodayIcal();
  // iCalendar lines end in CRLF. A start of "1000" on 5 March 2027 gives DTSTART:20270305T100000;
  // without a closing Z it is a local time, unlike the DTSTAMP, which is UTC.
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
         "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART:" + day + "T" + start + "00\r\nDTEND:" + day + "T" + end +
         "00\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Looks in three fixed directories and not along PATH, so a program installed under a home
// directory counts as missing and the test is skipped.
bool Installed(const char* program) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Helpers that assert end only themselves on a fatal failure, so a test wraps the longer ones in
// ASSERT_NO_FATAL_FAILURE to stop as well. A change made on the phone needs CarryDown() and then
// SyncTables() to reach the tables; one made in the planner needs them the other way round.
class SyncChainE2e : public testing::Test {
 protected:
  // A program that is not there skips the test, while a step that fails with the programs present
  // fails it. Either way the test body does not run, but TearDown() still does.
  void SetUp() override {
    CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
    planner_ = planner;
    calvdb_ = ProgramPath("calvdb");
    if (calvdb_.empty()) GTEST_SKIP() << "calvdb is not built";
    for (const char* p : {"radicale", "vdirsyncer", "khal"}) {
      if (!Installed(p)) GTEST_SKIP() << p << " is not installed (scripts/deps.sh installs it)";
    }
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
    ASSERT_EQ(server_.Request("MKCALENDAR", "/user/calendar/").status, 201);
    // A bare MKCOL makes a plain collection; the resource type in the body makes this one an
    // address book, which the carddav storage below needs.
    ASSERT_EQ(server_.Request("MKCOL", "/user/contacts/",
                              "<?xml version=\"1.0\"?><mkcol xmlns=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:"
                              "carddav\"><set><prop><resourcetype><collection/><C:addressbook/></resourcetype>"
                              "</prop></set></mkcol>",
                              "application/xml")
                  .status,
              201);
    for (const char* d : {"data", "vdir", "cards", "status", "home"}) fs::create_directory(Path(d));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // discover reads it. With collections = null each pair joins one directory to one collection
    // directly, and the paths and URLs name the collections themselves, not their parents.
    std::ofstream(Path("vdirsyncer.conf"))
        << "[general]\nstatus_path = \"" << Path("status") << "/\"\n"
        << "[pair cal]\na = \"local\"\nb = \"server\"\ncollections = null\n"
        << "[storage local]\ntype = \"filesystem\"\npath = \"" << Path("vdir") << "\"\nfileext = \".ics\"\n"
        << "[storage server]\ntype = \"caldav\"\nurl = \"" << server_.url()
        << "/user/calendar/\"\nusername = \"user\"\npassword = \"\"\n"
        << "[pair cards]\na = \"cards_local\"\nb = \"cards_server\"\ncollections = null\n"
        << "[storage cards_local]\ntype = \"filesystem\"\npath = \"" << Path("cards") << "\"\nfileext = \".vcf\"\n"
        << "[storage cards_server]\ntype = \"carddav\"\nurl = \"" << server_.url()
        << "/user/contacts/\"\nusername = \"user\"\npassword = \"\"\n";
    // The cache database is private too, so khal lists what this vdir holds and nothing from the
    // user's own calendars.
    std::ofstream(Path("khal.conf"))
        << "[calendars]\n[[home]]\npath = " << Path("vdir") << "\ntype = calendar\n"
        << "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
        << "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
        << "[sqlite]\npath = " << Path("khal.db") << "\n";
    // vdirsyncer refuses to sync a pair it has not discovered, so this comes before the first
    // CarryDown() and after both collections exist on the server.
    ASSERT_EQ(Shell("vdirsyncer -c vdirsyncer.conf discover").code, 0);
  }
  void TearDown() override {
    // The planner is still running here when an assertion ended the test early; s_ is null when
    // the test never started it.
    if (s_ && s_->running()) {
      s_->press("Alt+X");
      s_->waitExit();
    }
    // Read before Stop(), while there is still a process to ask about.
    pid_t pid = server_.pid();
    server_.Stop();
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that
    // nobody has waited for still exists in this sense, so Stop() must reap it too. The guard
    // covers a skipped set-up, and keeps out pid 0, which would mean the test's own process group.
    if (pid > 0) { EXPECT_NE(kill(pid, 0), 0) << "the server is gone"; }
  }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  // A command in the test's directory with a private home.
  CommandRun Shell(const std::string& command) {
    // The assignments stand before one simple command and hold for that command alone, so
    // `command` must not be a list joined with ; or &&. Paths go in single quotes and must not
    // contain one.
    CommandRun r = RunIn(dir_.path(), "HOME='" + Path("home") + "' XDG_CONFIG_HOME='" + Path("home") +
                                          "/.config' XDG_DATA_HOME='" + Path("home") + "/.local' " + command);
    // Not fatal, so callers may ignore the result and a failure is still recorded. A command that
    // is meant to fail cannot go through here; a sync that reports a conflict is therefore
    // expected to exit with 0 as well.
    EXPECT_EQ(r.code, 0) << command << "\n" << r.out;
    return r;
  }
  CommandRun Calvdb(const std::string& args) {
    return Shell("'" + calvdb_ + "' --data '" + Path("data") + "' " + args);
  }
  // Carries changes in both directions, and for both pairs, the calendar and the cards.
  void CarryDown() { Shell("vdirsyncer -c vdirsyncer.conf sync"); }
  CommandRun SyncTables() { return Calvdb("sync --calendar '" + Path("vdir") + "'"); }
  std::string Dump() { return Calvdb("dump APPTS").out; }
  // Every event on the server, as one calendar.
  std::string ServerText() {
    HttpReply r = server_.Request("GET", "/user/calendar/");
    EXPECT_EQ(r.status, 200);
    return r.body;
  }
  // The href on the server of the event whose text holds `summary`.
  std::string HrefOf(const std::string& summary) {
    // The listing gives names and etags without the event texts, so each event is fetched in turn
    // until one matches. `summary` may be just the beginning of a title; the result is empty when
    // no event has it.
    HttpReply list = server_.Request("PROPFIND", "/user/calendar/",
                                     "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><getetag/></prop>"
                                     "</propfind>",
                                     "application/xml", "1");
    // Ending in .ics keeps out the collection's own href, which the listing may hold too.
    std::regex href("<href>([^<]*\\.ics)</href>");
    for (std::sregex_iterator it(list.body.begin(), list.body.end(), href), end; it != end; ++it) {
      std::string path = (*it)[1];
      if (server_.Request("GET", path).body.find("SUMMARY:" + summary) != std::string::npos) return path;
    }
    return "";
  }
  // The titles khal lists for today, sorted.
  std::multiset<std::string> KhalTitles() {
    // The empty day format turns the day headings into blank lines, which the loop below drops. A
    // multiset keeps two events of the same title apart.
    CommandRun r = Shell("khal -c khal.conf list --day-format '' --format '{title}' today 1d");
    std::multiset<std::string> titles;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) titles.insert(line);
    }
    return titles;
  }
  // Splits the dump at tabs, where neighbouring tabs give empty fields and so keep the positions.
  // In a row with 10:00:00, 10:30:00, two empty fields and the topic, the start is field 4 and the
  // topic field 8, counted from 0; shorter lines are passed over.
  std::multiset<std::string> TableTopics() {
    std::multiset<std::string> topics;
    std::istringstream lines(Dump());
    std::string line;
    std::getline(lines, line);  // the field names
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
      if (f.size() > 8) topics.insert(f[8]);
    }
    return topics;
  }

  // ---- the planner ----
  void StartPlanner() {
    SessionOptions o;
    // The planner works on the tables of its working directory, the same ones Calvdb() names with
    // --data.
    o.cwd = Path("data");
    o.env.push_back("NO_COLOR=1");
    std::string error;
    s_ = std::make_unique<PtySession>();
    ASSERT_TRUE(s_->start(planner_, {"/X"}, o, &error)) << error;
    ASSERT_TRUE(s_->waitForText("Version")) << s_->text();
    ASSERT_TRUE(s_->press("Enter"));
    // The opening box must be gone before F3 is sent, or the box would get the key.
    ASSERT_TRUE(s_->waitForNoText("Version")) << s_->text();
    Press("F3");
    ASSERT_TRUE(Shows(" Day ")) << s_->text();
  }
  void StopPlanner() {
    Press("Alt+X");
    // Waits for the process to end, so that a sync called next finds the tables as the planner
    // left them.
    auto ended = s_->waitExit();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->code, 0);
  }
  // A failure here leaves only Press(), not the function that called it.
  void Press(const char* key) { ASSERT_TRUE(s_->press(key)) << key; }
  // The text can appear while the rest of the screen is still being drawn; waiting for a quiet
  // screen lets the next key meet the finished window.
  bool Shows(const std::string& text) { return s_->waitForText(text) && s_->waitStable(); }
  void Next(const std::string& text = "") {
    // Tab comes first, so the field that has the focus when a window opens is never typed into.
    // Without a text the field is passed with its contents unchanged.
    Press("Tab");
    if (!text.empty()) s_->type(text);
  }
  void Ok() {
    ASSERT_TRUE(s_->waitStable());
    Press("Alt+O");
    ASSERT_TRUE(s_->waitForNoText(" Appointment ")) << s_->text();
  }
  void AddAppointment(const char* start, const char* end, const char* topic) {
    Press("Ins");
    ASSERT_TRUE(Shows(" Appointment ")) << s_->text();
    // The window opens on its first field, so the start goes into the second, the end into the
    // third and, after two fields left as they are, the topic into the sixth.
    Next(start);
    Next(end);
    Next();
    Next();
    Next(topic);
    ASSERT_NO_FATAL_FAILURE(Ok());
    ASSERT_TRUE(Shows(std::string(topic).substr(0, 12))) << s_->text();  // as wide as the list shows
  }

  // Members are destroyed in reverse order: the session and the server go first, while the
  // directory they work in still exists.
  TempDir dir_;
  PrivateRadicale server_;
  std::unique_ptr<PtySession> s_;
  std::string planner_, calvdb_;
};

// One story in which each part starts from what the part before left on the server, in the vdir
// and in the tables, so the parts cannot be reordered or run alone.
TEST_F(SyncChainE2e, PhonePlannerAndKhalMeetThroughTheServer) {
  // An event made on the phone reaches the tables.
  ASSERT_EQ(server_.Request("PUT", "/user/calendar/phone-1.ics", Event("phone-1@example", "From the phone", "1000", "1030"),
                            "text/calendar")
                .status,
            201);
  CarryDown();
  CommandRun r = SyncTables();
  EXPECT_NE(r.out.find("tables 1 added"), std::string::npos) << r.out;
  EXPECT_NE(Dump().find("\t10:00:00\t10:30:00\t\t\tFrom the phone\t"), std::string::npos) << Dump();

  // Appointments added in the planner's window reach the server.
  ASSERT_NO_FATAL_FAILURE(StartPlanner());
  ASSERT_TRUE(Shows("10:00 am From the pho")) << s_->text();
  ASSERT_NO_FATAL_FAILURE(AddAppointment("08:00 am", "08:30 am", "Removed in the planner"));
  ASSERT_NO_FATAL_FAILURE(AddAppointment("02:00 pm", "03:00 pm", "From the planner"));
  ASSERT_NO_FATAL_FAILURE(StopPlanner());
  // Now the tables are the source: this sync writes both appointments into the vdir as files, and
  // the next step takes them to the server.
  r = SyncTables();
  EXPECT_NE(r.out.find("files 2 added"), std::string::npos) << r.out;
  CarryDown();
  std::string server = ServerText();
  EXPECT_NE(server.find("SUMMARY:From the planner"), std::string::npos) << server;
  EXPECT_NE(server.find("DTSTART:" + TodayIcal() + "T140000"), std::string::npos) << server;
  EXPECT_NE(server.find("SUMMARY:Removed in the planner"), std::string::npos) << server;

  // Deletions both ways: on the phone, and in the planner's list window.
  ASSERT_EQ(server_.Request("DELETE", "/user/calendar/phone-1.ics").status, 200);
  CarryDown();
  SyncTables();
  EXPECT_EQ(Dump().find("From the phone"), std::string::npos) << Dump();
  ASSERT_NO_FATAL_FAILURE(StartPlanner());
  Press("F6");
  ASSERT_TRUE(s_->waitStable());
  // The phone's event is gone by now and 8:00 am comes before 2:00 pm, so the first line of the
  // list is the appointment to remove.
  Press("Home");
  Press("Del");
  ASSERT_TRUE(Shows("Delete:")) << s_->text();
  Press("Alt+Y");
  // Only the start of the title is looked for, since the list cuts titles short.
  ASSERT_TRUE(s_->waitForNoText("Removed in")) << s_->text();
  ASSERT_NO_FATAL_FAILURE(StopPlanner());
  SyncTables();
  CarryDown();
  server = ServerText();
  EXPECT_EQ(server.find("Removed in the planner"), std::string::npos) << server;
  EXPECT_NE(server.find("From the planner"), std::string::npos) << server;

  // A change on both sides: the phone's and the planner's are both kept.
  std::string href = HrefOf("From the planner");
  // The test did not choose the name under which the planner's event was stored, so it finds it by
  // its title.
  ASSERT_FALSE(href.empty()) << server;
  std::string phone = server_.Request("GET", href).body;
  // Only the title changes; the same UID at the same href makes this an edit of the event and not
  // a new one.
  phone = std::regex_replace(phone, std::regex("SUMMARY:From the planner"), "SUMMARY:Moved on the phone");
  ASSERT_EQ(server_.Request("PUT", href, phone, "text/calendar").status, 201);
  // No SyncTables() here: the vdir now has the phone's title while the tables still have the old
  // one. The planner's edit below then makes both sides differ from the last sync, which is what a
  // conflict needs.
  CarryDown();
  ASSERT_NO_FATAL_FAILURE(StartPlanner());
  Press("F6");
  ASSERT_TRUE(s_->waitStable());
  Press("Home");
  Press("Enter");
  ASSERT_TRUE(Shows(" Appointment ")) << s_->text();
  // Four Tabs here and one in the next call make five, which reaches the topic, the sixth field,
  // as in AddAppointment().
  for (int i = 0; i < 4; ++i) Next();
  Next("Moved in the planner");
  ASSERT_NO_FATAL_FAILURE(Ok());
  ASSERT_NO_FATAL_FAILURE(StopPlanner());
  r = SyncTables();
  EXPECT_NE(r.out.find("1 conflict"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("calvdb: conflict: "), std::string::npos) << r.out;
  // The planner's version stays as the event and the phone's becomes a second one with a mark in
  // its title, so neither change is lost.
  EXPECT_EQ(TableTopics(), (std::multiset<std::string>{"(conflict) Moved on the phone", "Moved in the planner"}));
  CarryDown();
  server = ServerText();
  EXPECT_NE(server.find("SUMMARY:Moved in the planner"), std::string::npos) << server;
  EXPECT_NE(server.find("SUMMARY:(conflict) Moved on the phone"), std::string::npos) << server;

  // khal, reading the same vdir, lists the same events.
  EXPECT_EQ(KhalTitles(), TableTopics());
  // A further sync with nothing changed must do nothing; otherwise the conflict copy would be
  // taken for a new change each time.
  r = SyncTables();
  EXPECT_NE(r.out.find("tables 0 added, 0 changed, 0 removed; files 0 added, 0 changed, 0 removed"),
            std::string::npos)
      << r.out;
}

TEST_F(SyncChainE2e, NamesGoToTheServerAndBack) {
  // A card from the phone, and a name of the planner's (here from an import).
  ASSERT_EQ(server_.Request("PUT", "/user/contacts/bob.vcf",
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob@example\r\nFN:Bob Roe\r\nN:Roe;Bob;;;\r\n"
                            "EMAIL:bob@example.org\r\nTEL;TYPE=cell:555-0101\r\nEND:VCARD\r\n",
                            "text/vcard")
                .status,
            201);
  std::ofstream(Path("ann.vcf")) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                                    "ORG:Acme\r\nTEL;TYPE=work:555-0100\r\nEND:VCARD\r\n";
  Calvdb("import '" + Path("ann.vcf") + "'");
  CarryDown();
  CommandRun r = Calvdb("sync --contacts '" + Path("cards") + "'");
  // One sync works both ways: Bob's card goes into the tables and Ann's entry becomes a file.
  EXPECT_NE(r.out.find("tables 1 added, 0 changed, 0 removed; files 1 added"), std::string::npos) << r.out;
  std::string names = Calvdb("dump NAMES").out;
  EXPECT_NE(names.find("Bob Roe"), std::string::npos) << names;
  CarryDown();
  std::string server = server_.Request("GET", "/user/contacts/").body;
  EXPECT_NE(server.find("FN:Ann Lee"), std::string::npos) << server;
  // The number goes out with the type it came in with.
  EXPECT_NE(server.find("TEL;TYPE=work:555-0100"), std::string::npos) << server;

  // Bob's number changed in the planner's names window: the server's card
  // gets the new number with its type, and keeps his e-mail.
  SessionOptions o;
  o.cwd = Path("data");
  o.env.push_back("NO_COLOR=1");
  std::string error;
  s_ = std::make_unique<PtySession>();
  ASSERT_TRUE(s_->start(planner_, {"/X"}, o, &error)) << error;
  ASSERT_TRUE(s_->waitForText("Version")) << s_->text();
  Press("Enter");
  ASSERT_TRUE(s_->waitForNoText("Version")) << s_->text();
  Press("F9");
  ASSERT_TRUE(Shows(" Names ")) << s_->text();
  ASSERT_TRUE(Shows("Bob Roe")) << s_->text();
  Press("Home");
  Press("Down");  // by sort name: Lee, Ann; Roe, Bob
  Press("Alt+E");
  ASSERT_TRUE(Shows("Postal code")) << s_->text();
  // Five Tabs here and one in the next call make six, which reaches the seventh field.
  for (int i = 0; i < 5; ++i) Next();
  Next("555-0202");  // Text6, the telephone
  ASSERT_TRUE(s_->waitStable());
  Press("Alt+O");
  // Ok() does not fit here, as it waits for the appointment window to go; this window is known by
  // its postal code label.
  ASSERT_TRUE(s_->waitForNoText("Postal code")) << s_->text();
  ASSERT_TRUE(Shows("555-0202")) << s_->text();
  ASSERT_NO_FATAL_FAILURE(StopPlanner());
  r = Calvdb("sync --contacts '" + Path("cards") + "'");
  // Bob's own file is rewritten. An added file would mean that the link between the entry and its
  // card was lost.
  EXPECT_NE(r.out.find("files 0 added, 1 changed"), std::string::npos) << r.out;
  CarryDown();
  std::string bob = server_.Request("GET", "/user/contacts/bob.vcf").body;
  EXPECT_NE(bob.find("TEL;TYPE=cell:555-0202"), std::string::npos) << bob;
  EXPECT_NE(bob.find("EMAIL:bob@example.org"), std::string::npos) << bob;
  EXPECT_EQ(bob.find("555-0101"), std::string::npos) << bob;
}

}  // namespace
}  // namespace calvora::e2e
