// calvdb --config: the built program run with a configuration file of the
// test's own ($XDG_CONFIG_HOME pointed at a fresh directory).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace calvora {
namespace {

struct ToolRun {
  int rc = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs calvdb in `cwd` with XDG_CONFIG_HOME=`config_home`.
ToolRun RunCalvdb(const std::string& cwd, const std::string& config_home, std::vector<std::string> args) {
  const std::string out_path = cwd + "/.out", err_path = cwd + "/.err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    alarm(60);
    std::vector<char*> argv = {const_cast<char*>(CALVDB_PATH)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(CALVDB_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, Slurp(out_path), Slurp(err_path)};
}

class CalvdbConfigTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) {
    std::filesystem::create_directories(conf_.path() + "/calvora");
    std::ofstream(conf_ / "calvora/calvora.conf") << text;
  }
  ToolRun Config() { return RunCalvdb(data_.path(), conf_.path(), {"--config"}); }
  std::string FilePath() const { return conf_.path() + "/calvora/calvora.conf"; }
  TempDir data_, conf_;
};

TEST_F(CalvdbConfigTest, ListsTheDefaultsWithoutAFile) {
  const ToolRun r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "Configuration file: " + FilePath() + " (not present: every key at its default)");
  EXPECT_NE(r.out.find("\nlead     = 10         (default)\n"), std::string::npos) << r.out;
}

TEST_F(CalvdbConfigTest, ListsTheFileAndWarnsOfUnknownKeys) {
  Write("[reminders]\nlead = 25\nloudness = 11\n");
  const ToolRun r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "calvdb: warning: " + FilePath() + ": line 3: unknown key \"loudness\" in [reminders], ignored\n");
  EXPECT_NE(r.out.find(" (read)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nlead     = 25         (line 2)\n"), std::string::npos) << r.out;
}

TEST_F(CalvdbConfigTest, AMalformedFileIsNamedAndIgnored) {
  Write("[reminders]\nlead = 25\nsnooze: 3\n");
  const ToolRun r = Config();
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "calvdb: warning: " + FilePath() +
                       ": line 3: \"snooze: 3\" is not a key = value line; the file is ignored\n");
  EXPECT_NE(r.out.find(" (ignored: every key at its default)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nlead     = 10         (default)\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace calvora
