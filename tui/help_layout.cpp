/*
 * Turns a topic into lines and finds where each cross reference lands on them. LayOut() adds one
 * paragraph at a time and records a line and column for each character it keeps; LayoutHelpTopic()
 * then looks up each reference's characters in that table and joins those on one line into a span.
 * Line numbers count from the title.
 */
#include "tui/help_layout.h"

#include <algorithm>

namespace calvora::tui {
namespace {

struct Place {
  int line;
  int column;
};

// Appends the lines of one paragraph. OUT: places[i] = where character i went
// (a blank dropped at a break keeps line -1).
void LayOut(const HelpParagraph& p, int width, std::vector<std::string>* lines, std::vector<Place>* places) {
  const std::string& t = p.text;
  places->assign(t.size(), Place{-1, 0});
  size_t w = static_cast<size_t>(width);
  if (!p.wrap || t.size() <= w) {
    for (size_t i = 0; i < t.size(); ++i)
      (*places)[i] = {static_cast<int>(lines->size()), static_cast<int>(i)};
    lines->push_back(t);
    return;
  }
  size_t i = 0;
  while (i < t.size()) {
    size_t end = std::min(t.size(), i + w);
    size_t next = end;
    // A blank right after a full line needs no search. Otherwise the last blank after i is the
    // break, and a word wider than the line is cut at the width.
    if (end < t.size() && t[end] != ' ') {
      size_t blank = t.rfind(' ', end);
      if (blank != std::string::npos && blank > i) end = next = blank;
    }
    for (size_t k = i; k < end; ++k)
      (*places)[k] = {static_cast<int>(lines->size()), static_cast<int>(k - i)};
    lines->push_back(t.substr(i, end - i));
    i = next;
    while (i < t.size() && t[i] == ' ') ++i;
  }
}

}  // namespace

HelpLayout LayoutHelpTopic(const HelpTopic& topic, int width) {
  HelpLayout out;
  out.width = std::max(width, 1);
  out.lines.push_back(topic.title);
  out.lines.push_back("");
  std::vector<std::vector<Place>> places(topic.paragraphs.size());
  for (size_t i = 0; i < topic.paragraphs.size(); ++i) {
    LayOut(topic.paragraphs[i], out.width, &out.lines, &places[i]);
  }
  for (const auto& r : topic.refs) {
    HelpLaidRef laid;
    laid.target = r.target;
    if (r.paragraph < places.size()) {
      const auto& pl = places[r.paragraph];
      for (size_t k = r.offset; k < size_t{r.offset} + r.length && k < pl.size(); ++k) {
        if (pl[k].line < 0) continue;
        if (!laid.spans.empty() && laid.spans.back().line == pl[k].line) {
          laid.spans.back().length = pl[k].column - laid.spans.back().column + 1;
        } else {
          laid.spans.push_back({pl[k].line, pl[k].column, 1});
        }
      }
    }
    // A reference that covers only dropped blanks has no span and is left out.
    if (!laid.spans.empty()) out.refs.push_back(std::move(laid));
  }
  return out;
}

}  // namespace calvora::tui
