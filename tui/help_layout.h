// Lays a help topic out in lines of a given width: the title, an empty line,
// then the paragraphs (wrapping ones broken at blanks, others as they stand),
// with the place of every cross reference on the lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tui/help_file.h"

namespace calvora::tui {

struct HelpRefSpan {
  int line = 0;
  int column = 0;
  int length = 0;
  bool operator==(const HelpRefSpan&) const = default;
};

struct HelpLaidRef {
  uint16_t target = 0;
  std::vector<HelpRefSpan> spans;  // one per line the reference covers
};

struct HelpLayout {
  std::vector<std::string> lines;
  std::vector<HelpLaidRef> refs;  // in text order
  int width = 0;                  // the width the lines were made for
};

// width < 1 is taken as 1.
HelpLayout LayoutHelpTopic(const HelpTopic& topic, int width);

}  // namespace calvora::tui
