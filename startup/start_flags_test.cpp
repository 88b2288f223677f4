#include "startup/start_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/command_line.h"

namespace calvora {
namespace {

TEST(StartFlagsTest, ValueAtLoadIsResidentOnly) { EXPECT_EQ(StartFlags, 0x20); }

TEST(StartFlagsTest, SwitchesOfAWholeCommandLine) {
  struct Case {
    std::vector<std::string> params;
    uint8_t want;
  } cases[] = {
      {{}, 0x20},
      {{"/X"}, 0x00},
      {{"-x"}, 0x00},
      {{"/x"}, 0x00},
      {{"/Q"}, 0x20},  // unknown letter: skipped
      {{"X"}, 0x20},   // no sign
      {{"/"}, 0x20},   // lone sign
      {{"-"}, 0x20},
      {{"/RX"}, 0x40},  // several letters after one sign
      {{"/rx"}, 0x40},
      {{"/B", "/M", "/C"}, 0x20 | 0x02 | 0x01 | 0x08},
      {{"-bmcv"}, 0x20 | 0x0F},
      {{"/UXRC"}, 0x10 | 0x40 | 0x08},  // U beside other letters: all read
      {{"/u", "/x"}, 0x10},
      {{"/X", "-r", "hello", "/?"}, 0x40},
      {{"/-x"}, 0x00},   // "-" after the sign is a skipped letter
      {{"/X/R"}, 0x40},  // a second "/" is just skipped
      {{"--x"}, 0x20},   // long option: no letters read
      {{"--config", "/x"}, 0x00},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& p : c.params) shown += p + " ";
    EXPECT_EQ(ReadCommandLine(c.params, kStartFlagsAtLoad).flags, c.want) << shown;
  }
}

TEST(StartFlagsTest, OnlyTheFirst255CharactersAreRead) {
  const std::string filler(253, 'q');
  EXPECT_EQ(ApplySwitches(0x20, "/" + filler + "X"), 0x00);   // X is character 255
  EXPECT_EQ(ApplySwitches(0x20, "/" + filler + "qX"), 0x20);  // X is character 256
}

}  // namespace
}  // namespace calvora
