// Projects: the codes work is charged to, in PROJECTS keyed by code. The
// projects window ("ProjDialog") lists them in code order; the same list,
// read afresh, feeds the project pick list of the code-built record dialogs,
// from which projects can be added, changed and deleted too.
//
// Editor "ProjEditDialog" (from the resource file); its data record:
//   Code (<= 40, stored cut to 30), Name (<= 40), Remark (<= 40),
//   Manager (<= 10), DueDate text (<= 10, "mm/dd/yy").
// A code that is empty or held by another project is refused with a
// message and the dialog stays open, so no project is overwritten or left
// without its key.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "records/project_record.h"
#include "shell/pick_list.h"
#include "shell/record_editor.h"
#include "shell/record_window.h"
#include "shell/resource_entry.h"
#include "shell/stream_numbers.h"
#include "tui/dialog.h"
#include "tui/stream_registry.h"

namespace calvora::kinds {

inline constexpr int kProjectPickLimit = 12;
inline constexpr std::string_view kEmptyCodeText = "A project needs a code.";
// Followed by the code.
inline constexpr std::string_view kCodeTakenText = "Another project has the code ";

class ProjectItem : public shell::RecordItem<ProjectRecord> {
 public:
  using RecordItem::RecordItem;
};

class ProjectList : public shell::TableRecordList<ProjectItem> {
 public:
  explicit ProjectList(int limit = shell::kRecordListLimit, int delta = shell::kRecordListDelta)
      : TableRecordList(TableId::Projects, shell::ReadWay::Key1, limit, delta) {}
  // The first characters of Code.
  std::string ItemText(const tui::Object* item, int width) const override;
  // Type-ahead finds a project by its code (the line shows the code).
  bool HasSortKey() const override { return true; }
  // Position of the first project whose Code is `code`; -1 when none.
  int IndexOfCode(std::string_view code) const;

 protected:
  StoreStatus MakeRecord(TableHandle handle, ProjectRecord& out) override;
  bool RunEditor(tui::Point origin, ProjectRecord& record) override;
};

class ProjectWindow : public shell::RecordWindow {
 public:
  using RecordWindow::RecordWindow;
  const char* kind() const override { return "ProjectWindow"; }
  uint16_t FindCommand() const override;
  std::unique_ptr<shell::RecordHooks> NewList() const override;
};

// Whether `code` may be given to the project whose code was `old_code`
// (a new project's is empty): not empty, and held by no other project.
// OUT: why (the message) when not.
bool ProjectCodeFree(std::string_view code, std::string_view old_code, std::string* why);

// The views of the resource file.
std::unique_ptr<tui::Dialog> MakeProjectEditDialog();
std::unique_ptr<tui::View> MakeProjectWindow();  // "ProjDialog"
shell::ResourceEntries ProjectResources();

// The project pick list of a code-built dialog, at column 2 of row `row`,
// over a fresh project list (room 12, growing by 10) read in full.
std::unique_ptr<shell::PickList> MakeProjectPickList(int row);
// Into the dialog: the index of the first project with `code`, else 0.
int16_t ProjectPickIndex(const shell::PickList& pick, std::string_view code);
// Back into the record: the code of the project at `index`; empty for -1.
std::string ProjectPickCode(const shell::PickList& pick, int16_t index);

void RegisterProjectStreams(tui::StreamRegistry& registry);

}  // namespace calvora::kinds
