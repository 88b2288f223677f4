/*
 * Lets the user walk through directories and pick a file. FileDialog keeps the current directory
 * and wildcard; whenever either changes, readDirectory() builds a new FileCollection and hands it
 * to the list. The list announces its focused entry by a broadcast carrying a pointer, from which
 * the name line and the information pane take what they show. A chosen entry comes back to the
 * dialog as a second broadcast, which enters a directory or ends the dialog, while typed names go
 * through takeName(). Entries belong to the list's collection, so pointers to them last only until
 * the next reading.
 */
#include "tui/std_file_dialog.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/commands.h"
#include "tui/label.h"
#include "tui/scroll_bar.h"
#include "tui/stream_views.h"

namespace calvora::tui {
namespace fs = std::filesystem;
namespace {

bool HasWildcard(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

// A name whose conversion yields nothing is shown as "?", so that its row is not blank.
std::string Shown(const std::string& disk) {
  std::string cp = utf8ToCp437(disk);
  return cp.empty() && !disk.empty() ? std::string("?") : cp;
}

// fileName() finds the bytes on disk by comparing this text with the name line, so both must be
// built here.
std::string EntryText(const FileEntry& e) { return Shown(e.name) + (e.isDir ? "/" : ""); }

// A directory path in normal form, without a trailing '/' (but "/" itself).
std::string NormalDir(const fs::path& p) {
  // Normalising can leave a slash at the end: "/a/b/.." becomes "/a/", which the loop cuts to
  // "/a". Stopping at one character keeps the root.
  std::string d = p.lexically_normal().string();
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string StartPath(const std::string& given) {
  std::error_code ec;
  // If the system cannot give the path, the result is empty, and ReadDirectory takes an empty name
  // as ".".
  return NormalDir(given.empty() ? fs::current_path(ec) : fs::absolute(given, ec));
}

void PutU64(ObjStream& s, uint64_t v) {
  s.putU32(static_cast<uint32_t>(v));
  s.putU32(static_cast<uint32_t>(v >> 32));
}

uint64_t GetU64(ObjStream& s) {
  // Two statements fix the order of the reads; inside one expression the compiler could read the
  // high half first.
  uint64_t lo = s.getU32();
  uint64_t hi = s.getU32();
  return lo | (hi << 32);
}

}  // namespace

// --- FileCollection ---

int FileCollection::compare(const Object& a, const Object& b) const {
  const auto& x = static_cast<const FileEntry&>(a);
  const auto& y = static_cast<const FileEntry&>(b);
  if (x.isDir != y.isDir) return x.isDir ? -1 : 1;
  if ((x.name == "..") != (y.name == "..")) return x.name == ".." ? -1 : 1;
  // Names compare byte by byte, so "Zoo" comes before "abc".
  int c = x.name.compare(y.name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void FileCollection::error(int, int) {}  // a full list shows what it holds

void FileCollection::storeItem(ObjStream& s, const Object* item) const {
  const auto* e = static_cast<const FileEntry*>(item);
  // loadItem() must read the fields in this same order. The flag and the two 64-bit values take 17
  // bytes, which leaves one for the text in minItemBytes().
  s.writeText(e->name);
  s.putBool(e->isDir);
  PutU64(s, e->size);
  PutU64(s, static_cast<uint64_t>(e->mtime));
}

std::unique_ptr<Object> FileCollection::loadItem(ObjStream& s) {
  auto e = std::make_unique<FileEntry>();
  e->name = s.readText();
  e->isDir = s.getBool();
  e->size = GetU64(s);
  e->mtime = static_cast<int64_t>(GetU64(s));
  return e;
}

bool ReadDirectory(const std::string& dir, const std::string& wildcard, FileCollection* into) {
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (ec) return false;
  // As a shell pattern "*.*" needs a dot and would miss "Makefile", so it is turned into "*".
  std::string pattern = wildcard == "*.*" || wildcard.empty() ? "*" : wildcard;
  // Resolving links and dots lets other spellings of the root be recognised, so that the root gets
  // no ".." entry.
  fs::path canonical = fs::weakly_canonical(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  if (canonical != canonical.root_path()) {
    auto up = std::make_unique<FileEntry>();
    up->name = "..";
    up->isDir = true;
    // The parent's own time, as the pane shows for every other directory.
    struct stat st {};
    if (::stat(canonical.parent_path().c_str(), &st) == 0) up->mtime = st.st_mtime;
    into->insert(std::move(up));
  }
  for (; it != fs::directory_iterator() && into->count() < kMaxDirEntries; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || name.size() > 255) continue;
    struct stat st {};
    // stat follows links: a link to a directory is listed as a directory, and a link whose target
    // is gone is left out.
    if (::stat(it->path().c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    // The pattern applies to files only, so sub-directories can still be entered under a wildcard
    // such as "*.txt".
    if (!isDir && fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    auto e = std::make_unique<FileEntry>();
    e->name = name;
    e->isDir = isDir;
    e->size = static_cast<uint64_t>(st.st_size);
    e->mtime = st.st_mtime;
    into->insert(std::move(e));
  }
  return true;
}

// --- FileInputLine ---

void FileInputLine::handleEvent(Event& event) {
  InputLine::handleEvent(event);
  // While the user is in the name line, a moving focus must not overwrite what is being typed. The
  // broadcast is not cleared, since the pane needs it too.
  if (event.what == evBroadcast && event.message.command == cmFileFocused && !getState(sfSelected)) {
    const auto* e = static_cast<const FileEntry*>(event.message.infoPtr);
    if (e) setText(EntryText(*e));
    drawView();
  }
}

// --- FileList ---

FileList::FileList(const Rect& bounds, ScrollBar* bar) : ListViewer(bounds, 1, nullptr, bar) {}

std::string FileList::getText(int item, int maxLen) const {
  if (!files || item < 0 || item >= files->count()) return {};
  // A negative maxLen would turn into a huge size_t, hence the lower bound of 0.
  return EntryText(*files->entry(item)).substr(0, static_cast<size_t>(std::max(maxLen, 0)));
}

const FileEntry* FileList::focusedEntry() const {
  return files && focused >= 0 && focused < files->count() ? files->entry(focused) : nullptr;
}

void FileList::focusItem(int item) {
  ListViewer::focusItem(item);
  // The base class has moved the focus by now, so this is the new entry; an empty list announces
  // nothing.
  if (const FileEntry* e = focusedEntry())
    message(owner, evBroadcast, cmFileFocused, const_cast<FileEntry*>(e));
}

void FileList::selectItem(int item) {
  focusItemNum(item);
  if (const FileEntry* e = focusedEntry()) {
    // The entry must not be used after this call: for a directory the dialog replaces the list and
    // frees it.
    message(owner, evBroadcast, cmFileDoubleClicked, const_cast<FileEntry*>(e));
  }
}

void FileList::handleEvent(Event& event) {
  // Enter is taken before the base class sees it and then cleared, so the same key is not acted on
  // twice. With no entry focused it passes on as usual.
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter && focusedEntry()) {
    selectItem(focused);
    clearEvent(event);
    return;
  }
  ListViewer::handleEvent(event);
}

void FileList::newList(std::unique_ptr<FileCollection> list) {
  // This frees the old entries. The range is set next, before item 0 is focused, so that the item
  // exists by then.
  files = std::move(list);
  setRange(files ? files->count() : 0);
  topItem = 0;
  focused = -1;  // announce item 0 even when it was focused
  if (range > 0)
    focusItemNum(0);
  else
    focused = 0;
  drawView();
}

// --- FileInfoPane ---

FileInfoPane::FileInfoPane(const Rect& bounds) : View(bounds) { eventMask |= evBroadcast; }

const Palette* FileInfoPane::getPalette() const {
  static const Palette p = {30};
  return &p;
}

void FileInfoPane::draw() {
  uint8_t c = mapColor(1);
  DrawBuffer b(size.x);
  std::string head = Shown(directory);
  if (!head.empty() && head.back() != '/') head += '/';
  head += Shown(wildcard);
  // A long path loses its beginning, so the last directories and the wildcard stay visible. With a
  // width of 47, a text of 60 characters loses its first 15.
  if (static_cast<int>(head.size()) > size.x - 2)
    head = head.substr(head.size() - static_cast<size_t>(std::max(size.x - 2, 0)));
  b.moveChar(0, ' ', c, size.x);
  b.moveStr(1, head, c);
  writeLine(0, 0, size.x, 1, b);
  b.moveChar(0, ' ', c, size.x);
  if (hasEntry) {
    b.moveStr(1, EntryText(shown), c);
    char info[48];
    std::time_t t = static_cast<std::time_t>(shown.mtime);
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%b %d, %Y  %H:%M", &tm);
    if (shown.isDir) {
      std::snprintf(info, sizeof info, "%s", when);
    } else {
      std::snprintf(info, sizeof info, "%llu  %s", static_cast<unsigned long long>(shown.size), when);
    }
    // Right-aligned with one column free: in a width of 47, a date of 19 characters starts at
    // column 27. It is drawn after the name and covers the end of a long one.
    int x = std::max(size.x - 1 - static_cast<int>(std::strlen(info)), 0);
    b.moveStr(x, info, c);
  }
  writeLine(0, 1, size.x, 1, b);
  for (int y = 2; y < size.y; ++y) {
    b.moveChar(0, ' ', c, size.x);
    writeLine(0, y, size.x, 1, b);
  }
}

void FileInfoPane::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileFocused && event.message.infoPtr) {
    const auto* e = static_cast<const FileEntry*>(event.message.infoPtr);
    // The pane keeps its own copy, because it may be redrawn after the list has freed the entry.
    shown.name = e->name;
    shown.isDir = e->isDir;
    shown.size = e->size;
    shown.mtime = e->mtime;
    hasEntry = true;
    drawView();
  }
}

// --- FileDialog ---

FileDialog::FileDialog(Point at, const std::string& wild, const std::string& title, const std::string& dir)
    : Dialog(Rect(at, at + Point(49, 20)), title), wildcard(wild), startDirectory(dir) {
  directory = StartPath(startDirectory);
  nameLine = add<FileInputLine>(Rect(3, 3, 31, 4), 79);
  nameLine->setText(Shown(wildcard));
  add<Label>(Rect(2, 2, 9, 3), "~N~ame", nameLine);
  auto* bar = add<ScrollBar>(Rect(31, 6, 32, 15));
  fileList = add<FileList>(Rect(3, 6, 31, 15), bar);
  add<Label>(Rect(2, 5, 10, 6), "~F~iles", fileList);
  add<Button>(Rect(35, 3, 46, 5), "~O~pen", cmFileOpen, bfDefault);
  add<Button>(Rect(35, 6, 46, 8), "Cancel", cmCancel, bfNormal);
  infoPane = add<FileInfoPane>(Rect(1, 16, 48, 18));
  nameLine->select();
  // Comes last, because it fills all three parts, and the list's first broadcast should find the
  // pane in place.
  readDirectory();
}

void FileDialog::readDirectory() {
  auto list = std::make_unique<FileCollection>();
  ReadDirectory(directory, wildcard, list.get());
  // The pane is reset before the list is filled: newList() announces item 0, which sets hasEntry
  // again, and a later reset would blank that entry.
  if (infoPane) {
    infoPane->directory = directory;
    infoPane->wildcard = wildcard;
    infoPane->hasEntry = false;
    infoPane->drawView();
  }
  if (fileList) fileList->newList(std::move(list));
  // Set after the list is filled, since focusing item 0 may have put that entry's name here.
  if (nameLine) nameLine->setText(Shown(wildcard));
}

std::string FileDialog::fileName() const {
  std::string typed = nameLine ? nameLine->data : std::string();
  const FileEntry* e = fileList ? fileList->focusedEntry() : nullptr;
  // The name line shows CP437; a focused entry with that text gives the bytes on disk.
  std::string disk = e && EntryText(*e) == typed ? e->name : typed;
  fs::path p(disk);
  // A relative name is taken from the listed directory: "../a.txt" in /home/u/docs gives
  // /home/u/a.txt.
  return (p.is_absolute() ? p : fs::path(directory) / p).lexically_normal().string();
}

void FileDialog::enter(const FileEntry& e) {
  // Going up works on the text of the path: "/a/b" with ".." gives "/a", even when b is a link to
  // somewhere else.
  directory = NormalDir(fs::path(directory) / e.name);
  readDirectory();
}

bool FileDialog::takeName() {
  std::string typed = nameLine ? nameLine->data : std::string();
  if (typed.empty()) return false;
  fs::path p(typed);
  if (HasWildcard(p.filename().string())) {
    if (p.has_parent_path()) directory = NormalDir(fs::path(directory) / p.parent_path());
    wildcard = p.filename().string();
    readDirectory();
    return false;
  }
  std::error_code ec;
  fs::path full = fileName();
  // A path that does not exist is no directory, so the name of a file yet to be created is
  // accepted.
  if (fs::is_directory(full, ec)) {
    directory = NormalDir(full);
    readDirectory();
    return false;
  }
  return true;
}

bool FileDialog::valid(uint16_t command) {
  // A refusal can still have an effect: a wildcard or a directory in the name line is listed
  // before false is returned.
  if (command == cmOK) return takeName();
  return Dialog::valid(command);
}

void FileDialog::handleEvent(Event& event) {
  Dialog::handleEvent(event);
  if (event.what == evCommand && event.message.command == cmFileOpen) {
    clearEvent(event);
    if (takeName()) endModal(cmOK);
  } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked) {
    const auto* e = static_cast<const FileEntry*>(event.message.infoPtr);
    if (!e) return;
    if (e->isDir) {
      FileEntry copy = *e;  // the list is replaced under it
      enter(copy);
    } else {
      // Set directly, because the name line ignores the focus broadcast while it is selected.
      nameLine->setText(EntryText(*e));
      if (getState(sfModal)) endModal(cmOK);
    }
  }
}

void FileDialog::getData(void* rec) const {
  auto* out = static_cast<uint8_t*>(rec);
  // Clearing first leaves an empty name on the early return below, and zeros after a short one.
  std::memset(out, 0, kFileNameRecord);
  std::string full = fileName();
  std::error_code ec;
  std::string rel = fs::relative(full, fs::current_path(ec), ec).string();
  // The relative path is used only when shorter. From /home/u, "/home/u/a.txt" becomes "a.txt";
  // from /home/u/docs, "/etc/x" stays whole, since "../../../etc/x" is longer.
  std::string pick = !ec && !rel.empty() && rel.size() < full.size() ? rel : full;
  if (pick.size() > kFileNameRecord - 1) return;
  out[0] = static_cast<uint8_t>(pick.size());
  std::memcpy(out + 1, pick.data(), pick.size());
}

void FileDialog::setData(const void* rec) {
  const auto* in = static_cast<const uint8_t*>(rec);
  // Limiting the length to 79 keeps the copy inside the 80-byte record, whatever the length byte
  // says.
  size_t n = std::min<size_t>(in[0], kFileNameRecord - 1);
  std::string t(reinterpret_cast<const char*>(in + 1), n);
  if (nameLine) nameLine->setText(t);
}

// --- streams ---

void RegisterFileDialogKinds(StreamRegistry& r) {
  r.add<Object, FileCollection>(
      kFileCollectionKind, "FileCollection", [](ObjStream& s, FileCollection& c) { c.load(s); },
      [](ObjStream& s, const FileCollection& c) { c.store(s); });
  r.add<View, FileInputLine>(
      kFileInputLineKind, [](ObjStream& s, FileInputLine& l) { loadInputLine(s, l); },
      [](ObjStream& s, const FileInputLine& l) { storeInputLine(s, l); });
  r.add<View, FileList>(
      kFileListKind,
      [](ObjStream& s, FileList& l) {
        loadListViewer(s, l);
        l.range = l.focused = l.topItem = 0;  // the owner reads the directory again
      },
      [](ObjStream& s, const FileList& l) { storeListViewer(s, l); });
  r.add<View, FileInfoPane>(
      kFileInfoPaneKind, [](ObjStream& s, FileInfoPane& p) { loadView(s, p); },
      [](ObjStream& s, const FileInfoPane& p) { storeView(s, p); });
  r.add<View, FileDialog>(
      kFileDialogKind,
      [](ObjStream& s, FileDialog& d) {
        loadWindow(s, d);
        d.wildcard = s.readText();
        d.startDirectory = readLongText(s);
        // The place the user had moved to is not stored; a loaded dialog starts again from
        // startDirectory.
        d.directory = StartPath(d.startDirectory);
        readSubView(s, d, d.nameLine);
        readSubView(s, d, d.fileList);
        readSubView(s, d, d.infoPane);
        // The three parts must be read before this, in the order they were stored, because reading
        // the directory fills them. A failed stream skips it.
        if (s.ok()) d.readDirectory();
      },
      [](ObjStream& s, const FileDialog& d) {
        storeWindow(s, d);
        s.writeText(d.wildcard);
        writeLongText(s, d.startDirectory);
        writeSubView(s, d, d.nameLine);
        writeSubView(s, d, d.fileList);
        writeSubView(s, d, d.infoPane);
      });
}

}  // namespace calvora::tui
