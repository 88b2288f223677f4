// The physical lines of an input, one at a time, each with its line end
// ("\n", "\r\n", or none for a last line without one). Readers take their
// lines from here, so that a file is never held whole: `FileLines` holds
// one line and a bounded buffer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/input_fault.h"

namespace calvora::interchange {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, valid until the next call to Next. False at the end of
  // the input or when it cannot be read (failed()).
  bool Next(std::string_view& line) {
    if (unread_) {
      unread_ = false;
      line = last_;
      ++number_;
      return true;
    }
    if (!Fetch(last_)) return false;
    line = last_;
    ++number_;
    return true;
  }
  // The line last returned is returned again by the next call.
  void Unread() {
    unread_ = true;
    --number_;
  }
  // The 1-based number of the line last returned.
  size_t number() const { return number_; }
  // Back to the first line (for a second pass).
  bool Rewind() {
    unread_ = false;
    number_ = 0;
    return Restart();
  }
  // Why the input could not be read, "" when it could.
  const std::string& failure() const { return failure_; }
  bool failed() const { return !failure_.empty(); }
  // The failure as a reader tells it: the line too long with its number,
  // else "cannot be read: ..." for the whole file.
  InputFault Failure() const {
    if (failure_line_ != 0) return {failure_line_, failure_};
    return {0, "cannot be read: " + failure_};
  }

 protected:
  virtual bool Fetch(std::string_view& line) = 0;
  virtual bool Restart() = 0;
  std::string failure_;
  size_t failure_line_ = 0;

 private:
  std::string_view last_;
  size_t number_ = 0;
  bool unread_ = false;
};

// The lines of a text held in memory.
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}

 protected:
  bool Fetch(std::string_view& line) override;
  bool Restart() override {
    pos_ = 0;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The lines of a file, read in pieces. A line longer than the input limit
// (input_fault.h) is never held: it is returned cut to just over the limit
// and the reading then fails with that line's fault. The file is UTF-8, or Latin-1 made
// UTF-8 line by line (`latin1`); a byte order mark before the first line is
// passed over.
class FileLines : public LineSource {
 public:
  FileLines(const std::string& path, bool latin1);
  ~FileLines() override;
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

 protected:
  bool Fetch(std::string_view& line) override;
  bool Restart() override;

 private:
  bool Fill();
  int fd_ = -1;
  bool latin1_;
  bool eof_ = false, first_ = true, cut_ = false;
  size_t fetched_ = 0;  // lines fetched since the start
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // the unread bytes in buffer_
  std::string converted_;       // the line made UTF-8 (latin1_)
};

}  // namespace calvora::interchange
