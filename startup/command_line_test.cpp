/*
 * Checks which long option a command line settles on, and what carrying it out prints and returns.
 * The choice is read straight from the parsed line, while text and exit code come from parsing and
 * execution together, with the output caught in a string.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "startup/start_flags.h"

namespace calvora {
namespace {

struct Outcome {
  int code;
  std::string out;
};

Outcome RunLine(const std::vector<std::string>& params) {
  std::ostringstream out;
  const int code = RunLongOption(ReadCommandLine(params, kStartFlagsAtLoad), out);
  return {code, out.str()};
}

TEST(CommandLineTest, WhichLongOptionActs) {
  struct Case {
    std::vector<std::string> params;
    LongOption want;
    const char* text;
  } cases[] = {
      {{"/x"}, LongOption::None, ""},
      {{"--help"}, LongOption::Help, "--help"},
      {{"--version", "--help"}, LongOption::Version, "--version"},
      {{"--config"}, LongOption::Config, "--config"},
      {{"--help", "--bogus", "--worse"}, LongOption::Unknown, "--bogus"},
      {{"--"}, LongOption::Unknown, "--"},
      {{"--HELP"}, LongOption::Unknown, "--HELP"},
      {{"--help=x"}, LongOption::Unknown, "--help=x"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ReadCommandLine(c.params, kStartFlagsAtLoad);
    EXPECT_EQ(line.option, c.want) << c.text;
    // Matching is exact, so other letter case or an added `=x` makes an option unknown, and so
    // does a bare `--`. With no long option, as for `/x`, the text stays empty.
    EXPECT_EQ(line.option_text, c.text);
  }
}

TEST(CommandLineTest, HelpVersionAndConfigPrintAndSucceed) {
  const Outcome help = RunLine({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, UsageText());
  // The switch letters are looked for with blanks around them, so a capital inside another word
  // cannot satisfy the check.
  for (const char* word : {"--help", "--version", "--config", "  X ", "  U ", "  R ", "  V "}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Outcome version = RunLine({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("calvora ") + CALVORA_VERSION + "\n");
  const Outcome config = RunLine({"--config"});
  EXPECT_EQ(config.code, 0);
  EXPECT_NE(config.out.find("HotKey            0x080F (Alt+Tab)\n"), std::string::npos);
  // Then the configuration file's values, after a blank line.
  EXPECT_NE(config.out.find("Reserved2         00\n\nConfiguration file: "), std::string::npos) << config.out;
  EXPECT_NE(config.out.find("\n[reminders]\n"), std::string::npos) << config.out;
}

TEST(CommandLineTest, UnknownLongOptionIsOneLineAndExitCode1) {
  // The known option comes first here, yet the whole output must be the one error line: nothing of
  // `--config` may be printed before it.
  const Outcome bad = RunLine({"--config", "--frobnicate"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "calvora: unknown option \"--frobnicate\" (--help lists the options)\n");
}

}  // namespace
}  // namespace calvora
