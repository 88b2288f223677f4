// Every report, byte for byte, against golden files in testdata/ (CP437, CR
// LF), from one small set of tables; with and without control strings.
// CALVORA_UPDATE_GOLDEN=1 rewrites the files instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "reports/report_run.h"
#include "reports/report_test_fixture.h"

namespace calvora {
namespace {

// One line per report line, ESC shown as "<ESC>", bytes above 127 as \xNN.
std::vector<std::string> Readable(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (c == 0x1b) {
      lines.back() += "<ESC>";
    } else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      lines.back() += hex;
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  return lines;
}

// The first differing lines, numbered, or "" when equal.
std::string Diff(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::vector<std::string> e = Readable(expected), a = Readable(actual);
  std::ostringstream out;
  int shown = 0;
  for (size_t i = 0; i < std::max(e.size(), a.size()) && shown < 8; ++i) {
    const std::string* el = i < e.size() ? &e[i] : nullptr;
    const std::string* al = i < a.size() ? &a[i] : nullptr;
    if (el && al && *el == *al) continue;
    ++shown;
    out << "line " << i + 1 << "\n  expected: |" << (el ? *el : "<none>") << "|\n  actual:   |"
        << (al ? *al : "<none>") << "|\n";
  }
  return out.str();
}

class ReportGoldenTest : public testing::TableDirTest {
 protected:
  void SetUp() override {
    TableDirTest::SetUp();
    AddSampleData();
  }

  void AddSampleData() {
    AddProject("ACME", "Acme Rollout", DayNumberOf(31, 3, 1992), "Phase two", "Jones");
    AddProject("BETA", "Beta Study", NoDate, "", "Smith");
    AddProject("LONGCODE-ABCDEFGHIJKLMNOPQRSTU", "A project with a code of thirty", Jan(2));
    // Open things to do: entered months before and after the date.
    AddToDo(TableId::Todo, DayNumberOf(3, 10, 1991), Jan(20), "Call the printer service", "ACME");
    AddToDo(TableId::Todo, Jan(15), NoDate,
            "An item long enough to be cut at the width of its column in every report", "");
    AddToDo(TableId::Todo, DayNumberOf(2, 4, 1992), NoDate, "Plan the spring", "BETA");
    // Done: two due on the 15th, one due another day.
    AddToDo(TableId::Done, Jan(2), Jan(15), "Send the invoice", "ACME");
    AddToDo(TableId::Done, Jan(10), Jan(15), "File the report", "BETA");
    AddToDo(TableId::Done, Jan(10), Jan(16), "Not due today", "BETA");
    // Appointments on the 15th, one on the 16th.
    AddAppt(Jan(15), At(13, 30), At(14, 0), "Quick call");
    AddAppt(Jan(15), At(9, 0), At(10, 0), "Kick-off of phase two", "Mr. Brown", "Room 4", "ACME");
    AddAppt(Jan(16), At(8, 15), At(9, 0), "Breakfast", "The team", "", "");
    // Work: on the 13th, 14th, 15th (shown), the 3rd and 20th (time summary).
    AddWork(Jan(15), At(9, 0), At(10, 30), "ACME", "Design review");
    AddWork(Jan(15), At(13, 0), At(14, 45), "BETA", "Interviews", false);
    AddWork(Jan(13), At(8, 0), At(9, 0), "ACME", "A task whose text runs past the interior width of a box");
    AddWork(Jan(14), At(10, 0), At(11, 0), "BETA", "Reading");
    AddWork(Jan(3), At(9, 0), At(11, 30), "ACME", "Planning");
    AddWork(Jan(20), At(14, 0), At(15, 12), "ACME", "Follow-up");
    AddWork(Jan(20), At(14, 0), At(14, 24), "NOPROJ", "Unknown code");
    AddWork(DayNumberOf(1, 2, 1992), At(9, 0), At(17, 0), "ACME", "February");
    // Expenses: the 15th, the 31st, and the 1st of February (outside).
    AddExpense(Jan(15), 12.5, 5, "ACME", "Lunch with client");
    AddExpense(Jan(15), 100, 2, "ACME", "Flight", false);
    AddExpense(Jan(31), 45.25, 8, "BETA", "Supplies");
    AddExpense(DayNumberOf(1, 2, 1992), 999, 4, "BETA", "Hotel in February");
  }
};

std::string GoldenPath(const std::string& name) {
  return std::string(CALVORA_REPORTS_TESTDATA) + "/" + name + ".txt";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(ReportGoldenTest, EveryReportMatchesItsGoldenFile) {
  const bool update = std::getenv("CALVORA_UPDATE_GOLDEN") != nullptr;
  for (int k = 0; k <= static_cast<int>(ReportKind::Expenses); ++k) {
    for (bool codes : {true, false}) {
      ReportKind kind = static_cast<ReportKind>(k);
      std::string text = Render(PresetRequest(kind, Jan(15)), codes);
      std::string name = std::string(ReportName(kind)) + (codes ? "" : "_plain");
      if (update) {
        std::ofstream(GoldenPath(name), std::ios::binary) << text;
        continue;
      }
      std::string expected = ReadFile(GoldenPath(name));
      EXPECT_EQ(Diff(expected, text), "") << name;
      if (!codes) {
        for (char c : text) {
          EXPECT_TRUE(c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 32) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace calvora
