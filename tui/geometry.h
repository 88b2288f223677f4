// Points and rectangles in cell coordinates. A Rect is half-open: a is the
// top-left cell, b the first column and row past the bottom-right one.
#pragma once
#include <algorithm>

namespace calvora::tui {

struct Point {
  int x = 0;
  int y = 0;
  constexpr Point() = default;
  constexpr Point(int ax, int ay) : x(ax), y(ay) {}
  constexpr Point& operator+=(Point o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Point& operator-=(Point o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  friend constexpr Point operator+(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
  friend constexpr Point operator-(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
  friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
  Point a, b;
  constexpr Rect() = default;
  constexpr Rect(int ax, int ay, int bx, int by) : a(ax, ay), b(bx, by) {}
  constexpr Rect(Point p, Point q) : a(p), b(q) {}

  constexpr int width() const { return b.x - a.x; }
  constexpr int height() const { return b.y - a.y; }
  constexpr bool empty() const { return a.x >= b.x || a.y >= b.y; }
  constexpr bool contains(Point p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  constexpr Rect& move(int dx, int dy) {
    a += {dx, dy};
    b += {dx, dy};
    return *this;
  }
  constexpr Rect& grow(int dx, int dy) {
    a -= {dx, dy};
    b += {dx, dy};
    return *this;
  }
  // Keeps the common part; an empty result has a == b.
  constexpr Rect& intersect(const Rect& r) {
    a.x = std::max(a.x, r.a.x);
    a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x);
    b.y = std::min(b.y, r.b.y);
    if (empty()) b = a;
    return *this;
  }
  constexpr Rect& unite(const Rect& r) {
    a.x = std::min(a.x, r.a.x);
    a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x);
    b.y = std::max(b.y, r.b.y);
    return *this;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace calvora::tui
