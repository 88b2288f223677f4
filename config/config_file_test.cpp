/*
 * Tests the configuration file's format rules, its messages and its search path. Most cases give
 * text straight to Parse() and check the state, the typed values, the line numbers and the exact
 * wording of messages, so a changed message has to be changed here too. The fixture's tests go
 * through real files in a temporary directory, and one of them changes environment variables of
 * the whole process and puts them back. A last test ties the key table's defaults to the value
 * check.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/temp_dir.h"

namespace calvora {
namespace {

// Only a name for the messages: Parse() does not open it, so the file need not exist.
constexpr const char* kPath = "/home/u/.config/calvora/calvora.conf";

TEST(ConfigFileTest, WithoutAFileEveryKeyIsAtItsDefault) {
  const ConfigFile f;
  EXPECT_EQ(f.state(), ConfigFile::State::Absent);
  EXPECT_TRUE(f.YesNo("reminders", "enabled"));
  EXPECT_EQ(f.Minutes("reminders", "lead"), 10);
  EXPECT_EQ(f.Minutes("reminders", "snooze"), 5);
  EXPECT_TRUE(f.YesNo("reminders", "bell"));
  EXPECT_TRUE(f.YesNo("reminders", "todo-due"));
  EXPECT_EQ(f.LineOf("reminders", "lead"), 0);
}

TEST(ConfigFileTest, ReadsSectionsKeysCommentsAndLineEnds) {
  const ConfigFile f = ConfigFile::Parse(
      "# my settings\r\n"
      "\n"
      "  [ Reminders ]  \r\n"
      "; the bell wakes the cat\n"
      "bell=no\n"
      "\tLEAD   =  15  \n"
      "todo-due = Off",  // no newline at the end
      kPath);
  EXPECT_EQ(f.state(), ConfigFile::State::Read);
  EXPECT_TRUE(f.messages().empty());
  EXPECT_FALSE(f.YesNo("reminders", "bell"));
  EXPECT_EQ(f.LineOf("reminders", "bell"), 5);
  EXPECT_EQ(f.Minutes("reminders", "lead"), 15);
  // Text() gives the value trimmed but otherwise as written, not rebuilt from the number.
  EXPECT_EQ(f.Text("reminders", "lead"), "15");
  EXPECT_EQ(f.LineOf("reminders", "lead"), 6);
  EXPECT_FALSE(f.YesNo("reminders", "todo-due"));
  EXPECT_TRUE(f.YesNo("reminders", "enabled"));  // not given: default
  EXPECT_EQ(f.LineOf("reminders", "enabled"), 0);
}

TEST(ConfigFileTest, UnknownSectionsAndKeysAreWarnedAndIgnored) {
  const ConfigFile f = ConfigFile::Parse(
      "[reminders]\n"
      "lead = 20\n"
      "colour = red\n"
      "[printer]\n"
      "model = x\n"
      "[reminders]\n"
      "lead = 25\n",
      kPath);
  EXPECT_EQ(f.state(), ConfigFile::State::Read);
  EXPECT_EQ(f.Minutes("reminders", "lead"), 25);
  ASSERT_EQ(f.messages().size(), 3u);
  EXPECT_EQ(f.messages()[0], std::string(kPath) + ": line 3: unknown key \"colour\" in [reminders], ignored");
  EXPECT_EQ(f.messages()[1], std::string(kPath) + ": line 4: unknown section [printer], its keys are ignored");
  EXPECT_EQ(f.messages()[2],
            std::string(kPath) + ": line 7: lead given again (first on line 2), this value holds");
}

// A malformed line names its number and leaves every key at its default,
// also the ones given on good lines before it.
TEST(ConfigFileTest, AMalformedLineIgnoresTheWholeFile) {
  // Most cases first set lead to 30, so finding 10 afterwards proves that a good value was taken
  // back and not just that nothing was read.
  struct Case {
    std::string text;
    std::string message;  // after "PATH: "
  };
  // The NUL case needs its explicit length, or the string would end before the NUL: 12 bytes for
  // the section line, 10 for the lead line and 9 up to and including the NUL make 31. The overlong
  // case is a comment, which shows that the limit holds for skipped lines too.
  const Case cases[] = {
      {"[reminders]\nlead = 30\nbell\n", "line 3: \"bell\" is not a key = value line"},
      {"[reminders]\nlead = 30\n= yes\n", "line 3: \"= yes\" is not a key = value line"},
      {"[reminders]\nlead = 30\nsnoo ze = 3\n", "line 3: \"snoo ze = 3\" is not a key = value line"},
      {"lead = 30\n", "line 1: key \"lead\" comes before the first [section]"},
      {"[reminders\nlead = 30\n", "line 1: \"[reminders\" is not a [section] line"},
      {"[]\n", "line 1: \"[]\" is not a [section] line"},
      {"[reminders]\nlead = 30\nlead = ten\n",
       "line 3: lead = \"ten\": not a whole number of minutes from 0 to 1440"},
      {"[reminders]\nlead = 30\nlead = 1441\n",
       "line 3: lead = \"1441\": not a whole number of minutes from 0 to 1440"},
      {"[reminders]\nlead = 30\nsnooze = 0\n",
       "line 3: snooze = \"0\": not a whole number of minutes from 1 to 1440"},
      {"[reminders]\nlead = 30\nlead = -5\n",
       "line 3: lead = \"-5\": not a whole number of minutes from 0 to 1440"},
      {"[reminders]\nlead = 30\nbell = maybe\n", "line 3: bell = \"maybe\": not yes or no"},
      {"[reminders]\nlead = 30\nbell =\n", "line 3: bell = \"\": not yes or no"},
      {std::string("[reminders]\nlead = 30\nbell = y\0es\n", 31), "line 3: holds a NUL byte"},
      {"[reminders]\nlead = 30\n# " + std::string(5000, 'x') + "\n", "line 3: is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    // Names the failing case by the start of its text, as all cases share the same checks.
    SCOPED_TRACE(c.text.substr(0, 60));
    const ConfigFile f = ConfigFile::Parse(c.text, kPath);
    EXPECT_EQ(f.state(), ConfigFile::State::Ignored);
    EXPECT_EQ(f.Minutes("reminders", "lead"), 10);
    EXPECT_EQ(f.LineOf("reminders", "lead"), 0);
    ASSERT_FALSE(f.messages().empty());
    // The reason for ignoring the file is the last message, after any warnings.
    EXPECT_EQ(f.messages().back(), std::string(kPath) + ": " + c.message + "; the file is ignored");
  }
}

TEST(ConfigFileTest, WarningsBeforeTheMalformedLineAreKept) {
  const ConfigFile f = ConfigFile::Parse("[reminders]\nfoo = 1\nbar\n", kPath);
  ASSERT_EQ(f.messages().size(), 2u);
  EXPECT_NE(f.messages()[0].find("unknown key \"foo\""), std::string::npos);
  EXPECT_NE(f.messages()[1].find("line 3:"), std::string::npos);
}

TEST(ConfigFileTest, ListsTheValuesInForceAndWhereEachCameFrom) {
  const ConfigFile f =
      ConfigFile::Parse("[reminders]\nlead = 15\nbell = no\n[sync]\ncalendar = ~/cal\n", kPath);
  EXPECT_EQ(f.Listing(),
            "Configuration file: /home/u/.config/calvora/calvora.conf (read)\n"
            "[reminders]\n"
            "enabled  = yes        (default)\n"
            "lead     = 15         (line 2)\n"
            "snooze   = 5          (default)\n"
            "bell     = no         (line 3)\n"
            "todo-due = yes        (default)\n"
            "[sync]\n"
            "calendar = ~/cal      (line 5)\n"
            "tasks    =            (default)\n"
            "contacts =            (default)\n");
  const ConfigFile bad = ConfigFile::Parse("[reminders]\nlead = 15\nx\n", kPath);
  // Compares the heading alone, up to the first newline; the keys below it are covered by the
  // listing above.
  EXPECT_EQ(bad.Listing().substr(0, bad.Listing().find('\n')),
            "Configuration file: /home/u/.config/calvora/calvora.conf (ignored: every key at its default)");
}

class ConfigFileOnDiskTest : public ::testing::Test {
 protected:
  // Must be declared before dir_, which is initialised from it; members are set up in the order of
  // their declaration.
  TempDir tmp_;
  const std::string& dir_ = tmp_.path();
};

TEST_F(ConfigFileOnDiskTest, AMissingFileIsNoFault) {
  // The directory calvora is not created either, so a missing parent counts as a missing file.
  const ConfigFile f = ConfigFile::Read(dir_ + "/calvora/calvora.conf");
  EXPECT_EQ(f.state(), ConfigFile::State::Absent);
  EXPECT_TRUE(f.messages().empty());
  EXPECT_NE(f.Listing().find("(not present: every key at its default)"), std::string::npos);
}

TEST_F(ConfigFileOnDiskTest, ReadsAFileAndRefusesADirectory) {
  const std::string path = dir_ + "/calvora.conf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // Read() opens the file.
  std::ofstream(path) << "[reminders]\nsnooze = 7\n";
  EXPECT_EQ(ConfigFile::Read(path).Minutes("reminders", "snooze"), 7);
  const ConfigFile d = ConfigFile::Read(dir_);
  EXPECT_EQ(d.state(), ConfigFile::State::Ignored);
  ASSERT_EQ(d.messages().size(), 1u);
  // This failure belongs to no line, so the message has a blank after the path instead of ": line
  // N: ".
  EXPECT_EQ(d.messages()[0], dir_ + " is not a regular file; the file is ignored");
}

TEST_F(ConfigFileOnDiskTest, TheDefaultPathFollowsTheEnvironment) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because the setenv calls below may invalidate the pointer from getenv.
  // After that old_xdg serves only to tell whether the variable was set.
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", dir_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(ConfigFile::DefaultPath(), "/x/conf/calvora/calvora.conf");
  ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // not absolute: ignored
  // A relative value is treated as if the variable were not set, so the path falls back to HOME.
  EXPECT_EQ(ConfigFile::DefaultPath(), dir_ + "/.config/calvora/calvora.conf");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigFile::DefaultPath(), dir_ + "/.config/calvora/calvora.conf");
  // Without HOME: the user's home as the password file gives it.
  ::unsetenv("HOME");
  // The system's own lookup serves as the reference for the planner's reading of /etc/passwd. The
  // check is skipped for a user without an entry.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    EXPECT_EQ(ConfigFile::DefaultPath(), std::string(pw->pw_dir) + "/.config/calvora/calvora.conf");
  }
  // If it was not set at the start, it stays removed, as the unsetenv above left it.
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  ::setenv("HOME", saved_home.c_str(), 1);
}

TEST(ConfigKeysTest, EveryDefaultFitsItsKey) {
  // The constructor stores defaults without checking them, so a default that does not fit would
  // show up only here.
  for (const ConfigKey& key : ConfigKeys()) {
    std::string why;
    EXPECT_TRUE(ConfigValueFits(key, key.default_value, why)) << key.section << "." << key.name << ": " << why;
    // Compares addresses, not contents: the value's index is worked out from the pointer, so the
    // lookup must return the table's own entry and not a copy or a namesake.
    EXPECT_EQ(FindConfigKey(key.section, key.name), &key);
  }
}

}  // namespace
}  // namespace calvora
