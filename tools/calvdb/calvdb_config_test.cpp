// calvdb --config: the built program run with a configuration file of the
// test's own ($XDG_CONFIG_HOME pointed at a fresh directory).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tools/calvdb/program_run_test_util.h"

namespace calvora {
namespace {

// A configuration file is written, or left out, and `calvdb --config` is run to compare its
// listing on standard output and its warnings on standard error. The exit code is 0 in the three
// tests, since a bad file costs a warning and not the command. The program runs in data_, which
// holds no tables, and finds its file under conf_.
class CalvdbConfigTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    std::filesystem::create_directories(conf_.path() + "/calvora");
    std::ofstream(conf_ / "calvora/calvora.conf") << text;
  }
  testing::Ran Config() {
    return testing::RunIn(data_.path(), io_.path(), {"env", "XDG_CONFIG_HOME=" + conf_.path(), CALVDB_PATH, "--config"});
  }
  std::string FilePath() const { return conf_.path() + "/calvora/calvora.conf"; }
  TempDir data_, conf_, io_;
};

TEST_F(CalvdbConfigTest, ListsTheDefaultsWithoutAFile) {
  const testing::Ran r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  // Cuts the output at its first line break to compare the heading alone.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "Configuration file: " + FilePath() + " (not present: every key at its default)");
  // The leading line break ties the match to the start of a line.
  EXPECT_NE(r.out.find("\nlead     = 10         (default)\n"), std::string::npos) << r.out;
}

TEST_F(CalvdbConfigTest, ListsTheFileAndWarnsOfUnknownKeys) {
  Write("[reminders]\nlead = 25\nloudness = 11\n");
  const testing::Ran r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "calvdb: warning: " + FilePath() + ": line 3: unknown key \"loudness\" in [reminders], ignored\n");
  EXPECT_NE(r.out.find(" (read)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nlead     = 25         (line 2)\n"), std::string::npos) << r.out;
}

TEST_F(CalvdbConfigTest, AMalformedFileIsNamedAndIgnored) {
  Write("[reminders]\nlead = 25\nsnooze: 3\n");
  const testing::Ran r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "calvdb: warning: " + FilePath() +
                       ": line 3: \"snooze: 3\" is not a key = value line; the file is ignored\n");
  EXPECT_NE(r.out.find(" (ignored: every key at its default)\n"), std::string::npos) << r.out;
  // One malformed line discards the whole file, so the well-formed lead = 25 above it is dropped
  // too and the listing shows 10.
  EXPECT_NE(r.out.find("\nlead     = 10         (default)\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace calvora
