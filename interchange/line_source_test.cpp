/*
 * Checks that lines read from a file equal the lines of the same text in memory, and that the
 * import readers refuse a line over the set limit. The tests open a path as FileLines and compare
 * lines, line numbers or the failed state with what is expected; the last one takes a whole
 * calendar through both routes.
 */
#include "interchange/line_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include "interchange/csv_tables.h"
#include "interchange/ical_reader.h"
#include "interchange/input_fault.h"
#include "interchange/vcard_reader.h"
#include "platform/temp_dir.h"

namespace calvora::interchange {
namespace {

// Reads from the current position until Next gives false. Each view is copied into a string of its
// own, so the result does not hang on the source's buffer.
std::vector<std::string> All(LineSource& lines) {
  std::vector<std::string> out;
  std::string_view l;
  while (lines.Next(l)) out.emplace_back(l);
  return out;
}

// The unnamed stream dies at the end of its statement, so the file is flushed and closed before
// the path is returned. Binary mode keeps CRLF and LF as given.
std::string Write(const TempDir& dir, const std::string& bytes) {
  std::string path = dir.path() + "/in.txt";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A file's lines are its text's lines, also across the reading pieces and
// from a text in memory, each with its line end.
TEST(LineSourceTest, FileLinesAreTheTextsLines) {
  TempDir dir;
  const std::string wide(70000, 'w');  // longer than one piece
  const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"empty", ""},
      {"CRLF and LF", "a\r\nb\n\nc"},
      {"last line ended", "one\ntwo\n"},
      {"a line over a piece", "x\n" + wide + "\r\ny\n" + wide},
      {"many lines", [] {
         std::string t;
         for (int i = 0; i < 30000; ++i) t += "line " + std::to_string(i) + "\r\n";
         return t;
       }()},
  };
  for (const auto& c : kCases) {
    TextLines text(c.text);
    FileLines file(Write(dir, c.text), false);
    std::vector<std::string> want = All(text);
    EXPECT_EQ(All(file), want) << c.name;
    // Next gives false at the end and on a failure alike; failed() tells the two apart.
    EXPECT_FALSE(file.failed()) << c.name;
    ASSERT_TRUE(file.Rewind()) << c.name;
    EXPECT_EQ(All(file), want) << c.name << " (again)";
    // Rewind must restart the count too: after two passes over two lines the number is 2, not 4.
    EXPECT_EQ(file.number(), want.size()) << c.name;
  }
}

TEST(LineSourceTest, UnreadGivesTheLineAgainWithItsNumber) {
  TempDir dir;
  // The literal is split because the hex escape would otherwise take the f of "first" as a further
  // digit.
  FileLines file(Write(dir, "\xEF\xBB\xBF" "first\nsecond\n"), false);  // the mark is passed over
  std::string_view l;
  ASSERT_TRUE(file.Next(l));
  EXPECT_EQ(l, "first\n");
  ASSERT_TRUE(file.Next(l));
  file.Unread();
  EXPECT_EQ(file.number(), 1u);
  ASSERT_TRUE(file.Next(l));
  EXPECT_EQ(l, "second\n");
  EXPECT_EQ(file.number(), 2u);
  EXPECT_FALSE(file.Next(l));
}

TEST(LineSourceTest, Latin1IsMadeUtf8LineByLine) {
  TempDir dir;
  FileLines file(Write(dir, "Gro\xDF\r\nJ\xFCrgen"), true);
  // Byte 0xDF is U+00DF, which UTF-8 writes as C3 9F. The CRLF stays, and the last line gets no
  // end added.
  EXPECT_EQ(All(file), (std::vector<std::string>{"Gro\xC3\x9F\r\n", "J\xC3\xBCrgen"}));
}

TEST(LineSourceTest, AMissingFileFails) {
  FileLines file("/nonexistent/calvora/in.txt", false);
  std::string_view l;
  EXPECT_FALSE(file.Next(l));
  EXPECT_TRUE(file.failed());
}

// A line over the limit is never held whole: it comes cut to just over the
// limit, and each reader refuses it with its line.
TEST(LineSourceTest, ALongLineIsCutAndRefused) {
  SetInputLineLimit(100);
  TempDir dir;
  const std::string huge(5000, 'x');
  {
    FileLines file(Write(dir, "a\n" + huge + "\nb\n"), false);
    std::vector<std::string> lines = All(file);
    // Of the three lines only two come: the cut one is the last, and "b" is not reached.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].size(), 102u);
  }
  const struct {
    const char* name;
    std::string text;
    size_t line;
  } kCases[] = {
      {"iCalendar", "BEGIN:VCALENDAR\r\nX-A:" + huge + "\r\nEND:VCALENDAR\r\n", 2},
      {"vCard", "BEGIN:VCARD\r\nFN:A\r\nNOTE:" + huge + "\r\nEND:VCARD\r\n", 3},
      {"CSV", "Date,Task\r\n2026-01-01,\"" + huge + "\"\r\n", 2},
  };
  for (const auto& c : kCases) {
    FileLines file(Write(dir, c.text), false);
    std::vector<InputFault> faults;
    bool ok = true;
    // The first letter of the name picks the reader; a name starting with neither i nor v goes to
    // the CSV one.
    if (c.name[0] == 'i') {
      CalendarContent content;
      ok = ReadICalendar(file, CalendarWindow{}, content, faults);
    } else if (c.name[0] == 'v') {
      CardContent content;
      ok = ReadVCards(file, content, faults);
    } else {
      CsvContent content;
      ok = ReadCsvTable(file, content, faults);
    }
    EXPECT_FALSE(ok) << c.name;
    ASSERT_FALSE(faults.empty()) << c.name;
    EXPECT_EQ(faults.back().line, c.line) << c.name << ": " << faults.back().text;
    EXPECT_NE(faults.back().text.find("longer than 100 bytes"), std::string::npos) << c.name << ": " << faults.back().text;
  }
  SetInputLineLimit(0);
}

// Read from a file or from its text, a calendar gives the same records.
TEST(LineSourceTest, AFileReadsAsItsText) {
  TempDir dir;
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T090000\r\nSUMMARY:One\r\n"
      "END:VEVENT\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20260106T100000\r\n"
      "SUMMARY:Tw\r\n o\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // The window has to take in both events, 5 and 6 January 2026, for the size checks below to
  // hold.
  CalendarWindow window;
  window.from = DayNumberOf(1, 1, 2026);
  window.to = DayNumberOf(31, 12, 2026);
  CalendarContent from_text, from_file;
  std::vector<InputFault> faults;
  ASSERT_TRUE(ReadICalendar(text, window, from_text, faults));
  FileLines file(Write(dir, text), false);
  ASSERT_TRUE(ReadICalendar(file, window, from_file, faults));
  ASSERT_EQ(from_file.appts.size(), 2u);
  ASSERT_EQ(from_text.appts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(from_file.appts[i].uid, from_text.appts[i].uid);
    EXPECT_EQ(from_file.appts[i].line, from_text.appts[i].line);
    EXPECT_EQ(from_file.appts[i].record.Topic(), from_text.appts[i].record.Topic());
  }
  // Comparing the two results would not show a mistake they share, so the folded title is also
  // checked by value: "Tw", a line break and a blank, then "o" give "Two".
  EXPECT_EQ(from_file.appts[1].record.Topic(), "Two");
}

}  // namespace
}  // namespace calvora::interchange
