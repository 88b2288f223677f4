// Where draw() output goes during a render pass: the application's cell
// buffer and a clip rectangle (screen coordinates). Outside a pass there is
// no target and writes are dropped.
#pragma once
#include <cstddef>  // before cell_buffer.h, which uses size_t
#include "platform/terminal/cell_buffer.h"
#include "tui/geometry.h"

namespace calvora::tui {

class View;

class RenderTarget {
 public:
  RenderTarget(CellBuffer* cells, const Rect& clip);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  static RenderTarget* current();
  // Paints `view` and, for groups, its sub-views back to front, each with
  // its shadow.
  void paint(View* view);

  CellBuffer* cells;
  Rect clip;

 private:
  void shadow(View* view);
  RenderTarget* previous_;
};

}  // namespace calvora::tui
