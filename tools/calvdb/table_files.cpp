/*
 * Turns the state of a table's files into one-line messages, with an empty string when there is
 * nothing to report. FilesFault judges the kind of each file and the size of the data file;
 * HeaderFault reads the header and compares its counts with that size. HeaderFault says nothing
 * about a header it cannot read in full, so a short data file is reported by FilesFault, which has
 * to run first. No file is written here and no state is kept between calls.
 */
#include "tools/calvdb/table_files.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/bytes.h"
#include "store/data_file.h"
#include "store/table_check.h"

namespace calvora {

using store::kDataFreeCount;
using store::kDataHeaderSize;
using store::kDataRecordLength;
using store::kDataSlots;

namespace fs = std::filesystem;

std::string FileOf(TableId id, const char* ext) { return std::string(TableName(id)) + "." + ext; }

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

namespace {

// What `path` is when it exists but is not a regular file, or empty.
std::string NotRegular(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // A failed look and a missing file both count as no fault. The status follows symbolic links, so
  // a link to a regular file passes.
  if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
  const char* what = fs::is_directory(st)                                 ? "a directory"
                     : fs::is_fifo(st)                                    ? "a FIFO"
                     : fs::is_character_file(st) || fs::is_block_file(st) ? "a device"
                     : fs::is_socket(st)                                  ? "a socket"
                                                                          : "of an unknown kind";
  return path + " is " + what + ", not a regular file; move it out of the way";
}

// A data file shorter than its 21-byte header: nothing in it can be read.
std::string TooShortLine(TableId id, uintmax_t size) {
  return FileOf(id, "DAT") + " is damaged: it is shorter than its header (" + std::to_string(size) +
         " bytes of " + std::to_string(kDataHeaderSize) +
         "); it cannot be rebuilt and is left untouched; put a copy back, or remove it and "
         "the table is created empty at its next use";
}

}  // namespace

std::string SaveFileLine(TableId id) {
  return FileOf(id, "SAV") + " holds the records of an interrupted rebuild; run 'calvdb rebuild " +
         TableName(id) + "'";
}

std::string FilesFault(TableId id) {
  // Kinds come before the size, so a directory or FIFO in the data file's place is reported as
  // what it is.
  for (const char* ext : {"DAT", "IX", "DIA", "SAV", "MSG"}) {
    if (std::string why = NotRegular(FileOf(id, ext)); !why.empty()) return why;
  }
  std::error_code ec;
  const uintmax_t size = fs::file_size(FileOf(id, "DAT"), ec);
  // A missing data file sets ec and is no fault; an empty one is.
  if (!ec && size < kDataHeaderSize) return TooShortLine(id, size);
  return {};
}

std::string HeaderFault(TableId id) {
  std::array<uint8_t, kDataHeaderSize> head{};
  std::ifstream f(FileOf(id, "DAT"), std::ios::binary);
  if (!f.read(reinterpret_cast<char*>(head.data()), head.size())) return {};
  std::error_code ec;
  const uintmax_t size = fs::file_size(FileOf(id, "DAT"), ec);
  if (ec) return {};
  const uint32_t slots = get_u32le(&head[kDataSlots]);
  const uint32_t free_count = get_u32le(&head[kDataFreeCount]);
  const uint32_t length = get_u32le(&head[kDataRecordLength]);
  const std::string fault = DataHeaderFault(slots, free_count, length, size);
  if (fault.empty()) return {};
  const std::string remedy =
      "; 'calvdb rebuild " + std::string(TableName(id)) + "' keeps every record slot that can be read";
  // The length field is plausible here, so a remainder means a partly written slot: at length 100,
  // 1050 bytes leave 50 over.
  if (length >= kMinRecordLength && size % length != 0 && size >= length) {
    return FileOf(id, "DAT") + " is cut short (" + fault + ")" + remedy;
  }
  // A length below the minimum cannot be used for counting, so the table definition's length
  // replaces it.
  const uint32_t rl = length >= kMinRecordLength ? length : TableDefOf(id).record_length;
  // The first record's space is not a slot: 1000 bytes at length 100 hold 9. The size test keeps
  // the unsigned subtraction from wrapping.
  const uintmax_t held = size >= rl ? size / rl - 1 : 0;
  return "the header of " + FileOf(id, "DAT") + " is damaged (" + std::to_string(slots) + " slots, " +
         std::to_string(free_count) + " free, the file holds " + std::to_string(held) +
         (length < kMinRecordLength ? ", record length " + std::to_string(length) : std::string()) + ")" +
         remedy;
}

}  // namespace calvora
