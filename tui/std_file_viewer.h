// The file viewer: a text file shown as CP437 bytes, scrolled both ways by
// keys (arrows, PgUp/PgDn, Home/End, Ctrl+PgUp/PgDn), the wheel and its
// scroll bars. Tabs stand at every 8th column; a CR before the LF is
// dropped. FileWindow is the window around it, titled with the file name.
//
// A file that cannot be read leaves the viewer empty, loadError set to the
// DOS error and valid(cmValid) false, so a program's valid-view test drops
// the window. At most kMaxViewerLines lines and kMaxViewerBytes bytes are
// read; a longer file is shown cut (truncated is set).
// Palette (onto the window's 6-7): 1 text.
#pragma once
#include <string>
#include <vector>

#include "tui/stream_registry.h"
#include "tui/view.h"
#include "tui/window.h"

namespace calvora::tui {

class ScrollBar;

inline constexpr size_t kMaxViewerLines = 100000;
inline constexpr size_t kMaxViewerBytes = 16u << 20;

class FileViewer : public View {
 public:
  FileViewer() = default;
  FileViewer(const Rect& bounds, ScrollBar* hBar, ScrollBar* vBar, const std::string& fileName);
  const char* kind() const override { return "FileViewer"; }

  // Reads the file again; returns whether it could be read.
  bool readFile(const std::string& fileName);
  void scrollTo(Point d);

  void draw() override;
  void handleEvent(Event& event) override;
  void changeBounds(const Rect& bounds) override;
  bool valid(uint16_t command) override;
  const Palette* getPalette() const override;

  std::string fileName;
  std::vector<std::string> lines;  // tabs expanded, no line ends
  int widest = 0;
  Point delta;
  ScrollBar* hScrollBar = nullptr;
  ScrollBar* vScrollBar = nullptr;
  int loadError = 0;  // DOS error of the last read, 0 when it worked
  bool truncated = false;

 private:
  void syncBars();
};

class FileWindow : public Window {
 public:
  FileWindow() = default;  // empty, for loading
  FileWindow(const std::string& fileName, const Rect& bounds);
  const char* kind() const override { return "FileWindow"; }
  FileViewer* viewer = nullptr;  // one of the sub-views
};

// Splits CP437 text into lines (LF ends a line, a CR before it is dropped,
// tabs expand to the next multiple of 8). OUT: lines; returns false when
// the limits cut it.
bool SplitViewerLines(std::string_view text, std::vector<std::string>* lines);

// Stored forms: FileViewer = View; hScrollBar peer; vScrollBar peer; file
// name text; delta x, y (2 x i32); the file is read again when loaded.
// FileWindow = Window; viewer (sub-view reference).
void RegisterFileViewerKinds(StreamRegistry& registry);

}  // namespace calvora::tui
