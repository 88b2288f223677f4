// The standard file dialog: a file name line, the list of the directory's
// sub-directories and the files matching the wildcard, and an information
// pane (directory and wildcard; name, size, date and time of the focused
// entry). Enter or a double click on a directory goes into it (".." up);
// on a file, or Open with a file name, it ends with cmOK. A name with '*'
// or '?' in the name line becomes the new wildcard; a directory name goes
// into that directory.
//
// Names on disk are shown as CP437 (converted from UTF-8) and kept as the
// bytes the system gave, so that any file can be opened. Entries whose
// names begin with '.' are not listed.
//
// Its data record is the chosen file (80 bytes: length byte, 79 CP437
// bytes): the path relative to the current directory when it fits, else
// the full path, else empty (a path that cannot be shown whole is never
// cut). fileName() gives the path without that limit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tui/collection.h"
#include "tui/dialog.h"
#include "tui/input_line.h"
#include "tui/list_viewer.h"
#include "tui/stream_registry.h"

namespace calvora::tui {

// Broadcast by the file list when its focus moves; infoPtr: the FileEntry.
inline constexpr uint16_t cmFileFocused = 87;
// Broadcast when an entry is chosen (Enter, double click); infoPtr: entry.
inline constexpr uint16_t cmFileDoubleClicked = 88;
// The dialog's Open button.
inline constexpr uint16_t cmFileOpen = 89;

inline constexpr size_t kFileNameRecord = 80;
inline constexpr int kMaxDirEntries = kMaxCollectionSize;

class FileEntry : public Object {
 public:
  std::string name;  // as on disk
  bool isDir = false;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since 1970
};

// Directories first ("..", then by name), then files by name.
class FileCollection : public SortedCollection {
 public:
  FileCollection() : SortedCollection(100, 100) { setDuplicates(true); }
  int compare(const Object& a, const Object& b) const override;
  const FileEntry* entry(int i) const { return static_cast<const FileEntry*>(at(i)); }
  void error(int code, int info) override;  // a full list stops growing

 protected:
  void storeItem(ObjStream& s, const Object* item) const override;
  std::unique_ptr<Object> loadItem(ObjStream& s) override;
  int minItemBytes() const override { return 18; }
};

// Reads `dir`: its sub-directories (and ".." unless it is the root) and the
// files matching `wildcard` (shell pattern; "*.*" means every file). OUT:
// into; returns false when the directory cannot be read.
bool ReadDirectory(const std::string& dir, const std::string& wildcard, FileCollection* into);

class FileInputLine : public InputLine {
 public:
  FileInputLine() = default;
  FileInputLine(const Rect& bounds, int maxLen) : InputLine(bounds, maxLen) { eventMask |= evBroadcast; }
  const char* kind() const override { return "FileInputLine"; }
  void handleEvent(Event& event) override;
};

class FileList : public ListViewer {
 public:
  FileList() = default;
  FileList(const Rect& bounds, ScrollBar* bar);
  const char* kind() const override { return "FileList"; }
  std::string getText(int item, int maxLen) const override;
  void focusItem(int item) override;
  void selectItem(int item) override;
  void handleEvent(Event& event) override;
  // Shows a new list (owned), focusing item 0.
  void newList(std::unique_ptr<FileCollection> list);
  const FileEntry* focusedEntry() const;

  std::unique_ptr<FileCollection> files;
};

// Palette (onto a dialog's 30): 1 text.
class FileInfoPane : public View {
 public:
  FileInfoPane() = default;
  explicit FileInfoPane(const Rect& bounds);
  const char* kind() const override { return "FileInfoPane"; }
  void draw() override;
  void handleEvent(Event& event) override;
  const Palette* getPalette() const override;

  std::string directory;  // shown with the wildcard on the first line
  std::string wildcard;
  FileEntry shown;  // the focused entry
  bool hasEntry = false;
};

class FileDialog : public Dialog {
 public:
  FileDialog() = default;  // empty, for loading
  // Lists `directory` (empty: the current directory) through `wildcard`.
  FileDialog(Point at, const std::string& wildcard, const std::string& title,
             const std::string& directory = {});
  const char* kind() const override { return "FileDialog"; }

  void handleEvent(Event& event) override;
  bool valid(uint16_t command) override;
  size_t dataSize() const override { return kFileNameRecord; }
  void getData(void* rec) const override;
  void setData(const void* rec) override;

  // Reads the directory again into the list.
  void readDirectory();
  // The chosen file's path (directory + name line).
  std::string fileName() const;

  std::string directory;  // absolute, as on disk
  std::string wildcard;
  // The directory the dialog was made for, as given ("": the current
  // directory when it is used); stored, so that a dialog kept in a resource
  // file lists the user's directory, not the one it was built in.
  std::string startDirectory;
  FileInputLine* nameLine = nullptr;  // sub-views
  FileList* fileList = nullptr;
  FileInfoPane* infoPane = nullptr;

 private:
  // Acts on the name line; true when a file was chosen.
  bool takeName();
  void enter(const FileEntry& e);
};

// Stored forms: FileEntry items of a FileCollection: name text, isDir u8,
// size u64 and mtime i64, each as two u32 (low, high).
// FileCollection = SortedCollection. FileInputLine = InputLine. FileList =
// ListViewer (the entries are read again). FileInfoPane = View. FileDialog
// = Dialog; wildcard text; startDirectory long text; nameLine, fileList,
// infoPane (sub-view references); the directory is read on loading.
void RegisterFileDialogKinds(StreamRegistry& registry);

}  // namespace calvora::tui
