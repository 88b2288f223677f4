// Tests on the built planner executable: the configuration block it carries
// and the values it reports after the block in the file was rewritten.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_block.h"
#include "platform/temp_dir.h"

namespace calvora {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<size_t> FindAll(const std::vector<uint8_t>& hay, const std::string& needle) {
  std::vector<size_t> at;
  auto it = hay.begin();
  while ((it = std::search(it, hay.end(), needle.begin(), needle.end())) != hay.end()) {
    at.push_back(static_cast<size_t>(it - hay.begin()));
    ++it;
  }
  return at;
}

struct ProgramRun {
  int code;
  std::string out;
};

// Runs `exe` with `arg` in a session of its own, so it has no terminal even
// when the tests run in one; paths come from TempDir and hold no quote.
ProgramRun RunProgram(const std::string& exe, const std::string& arg, const std::string& dir = ".") {
  const std::string cmd = "cd '" + dir + "' && setsid -w '" + exe + "' " + arg + " </dev/null 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ProgramRun r{-1, ""};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const std::string kIdentification = std::string("\x10") + "Printer Codes   ";

TEST(CalvoraFileTest, CarriesTheDeliveredBlockExactlyOnce) {
  const std::vector<uint8_t> file = ReadFile(CALVORA_EXE);
  ASSERT_FALSE(file.empty());
  const std::vector<size_t> at = FindAll(file, kIdentification);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(FindAll(file, kIdentification.substr(1)).size(), 1u);  // not even the bare text
  ASSERT_LE(at[0] + ConfigBlock::kSize, file.size());
  // This test binary carries the same delivered block.
  EXPECT_EQ(std::memcmp(file.data() + at[0], Config().data(), ConfigBlock::kSize), 0);
}

TEST(CalvoraFileTest, PatchedCopyReportsThePatchedValues) {
  std::vector<uint8_t> file = ReadFile(CALVORA_EXE);
  const std::vector<size_t> at = FindAll(file, kIdentification);
  ASSERT_EQ(at.size(), 1u);
  ConfigBlock block(file.data() + at[0]);
  block.SetDayStartTime(28800);
  block.SetPrinterName("DeskJet 500");
  block.SetCode(PrinterCode::BoldOn,
                "\x1b"
                "E");
  TempDir dir;
  const std::string copy = dir / "calvora";
  std::ofstream(copy, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);

  const ProgramRun r = RunProgram(copy, "--config");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("PrinterName       DeskJet 500\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DayStartTime      28800 (08:00:00)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BoldOnCode        /027E\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DayEndTime        72000 (20:00:00)\n"), std::string::npos) << r.out;
}

TEST(CalvoraFileTest, ExitCodesOfThePlanner) {
  // Without a terminal: one line naming the reason.
  const ProgramRun plain = RunProgram(CALVORA_EXE, "/x");
  EXPECT_EQ(plain.code, 1);
  EXPECT_EQ(plain.out.rfind("calvora: ", 0), 0u) << plain.out;
  EXPECT_NE(plain.out.find("terminal"), std::string::npos) << plain.out;
  EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 1) << plain.out;
  // The resident start needs the terminal as much.
  const ProgramRun resident = RunProgram("env", "-u CALVORA_TSR '" CALVORA_EXE "'");
  EXPECT_EQ(resident.code, 1);
  EXPECT_NE(resident.out.find("terminal"), std::string::npos) << resident.out;
  EXPECT_EQ(std::count(resident.out.begin(), resident.out.end(), '\n'), 1) << resident.out;
  // An unload request finds no resident copy and still ends with 0, also
  // when the copy named in the environment is gone.
  const ProgramRun unload = RunProgram(CALVORA_EXE, "/UX");
  EXPECT_EQ(unload.code, 0);
  EXPECT_EQ(unload.out, "Calvora/TSR not Installed\n");
  const ProgramRun gone = RunProgram("env", "CALVORA_TSR=/nonexistent/tsr.sock '" CALVORA_EXE "' /u");
  EXPECT_EQ(gone.code, 0);
  EXPECT_EQ(gone.out, "Calvora/TSR not Installed\n");
  const ProgramRun bad = RunProgram(CALVORA_EXE, "--nope");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "calvora: unknown option \"--nope\" (--help lists the options)\n");
  EXPECT_EQ(RunProgram(CALVORA_EXE, "--help").code, 0);
}

TEST(CalvoraFileTest, MissingOrDamagedResourceFileEndsWith255BeforeAnyScreen) {
  TempDir dir;
  const std::vector<uint8_t> file = ReadFile(CALVORA_EXE);
  const std::string copy = dir / "calvora";
  std::ofstream(copy, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
  const ProgramRun missing = RunProgram(copy, "/x", dir.path());
  EXPECT_EQ(missing.code, 255);
  EXPECT_NE(missing.out.find("CALVORA.REZ not found"), std::string::npos) << missing.out;
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 1) << missing.out;
  std::ofstream(dir / "CALVORA.REZ") << "not a resource file at all";
  const ProgramRun damaged = RunProgram(copy, "/x", dir.path());
  EXPECT_EQ(damaged.code, 255);
  EXPECT_NE(damaged.out.find("CALVORA.REZ cannot be read"), std::string::npos) << damaged.out;
  EXPECT_EQ(damaged.out.find("\x1b"), std::string::npos) << "no screen before the message";
}

}  // namespace
}  // namespace calvora
