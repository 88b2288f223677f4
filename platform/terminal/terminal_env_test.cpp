/*
 * Checks the environment decisions by filling TerminalEnv values by hand, so the results don't
 * depend on the shell running the tests. Most cases sit in tables, with the input added to the
 * failure message to show which row broke.
 */
#include "platform/terminal/terminal_env.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

// The rows also pin precedence: COLORTERM outranks even TERM=dumb, a non-empty NO_COLOR outranks a
// colour TERM, and an empty NO_COLOR changes nothing.
TEST(TerminalEnv, ScreenMode) {
  struct Case {
    const char* term;
    const char* colorterm;
    const char* no_color;
    ScreenMode mode;
  } cases[] = {
      {"xterm-256color", nullptr, nullptr, ScreenMode::Colour},
      {"linux", nullptr, nullptr, ScreenMode::Colour},
      {"screen", nullptr, nullptr, ScreenMode::Colour},
      {"vt100", nullptr, nullptr, ScreenMode::BlackWhite},
      {"xterm-mono", nullptr, nullptr, ScreenMode::BlackWhite},
      {"dumb", "truecolor", nullptr, ScreenMode::Colour},
      {"xterm", nullptr, "1", ScreenMode::BlackWhite},
      {"xterm", nullptr, "", ScreenMode::Colour},
      {nullptr, nullptr, nullptr, ScreenMode::BlackWhite},
  };
  // Keeps nullptr (unset) apart from "" (set but empty).
  auto opt = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
  for (const auto& c : cases) {
    TerminalEnv e;
    e.term = opt(c.term);
    e.colorterm = opt(c.colorterm);
    e.no_color = opt(c.no_color);
    EXPECT_EQ(detectScreenMode(e), c.mode) << (c.term ? c.term : "(none)");
  }
}

TEST(TerminalEnv, UnfitTerminalsAreNamed) {
  struct Case {
    std::optional<std::string> term;
    bool tty;
    const char* reason;  // a word the reason must hold; nullptr: fit
  } cases[] = {
      {"xterm-256color", true, nullptr}, {"vt100", true, nullptr},
      {"linux", true, nullptr},          {std::nullopt, true, "TERM is not set"},
      {"", true, "TERM is not set"},     {"dumb", true, "TERM=dumb"},
      {"DUMB", true, "TERM=dumb"},       {"xterm", false, "standard output"},
  };
  for (const auto& c : cases) {
    TerminalEnv e;
    e.term = c.term;
    std::string r = unfitTerminalReason(e, c.tty);
    SCOPED_TRACE(c.term.value_or("(unset)"));
    if (!c.reason) {
      EXPECT_EQ(r, "");
    } else {
      EXPECT_NE(r.find(c.reason), std::string::npos) << r;
      // The reason must stay on a single line.
      EXPECT_EQ(r.find('\n'), std::string::npos);
    }
  }
}

TEST(TerminalEnv, LocaleAndEscDelay) {
  // One value is built up step by step, each assignment setting a variable of higher precedence
  // than the last, so the order of these lines matters.
  TerminalEnv e;
  EXPECT_FALSE(detectUtf8(e));
  e.lang = "en_GB.UTF-8";
  EXPECT_TRUE(detectUtf8(e));
  e.lc_ctype = "C";  // LC_CTYPE is before LANG
  EXPECT_FALSE(detectUtf8(e));
  e.lc_all = "de_DE.utf8";
  EXPECT_TRUE(detectUtf8(e));

  // 10000 is the last value accepted; 10001 passes the length check but falls back to 25, while
  // the eleven-digit value is rejected before conversion.
  struct Case {
    const char* value;
    int ms;
  } cases[] = {{nullptr, 25}, {"", 25},   {"0", 0},     {"100", 100},       {"10000", 10000},
               {"10001", 25}, {"-5", 25}, {"12ms", 25}, {"99999999999", 25}};
  for (const auto& c : cases) {
    TerminalEnv d;
    // Left unset for nullptr, which must not be assigned to a std::string.
    if (c.value) d.escdelay = c.value;
    EXPECT_EQ(detectEscDelay(d), c.ms) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace calvora
