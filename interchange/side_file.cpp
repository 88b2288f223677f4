/*
 * Reads and replaces small files whole, giving the reason for a failure in `why`. Reading tells a
 * file that does not exist from one that fails. Writing fills a temporary file beside the target
 * and replaces the target only after the data is written, committed and closed, so an earlier
 * failure leaves the old content.
 */
#include "interchange/side_file.h"

#include "platform/dos_file.h"

namespace calvora::interchange {

SideFileRead ReadSideFile(const std::string& path, uint32_t max_bytes, std::string_view what, std::string& text,
                          std::string& why) {
  text.clear();
  int fd = -1;
  DosError e = FileOpen(path, OpenMode::ReadOnly, &fd);
  if (e == kDosFileNotFound) return SideFileRead::Missing;
  if (e != kDosOk) {
    why = "cannot be opened (DOS error " + std::to_string(e) + ")";
    return SideFileRead::Failed;
  }
  uint32_t size = 0, done = 0;
  e = FileSize(fd, &size);
  // Checked before the text is resized, so max_bytes also bounds the memory taken.
  if (e == kDosOk && size > max_bytes) {
    FileClose(fd);
    why = "is larger than " + std::string(what) + " can be";
    return SideFileRead::Failed;
  }
  if (e == kDosOk) {
    text.resize(size);
    e = FileReadAt(fd, 0, text.data(), size, &done);
  }
  FileClose(fd);
  if (e != kDosOk || done != size) {
    why = "cannot be read (DOS error " + std::to_string(e) + ")";
    return SideFileRead::Failed;
  }
  return SideFileRead::Read;
}

bool WriteSideFile(const std::string& path, const std::string& text, std::string& why) {
  const std::string temp = path + ".tmp";
  // A temporary file left by an interrupted write would be in the way of FileCreateNew. The result
  // is ignored, as there is usually none.
  FileDelete(temp);
  int fd = -1;
  DosError e = FileCreateNew(temp, &fd);
  uint32_t done = 0;
  if (e == kDosOk) e = FileWriteAt(fd, 0, text.data(), static_cast<uint32_t>(text.size()), &done);
  if (e == kDosOk && done != text.size()) e = kDosDiskFull;
  if (e == kDosOk) e = FileCommit(fd);
  // Closed after a failed write too, before the file is deleted; the first error is the one kept.
  if (fd >= 0) {
    DosError c = FileClose(fd);
    if (e == kDosOk) e = c;
  }
  if (e == kDosOk) e = FileReplace(temp, path);
  if (e != kDosOk) {
    FileDelete(temp);
    why = e == kDosDiskFull ? "cannot be written: the disk is full"
                            : "cannot be written (DOS error " + std::to_string(e) + ")";
    return false;
  }
  return true;
}

}  // namespace calvora::interchange
