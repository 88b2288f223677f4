// Names: the address book, NAMES, listed in the order of the sort text
// (key 2, Tag + SortName). The names window is "NameDialog", the editor
// "NameEditDialog" (from the resource file); its data record:
//   Name (<= 50), Text1 (<= 50), Text2 (<= 50), Text3 (<= 30), Text4 (<= 4),
//   Text5 (<= 10), Text6 (<= 12), Text7 (<= 12), SortName (<= 16).
// A line is Name padded to w - 15, then Text6 padded to 12, cut to w.
#pragma once
#include <memory>
#include <string>

#include "records/name_record.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/dialog.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

class NameItem : public shell::RecordItem<NameRecord> {
 public:
  using RecordItem::RecordItem;
};

class NameList : public shell::TableRecordList<NameItem> {
 public:
  NameList() : TableRecordList(TableId::Names, shell::ReadWay::Key2UntilTag) {}
  std::string ItemText(const tui::Object* item, int width) const override;
  // Type-ahead finds a name by its sort text, the order of the list.
  bool HasSortKey() const override { return true; }
  std::string SortKey(const tui::Object* item) const override;

 protected:
  bool RunEditor(tui::Point origin, NameRecord& record) override;
};

class NameWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "NameWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
};

// The line of a name at width w.
std::string NameLine(const NameRecord& record, int width);

std::unique_ptr<tui::Dialog> MakeNameEditDialog();
std::unique_ptr<tui::View> MakeNameWindow();  // "NameDialog"
shell::ResourceEntries NameResources();

void RegisterNameStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
