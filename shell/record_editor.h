// The record-editor pattern every record kind is built on: a record item
// holding the bytes of one record of its table, and a record list whose
// hooks do the table work, each change in one table frame:
//
//   NewItem    a blank record with the kind's defaults is stored at once
//              with its keys; the editor runs; when the record is then
//              byte for byte what was stored, it is removed again and no
//              item results.
//   EditItem   the editor runs on a copy; on OK the change is written over
//              the record found by key 1 of the old bytes, keys replaced.
//   RemoveItem the record and its keys leave the table; the item leaves
//              the list (also when its record was not found).
//   LoadItems  by day (the working date), the whole table by key 1 (with or
//              without skipping Tag other than "CMP"), or by key 2 up to
//              the first Tag other than "CMP".
//
// Every change is checked: a refused or failed step shows an error box
// naming the failure, and the list asks its window to re-read the table,
// so nothing is shown as saved that is not.
//
// Stored form of a record item: its record bytes (the record length).
#pragma once
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"
#include "platform/exit_chain.h"
#include "records/data_set.h"
#include "records/record_writer.h"
#include "records/table_def.h"
#include "records/table_frame.h"
#include "records/table_reader.h"
#include "shell/record_list.h"
#include "store/store.h"
#include "tui/objstream.h"

namespace calvora::shell {

// One record of a table, byte for byte in its layout (R: a record class).
template <class R>
class RecordItem : public tui::Object {
 public:
  using Record = R;
  RecordItem() = default;
  explicit RecordItem(const R& r) : record(r) {}
  R record;
};

template <class Item>
void StoreRecordItem(tui::ObjStream& s, const Item& item) {
  auto b = item.record.bytes();
  s.bytes().write(b.data(), b.size());
}
template <class Item>
void LoadRecordItem(tui::ObjStream& s, Item& item) {
  std::vector<uint8_t> b = s.bytes().readBytes(Item::Record::kLength);
  if (s.ok()) item.record.Assign(b);
}

// How a list is read from its table.
enum class ReadWay {
  Day,           // the records of the working date, through key 2
  Key1,          // every record in key-1 order
  Key1Tagged,    // the same, skipping records whose Tag is not "CMP"
  Key2UntilTag,  // key-2 order, ending at the first Tag that is not "CMP"
};

// --- table steps, each in its own table frame, checked ---
// Each shows an error box naming the failure ("<what>" and the store's
// words for it) and returns false when a step fails.
bool ReadRecords(TableId table, ReadWay way, const RecordVisitor& visit);
bool StoreChangedRecord(TableId table, std::span<const uint8_t> old_record,
                        std::span<const uint8_t> new_record);
bool RemoveStoredRecord(TableId table, std::span<const uint8_t> record);
// While a new record's editor runs: an exit step that takes the blank
// record out again (it was stored before the dialog opened, and a program
// ended meanwhile, by a hang-up or a fatal error, must not leave it behind).
// Quiet: the program is ending. Returns the step's id for RemoveExitStep.
ExitStepId DropAtExit(TableId table, std::span<const uint8_t> record);
// The error box of a failed change: `what` (e.g. "The record was not saved.")
// and the failure in words.
void ShowStoreFailure(std::string_view what, StoreStatus status);
// The box's text; a failure that met a full disk says so first.
inline constexpr std::string_view kDiskFullText = "the disk is full";
std::string StoreFailureText(std::string_view what, StoreStatus status);
// The Tag text (at most 8) of stored record bytes at `offset`; empty when
// the record is too short.
std::string TagAt(std::span<const uint8_t> record, size_t offset);

// A record list over one table, items of kind Item (a RecordItem<R>).
template <class Item>
class TableRecordList : public RecordList {
 public:
  using Record = typename Item::Record;

  TableRecordList(TableId table, ReadWay way, int limit = kRecordListLimit, int delta = kRecordListDelta)
      : RecordList(limit, delta), table_(table), way_(way) {}
  TableId table() const { return table_; }

  std::unique_ptr<tui::Object> NewItem(tui::Point origin) override;
  std::unique_ptr<tui::Object> RemoveItem(tui::Object* item) override;
  void EditItem(tui::Point origin, tui::Object* item) override;
  void LoadItems() override;

 protected:
  // A blank record with the kind's defaults, made while the table is open
  // (so its stamp is free in it, and in the other table of a pair such as
  // TODO and DONE). Default: a fresh stamp and Tag "CMP",
  // then SetDefaults. OUT: out.
  virtual StoreStatus MakeRecord(TableHandle handle, Record& out) {
    StoreStatus s;
    if constexpr (requires(std::string_view v) { Record::Blank(v); }) {
      s = NewBlankRecord(table_, handle, out);
    } else {
      (void)handle;
      out = Record();
    }
    if (s.ok()) SetDefaults(out);
    return s;
  }
  virtual void SetDefaults(Record& record) { (void)record; }
  // Runs the kind's editor at `origin` on `record`. True on OK, with the
  // record holding what the user entered; false leaves it alone.
  virtual bool RunEditor(tui::Point origin, Record& record) = 0;
  // Writes an edited record; false (after telling the user) when it failed.
  virtual bool StoreChange(const Record& old_record, const Record& new_record) {
    return StoreChangedRecord(table_, old_record.bytes(), new_record.bytes());
  }
  // Stores a new record; false (after telling the user) when it failed.
  virtual bool StoreNew(Record& record);

 private:
  TableId table_;
  ReadWay way_;
};

// --- the template's steps ---

template <class Item>
bool TableRecordList<Item>::StoreNew(Record& record) {
  StoreStatus s;
  {
    TableFrame frame(table_);
    if (!frame.ok()) return false;
    s = MakeRecord(frame.handle(), record);
    uint32_t number = 0;
    if (s.ok()) s = InsertWithKeys(frame.handle(), table_, record.bytes(), number);
    StoreStatus closed = frame.Close();
    if (s.ok()) s = closed;
  }
  if (!s.ok()) ShowStoreFailure("The new record could not be stored.", s);
  return s.ok();
}

template <class Item>
std::unique_ptr<tui::Object> TableRecordList<Item>::NewItem(tui::Point origin) {
  auto item = std::make_unique<Item>();
  if (!StoreNew(item->record)) {
    RequestReload();
    return nullptr;
  }
  const Record stored = item->record;
  Record edited = stored;
  const ExitStepId drop = DropAtExit(table_, stored.bytes());
  const bool confirmed = RunEditor(origin, edited) && !(edited == stored);
  RemoveExitStep(drop);
  if (confirmed) {
    if (StoreChange(stored, edited)) {
      item->record = edited;
      return item;
    }
    RequestReload();
  }
  if (!RemoveStoredRecord(table_, stored.bytes())) RequestReload();
  return nullptr;
}

template <class Item>
void TableRecordList<Item>::EditItem(tui::Point origin, tui::Object* object) {
  auto* item = dynamic_cast<Item*>(object);
  if (item == nullptr) return;
  Record edited = item->record;
  if (!RunEditor(origin, edited)) return;
  if (StoreChange(item->record, edited))
    item->record = edited;
  else
    RequestReload();
}

template <class Item>
std::unique_ptr<tui::Object> TableRecordList<Item>::RemoveItem(tui::Object* object) {
  auto* item = dynamic_cast<Item*>(object);
  if (item != nullptr && !RemoveStoredRecord(table_, item->record.bytes())) RequestReload();
  return RecordList::RemoveItem(object);
}

template <class Item>
void TableRecordList<Item>::LoadItems() {
  freeAll();
  bool ok = ReadRecords(table_, way_, [this](uint32_t, std::span<const uint8_t> bytes) {
    auto item = std::make_unique<Item>();
    if (!item->record.Assign(bytes)) return true;
    insert(std::move(item));
    return true;
  });
  (void)ok;  // a failed read has been shown; the list holds what was read
}

}  // namespace calvora::shell
