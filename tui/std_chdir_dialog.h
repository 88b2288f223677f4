// The change-directory dialog: a "Directory name" line with its history, a
// tree of the shown directory (the root, each parent, the directory, then
// its sub-directories) and the buttons OK, Chdir and Revert.
//
// Design notes
// 1. The dialog shows a directory without changing the process's working
//    directory; only OK does, after the name in the line is found to be a
//    directory. A name that is not one is refused with a message box and
//    the dialog stays open.
// 2. Chdir (or Enter, Space or a double click on the tree) shows another
//    directory: the name typed in the line when it was edited, else the
//    focused tree entry. Revert shows the directory that was current when
//    the dialog was made or loaded.
// 3. Paths are the ones the user picked, made absolute against the shown
//    directory and normalised lexically: ".." goes up the path as shown,
//    and no link is resolved behind the user's back. Names on disk are
//    shown as CP437, as in the file dialog; the entries keep the bytes the
//    system gave. Entries whose names begin with '.' are not listed.
// 4. Nothing is read from or written to a data record (dataSize() is 0):
//    the dialog's result is the working directory itself.
#pragma once
#include <memory>
#include <string>

#include "tui/collection.h"
#include "tui/dialog.h"
#include "tui/list_box.h"
#include "tui/list_source.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

class Button;
class History;
class InputLine;

// The Chdir button and the tree's choice (infoPtr: the tree when from it).
inline constexpr uint16_t cmChangeDir = 90;
// The Revert button.
inline constexpr uint16_t cmRevert = 91;
// History id of the directory name line.
inline constexpr uint8_t kChDirHistoryId = 10;

class DirEntry : public Object {
 public:
  DirEntry() = default;
  DirEntry(std::string text, std::string dir) : displayText(std::move(text)), directory(std::move(dir)) {}
  std::string displayText;  // CP437, with the tree's lines
  std::string directory;    // absolute, as on disk
};

class DirCollection : public Collection, public ListSource {
 public:
  DirCollection() : Collection(20, 20) {}
  const DirEntry* entry(int i) const { return static_cast<const DirEntry*>(at(i)); }
  int count() const override { return Collection::count(); }
  std::string itemText(int index, int maxWidth) const override;
  void error(int code, int info) override;  // a full tree stops growing

 protected:
  void storeItem(ObjStream& s, const Object* item) const override;
  std::unique_ptr<Object> loadItem(ObjStream& s) override;
  int minItemBytes() const override { return 3; }
};

// The tree of `dir` (absolute) as the dialog shows it. OUT: current, the
// index of dir itself. Sub-directories that cannot be listed are left out.
std::unique_ptr<DirCollection> BuildDirTree(const std::string& dir, int* current);

class DirListBox : public ListBox {
 public:
  DirListBox() = default;
  DirListBox(const Rect& bounds, ScrollBar* vScrollBar);
  const char* kind() const override { return "DirListBox"; }

  // Shows the tree of dir (absolute) and focuses dir.
  void newDirectory(const std::string& dir);
  bool isSelected(int item) const override { return item == cur; }
  void selectItem(int item) override;
  void handleEvent(Event& event) override;
  size_t dataSize() const override { return 0; }
  void getData(void*) const override {}
  void setData(const void*) override {}
  const DirEntry* focusedEntry() const;

  std::string directory;  // the shown directory
  int cur = 0;            // its index in the tree
  std::unique_ptr<DirCollection> dirs;
};

class ChDirDialog : public Dialog {
 public:
  ChDirDialog() = default;  // empty, for loading
  explicit ChDirDialog(Point at);
  const char* kind() const override { return "ChDirDialog"; }

  void handleEvent(Event& event) override;
  bool valid(uint16_t command) override;
  size_t dataSize() const override { return 0; }
  void getData(void*) const override {}
  void setData(const void*) override {}

  // Shows dir (absolute) in the line and the tree.
  void showDirectory(const std::string& dir);
  // The directory the line names, made absolute against the shown one;
  // "" when the line is empty.
  std::string typedDirectory() const;
  // Reads the working directory and shows it; it becomes Revert's target.
  void setUpDialog();

  std::string startDirectory;     // what Revert goes back to
  InputLine* dirInput = nullptr;  // sub-views
  DirListBox* dirList = nullptr;
  Button* okButton = nullptr;
  Button* chDirButton = nullptr;

 private:
  bool lineEdited() const;
  void changeDir(bool fromTree);
};

// Stored forms: DirEntry items of a DirCollection: display text, directory
// long text. DirCollection = Collection. DirListBox = ListViewer (the tree
// is read again from the working directory). ChDirDialog = Dialog; dirInput,
// dirList, okButton, chDirButton (sub-view references); it shows the
// working directory on loading, never a stored one.
void RegisterChDirDialogKinds(StreamRegistry& registry);

}  // namespace calvora::tui
