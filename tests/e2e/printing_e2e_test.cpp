// Printing through a real CUPS scheduler of the test's own (PrivateCupsd):
// each report from calvdb and one from the planner's Reports menu on a
// cups-pdf queue, read back from the PDFs with pdftotext; a raw queue that
// must receive the report's bytes, printer codes and all; what --dry-run
// tells; failures that name the destination.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/temp_dir.h"
#include "tests/e2e/e2e_test_support.h"
#include "tests/e2e/private_cupsd.h"
#include "tests/e2e/raw_listener.h"

namespace calvora::e2e {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so control codes and line ends come back byte for byte, as the comparisons
// with the raw queue's bytes need. A file that cannot be opened gives an empty string.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Blanks collapsed to one, none at the ends.
std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
    if (blank) {
      // A blank is added only after a character that is not a space, so leading blanks vanish and
      // a run gives one: " a \n b " becomes "a b". The blanks are all ASCII, so UTF-8 sequences
      // pass through whole.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The cells of a readable report line: runs of text between box characters
// (U+2500..U+257F, three UTF-8 bytes from E2 94/95) and wide gaps, without
// the dashes around a section title ("--- Projects ---"), which pdftotext
// runs into the next line.
std::vector<std::string> Cells(const std::string& line) {
  std::string plain;
  for (size_t i = 0; i < line.size(); ++i) {
    // The test on i + 2 keeps both the look-ahead and the skip inside the line, so a sequence cut
    // off at the end is copied as plain bytes.
    if (static_cast<uint8_t>(line[i]) == 0xE2 && i + 2 < line.size() &&
        (static_cast<uint8_t>(line[i + 1]) == 0x94 || static_cast<uint8_t>(line[i + 1]) == 0x95)) {
      // Two blanks make the box character a gap for the pattern below even where text touches it
      // on both sides: "A│B" becomes "A  B" and gives the cells "A" and "B". The loop's own ++i
      // steps over the third byte.
      plain += "  ";
      i += 2;
    } else {
      plain += line[i];
    }
  }
  std::vector<std::string> cells;
  std::regex gap("  +");
  // Index -1 asks for the text between the matches instead of the gaps themselves. A line that
  // begins with a gap gives an empty first piece, which is dropped below.
  for (std::sregex_token_iterator it(plain.begin(), plain.end(), gap, -1), end; it != end; ++it) {
    std::string cell = Collapsed(*it);
    // "--- Projects ---" comes out as "Projects", while a piece of dashes alone gives npos and no
    // cell. A minus sign in front of a number goes too, which does no harm to a search for the
    // cell inside a longer text.
    const size_t from = cell.find_first_not_of("- "), to = cell.find_last_not_of("- ");
    if (from != std::string::npos) cells.push_back(cell.substr(from, to - from + 1));
  }
  return cells;
}

// The job number from the receipt line for `queue`, or 0 when there is none, so callers test for
// more than 0. The queue name goes into the pattern unescaped and must hold no regex
// metacharacters.
int JobOf(const std::string& receipt, const std::string& queue) {
  std::smatch m;
  const std::regex re("Printed on " + queue + " \\(job ([0-9]+)\\)\n");
  return std::regex_search(receipt, m, re) ? std::stoi(m[1]) : 0;
}

// Gives each test its own scheduler, raw listener and data directory with one day of records.
// Tests choose the destination through env_ or through the second argument of Calvdb, then read
// the result from raw_.jobs() or PdfText once WaitIdle says the queues are empty.
class PrintingE2e : public testing::Test {
 protected:
  void SetUp() override {
    // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can count
    // on a started scheduler and a known calvdb_.
    if (PrivateCupsd::CupsdPath().empty()) GTEST_SKIP() << "cupsd is not installed (Debian package cups)";
    calvdb_ = ProgramPath("calvdb");
    if (calvdb_.empty()) GTEST_SKIP() << "calvdb is not built";
    std::string error;
    ASSERT_TRUE(cupsd_.Start(raw_.port(), &error)) << error;
    // PDF is the destination unless a test says otherwise. env_ is set before Fill because the
    // imports already run through Calvdb.
    env_ = "CUPS_SERVER=" + cupsd_.server() + " CALVORA_PRINTER=PDF";
    // A failed ASSERT inside Fill only returns from Fill. The wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(Fill());
  }
  // A day of records on 03/10/26, through calvdb import.
  void Fill() {
    // Each stream here is a temporary that is closed at the end of its statement, so the files are
    // complete on disk before the imports below read them.
    std::ofstream(data_ / "a.ics")
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\n"
           "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTART:20260310T093000\r\nDTEND:20260310T110000\r\n"
           "SUMMARY:Budget meeting caf\xC3\xA9\r\nLOCATION:Room 4\r\nEND:VEVENT\r\n"
           "BEGIN:VTODO\r\nUID:2@t\r\nDUE;VALUE=DATE:20260310\r\nSUMMARY:Pay the taxes\r\nEND:VTODO\r\n"
           "END:VCALENDAR\r\n";
    std::ofstream(data_ / "e.csv") << "Date,Amount,Category,Note,Project,Billable\r\n"
                                      "2026-03-10,42.50,Travel,Taxi to the fair,ACME,yes\r\n";
    std::ofstream(data_ / "l.csv") << "Task,Date,StartTime,EndTime,Billable\n"
                                      "Write the plan,2026-03-10,09:00,10:30:15,yes\n";
    std::ofstream(data_ / "p.csv") << "Code,Name,DueDate\nACME,Acme works,2026-12-31\n";
    // p.csv comes first, so project ACME has been imported by the time the expense that names it
    // is read.
    for (const char* f : {"p.csv", "a.ics", "e.csv", "l.csv"}) {
      CommandRun r = Calvdb(std::string("import ") + f);
      ASSERT_EQ(r.code, 0) << r.out;
    }
  }
  // `count` open things to do, through calvdb import.
  void FillMany(int count) {
    std::ofstream ics(data_ / "many.ics");
    ics << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:t\r\n";
    // The due day is 10 + i % 18, which stays within 10 to 27: two digits and a real day of March
    // for any count. Item 17 is due on the 27th and item 18 on the 10th again. The number in the
    // UID keeps the items distinct.
    for (int i = 0; i < count; ++i)
      ics << "BEGIN:VTODO\r\nUID:m" << i << "@t\r\nDUE;VALUE=DATE:202603" << (10 + i % 18)
          << "\r\nSUMMARY:Thing to do number " << i << " of a long list\r\nEND:VTODO\r\n";
    ics << "END:VCALENDAR\r\n";
    // Flushes the list to disk. The import is another process and would otherwise miss what is
    // still in the stream's buffer.
    ics.close();
    CommandRun r = Calvdb("import many.ics");
    ASSERT_EQ(r.code, 0) << r.out;
  }
  // calvdb with this scheduler and the destination in env_ (standard error
  // with the output).
  CommandRun Calvdb(const std::string& args, const std::string& env = "") {
    // The -u options clear what the machine running the tests may have set. Assignments take
    // effect from left to right, so `env` overrides env_: CALVORA_PRINTER=RAW wins over the
    // fixture's PDF. `args` is not quoted and is split into words by the shell.
    return RunIn(data_.path(), "env -u PRINTER -u LPDEST -u CALVORA_LIBCUPS " + env_ + " " + env + " '" +
                                   calvdb_ + "' " + args);
  }
  // The text of the PDF made for `job`, or an empty string when there is no such file. Call it
  // after WaitIdle, since the file appears only once the job has been processed.
  std::string PdfText(int job) {
    for (const std::string& pdf : cupsd_.Pdfs()) {
      // The ".pdf" right after the number keeps job 1 from matching job_11.pdf.
      if (pdf.size() > 4 && pdf.find("job_" + std::to_string(job) + ".pdf") != std::string::npos) {
        // The whole page: cups-pdf's own paper has no margin, and a glyph
        // touching its edge would be dropped by the default crop.
        CommandRun r = RunIn(cupsd_.pdf_dir(), "pdftotext -x 0 -y 0 -W 100000 -H 100000 '" + pdf + "' - 2>/dev/null");
        return r.out;
      }
    }
    return {};
  }

  // Members are destroyed in reverse order, so the scheduler is stopped while the listener that
  // its RAW queue points to still exists.
  RawListener raw_;
  PrivateCupsd cupsd_;
  TempDir data_;
  std::string calvdb_;
  std::string env_;
};

// The order matters to the first test, which takes jobs[0] as the daily report and jobs[6] as the
// expenses.
const char* const kReports[] = {"daily", "weekly", "work", "time", "projects", "todo", "expenses"};

// Submits all the reports first and waits once for the whole batch. What each page must hold is
// taken from the same report run with --text, so the test follows the report's content and does
// not check its layout.
TEST_F(PrintingE2e, EveryReportPrintsReadablePagesOnAPdfQueue) {
  if (!cupsd_.has_pdf_queue()) GTEST_SKIP() << "no PDF queue: " << cupsd_.no_pdf_reason();
  std::vector<std::pair<std::string, int>> jobs;
  for (const char* name : kReports) {
    CommandRun r = Calvdb(std::string("report ") + name + " --working-date 03/10/26 -o PRN");
    ASSERT_EQ(r.code, 0) << name << ": " << r.out << cupsd_.Log();
    const int job = JobOf(r.out, "PDF");
    // Exit code 0 alone is not enough: the receipt must name the queue and a job number, which
    // later leads to the PDF.
    ASSERT_GT(job, 0) << name << ": " << r.out;
    jobs.emplace_back(name, job);
  }
  ASSERT_TRUE(cupsd_.WaitIdle(60000)) << cupsd_.Log();
  for (const auto& [name, job] : jobs) {
    SCOPED_TRACE(name);
    const std::string pdf = Collapsed(PdfText(job));
    ASSERT_FALSE(pdf.empty()) << "no PDF for job " << job << cupsd_.Log();
    CommandRun text = Calvdb("report " + name + " --working-date 03/10/26 --text");
    ASSERT_EQ(text.code, 0) << text.out;
    std::istringstream lines(text.out);
    int cells = 0;
    for (std::string line; std::getline(lines, line);) {
      // Cells are compared one by one because pdftotext may space or order the columns differently
      // from the text report. Both sides went through Collapsed, so only the words count.
      for (const std::string& cell : Cells(line)) {
        EXPECT_NE(pdf.find(cell), std::string::npos) << "\"" << cell << "\" not in the PDF:\n" << pdf;
        ++cells;
      }
    }
    // Without this a report that came out empty would pass, as the loop above would have nothing
    // to look for.
    EXPECT_GT(cells, 3);
  }
  // The records made it, accents and all.
  EXPECT_NE(Collapsed(PdfText(jobs[0].second)).find("Budget meeting caf\xC3\xA9"), std::string::npos);
  EXPECT_NE(Collapsed(PdfText(jobs[6].second)).find("Taxi to the fair"), std::string::npos);
}

TEST_F(PrintingE2e, ARawQueueGetsTheBytesWithTheirPrinterCodes) {
  // The same report written to a file serves as the reference for what the raw queue must deliver.
  ASSERT_EQ(Calvdb("report daily --working-date 03/10/26 -o daily.prn").code, 0);
  const std::string expected = FileText(data_ / "daily.prn");
  // Makes sure the reference really starts with a printer code (ESC followed by "&l0O", five
  // bytes). Otherwise equal bytes below would prove nothing about codes being kept.
  ASSERT_EQ(expected.substr(0, 5), "\x1b&l0O");
  CommandRun r = Calvdb("report daily --working-date 03/10/26 -o PRN", "CALVORA_PRINTER=RAW");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_GT(JobOf(r.out, "RAW"), 0) << r.out;
  // And a plain one: the same CP437 bytes without the codes.
  r = Calvdb("report weekly --working-date 03/10/26 --plain -o PRN", "CALVORA_PRINTER=RAW");
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_EQ(Calvdb("report weekly --working-date 03/10/26 --plain -o weekly.prn").code, 0);
  // The listener is read only after both jobs have left the queue. Reading earlier could find one
  // job or none.
  ASSERT_TRUE(cupsd_.WaitIdle(30000)) << cupsd_.Log();
  std::vector<std::string> got = raw_.jobs();
  // Fatal, because the lines below index both jobs. They are expected in the order they were
  // submitted.
  ASSERT_EQ(got.size(), 2u) << cupsd_.Log();
  EXPECT_EQ(got[0], expected);
  EXPECT_EQ(got[1], FileText(data_ / "weekly.prn"));
}

// Without libcups the report goes through lp: to the chosen queue, a long
// one whole; lp's own message when it cannot take the report.
TEST_F(PrintingE2e, WithoutLibcupsTheSpoolerPipeReachesTheChosenQueue) {
  ASSERT_NO_FATAL_FAILURE(FillMany(4000));
  ASSERT_EQ(Calvdb("report todo --working-date 03/10/26 -o todo.prn").code, 0);
  const std::string expected = FileText(data_ / "todo.prn");
  // Beyond what a socket buffer holds before lp reads.
  ASSERT_GT(expected.size(), 300000u);
  // The path names a file that does not exist in the data directory, so libcups cannot be loaded
  // even on a machine that has it.
  const std::string no_lib = "CALVORA_LIBCUPS=" + data_.path() + "/missing/libcups.so.2";
  CommandRun r = Calvdb("report todo --working-date 03/10/26 -o PRN", no_lib + " CALVORA_PRINTER=RAW");
  ASSERT_EQ(r.code, 0) << r.out << cupsd_.Log();
  ASSERT_TRUE(cupsd_.WaitIdle(30000)) << cupsd_.Log();
  std::vector<std::string> got = raw_.jobs();
  ASSERT_EQ(got.size(), 1u) << cupsd_.Log();
  // A plain comparison with the sizes as message, since EXPECT_EQ would print both reports of over
  // 300,000 bytes on a mismatch.
  EXPECT_TRUE(got[0] == expected) << got[0].size() << " bytes of " << expected.size();
  // This scheduler has no default destination.
  env_ = "CUPS_SERVER=" + cupsd_.server();
  r = Calvdb("report todo --working-date 03/10/26 -o PRN", no_lib);
  EXPECT_EQ(r.code, 1) << r.out;
  // Stops after "(lp: " because the rest is lp's own wording, which the test leaves open.
  EXPECT_NE(r.out.find("Report to \"PRN\" is incomplete: lp failed with exit code 1 (lp: "), std::string::npos)
      << r.out;
}

TEST_F(PrintingE2e, DryRunTellsTheDestinationTheWayAndTheOptions) {
  struct Case {
    std::string args, env, out;
  };
  // The first case replaces the fixture's PDF by RAW. The second keeps it, which is why PDF
  // appears behind -d and -P, and it also covers lower-case "prn" and the --show-print spelling.
  const Case cases[] = {
      {"report weekly -o PRN --dry-run", "CALVORA_PRINTER=RAW",
       "Destination: RAW\nWay: raw (the queue is raw), application/vnd.cups-raw\nOptions: none\n"},
      {"report daily -o prn --show-print", "CALVORA_LIBCUPS=",
       "Destination: the spooler pipe (libcups is not installed): lp -d PDF -o raw, else lpr -P PDF -l\n"
       "Way: raw, the report's bytes as they are\n"},
  };
  for (const Case& c : cases) {
    CommandRun r = Calvdb(c.args, c.env);
    EXPECT_EQ(r.code, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
  // Without a printer as the destination, --dry-run is refused with exit code 2, both with no -o
  // and with a file name. The file must not be created either.
  EXPECT_EQ(Calvdb("report daily --dry-run").code, 2);
  EXPECT_EQ(Calvdb("report daily -o out.txt --dry-run").code, 2);
  EXPECT_FALSE(fs::exists(data_ / "out.txt"));
  if (cupsd_.has_pdf_queue()) {
    // The two reports ask for different options: the weekly one 16.66 characters and 8 lines per
    // inch with orientation 4, the daily one 10 and 6 with orientation 3.
    CommandRun r = Calvdb("report weekly -o PRN --dry-run");
    EXPECT_EQ(r.out,
              "Destination: PDF\nWay: text (the queue does not take PCL), text/plain; charset=utf-8\n"
              "Options: cpi=16.66 lpi=8 orientation-requested=4\n");
    r = Calvdb("report daily -o PRN --dry-run");
    EXPECT_NE(r.out.find("Options: cpi=10 lpi=6 orientation-requested=3\n"), std::string::npos) << r.out;
  }
  // A job sent by mistake might still be on its way, so the queues are emptied before the listener
  // is checked for silence.
  ASSERT_TRUE(cupsd_.WaitIdle(5000));
  EXPECT_TRUE(raw_.jobs().empty());
}

TEST_F(PrintingE2e, FailuresNameTheDestinationAndTheReason) {
  struct Case {
    std::string env, message;
  };
  // Both extra queues lead to the test's own listener, so a job that slipped through would show up
  // in raw_.jobs() at the end. -E first makes each queue enabled and accepting. Then STOPPED loses
  // only the first property and CLOSED only the second, which gives two separate reasons for
  // failure.
  ASSERT_EQ(cupsd_.Command({"lpadmin", "-p", "STOPPED", "-E", "-v", "socket://127.0.0.1:" + std::to_string(raw_.port())}),
            0);
  ASSERT_EQ(cupsd_.Command({"cupsdisable", "STOPPED"}), 0);
  ASSERT_EQ(cupsd_.Command({"lpadmin", "-p", "CLOSED", "-E", "-v", "socket://127.0.0.1:" + std::to_string(raw_.port())}),
            0);
  ASSERT_EQ(cupsd_.Command({"cupsreject", "CLOSED"}), 0);
  // A port that was just released, so no scheduler is expected to answer there. In the last case
  // it follows the CUPS_SERVER from env_ and overrides it.
  const std::string gone = "CUPS_SERVER=127.0.0.1:" + std::to_string(FreeLoopbackPort());
  const Case cases[] = {
      {"CALVORA_PRINTER=NOPE", "printer \"NOPE\": The printer or class does not exist."},
      {"CALVORA_PRINTER=STOPPED", "printer \"STOPPED\" is stopped (paused)"},
      {"CALVORA_PRINTER=CLOSED", "printer \"CLOSED\" is not accepting jobs"},
      {"CALVORA_PRINTER=RAW " + gone, "printer \"RAW\": "},
  };
  for (const Case& c : cases) {
    CommandRun r = Calvdb("report daily -o PRN", c.env);
    EXPECT_EQ(r.code, 1) << c.env << ": " << r.out;
    EXPECT_NE(r.out.find("calvdb report: Cannot open report destination \"PRN\": " + c.message),
              std::string::npos)
        << c.env << ": " << r.out;
    // A failed print must not leave a receipt behind as well.
    EXPECT_EQ(r.out.find("Printed on"), std::string::npos) << r.out;
  }
  // PRINTER, then LPDEST, as lp reads them, when CALVORA_PRINTER is not set.
  env_ = "CUPS_SERVER=" + cupsd_.server();
  // The unknown names make the choice visible: whichever variable was used shows up in the output.
  // LPDEST counts when it stands alone, and PRINTER goes before it.
  EXPECT_NE(Calvdb("report daily -o PRN --dry-run", "LPDEST=NOPE2").out.find("\"NOPE2\""), std::string::npos);
  EXPECT_NE(Calvdb("report daily -o PRN --dry-run", "LPDEST=NOPE2 PRINTER=RAW").out.find("Destination: RAW"),
            std::string::npos);
  // CALVORA_PRINTER wins even though LPDEST names a queue that exists.
  EXPECT_NE(Calvdb("report daily -o PRN --dry-run", "LPDEST=RAW CALVORA_PRINTER=NOPE3").out.find("\"NOPE3\""),
            std::string::npos);
  ASSERT_TRUE(cupsd_.WaitIdle(5000));
  EXPECT_TRUE(raw_.jobs().empty());
}

// The planner at `planner` with `env` over this scheduler: the to-do listing
// printed on PRN from the Reports menu, "plain" ticked or not; the status
// line's receipt, or the error box's text (closed), then Alt+X.
struct PlannerPrint {
  // Both strings stay empty and job stays 0 when the screen shows neither a receipt nor an error,
  // as happens when the spooler pipe takes the report.
  std::string receipt, error;
  int job = 0;
};
// Returns void because the ASSERT macros need it, and hands its results back through `out`.
// Callers wrap it in ASSERT_NO_FATAL_FAILURE to stop on a failure in here.
void PrintFromPlanner(const std::string& planner, const std::string& dir, std::vector<std::string> env,
                      bool plain, PlannerPrint* out) {
  SessionOptions o;
  o.cwd = dir;
  o.env = {"NO_COLOR=1", "PRINTER", "LPDEST", "CALVORA_LIBCUPS"};
  // The caller's entries come last, so a CALVORA_LIBCUPS among them stands after the bare name in
  // the list above.
  o.env.insert(o.env.end(), env.begin(), env.end());
  PtySession s;
  std::string error;
  ASSERT_TRUE(s.start(planner, {"/X"}, o, &error)) << error;
  // The start box has to be gone before the menu key is pressed, or the box would receive the key.
  ASSERT_TRUE(s.waitForText("Version")) << s.text();
  s.press("Enter");
  ASSERT_TRUE(s.waitForNoText("Version")) << s.text();
  s.press("Alt+P");
  ASSERT_TRUE(s.waitStable());
  s.press("o");  // things to do: the destination is preset to PRN
  ASSERT_TRUE(s.waitForText("Things To Do") && s.waitStable()) << s.text();
  if (plain) {
    s.press("Tab");
    s.press("Space");
    // Confirms that Tab landed on the intended box and Space ticked it. Otherwise the report would
    // go out with its codes and fail much later, as a difference in bytes.
    ASSERT_TRUE(s.waitForText("[X] No printer codes")) << s.text();
  }
  s.press("Enter");
  ASSERT_TRUE(s.waitForNoText("Things To Do", 20000)) << s.text();
  ASSERT_TRUE(s.waitStable());
  const std::string screen = s.text();
  const size_t at = screen.find("Printed on ");
  if (at != std::string::npos) {
    // Cuts the receipt at the end of its screen row. If no newline follows, find gives npos and
    // substr takes the rest.
    out->receipt = screen.substr(at, screen.find('\n', at) - at);
    const size_t job = out->receipt.find("(job ");
    // "(job " is five characters long, so for "(job 12)" stoi starts at "12" and stops at the
    // bracket.
    if (job != std::string::npos) out->job = std::stoi(out->receipt.substr(job + 5));
  }
  if (screen.find("Error") != std::string::npos) {
    // Keeps the whole screen, so callers search it for a piece of the message. The box is closed
    // next, or Alt+X would not reach the planner.
    out->error = screen;
    s.press("Enter");
    ASSERT_TRUE(s.waitForNoText("Error")) << s.text();
  }
  s.press("Alt+X");
  auto ended = s.waitExit();
  ASSERT_TRUE(ended.has_value());
  // The planner must end normally after a failed print too.
  EXPECT_EQ(ended->code, 0);
}

TEST_F(PrintingE2e, ThePlannerPrintsFromTheReportsMenuAndTellsTheJob) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  if (!cupsd_.has_pdf_queue()) GTEST_SKIP() << "no PDF queue: " << cupsd_.no_pdf_reason();
  // One session per destination: a queue that exists must give a receipt and a PDF, an unknown one
  // an error that names it and no receipt.
  for (const char* printer : {"PDF", "NOPE"}) {
    SCOPED_TRACE(printer);
    PlannerPrint p;
    ASSERT_NO_FATAL_FAILURE(PrintFromPlanner(
        planner, data_.path(), {"CUPS_SERVER=" + cupsd_.server(), std::string("CALVORA_PRINTER=") + printer}, false,
        &p));
    if (std::string(printer) == "PDF") {
      ASSERT_GT(p.job, 0) << p.receipt << p.error << cupsd_.Log();
      // Compares the whole line, so cut-off text or leftovers from another message on that row
      // would fail.
      EXPECT_EQ(p.receipt, "Printed on PDF (job " + std::to_string(p.job) + ")");
      ASSERT_TRUE(cupsd_.WaitIdle(60000)) << cupsd_.Log();
      const std::string pdf = Collapsed(PdfText(p.job));
      EXPECT_NE(pdf.find("Things to do for"), std::string::npos) << pdf;
      EXPECT_NE(pdf.find("Pay the taxes"), std::string::npos) << pdf;
    } else {
      EXPECT_NE(p.error.find("\"NOPE\""), std::string::npos) << p.error;
      EXPECT_EQ(p.receipt, "");
    }
  }
}

// The planner, as the tests build it or (CALVORA_INSTALLED_PLANNER) as a
// package installs it: linked statically, it prints through its helper,
// calvora-cups. A long report reaches the raw queue whole, codes and all,
// a plain one without them; without libcups the spooler pipe takes it.
class PlannerPrinting : public PrintingE2e {
 protected:
  // Builds the reference reports with calvdb, prints the same list from `planner` three times to
  // RAW, then compares all the bytes at once. The order of the sessions decides which entry of got
  // belongs to which reference.
  void Check(const std::string& planner) {
    ASSERT_NO_FATAL_FAILURE(FillMany(4000));
    for (bool plain : {false, true}) {
      const std::string args = std::string("report todo ") + (plain ? "--plain " : "") + "-o todo.prn";
      ASSERT_EQ(Calvdb(args).code, 0);
      expected_.push_back(FileText(data_ / "todo.prn"));
    }
    ASSERT_GT(expected_[0].size(), 300000u);
    const std::string server = "CUPS_SERVER=" + cupsd_.server();
    for (bool plain : {false, true}) {
      PlannerPrint p;
      ASSERT_NO_FATAL_FAILURE(PrintFromPlanner(planner, data_.path(), {server, "CALVORA_PRINTER=RAW"}, plain, &p));
      EXPECT_GT(p.job, 0) << p.receipt << p.error << cupsd_.Log();
      EXPECT_EQ(p.receipt, "Printed on RAW (job " + std::to_string(p.job) + ")");
    }
    PlannerPrint p;
    ASSERT_NO_FATAL_FAILURE(PrintFromPlanner(
        planner, data_.path(),
        {server, "CALVORA_PRINTER=RAW", "CALVORA_LIBCUPS=" + data_.path() + "/missing/libcups.so.2"}, false, &p));
    // The spooler pipe gives no job number, so success here shows as neither an error nor a
    // receipt. The bytes are checked below as got[2].
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.receipt, "");
    // This job goes to the PDF queue and does not reach the listener, so three raw jobs are
    // expected with or without it.
    if (cupsd_.has_pdf_queue()) {
      PlannerPrint pdf;
      ASSERT_NO_FATAL_FAILURE(PrintFromPlanner(planner, data_.path(), {server, "CALVORA_PRINTER=PDF"}, false, &pdf));
      EXPECT_GT(pdf.job, 0) << pdf.receipt << pdf.error << cupsd_.Log();
      ASSERT_TRUE(cupsd_.WaitIdle(60000)) << cupsd_.Log();
      const std::string text = Collapsed(PdfText(pdf.job));
      // FillMany counts from 0, so with 4000 items number 3999 is the last one it wrote.
      EXPECT_NE(text.find("Thing to do number 3999 of a long list"), std::string::npos);
    }
    ASSERT_TRUE(cupsd_.WaitIdle(60000)) << cupsd_.Log();
    std::vector<std::string> got = raw_.jobs();
    ASSERT_EQ(got.size(), 3u) << cupsd_.Log();
    EXPECT_TRUE(got[0] == expected_[0]) << got[0].size() << " bytes of " << expected_[0].size();
    EXPECT_TRUE(got[1] == expected_[1]) << got[1].size() << " bytes of " << expected_[1].size();
    // The third session was not plain, so its reference is again the first one, with the codes.
    EXPECT_TRUE(got[2] == expected_[0]) << got[2].size() << " bytes of " << expected_[0].size();
  }
  // The reference bytes from calvdb: [0] with printer codes, [1] plain.
  std::vector<std::string> expected_;
};

TEST_F(PlannerPrinting, ALongReportReachesTheRawQueueThroughTheHelperOrTheSpooler) {
  CALVORA_E2E_PROGRAM_OR_SKIP(planner, "calvora");
  Check(planner);
}

TEST_F(PlannerPrinting, TheInstalledStaticPlannerPrints) {
  const char* installed = std::getenv("CALVORA_INSTALLED_PLANNER");
  if (installed == nullptr || *installed == '\0')
    GTEST_SKIP() << "CALVORA_INSTALLED_PLANNER names no installed planner (the package test sets it)";
  // Linked statically: no program interpreter, no shared library.
  CommandRun elf = RunIn(data_.path(), std::string("readelf -ld '") + installed + "'");
  // Fatal, because the two checks below look for words that must be absent. A readelf that failed
  // to run would print neither and seem to pass.
  ASSERT_EQ(elf.code, 0) << elf.out;
  EXPECT_EQ(elf.out.find("INTERP"), std::string::npos) << elf.out;
  EXPECT_EQ(elf.out.find("NEEDED"), std::string::npos) << elf.out;
  Check(installed);
}

}  // namespace
}  // namespace calvora::e2e
