// The setup's handle on the planner's executable: a backward byte search for
// the configuration block, reads and writes at a position, and a time-stamp
// rule applied on close.
//
// Design notes
// 1. The file is never written in place. WriteAt copies the whole file to a
//    new file beside it (".NAME.calvset-PID"), puts the bytes into the copy,
//    forces it to the disk, gives it the original's mode and renames it over
//    the original in one step. So the file holds the old bytes or the new
//    ones, never a mixture, whatever step fails or the process dies at; and a
//    copy of the planner running from the old file keeps its own bytes.
// 2. After a successful WriteAt the handle reads the new file. A file put at
//    the path by someone else since (a new build, a reinstall) is refused,
//    never overwritten with a patched copy of the old one.
// 3. Open checks that the file and its directory may be changed, so a file
//    that can only be read fails at once with 5 (access denied) and
//    unwritableReason() says what to do; nothing is changed then.
// 4. Error code: 0 when all is well; the DOS error of the open; 8 when the
//    search buffer cannot be had; 10000 + the DOS error of a failed seek,
//    read or write (a write cut short counts as 39, a full disk). TakeError
//    hands it over and resets it.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace calvora::setup {

// Removes the copies (".NAME.calvset-PID" beside `path`) that a calvset
// stopped while writing left behind: those of this user whose process is
// gone. Returns their paths.
std::vector<std::string> RemoveStaleCopies(const std::string& path);

// What Close does to the file's modification time.
enum class StampRule : uint8_t {
  Restore = 0,        // back to the stamp read at open
  TodayKeepTime = 1,  // today's date, the time of day read at open
  Leave = 2,          // as the last change left it
};

inline constexpr uint16_t kPatchErrorBase = 10000;

class PatchFile {
 public:
  static constexpr uint32_t kDefaultBufferSize = 4096;
  static constexpr uint32_t kMinBufferSize = 512;

  // bufferSize is raised to kMinBufferSize when smaller.
  explicit PatchFile(uint32_t bufferSize = kDefaultBufferSize);
  // Closes without applying the rule (a failed start-up).
  ~PatchFile();
  PatchFile(const PatchFile&) = delete;
  PatchFile& operator=(const PatchFile&) = delete;

  // Opens `name` for patching; false with the error code set on failure.
  bool Open(const std::string& name, StampRule rule);
  bool isOpen() const { return handle_ >= 0; }
  const std::string& name() const { return name_; }

  // Searches backward from `distance` bytes before the end, one buffer at a
  // time, for the n pattern bytes (n <= buffer size): the chunk nearest the
  // end wins, and within a chunk the earliest match. True when found, with
  // position() the file offset of the match.
  bool FindBackward(const uint8_t* pattern, uint32_t n, uint32_t distance);
  uint32_t position() const { return position_; }

  // Exactly count bytes at pos; false (error code set) otherwise.
  bool ReadAt(uint32_t pos, void* buf, uint32_t count);
  // Replaces count bytes at pos (inside the file) as note 1 says.
  bool WriteAt(uint32_t pos, const void* buf, uint32_t count);

  uint16_t TakeError();
  // A plain sentence on why the last WriteAt failed, or why Open refused a
  // file that cannot be changed ("" when neither).
  const std::string& problem() const { return problem_; }

  // Applies the rule and closes. Returns the close's DOS error.
  uint16_t Close();

 private:
  bool ReadChunk(int64_t pos, uint32_t count, uint32_t* got);
  bool Search(uint32_t length, uint32_t* offset) const;
  bool CheckWritable();
  bool StillAtPath();
  bool CopyWithPatch(int to, uint32_t pos, const void* buf, uint32_t count);
  bool ReplaceWith(const std::string& temp, int tempHandle);
  bool Fail(uint16_t code, std::string problem);
  void ApplyStampRule();

  std::string name_;
  int handle_ = -1;
  StampRule rule_ = StampRule::TodayKeepTime;
  timespec openedStamp_{};
  uint32_t bufferSize_;
  std::vector<uint8_t> buffer_;
  const uint8_t* pattern_ = nullptr;
  uint32_t patternSize_ = 0;
  uint32_t position_ = 0;
  uint16_t error_ = 0;
  std::string problem_;
};

// The modification time `opened` would get under rule 1 on the day `now`:
// now's local date at opened's local time of day.
timespec TodayAtTimeOf(timespec opened, std::time_t now);

}  // namespace calvora::setup
