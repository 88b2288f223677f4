/*
 * Keeps items as files in one directory: listing, reading, naming, replacing and removing them.
 * List and Stat both describe a file through FileOf, so their results can be compared to notice a
 * change. WriteAll works through hidden files named by TempName, which List passes over because of
 * the leading '.', and CleanTemporaryFiles finds them again by the same prefix and suffix. Methods
 * that can fail return false and put a readable reason in `why`.
 */
#include "interchange/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos_file.h"

namespace calvora::interchange {
namespace {

constexpr std::string_view kTempPrefix = ".calvdb-";
constexpr std::string_view kTempSuffix = ".tmp";
// Counts the bytes taken from the UID. The rest of the 255 bytes that common file systems allow is
// for the extension, a "-2" and the prefix, process number and suffix of the temporary name.
constexpr size_t kNameMax = 200;

// The time becomes one count of nanoseconds: 2 s and 5 ns give 2000000005. The cast comes before
// the multiplication so that it is done in 64 bits.
VdirFile FileOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<uint64_t>(st.st_ino)};
}

bool SafeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-' || c == '+';
}

std::string DosWhy(DosError e) {
  switch (e) {
    case kDosDiskFull: return "the disk is full";
    case kDosAccessDenied: return "access denied";
    case kDosFileNotFound:
    case kDosPathNotFound: return "not found";
    default: return "DOS error " + std::to_string(e);
  }
}

struct DirClose {
  void operator()(DIR* d) const { closedir(d); }
};

// Forces the directory's entries (the renames) to the disk.
void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Vdir::Vdir(std::string dir, std::string extension) : dir_(std::move(dir)), extension_(std::move(extension)) {}

bool Vdir::List(std::map<std::string, VdirFile>& files, std::string& why) const {
  files.clear();
  std::unique_ptr<DIR, DirClose> d(::opendir(dir_.c_str()));
  if (!d) return why = std::strerror(errno), false;
  int fd = ::dirfd(d.get());
  errno = 0;
  while (struct dirent* e = ::readdir(d.get())) {
    std::string_view name(e->d_name);
    if (name.empty() || name[0] == '.' || name.size() <= extension_.size() || !name.ends_with(extension_)) {
      continue;
    }
    struct stat st {};
    // With flags 0 a symbolic link is followed, so a link to a regular file is an item with its
    // target's size, time and inode.
    if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    files.emplace(std::string(name), FileOf(st));
  }
  if (errno != 0) return why = std::strerror(errno), false;
  return true;
}

bool Vdir::Stat(std::string_view name, VdirFile& out) const {
  struct stat st {};
  if (::stat(PathOf(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = FileOf(st);
  return true;
}

bool Vdir::Read(std::string_view name, std::string& text, std::string& why) const {
  int fd = -1;
  DosError e = FileOpen(PathOf(name), OpenMode::ReadOnly, &fd);
  if (e != kDosOk) return why = "cannot be opened: " + DosWhy(e), false;
  uint32_t size = 0, done = 0;
  e = FileSize(fd, &size);
  // Checked before the resize below, so an oversized file costs no memory. This path returns early
  // and has to close the descriptor itself.
  if (e == kDosOk && size > kMaxItemBytes) {
    FileClose(fd);
    return why = "is larger than an item can be (16 MiB)", false;
  }
  if (e == kDosOk) {
    text.resize(size);
    e = FileReadAt(fd, 0, text.data(), size, &done);
  }
  FileClose(fd);
  if (e != kDosOk) return why = "cannot be read: " + DosWhy(e), false;
  // A file that shrank after FileSize yields fewer bytes than asked for; the cut drops the zero
  // bytes that the first resize put in.
  text.resize(done);
  return true;
}

// Different UIDs can give the same base ("a@b" and "a_b"), which is why the number is tried
// against `taken`. The map is not changed here: a caller naming several items must add each name
// before asking for the next.
std::string Vdir::NameFor(std::string_view uid, const std::map<std::string, VdirFile>& taken) const {
  std::string base;
  for (char c : uid.substr(0, kNameMax)) base += SafeChar(c) ? c : '_';
  // List skips names that begin with '.', so such an item would vanish from the collection. The
  // "_" is added after the cut, so this base can reach 201 bytes.
  if (base.empty() || base[0] == '.') base.insert(0, "_");
  std::string name = base + extension_;
  for (int n = 2; taken.count(name) != 0; ++n) name = base + "-" + std::to_string(n) + extension_;
  return name;
}

std::string Vdir::TempName(std::string_view name) const {
  return PathOf(std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::string(name) +
                std::string(kTempSuffix));
}

bool Vdir::WriteAll(const std::vector<Write>& writes, std::vector<std::string>& written,
                    std::string& why) const {
  for (const Write& w : writes) {
    const std::string temp = TempName(w.name);
    FileDelete(temp);
    int fd = -1;
    uint32_t done = 0;
    DosError e = FileCreateNew(temp, &fd);
    if (e == kDosOk) e = FileWriteAt(fd, 0, w.text.data(), static_cast<uint32_t>(w.text.size()), &done);
    // A short write counts as a full disk, so a truncated text does not reach the rename.
    if (e == kDosOk && done != w.text.size()) e = kDosDiskFull;
    // The text must be on the disk before the rename; otherwise a crash could leave the item's
    // name on a file whose contents never arrived.
    if (e == kDosOk) e = FileCommit(fd);
    if (fd >= 0) {
      // The file is closed after a failure too, but an earlier error is kept as the reason.
      DosError c = FileClose(fd);
      if (e == kDosOk) e = c;
    }
    if (e == kDosOk) e = FileReplace(temp, PathOf(w.name));
    if (e != kDosOk) {
      FileDelete(temp);
      // Earlier items of the batch are already renamed and stay so; their directory entries are
      // forced out even though this write failed.
      SyncDirectory(dir_);
      why = w.name + " cannot be written: " + DosWhy(e);
      return false;
    }
    written.push_back(w.name);
  }
  if (!writes.empty()) SyncDirectory(dir_);
  return true;
}

bool Vdir::Remove(std::string_view name, std::string& why) const {
  DosError e = FileDelete(PathOf(name));
  if (e != kDosOk && e != kDosFileNotFound) return why = std::string(name) + " cannot be removed: " + DosWhy(e), false;
  return true;
}

void Vdir::CleanTemporaryFiles() const {
  std::unique_ptr<DIR, DirClose> d(::opendir(dir_.c_str()));
  if (!d) return;
  // Names are gathered first, so the directory is not changed while readdir walks it.
  std::vector<std::string> stale;
  while (struct dirent* e = ::readdir(d.get())) {
    std::string_view name(e->d_name);
    if (name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix)) stale.emplace_back(name);
  }
  for (const std::string& name : stale) FileDelete(PathOf(name));
}

}  // namespace calvora::interchange
