/*
 * Runs calvdb's export and import commands: an argument vector comes in, an exit code goes out,
 * and text goes to the two streams given. Export parses its arguments, reads whole tables into
 * vectors and writes them in one format, to the output stream or through a temporary file. Import
 * gives each file its own FileImport, which scans the input once for line length, encoding and
 * format, then passes it to that format's reader. The tables and the note of imports under way are
 * touched after the reader has accepted the file. One table of formats serves both directions, and
 * error messages return the exit code that goes with them.
 */
#include "tools/calvdb/interchange_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "config/config_block.h"
#include "interchange/calendar_import.h"
#include "interchange/card_import.h"
#include "interchange/csv_tables.h"
#include "interchange/hledger_writer.h"
#include "interchange/ical_reader.h"
#include "interchange/ical_writer.h"
#include "interchange/import_note.h"
#include "interchange/input_fault.h"
#include "interchange/line_source.h"
#include "interchange/planner_text.h"
#include "interchange/table_records.h"
#include "interchange/tel_types.h"
#include "interchange/vcard_reader.h"
#include "interchange/vcard_writer.h"
#include "records/command_args.h"
#include "records/store_error_text.h"
#include "records/table_def.h"
#include "tools/calvdb/db_tool.h"

namespace calvora {
namespace {

namespace ix = interchange;

// A new value needs a row in Formats() and a case in the switches of WriteExport and
// FileImport::Run.
enum class Format { ICal, VCard, Csv, Hledger };

struct FormatInfo {
  Format format;
  const char* name;
  std::vector<TableId> tables;  // the tables it carries, in export order
};

// Built on the first call and kept until the program ends, so the pointers that FormatOfName hands
// out stay valid in ExportArgs and ImportArgs. The order of the rows is the order in which help
// and messages name the formats.
const std::vector<FormatInfo>& Formats() {
  static const std::vector<FormatInfo> formats = {
      {Format::ICal, "ical", {TableId::Appts, TableId::Todo, TableId::Done}},
      {Format::VCard, "vcard", {TableId::Names}},
      {Format::Csv, "csv", {TableId::DailyLog, TableId::Expense, TableId::Projects}},
      {Format::Hledger, "hledger", {TableId::Expense}},
  };
  return formats;
}

// The match is exact, case included: "ical" is found, "ICAL" gives nullptr. Callers must test for
// nullptr before using the result.
const FormatInfo* FormatOfName(const std::string& name) {
  for (const FormatInfo& f : Formats()) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::string FormatNames() {
  std::string names;
  for (const FormatInfo& f : Formats()) names += std::string(names.empty() ? "" : ", ") + f.name;
  return names;
}

// The formats import reads (hledger journals are only written).
std::string ImportFormatNames() {
  std::string names;
  for (const FormatInfo& f : Formats()) {
    if (f.format != Format::Hledger) names += std::string(names.empty() ? "" : ", ") + f.name;
  }
  return names;
}

std::string TableList(const std::vector<TableId>& tables) {
  std::string list;
  for (TableId t : tables) list += std::string(list.empty() ? "" : ", ") + TableName(t);
  return list;
}

// Usage is for a command line that cannot be run, Fail for work that went wrong; both return their
// exit code, so a caller can write `return m.Fail(...)`. The stream is held by reference and must
// outlive the object.
class Messages {
 public:
  explicit Messages(std::ostream& err) : err_(err) {}
  int Usage(const std::string& what) {
    err_ << "calvdb: " << what << " (see calvdb --help)\n";
    return kExitUsage;
  }
  int Fail(const std::string& what) {
    err_ << "calvdb: " << what << "\n";
    return kExitFailed;
  }
  std::ostream& err() { return err_; }

 private:
  std::ostream& err_;
};

// ---- export -----------------------------------------------------------------

// Writes `path` through a new file renamed over it, so that a failed write
// leaves any old file as it was: `write` puts the text into the stream.
template <class Write>
bool WriteWholeFile(const std::string& path, Write write, std::string& why) {
  // The temporary file lies beside the target because a rename replaces a file only within one
  // file system. The process id keeps two exports to the same path from sharing it.
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    write(f);
    // Buffered text can fail as late as this flush, for example on a full disk. Without it the
    // test below could pass and the error would come up in the destructor, where nobody sees it.
    f.flush();
    if (!f) {
      why = std::strerror(errno);
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  // The inner block has ended, so the stream is closed and the text handed over before the new
  // file takes the old one's name.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    why = ec.message();
    // This call overwrites `ec`, so the reason for the failed rename has to be copied into `why`
    // first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

ix::DayHours Hours() { return {Config().DayStartTime(), Config().DayEndTime()}; }

// `format` points into Formats(). `tables` stays empty while none is named, and RunExport then
// fills in all of the format's tables; `file` without a value means the output stream.
struct ExportArgs {
  const FormatInfo* format = nullptr;
  std::vector<TableId> tables;
  std::optional<std::string> file;
  ix::VCardVersion vcard = ix::VCardVersion::k30;
};

// The tables' records as read for an export.
struct ExportRecords {
  std::vector<ApptRecord> appts;
  std::vector<TodoRecord> todos;
  std::vector<NameRecord> names;
  std::vector<DailyLogRecord> logs;
  std::vector<ExpenseRecord> expenses;
  std::vector<ProjectRecord> projects;
};

StoreStatus ReadForExport(const ExportArgs& a, ExportRecords& r) {
  // These bindings go by position, so a member added or moved in ExportRecords must be changed
  // here and in WriteExport too.
  auto& [appts, todos, names, logs, expenses, projects] = r;
  StoreStatus s;
  for (TableId t : a.tables) {
    if (t == TableId::Appts) s = ix::ReadWholeTable(t, appts);
    // Both tables hold the same record type and share one vector, which WriteICalendar takes as a
    // whole.
    if (t == TableId::Todo || t == TableId::Done) s = ix::ReadWholeTable(t, todos);
    if (t == TableId::Names) s = ix::ReadWholeTable(t, names);
    if (t == TableId::DailyLog) s = ix::ReadWholeTable(t, logs);
    if (t == TableId::Expense) s = ix::ReadWholeTable(t, expenses);
    if (t == TableId::Projects) s = ix::ReadWholeTable(t, projects);
    // The first table that cannot be read ends the loop, and its status goes back to RunExport
    // before any output is opened.
    if (!s.ok()) return s;
  }
  return {};
}

// Writes the records in the export's format; iCalendar item by item.
// `tel` the telephones' types kept at import.
void WriteExport(const ExportArgs& a, const ExportRecords& r, const ix::TelTypes& tel, std::ostream& out) {
  const auto& [appts, todos, names, logs, expenses, projects] = r;
  std::string text;
  switch (a.format->format) {
    // The calendar goes straight into the stream, hence the return; the other formats build their
    // whole text first and share the write at the end.
    case Format::ICal: ix::WriteICalendar(appts, todos, Hours(), out); return;
    case Format::VCard: text = ix::WriteVCards(names, a.vcard, &tel); break;
    case Format::Csv:
      // Relies on `tables` holding exactly one entry, which RunExport makes sure of for csv. An
      // empty vector here would be read out of bounds.
      text = a.tables[0] == TableId::DailyLog  ? ix::WriteCsv(logs)
             : a.tables[0] == TableId::Expense ? ix::WriteCsv(expenses)
                                               : ix::WriteCsv(projects);
      break;
    case Format::Hledger: text = ix::WriteJournal(expenses); break;
  }
  out << text;
}

int RunExport(const std::vector<std::string>& args, std::ostream& out, Messages& m) {
  // args[0] is the command itself and args[1] the format, so the loop over options and tables
  // starts at 2.
  if (args.size() < 2) return m.Usage("export needs a format: " + FormatNames());
  const FormatInfo* format = FormatOfName(args[1]);
  if (format == nullptr) {
    return m.Usage("unknown format '" + Shown(args[1]) + "'; the formats are " + FormatNames());
  }
  ExportArgs a;
  a.format = format;
  std::vector<TableId>& tables = a.tables;
  std::optional<std::string>& file = a.file;
  for (size_t i = 2; i < args.size(); ++i) {
    std::string v;
    OptionTake out = TakeOption(args, i, "-o", v);
    if (out == OptionTake::NotThis) out = TakeOption(args, i, "--output", v);
    if (out == OptionTake::Missing) return m.Usage(args[i] + " needs a file name");
    if (out == OptionTake::Taken) {
      file = v;
      continue;
    }
    // The option is tried for vcard alone. With another format it stays NotThis and falls through
    // to the unknown option message below.
    OptionTake version =
        format->format == Format::VCard ? TakeOption(args, i, "--vcard-version", v) : OptionTake::NotThis;
    if (version != OptionTake::NotThis) {
      if (version == OptionTake::Missing || (v != "3.0" && v != "4.0")) {
        return m.Usage("--vcard-version takes 3.0 or 4.0");
      }
      a.vcard = v == "4.0" ? ix::VCardVersion::k40 : ix::VCardVersion::k30;
      continue;
    }
    // What is left is a table name unless it begins with a dash; searching from position 0
    // backwards makes rfind a plain prefix test.
    if (args[i].rfind("-", 0) == 0) return m.Usage("unknown option '" + Shown(args[i]) + "'");
    std::optional<TableId> t = TableOfName(args[i]);
    if (!t) return m.Usage("unknown table '" + Shown(args[i]) + "'");
    if (std::find(format->tables.begin(), format->tables.end(), *t) == format->tables.end()) {
      return m.Usage(std::string(format->name) + " carries " + TableList(format->tables) + ", not " +
                     TableName(*t));
    }
    // A table named twice is kept once, at its first place, so its records are not written twice.
    // For the same reason `export csv EXPENSE EXPENSE` passes the one-table check below.
    if (std::find(tables.begin(), tables.end(), *t) == tables.end()) tables.push_back(*t);
  }
  // Csv gets no default set of tables: naming none, or two as in `export csv DAILYLOG EXPENSE`, is
  // refused as a usage error.
  if (format->format == Format::Csv && tables.size() != 1) {
    return m.Usage("csv carries one table a file: name one of " + TableList(format->tables));
  }
  if (tables.empty()) tables = format->tables;
  ExportRecords records;
  StoreStatus s = ReadForExport(a, records);
  if (!s.ok()) return m.Fail("the tables cannot be read: " + StoreErrorText(s.code()));
  ix::TelTypes tel;
  std::vector<std::string> tel_faults;
  // Only vCards carry the kept telephone types. A failed load is told on the error stream and
  // leaves the exit code alone.
  if (format->format == Format::VCard && !ix::TelTypes::Load(ix::kTelTypesName, tel, tel_faults)) {
    // The export goes on: a number whose entry is lost gets the default.
    for (const std::string& f : tel_faults) m.err() << "calvdb: " << ix::kTelTypesName << " " << Shown(f) << "\n";
    m.err() << "calvdb: " << ix::kTelTypesName
            << " is damaged and left as it is: the numbers whose types it lost go out as the names dialog "
               "labels them (Telephone work, Telephone 2 home)\n";
  }
  if (!file) {
    WriteExport(a, records, tel, out);
    return kExitOk;
  }
  std::string why;
  if (!WriteWholeFile(*file, [&](std::ostream& f) { WriteExport(a, records, tel, f); }, why)) {
    return m.Fail(Shown(*file) + ": cannot be written: " + why);
  }
  return kExitOk;
}

// ---- import -----------------------------------------------------------------

struct ImportArgs {
  std::vector<std::string> files;
  const FormatInfo* format = nullptr;
  ix::CalendarWindow window;
  ix::ImportOptions options;
  bool latin1 = false;
};

// One valued option of import. OUT: a. Returns kExitOk when `args[i]` was
// one (taken), -1 when it is none, else the usage code.
int TakeImportOption(const std::vector<std::string>& args, size_t& i, ImportArgs& a, Messages& m) {
  for (const char* name : {"--format", "--from", "--to", "--charset"}) {
    std::string v;
    const OptionTake take = TakeOption(args, i, name, v);
    if (take == OptionTake::NotThis) continue;
    const std::string option = name;
    if (take == OptionTake::Missing) return m.Usage(option + " needs a value");
    if (option == "--format") {
      a.format = FormatOfName(v);
      if (a.format == nullptr) {
        return m.Usage("unknown format '" + Shown(v) + "'; import reads " + ImportFormatNames());
      }
      if (a.format->format == Format::Hledger) {
        return m.Usage("hledger journals are written, not read; import expenses as csv");
      }
    } else if (option == "--from" || option == "--to") {
      // NoDate stands both for text that is no date and for a date out of range, so one message
      // covers the two.
      DayNumber d = ParseDateOption(v);
      if (d == NoDate) {
        return m.Usage(option + " takes a date as " + kDateOptionForms + " from 1600-01-01 to 3999-12-31, not '" +
                       Shown(v) + "'");
      }
      (option == "--from" ? a.window.from : a.window.to) = d;
    } else {
      // Lower-cased in a copy, so that "UTF-8" and "Latin1" are accepted while the message can
      // still show the value as it was typed.
      std::string c = v;
      for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (c == "latin1" || c == "latin-1" || c == "iso-8859-1") {
        a.latin1 = true;
      } else if (c != "utf-8" && c != "utf8") {
        return m.Usage("--charset takes utf-8 or latin1, not '" + Shown(v) + "'");
      }
    }
    return kExitOk;
  }
  return -1;
}

int ParseImportArgs(const std::vector<std::string>& args, ImportArgs& a, Messages& m) {
  DayNumber today = TodayNumber();
  // The default window is 365 days either way, kept within the valid day numbers: with today at
  // 100, `from` becomes 0 and not -265. It is set before the arguments are read so that --from and
  // --to replace it.
  a.window.from = std::max(0, today - 365);
  a.window.to = std::min(kLastDay, today + 365);
  a.window.day_start = Config().DayStartTime();
  a.window.day_end = Config().DayEndTime();
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // -1 means that the argument is not a valued option and goes on to the tests below. It must
    // stay different from the exit codes, which end the parse unless they are kExitOk.
    if (int rc = TakeImportOption(args, i, a, m); rc != -1) {
      if (rc != kExitOk) return rc;
    } else if (arg == "--update") {
      a.options.update = true;
    } else if (arg == "--dry-run") {
      a.options.dry_run = true;
    } else if (arg.rfind("-", 0) == 0 && arg != "-") {
      return m.Usage("unknown option '" + Shown(arg) + "'");
    } else {
      // A lone "-" also arrives here and is taken as a file name like any other.
      a.files.push_back(arg);
    }
  }
  if (a.files.empty()) return m.Usage("import needs a file");
  // Tested after the last argument, so --from and --to may come in either order. One given alone
  // is held against the other's default: --from two years ahead without --to is refused.
  if (a.window.from > a.window.to) return m.Usage("--from is after --to");
  return kExitOk;
}

// What one streaming pass over an input file finds before it is read:
// the first line too long, the first line not UTF-8, whether it holds
// anything but blanks, its first such line (from its first non-blank), and
// how many lines begin a vCard (the records to make room for).
struct Prescan {
  // The two line numbers count from 1; 0 means that no such line was found.
  size_t long_line = 0;
  size_t non_utf8_line = 0;
  size_t cards = 0;
  bool blank = true;
  std::string first;
};

// Reads an input that cannot be read twice (a pipe) whole, in pieces,
// refusing it as soon as one line is longer than the input limit (so that
// one huge line is never held).
// OUT: bytes, why (on failure), long_line (the line that was too long, else 0).
bool ReadInput(const std::string& path, std::string& bytes, std::string& why, size_t& long_line) {
  long_line = 0;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  std::error_code ec;
  // Opening a directory as a stream can succeed and fail only at the first read, so it is asked
  // for separately to give a clear reason.
  if (std::filesystem::is_directory(path, ec)) {
    why = "it is a directory";
    return false;
  }
  const size_t limit = ix::InputLineLimit();
  // The size is just a hint to save reallocations. A pipe has none, and the error is then ignored.
  if (uintmax_t size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  size_t line = 1, line_length = 0;
  std::vector<char> piece(size_t{1} << 16);
  // The last, short read sets the stream's end and fail bits, but gcount still gives the bytes it
  // brought, so they are handled before the loop ends.
  while (f) {
    f.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    std::string_view got(piece.data(), static_cast<size_t>(f.gcount()));
    for (char c : got) {
      if (c == '\n') {
        ++line;
        // The count lives outside the reading loop and so carries a line across two pieces. With a
        // limit of 100, 101 bytes before the line feed pass and the 102nd ends the read.
        line_length = 0;
      } else if (++line_length > limit + 1) {  // + 1: a CR before the LF
        long_line = line;
        why = ix::LineTooLongText();
        return false;
      }
    }
    bytes.append(got);
  }
  // Only bad() tells of a read error here, since a normal end of file sets the fail bit as well.
  if (f.bad()) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

// OUT: scan, why (on failure; long_line set when a line was too long).
// `strip_mark`: a byte order mark before the first line is passed over here
// (FileLines passes over it itself).
bool PrescanInput(ix::LineSource& lines, bool latin1, bool strip_mark, Prescan& scan, std::string& why) {
  const size_t limit = ix::InputLineLimit();
  std::string_view l;
  while (lines.Next(l)) {
    // The mark must not count towards the line's length, nor stand before the "BEGIN:" that
    // FormatOfText looks for. In Latin-1 these three bytes are ordinary characters and stay.
    if (strip_mark && lines.number() == 1 && !latin1 && l.substr(0, 3) == "\xEF\xBB\xBF") l.remove_prefix(3);
    // The line still carries its line feed, except perhaps the last one of the input: "ab\n" has
    // size 3 and length 2.
    size_t length = l.size() - (!l.empty() && l.back() == '\n' ? 1 : 0);
    if (length > limit + 1) {  // + 1: a CR before the LF
      scan.long_line = lines.number();
      why = ix::LineTooLongText();
      return false;
    }
    if (!latin1 && scan.non_utf8_line == 0 && ix::FirstNonUtf8Line(l) != 0) scan.non_utf8_line = lines.number();
    // Looking at the first letter spares most lines the copy and the upper-casing; 11 is the
    // length of "BEGIN:VCARD".
    if (l.size() >= 11 && (l[0] == 'B' || l[0] == 'b')) {
      std::string begin(l.substr(0, 11));
      for (char& c : begin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (begin == "BEGIN:VCARD") ++scan.cards;
    }
    if (scan.blank) {
      size_t start = l.find_first_not_of(" \t\r\n");
      if (start != std::string_view::npos) {
        scan.blank = false;
        // The first pass delivers the bytes as stored, so a Latin-1 line is converted here before
        // its format is judged.
        scan.first = latin1 ? ix::Latin1ToUtf8(l.substr(start)) : std::string(l.substr(start));
      }
    }
  }
  if (lines.failed()) {
    why = lines.failure();
    return false;
  }
  return true;
}

// The format of a text from its first line.
const FormatInfo* FormatOfText(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return nullptr;
  // When no line end follows, the count is npos less `start`, and substr cuts it to the rest of
  // the text. Upper-casing this copy makes the BEGIN tests ignore case, while the csv test gets
  // the text as it was written.
  std::string first(text.substr(start, text.find_first_of("\r\n", start) - start));
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (first.rfind("BEGIN:VCALENDAR", 0) == 0) return FormatOfName("ical");
  if (first.rfind("BEGIN:VCARD", 0) == 0) return FormatOfName("vcard");
  if (ix::LooksLikeCsvHeader(text.substr(start))) return FormatOfName("csv");
  return nullptr;
}

// Lives for one Run on one file. The first pass leaves `held_`, `held_text_` and `scan_` for the
// second, and `report_` gathers the counts for the closing line. Arguments, path and streams are
// held by reference and must outlive the object.
class FileImport {
 public:
  FileImport(const ImportArgs& a, const std::string& path, std::ostream& out, Messages& m)
      : a_(a), path_(path), shown_(Shown(path)), noted_(ix::NotedPath(path)), out_(out), m_(m) {}

  // The file is read twice in bounded pieces: once for its lines' length,
  // its characters and its format, then by its reader.
  int Run() {
    Prescan& scan = scan_;
    std::string why;
    std::unique_ptr<ix::LineSource> lines;
    // Open has to run first: it sets `held_`, which the scan then takes as its flag for stripping
    // the mark.
    if (!Open(lines, why) || !PrescanInput(*lines, a_.latin1, held_, scan, why)) {
      // Either reader of the first pass may have set the line number, ReadInput for held input or
      // PrescanInput for a regular file.
      if (scan.long_line != 0) {
        return m_.Fail(shown_ + ":" + std::to_string(scan.long_line) + ": " + why + "; nothing imported");
      }
      return m_.Fail(shown_ + ": cannot be read: " + why);
    }
    if (scan.non_utf8_line != 0) {
      return m_.Fail(shown_ + ":" + std::to_string(scan.non_utf8_line) +
                     ": not UTF-8 (a Latin-1 file needs --charset latin1); nothing imported");
    }
    if (scan.blank) return m_.Fail(shown_ + ": the file is empty; nothing imported");
    const FormatInfo* format = a_.format != nullptr ? a_.format : FormatOfText(scan.first);
    if (format == nullptr) {
      return m_.Fail(shown_ + ":1: the format is not recognised (give --format ical, vcard or csv)");
    }
    if (held_) {
      // The held text is changed in place before a new source is made over it, because the first
      // one has been read to its end. The format's reader thus gets UTF-8 without a mark.
      if (a_.latin1) {
        held_text_ = ix::Latin1ToUtf8(held_text_);
      } else if (held_text_.rfind("\xEF\xBB\xBF", 0) == 0) {
        held_text_.erase(0, 3);
      }
      lines = std::make_unique<ix::TextLines>(held_text_);
    } else {
      lines = std::make_unique<ix::FileLines>(path_, a_.latin1);
    }
    switch (format->format) {
      case Format::ICal: return ImportCalendar(*lines);
      case Format::VCard: return ImportCards(*lines);
      case Format::Csv: return ImportCsv(*lines);
      case Format::Hledger:
        return m_.Fail(shown_ + ": hledger journals are written, not read (import expenses as csv)");
    }
    // Each Format has a case that returns; this serves a value outside the enumeration.
    return kExitFailed;
  }

 private:
  // The lines for the first pass: a regular file's from disk (it is read
  // again for the import), anything else's held whole as it comes.
  bool Open(std::unique_ptr<ix::LineSource>& lines, std::string& why) {
    std::error_code ec;
    // A path that cannot be looked up counts as not regular too, so a missing file goes to
    // ReadInput, which fails to open it and gives the reason.
    held_ = !std::filesystem::is_regular_file(path_, ec);
    if (held_) {
      if (!ReadInput(path_, held_text_, why, scan_.long_line)) return false;
      lines = std::make_unique<ix::TextLines>(held_text_);
      return true;
    }
    // Opened just to learn whether it can be read, and why not if it fails; the stream closes
    // again at the end of the statement.
    if (std::ifstream f(path_, std::ios::binary); !f) {
      why = std::strerror(errno);
      return false;
    }
    // `false` even for a Latin-1 file, so that lines are measured as stored: in UTF-8 each byte
    // above 0x7F would take two.
    lines = std::make_unique<ix::FileLines>(path_, false);
    return true;
  }

  int Refuse(const std::vector<ix::InputFault>& faults) {
    for (const ix::InputFault& f : faults) {
      m_.err() << "calvdb: " << shown_;
      if (f.line != 0) m_.err() << ":" << f.line;
      m_.err() << ": " << Shown(f.text) << "\n";
    }
    report_.refused = faults.size();
    return m_.Fail(shown_ + ": nothing imported (" + ReportLine(report_, false) + ")");
  }

  int ImportCalendar(ix::LineSource& text) {
    ix::CalendarContent content;
    std::vector<ix::InputFault> faults;
    // The window goes into the report before reading, so that it is there for the report line of a
    // refusal as well.
    report_.window_from = a_.window.from;
    report_.window_to = a_.window.to;
    // The reader goes through the whole input before BeginWriting is called, so a refused file
    // leaves the tables and the note as they were. The other two imports keep the same order.
    if (!ix::ReadICalendar(text, a_.window, content, faults)) return Refuse(faults);
    TellNotes(content.counts);
    if (!BeginWriting()) return kExitFailed;
    return Finish(ix::ImportCalendar(content, a_.options, report_));
  }

  int ImportCards(ix::LineSource& text) {
    ix::CardContent content;
    content.names.reserve(scan_.cards);  // one record a card: the vector never grows
    std::vector<ix::InputFault> faults;
    if (!ix::ReadVCards(text, content, faults)) return Refuse(faults);
    TellNotes(content.counts);
    // Cards without a name are named and left out; the rest goes in, and
    // the exit code says that something was left out.
    for (const ix::InputFault& f : content.skipped) {
      m_.err() << "calvdb: " << shown_ << ":" << f.line << ": " << Shown(f.text) << "\n";
    }
    // With every card left out there is nothing to write, so the import ends before the note is
    // touched.
    if (content.names.empty() && !content.skipped.empty()) {
      report_.refused = content.skipped.size();
      return m_.Fail(shown_ + ": nothing imported (" + ReportLine(report_, false) + ")");
    }
    if (!BeginWriting()) return kExitFailed;
    report_.refused = content.skipped.size();
    std::string tel_fault;
    // `tel_fault` is filled during the import and shown after the closing line; it does not change
    // the exit code.
    int rc = Finish(ix::ImportCards(content, a_.options, report_, tel_fault));
    if (!tel_fault.empty()) m_.err() << "calvdb: " << Shown(tel_fault) << "\n";
    // Of ten cards with one unnamed, nine go in and the closing line calls the import complete,
    // yet the command returns kExitFailed.
    return content.skipped.empty() ? rc : kExitFailed;
  }

  int ImportCsv(ix::LineSource& text) {
    ix::CsvContent content;
    std::vector<ix::InputFault> faults;
    if (!ix::ReadCsvTable(text, content, faults)) return Refuse(faults);
    TellNotes(content.counts);
    if (!BeginWriting()) return kExitFailed;
    return Finish(ix::ImportCsv(content, a_.options, report_));
  }

  // Each item that loses something, by its line: the fields cut (with what
  // was kept) and the properties no field holds; a dry run shows the same.
  void TellNotes(ix::TextCounts& counts) {
    ix::EndItemNotes(counts);
    std::string text;
    std::string_view notes = counts.notes;
    // Each note must end in a line feed. The loop steps by end + 1, which for npos would wrap to 0
    // and never move on.
    for (size_t end; !notes.empty(); notes.remove_prefix(end + 1)) {
      end = notes.find('\n');
      text += shown_;
      text += ':';
      text += notes.substr(0, end + 1);
      // Written out in batches of about 64 KiB, so that many notes cost neither a write for each
      // line nor one huge string.
      if (text.size() >= 1 << 16) {
        out_ << text;
        text.clear();
      }
    }
    out_ << text;
    // The notes are done with, and their memory is given up before the records are written; the
    // other counts stay in the content.
    counts.notes.clear();
    counts.notes.shrink_to_fit();
  }

  // The file goes into the note of imports under way before its first
  // record is written (a dry run writes nothing and notes nothing).
  bool BeginWriting() {
    if (a_.options.dry_run) return true;
    // Read before Begin adds this file; afterwards its name would be found every time and each
    // import would look interrupted.
    const std::vector<std::string> noted = ix::ImportNote::Read();
    if (std::find(noted.begin(), noted.end(), noted_) != noted.end()) {
      out_ << shown_ << ": the previous import was interrupted and is being completed\n";
    }
    std::string why;
    // Without the entry an interrupted import could not be told from a finished one, so nothing is
    // written when it cannot be made.
    if (!ix::ImportNote::Begin(noted_, why)) {
      m_.Fail(shown_ + ": nothing imported: " + ix::kImportNoteName + " cannot be written: " + why);
      return false;
    }
    return true;
  }

  // The status is the result of the import call in the argument, so the writing is over when this
  // starts. A failure returns before End and so leaves the file in the note, where the next run
  // finds it.
  int Finish(StoreStatus s) {
    if (!s.ok()) {
      return m_.Fail(shown_ + ": the tables cannot be written: " + StoreErrorText(s.code()) + " (" +
                     ReportLine(report_, false) +
                     " before it); the import is not complete: what was written is kept, and "
                     "importing the file again completes it");
    }
    if (a_.options.dry_run) {
      out_ << shown_ << ": " << ReportLine(report_, true) << "\n";
      return kExitOk;
    }
    std::string why;
    if (!ix::ImportNote::End(noted_, why)) {
      // Fail's return value is dropped: the records are in the tables by now, so this is told but
      // the import still counts as complete.
      m_.Fail(shown_ + ": " + ix::kImportNoteName + " cannot be written: " + why);
    }
    out_ << shown_ << ": " << ReportLine(report_, false) << "; the import is complete\n";
    return kExitOk;
  }

  const ImportArgs& a_;
  Prescan scan_;
  bool held_ = false;       // the input cannot be read twice: held whole
  std::string held_text_;
  const std::string& path_;
  std::string shown_;
  std::string noted_;  // as the note of imports under way names it
  std::ostream& out_;
  Messages& m_;
  ix::ImportReport report_;
};

// Names the noted imports that this run does not complete.
void TellOtherCutImports(const ImportArgs& a, Messages& m) {
  for (const std::string& noted : ix::ImportNote::Read()) {
    bool here = false;
    // The file names go through NotedPath first, because the note holds them in that form and not
    // as typed.
    for (const std::string& f : a.files) here = here || ix::NotedPath(f) == noted;
    if (!here) {
      m.err() << "calvdb: the import of " << Shown(noted)
              << " was interrupted; what it wrote is kept, and importing it again completes it\n";
    }
  }
}

int RunImport(const std::vector<std::string>& args, std::ostream& out, Messages& m) {
  ImportArgs a;
  if (int rc = ParseImportArgs(args, a, m); rc != kExitOk) return rc;
  // A dry run completes no import, so it does not speak of interrupted ones.
  if (!a.options.dry_run) TellOtherCutImports(a, m);
  int rc = kExitOk;
  for (const std::string& file : a.files) {
    // A file that fails does not stop the next: with the second of three refused, the first and
    // third are still imported and the command returns kExitFailed.
    if (FileImport(a, file, out, m).Run() != kExitOk) rc = kExitFailed;
  }
  return rc;
}

// Looks at every argument, even one standing where a value belongs: `export ical -o -h` shows the
// help and writes no file.
bool AskingForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

bool IsInterchangeCommand(const std::string& name) { return name == "export" || name == "import"; }

// `args` must not be empty and args[0] must be a name that IsInterchangeCommand accepts: anything
// other than "export" is run as import.
int RunInterchangeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Messages m(err);
  if (AskingForHelp(args)) {
    out << InterchangeCommandHelp(args[0]);
    return kExitOk;
  }
  return args[0] == "export" ? RunExport(args, out, m) : RunImport(args, out, m);
}

// The names come from Formats(), so a new row appears here by itself.
std::string InterchangeHelpLines() {
  return "  export FORMAT [TABLE...] [-o FILE]\n"
         "                         write the tables as " +
         FormatNames() +
         "\n"
         "  import FILE... [OPTIONS]\n"
         "                         add the items of each file to the tables\n";
}

// Any name but "export" gets the import text. The export text lists formats and tables by hand, so
// a change in Formats() has to be repeated there, while the import text takes its names from
// ImportFormatNames.
std::string InterchangeCommandHelp(const std::string& name) {
  if (name == "export") {
    return "Usage: calvdb export FORMAT [TABLE...] [-o FILE]\n"
           "Writes the planner's records in an interchange format, to standard output\n"
           "or to FILE (replaced only when the whole text is written).\n"
           "\n"
           "Formats and the tables they carry (all of them when none is named):\n"
           "  ical     APPTS as events, TODO and DONE as things to do (iCalendar,\n"
           "           UTF-8, times without a zone)\n"
           "  vcard    NAMES as vCards (3.0, or 4.0 with --vcard-version 4.0): Text1\n"
           "           the organisation, Text2-Text5 street, city, state and postal\n"
           "           code, Text6 and Text7 two telephone numbers\n"
           "  csv      DAILYLOG, EXPENSE or PROJECTS, one table a file (name it): a\n"
           "           header line, dates YYYY-MM-DD, amounts with a decimal point\n"
           "  hledger  EXPENSE as a journal: one transaction per expense, the\n"
           "           category as its expense account, billable as a tag\n"
           "Each item carries a UID made from its record's stamp, so that importing\n"
           "it again finds the record.\n";
  }
  return "Usage: calvdb import FILE... [OPTIONS]\n"
         "Adds the items of each file to the planner's tables. A file is read and\n"
         "checked whole before anything is written: a fault anywhere in it is shown\n"
         "with its line, and nothing of that file is imported (exit code 1).\n"
         "An item already there is skipped, so a file imported twice adds nothing\n"
         "the second time. A line per file reports what was added, updated,\n"
         "skipped and refused, and how many texts were cut to their field. Before\n"
         "it, a line for each item that loses something: its file and line, each\n"
         "field cut (with what was kept) and each property no field holds; the\n"
         "closing line counts those by property (--dry-run shows the same).\n"
         "\n"
         "An import is one batch: each table takes all of the file's records at\n"
         "once and is forced to disk once, at the end, when the line says \"the\n"
         "import is complete\". An import cut short (killed, a crash, a full disk)\n"
         "keeps what it wrote, and the planner's next use of the table rebuilds its\n"
         "index; importing the same file again completes it, adding exactly the\n"
         "rest (\"the previous import was interrupted and is being completed\").\n"
         "\n"
         "Options (a value as the next argument or after '='):\n"
         "  --format FORMAT   the file's format (" +
         ImportFormatNames() +
         "); told from\n"
         "                    the content when not given\n"
         "  --from DATE       recurring events are expanded into single appointments\n"
         "  --to DATE         from DATE to DATE (YYYY-MM-DD or MM/DD/YY; default one\n"
         "                    year back and one year ahead of today)\n"
         "  --update          rewrite the records whose UID the file carries changed\n"
         "  --dry-run         report what would be done, change nothing\n"
         "  --charset NAME    utf-8 (the default) or latin1\n"
         "Zoned times are converted to local time; all-day events run from the\n"
         "day's first to its last slot of the configuration.\n";
}

}  // namespace calvora
