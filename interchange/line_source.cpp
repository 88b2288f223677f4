/*
 * Feeds LineSource::Next from a text in memory or from a file read through a sliding buffer. For a
 * file, Fetch searches the unread bytes for a line feed and calls Fill until a line is complete,
 * the input ends or the limit is passed. A file's lines are views into storage that the next Fetch
 * may overwrite.
 */
#include "interchange/line_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interchange/input_fault.h"
#include "interchange/planner_text.h"

namespace calvora::interchange {
namespace {

constexpr size_t kPiece = size_t{1} << 16;

}  // namespace

bool TextLines::Fetch(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  size_t e = text_.find('\n', pos_);
  e = e == std::string_view::npos ? text_.size() : e + 1;
  line = text_.substr(pos_, e - pos_);
  pos_ = e;
  return true;
}

FileLines::FileLines(const std::string& path, bool latin1) : latin1_(latin1) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) failure_ = std::strerror(errno);
  buffer_.resize(2 * kPiece);
}

FileLines::~FileLines() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileLines::Restart() {
  if (fd_ < 0) return false;
  if (::lseek(fd_, 0, SEEK_SET) < 0) {
    failure_ = std::strerror(errno);
    return false;
  }
  begin_ = end_ = fetched_ = 0;
  eof_ = cut_ = false;
  failure_.clear();
  failure_line_ = 0;
  first_ = true;
  return true;
}

// Moves the unread bytes to the front and reads more behind them; the
// buffer grows to at most one line over the limit and a piece.
bool FileLines::Fill() {
  if (eof_ || fd_ < 0) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < kPiece) buffer_.resize(end_ + kPiece);
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure_ = std::strerror(errno);
      eof_ = true;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
  }
}

bool FileLines::Fetch(std::string_view& line) {
  // The cut line went out on the previous call; the fault follows now, while fetched_ still holds
  // that line's number.
  if (cut_) {
    failure_ = LineTooLongText();
    failure_line_ = fetched_;
    return false;
  }
  // With a limit of 10 the cap is 12: a line feed at index 11 still fits, while 13 bytes without
  // one among the first 12 are cut.
  const size_t cap = InputLineLimit() + 2;  // + CR LF
  size_t scanned = 0;
  for (;;) {
    std::string_view have(buffer_.data() + begin_, end_ - begin_);
    size_t lf = have.find('\n', scanned);
    if (lf != std::string_view::npos && lf < cap) {
      line = have.substr(0, lf + 1);
      break;
    }
    if (have.size() > cap) {  // too long: cut, the rest is never read
      line = have.substr(0, cap);
      eof_ = cut_ = true;
      end_ = begin_ + cap;
      break;
    }
    // Counted from begin_, so it stays right when Fill moves the bytes, and no byte is searched
    // twice.
    scanned = have.size();
    if (!Fill()) {
      // After a read error the partial line is dropped; at the end of the file the leftover bytes
      // are the last line.
      if (failed()) return false;
      have = std::string_view(buffer_.data() + begin_, end_ - begin_);
      if (have.empty()) return false;
      line = have;
      break;
    }
  }
  // Advanced before the mark is removed or the text converted, as both can change the line's size.
  begin_ += line.size();
  ++fetched_;
  if (first_) {
    first_ = false;
    if (!latin1_ && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  }
  if (latin1_) {
    converted_ = Latin1ToUtf8(line);
    line = converted_;
  }
  return true;
}

}  // namespace calvora::interchange
