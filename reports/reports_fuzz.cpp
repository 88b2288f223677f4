// Runs every report over tables filled with arbitrary record bytes: damaged
// texts, dates, times, amounts and categories must give a report or a
// failure message, never a crash. Input: a working-date byte pair, then
// records, each a table-selector byte followed by that table's record bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/temp_dir.h"
#include "records/record_writer.h"
#include "records/table_frame.h"
#include "reports/report_run.h"

namespace {

using namespace calvora;

constexpr TableId kTables[] = {TableId::Projects, TableId::Todo,     TableId::Done,
                               TableId::Expense,  TableId::DailyLog, TableId::Appts};

void ClearTables() {
  for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry);
}

void Fill(const uint8_t* data, size_t size) {
  size_t at = 2;
  int records = 0;
  while (at < size && records++ < 64) {
    TableId id = kTables[data[at++] % 6];
    uint32_t length = TableDefOf(id).record_length;
    std::vector<uint8_t> record(length, 0);
    for (uint32_t i = 4; i < length && at < size; ++i) record[i] = data[at++];
    TableFrame frame(id);
    if (!frame.ok()) return;
    uint32_t n = 0;
    InsertWithKeys(frame.handle(), id, record, n);
  }
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TempDir dir;  // removed at exit
  if (chdir(dir.path().c_str()) != 0) abort();
  if (!StartStore(kPlannerReserve).ok()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ClearTables();
  Fill(data, size);
  DayNumber working = DayNumberOf(1, 1, 1992) + data[0] + 256 * (data[1] & 0x0F) - 2000;
  for (int k = 0; k <= static_cast<int>(ReportKind::Expenses); ++k) {
    ReportRequest request = PresetRequest(static_cast<ReportKind>(k), working);
    PrinterDefinition printer = PrinterDefinition::Defaults();
    StringSink sink;
    ReportOutput out(printer, (data[1] & 0x10) != 0, sink);
    ReportTally tally;
    try {
      WriteReport(request, out, tally);
    } catch (const ReportFailure&) {}
  }
  return 0;
}
