#include "resident/mirror_feeder.h"

namespace calvora::resident {

MirrorFeeder::MirrorFeeder(int rows, int cols, bool utf8)
    : mirror_(std::make_unique<ScreenMirror>(rows, cols, utf8)), thread_([this] { run(); }) {}

MirrorFeeder::~MirrorFeeder() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stop_ = true;
  }
  queued_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MirrorFeeder::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      batch_.swap(queue_);
      busy_ = true;
    }
    drained_.notify_all();
    bool ground;
    {
      std::lock_guard<std::mutex> feeding(feedMutex_);
      mirror_->feed(batch_);
      ground = mirror_->atGround();
    }
    batch_.clear();
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      busy_ = false;
      if (queue_.empty()) atGround_ = ground;
    }
    drained_.notify_all();
  }
}

void MirrorFeeder::feed(std::string_view bytes) {
  {
    std::unique_lock<std::mutex> lock(queueMutex_);
    if (bytes.size() <= kInlineFeedMax && queue_.empty() && !busy_) {
      busy_ = true;  // the mirror is ours until fed
      lock.unlock();
      feedHere(bytes);
      return;
    }
    drained_.wait(lock, [this] { return queue_.size() < kQueueMax; });
    queue_.append(bytes);
    atGround_ = false;
  }
  queued_.notify_one();
}

void MirrorFeeder::feedHere(std::string_view bytes) {
  bool ground;
  {
    std::lock_guard<std::mutex> feeding(feedMutex_);
    mirror_->feed(bytes);
    ground = mirror_->atGround();
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    busy_ = false;
    if (queue_.empty()) atGround_ = ground;
  }
  drained_.notify_all();
}

void MirrorFeeder::sync() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string MirrorFeeder::repaint() {
  sync();
  std::lock_guard<std::mutex> feeding(feedMutex_);
  return mirror_->repaint();
}

void MirrorFeeder::resize(int rows, int cols) {
  sync();
  std::lock_guard<std::mutex> feeding(feedMutex_);
  mirror_->resize(rows, cols);
}

void MirrorFeeder::trim() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  if (!queue_.empty() || busy_) return;  // the thread holds them
  std::string().swap(queue_);
  std::string().swap(batch_);
}

}  // namespace calvora::resident
