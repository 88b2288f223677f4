// Feeds the screen mirror beside the relay: the hosted program's output is
// queued for a thread of its own, so that a busy mirror never holds the
// relay's bytes up.
//
// Design notes
// 1. The queue is bounded (kQueueMax); beyond it feed() waits for the
//    thread. A small piece that finds the mirror idle is fed on the caller's
//    own thread instead: typing wakes no second thread.
// 2. atGround() is true only while nothing is queued or being fed and the
//    mirror stands between sequences: the relay counts as inside one until
//    the mirror has caught up (no pop-up meanwhile).
// 3. The mirror is read (repaint, cells) or resized only after sync(), on
//    the caller's thread, under the same lock the feeding holds.
#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "resident/screen_mirror.h"

namespace calvora::resident {

class MirrorFeeder {
 public:
  MirrorFeeder(int rows, int cols, bool utf8);
  ~MirrorFeeder();  // stops the thread
  MirrorFeeder(const MirrorFeeder&) = delete;
  MirrorFeeder& operator=(const MirrorFeeder&) = delete;

  // Bytes the hosted program wrote, in order, from one thread at a time.
  void feed(std::string_view bytes);
  // Waits until everything fed is in the mirror.
  void sync();
  // The bytes that paint the hosted screen, once caught up.
  std::string repaint();
  void resize(int rows, int cols);
  bool atGround() const { return atGround_; }
  // For reading once caught up (sync).
  ScreenMirror& mirror() { return *mirror_; }
  // Gives back the buffers of the last burst (nothing is queued then).
  void trim();

 private:
  void run();
  void feedHere(std::string_view bytes);

  static constexpr size_t kQueueMax = 1 << 20;
  static constexpr size_t kInlineFeedMax = 512;
  std::unique_ptr<ScreenMirror> mirror_;
  std::mutex queueMutex_;
  std::mutex feedMutex_;  // held while the mirror is fed or read
  std::condition_variable queued_, drained_;
  std::string queue_;
  std::string batch_;  // the thread's, while busy_
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<bool> atGround_{true};
  std::thread thread_;
};

}  // namespace calvora::resident
