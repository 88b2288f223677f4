/*
 * Lets the user pick a directory from a tree or by typing its name, and makes it the process's
 * working directory when OK is accepted. BuildDirTree turns a path into a flat list of indented
 * lines, DirListBox owns that list and shows it, and ChDirDialog keeps the input line in step with
 * it. A choice in the tree travels as a cmChangeDir message to the dialog, which rebuilds both
 * through showDirectory. Only valid() with cmOK touches the working directory. Loading from a
 * stream ends in the same set-up step as construction, so a loaded dialog starts at the current
 * directory.
 */
#include "tui/std_chdir_dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/history.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/message_box.h"
#include "tui/scroll_bar.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace fs = std::filesystem;
namespace {

constexpr int kDirNameMax = 255;
constexpr const char* kLastBranch = "\xC0\xC4";  // corner, line
constexpr const char* kMidBranch = "\xC3\xC4";   // tee, line

// Text for the screen only: a name whose conversion comes out empty is shown as "?", so its line
// in the tree is not blank.
std::string Shown(const std::string& disk) {
  std::string cp = utf8ToCp437(disk);
  return cp.empty() && !disk.empty() ? std::string("?") : cp;
}

// CP437 text typed in the line, as the bytes of a name on disk.
std::string ToDisk(const std::string& cp437) {
  std::string out;
  for (unsigned char c : cp437) appendUtf8(out, cp437ToUnicode(c));
  return out;
}

// Works on the text alone, without asking the disk: "/a/b/../c/" becomes "/a/c". The size test
// keeps the root's own slash, and an empty path becomes "/".
std::string NormalDir(const fs::path& p) {
  std::string d = p.lexically_normal().string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d.empty() ? std::string("/") : d;
}

std::string WorkingDirectory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string("/") : NormalDir(p);
}

// stat follows symbolic links, so a link to a directory counts as a directory, while a dangling
// link or an unreachable path gives false.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns at most room names, sorted by their bytes. The limit applies while scanning, so in a
// very large directory the names kept are the first ones the system delivers, not the first in
// sort order. A directory that can't be opened gives an empty list.
std::vector<std::string> SubDirectories(const std::string& dir, size_t room) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return names;
  for (; it != fs::directory_iterator() && names.size() < room; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name.size() > kDirNameMax) continue;
    if (IsDirectory(it->path().string())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// --- DirCollection ---

std::string DirCollection::itemText(int index, int maxWidth) const {
  const DirEntry* e = index >= 0 && index < count() ? entry(index) : nullptr;
  if (!e) return {};
  return e->displayText.substr(0, static_cast<size_t>(std::max(maxWidth, 0)));
}

void DirCollection::error(int, int) {}

void DirCollection::storeItem(ObjStream& s, const Object* item) const {
  const auto* e = static_cast<const DirEntry*>(item);
  s.writeText(e->displayText);
  writeLongText(s, e->directory);
}

// Must read the fields in the order storeItem writes them.
std::unique_ptr<Object> DirCollection::loadItem(ObjStream& s) {
  auto e = std::make_unique<DirEntry>();
  e->displayText = s.readText();
  e->directory = readLongText(s);
  return e;
}

// For "/a/b" holding c and d the lines are "/", a at indent 0, b at indent 2, then c and d at
// indent 4, and current is 2. Each entry carries its full path, so a choice never has to be pieced
// together from the drawn text.
std::unique_ptr<DirCollection> BuildDirTree(const std::string& dir, int* current) {
  auto tree = std::make_unique<DirCollection>();
  fs::path p = fs::path(NormalDir(dir));
  fs::path walked = p.root_path();
  tree->insert(std::make_unique<DirEntry>(Shown(walked.string()), walked.string()));
  int level = 0;
  for (const fs::path& part : p.relative_path()) {
    // Once the collection is full the remaining parts are skipped and walked stays at the last one
    // inserted, so the current entry and the listed sub-directories still belong together.
    if (part.empty() || tree->count() >= kMaxCollectionSize) continue;
    walked /= part;
    std::string text = std::string(static_cast<size_t>(2 * level), ' ') + kLastBranch + Shown(part.string());
    tree->insert(std::make_unique<DirEntry>(std::move(text), walked.string()));
    ++level;
  }
  *current = tree->count() - 1;
  // The path has already used some of the collection's limit; the sub-directories get what is
  // left.
  size_t room = static_cast<size_t>(kMaxCollectionSize - tree->count());
  std::vector<std::string> subs = SubDirectories(walked.string(), room);
  std::string indent(static_cast<size_t>(2 * level), ' ');
  for (size_t i = 0; i < subs.size(); ++i) {
    // The last sub-directory gets the corner and the others the tee, so the drawn line ends where
    // the list ends.
    std::string text = indent + (i + 1 == subs.size() ? kLastBranch : kMidBranch) + Shown(subs[i]);
    tree->insert(std::make_unique<DirEntry>(std::move(text), (walked / subs[i]).string()));
  }
  return tree;
}

// --- DirListBox ---

DirListBox::DirListBox(const Rect& bounds, ScrollBar* bar) : ListBox(bounds, 1, bar) {}

void DirListBox::newDirectory(const std::string& dir) {
  int current = 0;
  auto tree = BuildDirTree(dir, &current);
  // Taken from the tree and not from dir, so it is the normalised path the current entry really
  // stands for.
  directory = tree->entry(current)->directory;
  // This assignment frees the old tree while items may still point to it. Set items again before
  // anything that can ask for the list's text, such as setRange or the redraw.
  dirs = std::move(tree);
  cur = current;
  items = dirs.get();
  setRange(dirs->count());
  topItem = 0;
  focusItemNum(cur);
  drawView();
}

const DirEntry* DirListBox::focusedEntry() const {
  return dirs && focused >= 0 && focused < dirs->count() ? dirs->entry(focused) : nullptr;
}

// Passes itself as infoPtr, which is how the dialog tells a choice in the tree from a press of the
// Chdir button.
void DirListBox::selectItem(int item) {
  focusItemNum(item);
  message(owner, evCommand, cmChangeDir, this);
}

void DirListBox::handleEvent(Event& event) {
  // Enter is used up here when an entry is focused, so it opens that directory and does not travel
  // on as an unhandled key.
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter && focusedEntry()) {
    selectItem(focused);
    clearEvent(event);
    return;
  }
  ListBox::handleEvent(event);
}

// --- ChDirDialog ---

ChDirDialog::ChDirDialog(Point at) : Dialog(Rect(at, at + Point(48, 17)), "Change Directory") {
  dirInput = add<InputLine>(Rect(3, 3, 42, 4), kDirNameMax);
  add<Label>(Rect(2, 2, 19, 3), "Directory ~n~ame", dirInput);
  add<History>(Rect(42, 3, 45, 4), dirInput, kChDirHistoryId);
  auto* bar = add<ScrollBar>(Rect(32, 6, 33, 15));
  dirList = add<DirListBox>(Rect(3, 6, 32, 15), bar);
  add<Label>(Rect(2, 5, 17, 6), "Directory ~t~ree", dirList);
  okButton = add<Button>(Rect(35, 6, 45, 8), "O~K~", cmOK, bfDefault);
  chDirButton = add<Button>(Rect(35, 9, 45, 11), "~C~hdir", cmChangeDir, bfNormal);
  add<Button>(Rect(35, 12, 45, 14), "~R~evert", cmRevert, bfNormal);
  dirInput->select();
  setUpDialog();
}

void ChDirDialog::setUpDialog() {
  startDirectory = WorkingDirectory();
  showDirectory(startDirectory);
}

// The tree goes first because the line shows the path the tree settled on. The text is selected
// whole, so typing replaces it.
void ChDirDialog::showDirectory(const std::string& dir) {
  if (dirList) dirList->newDirectory(dir);
  std::string shown = dirList ? dirList->directory : NormalDir(dir);
  if (dirInput) {
    dirInput->setText(Shown(shown));
    dirInput->selectAll(true);
  }
}

bool ChDirDialog::lineEdited() const {
  // A path longer than the line is shown cut; untouched, it still means the
  // shown directory.
  if (!dirInput || !dirList) return false;
  // Compares with the same cut the line makes: with a limit of 255, a 300-character path counts as
  // unedited while the line holds its first 255 characters.
  return dirInput->data != Shown(dirList->directory).substr(0, static_cast<size_t>(dirInput->maxLen));
}

std::string ChDirDialog::typedDirectory() const {
  if (!dirInput || dirInput->data.empty()) return {};
  // Converting the shown text back could lose characters that CP437 lacks or the part that was cut
  // off, so an untouched line answers with the stored path.
  if (!lineEdited() && dirList) return dirList->directory;  // the disk's own bytes
  fs::path typed(ToDisk(dirInput->data));
  fs::path base(dirList && !dirList->directory.empty() ? dirList->directory : WorkingDirectory());
  // With "/x/work" shown, "../other" gives "/x/other"; a typed absolute path ignores the shown
  // directory.
  return NormalDir(typed.is_absolute() ? typed : base / typed);
}

void ChDirDialog::changeDir(bool fromTree) {
  std::string target;
  // Edited text wins over the focused entry unless the request came from the tree. A bad name
  // leaves both the tree and the typed text as they are.
  if (!fromTree && lineEdited()) {
    target = typedDirectory();
    if (!IsDirectory(target)) {
      messageBox("Invalid directory:\r" + dirInput->data, mfError | mfOKButton);
      return;
    }
  } else if (const DirEntry* e = dirList ? dirList->focusedEntry() : nullptr) {
    target = e->directory;
  } else {
    return;
  }
  showDirectory(target);
  if (dirList) dirList->select();
}

// Only cmOK is checked here; other commands go straight to the base class and leave the working
// directory alone. The directory is tested first so that a wrong name and a refused change get
// different messages, and either failure returns false, which keeps the dialog open.
bool ChDirDialog::valid(uint16_t command) {
  if (command != cmOK) return Dialog::valid(command);
  std::string target = typedDirectory();
  if (target.empty() || !IsDirectory(target)) {
    messageBox("Invalid directory:\r" + (dirInput ? dirInput->data : std::string()), mfError | mfOKButton);
    if (dirInput) dirInput->select();
    return false;
  }
  std::error_code ec;
  fs::current_path(target, ec);
  if (ec) {
    messageBox("Cannot change to directory:\r" + Shown(target), mfError | mfOKButton);
    return false;
  }
  return Dialog::valid(command);
}

void ChDirDialog::handleEvent(Event& event) {
  Dialog::handleEvent(event);
  // The sub-views have had the event by now; one they cleared is no longer a command and stops
  // here.
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmChangeDir:
      changeDir(event.message.infoPtr != nullptr && event.message.infoPtr == dirList);
      clearEvent(event);
      break;
    case cmRevert:
      showDirectory(startDirectory);
      clearEvent(event);
      break;
    default: break;
  }
}

// --- streams ---

void RegisterChDirDialogKinds(StreamRegistry& r) {
  r.add<Object, DirCollection>(
      kDirCollectionKind, "DirCollection", [](ObjStream& s, DirCollection& c) { c.load(s); },
      [](ObjStream& s, const DirCollection& c) { c.store(s); });
  r.add<View, DirListBox>(
      kDirListBoxKind,
      [](ObjStream& s, DirListBox& l) {
        loadListViewer(s, l);
        // The tree isn't stored, so the loaded range and positions describe no existing items.
        // They are zeroed before newDirectory builds a tree and sets them anew.
        l.range = l.focused = l.topItem = 0;
        if (s.ok()) l.newDirectory(WorkingDirectory());
      },
      [](ObjStream& s, const DirListBox& l) { storeListViewer(s, l); });
  r.add<View, ChDirDialog>(
      kChDirDialogKind,
      [](ObjStream& s, ChDirDialog& d) {
        loadWindow(s, d);
        // The references are read in the order the store function below writes them.
        readSubView(s, d, d.dirInput);
        readSubView(s, d, d.dirList);
        readSubView(s, d, d.okButton);
        readSubView(s, d, d.chDirButton);
        // Needs dirInput and dirList resolved, so it comes after the sub-views. It also sets
        // Revert's target to the directory current at loading.
        if (s.ok()) d.setUpDialog();
      },
      [](ObjStream& s, const ChDirDialog& d) {
        storeWindow(s, d);
        writeSubView(s, d, d.dirInput);
        writeSubView(s, d, d.dirList);
        writeSubView(s, d, d.okButton);
        writeSubView(s, d, d.chDirButton);
      });
}

}  // namespace calvora::tui
