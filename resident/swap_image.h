// Where the planner's image waits while it is resident: an anonymous memory
// file when one can be made and the memory the system has available holds
// it, else the two swap files QZ_TSR1.$$$ and QZ_TSR2.$$$ (mode 0600).
//
// Exchange protocol of the files (both directions): write what now goes out
// to the second file; read the first file in; delete the first file; rename
// the second to the first name. The first file therefore always holds what
// is not in memory: the planner's image while it is resident and idle, the
// hosted screen during a pop-up. Disk swapping is taken only when the free
// space is more than twice the image.
//
// Swap files in a directory others can write to: a directory writable by
// other users is refused unless it is sticky, and there the files take
// fresh names of their own. Files are always created exclusively, and one
// is read or written only while it is a regular file of ours, mode 0600,
// with one name.
//
// States: unprepared -> prepared, image out (PrepareSwap) -> image in (exchange)
// -> image out (exchange) ... -> released (release: nothing left behind).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace calvora::resident {

inline constexpr const char* kSwapFile1 = "QZ_TSR1.$$$";
inline constexpr const char* kSwapFile2 = "QZ_TSR2.$$$";
inline constexpr size_t kSwapPageSize = 16384;
inline constexpr size_t kSwapPieceSize = 32768;
inline constexpr int kSwapPathMax = 67;

// The two swap-file paths for a swap directory: a leading drive ("C:\" as
// delivered) stands for the private runtime directory and the rest for a
// directory under it ("\" read as "/"); any other text is a plain prefix.
// Empty paths when there is no private runtime directory.
std::pair<std::string, std::string> SwapFilePaths(const std::string& swapDirectory);

enum class SwapDirectoryKind {
  Private,       // ours or root's, writable by its owner only (or missing): the plain names
  SharedSticky,  // writable by others, sticky: fresh unique names
  Refused,       // writable by others and not sticky, or another user's
};
// What `dir` is for swap files; the reason in `why` when refused.
SwapDirectoryKind CheckSwapDirectory(const std::string& dir, std::string* why = nullptr);

class SwapImage {
 public:
  SwapImage();
  ~SwapImage();
  SwapImage(const SwapImage&) = delete;
  SwapImage& operator=(const SwapImage&) = delete;

  enum class Prepared { Ready, NoRoom, SaveFailed };
  // Saves `image` once: in memory when `useMemory` and it fits, else in the
  // first swap file (paths of at most 67 characters, free space more than
  // twice the size, a directory that CheckSwapDirectory takes). NoRoom with
  // the reason in error() for a refused directory or file.
  Prepared PrepareSwap(const std::vector<uint8_t>& image, bool useMemory, const std::string& path1,
                       const std::string& path2);
  // Trades places: `goingOut` is kept, what was kept comes back in
  // `comingIn`. False on any failed step (the kept bytes are then unknown).
  bool exchange(const std::vector<uint8_t>& goingOut, std::vector<uint8_t>& comingIn);
  // The first swap file is still there (always true in memory).
  bool present() const;
  // Deletes the swap files or closes the memory file.
  void release();
  bool inMemory() const { return memFd_ >= 0; }
  bool active() const { return active_; }
  // The swap files' paths (empty in memory).
  const std::string& firstPath() const { return path1_; }
  const std::string& secondPath() const { return path2_; }
  const std::string& error() const { return error_; }

  // Test hooks: free bytes on the file system of a path; memory available.
  std::function<uint64_t(const std::string&)> freeSpace;
  std::function<uint64_t()> memoryAvailable;

 private:
  bool saveToMemory(const std::vector<uint8_t>& image);
  bool saveFirst(const std::vector<uint8_t>& image, const std::string& path1, const std::string& path2);
  bool saveUnique(const std::vector<uint8_t>& image, const std::string& path1, const std::string& path2);
  bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
  bool readFile(const std::string& path, std::vector<uint8_t>& bytes);
  int memFd_ = -1;
  std::string path1_, path2_;
  bool active_ = false;
  std::string error_;
};

}  // namespace calvora::resident
