#pragma once
// Points and rectangles of the editor toolkit, in pixels of the frame (the editor's top
// view). Containers do not translate: every view's rectangle is in frame coordinates.
// Plain values; any thread.

#include <algorithm>
#include <cstdint>

namespace platform::gui
{

struct Point
{
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(int32_t px, int32_t py) : x(px), y(py) {}

    constexpr Point Offset(int32_t dx, int32_t dy) const { return Point(x + dx, y + dy); }
    constexpr bool operator==(const Point&) const = default;
};

// left and top inside, right and bottom outside; an inverted rectangle is empty.
struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    static constexpr Rect FromSize(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return Rect(x, y, x + width, y + height);
    }

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr Point TopLeft() const { return Point(left, top); }

    constexpr Rect Offset(int32_t dx, int32_t dy) const
    {
        return Rect(left + dx, top + dy, right + dx, bottom + dy);
    }
    constexpr Rect MoveTo(int32_t x, int32_t y) const { return Rect(x, y, x + Width(), y + Height()); }

    // The edges clamped to 16 bits (the hosts' rectangles), never wrapped.
    constexpr Rect Clamped16() const
    {
        return Rect(std::clamp<int32_t>(left, INT16_MIN, INT16_MAX),
                    std::clamp<int32_t>(top, INT16_MIN, INT16_MAX),
                    std::clamp<int32_t>(right, INT16_MIN, INT16_MAX),
                    std::clamp<int32_t>(bottom, INT16_MIN, INT16_MAX));
    }

    // The same edges, left <= right and top <= bottom.
    constexpr Rect Normalized() const
    {
        return Rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom));
    }

    constexpr bool Contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool Overlaps(const Rect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    // The common part; empty (all zero) when they do not overlap.
    constexpr Rect Intersect(const Rect& o) const
    {
        if (!Overlaps(o))
        {
            return Rect();
        }
        return Rect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                    std::min(bottom, o.bottom));
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect Union(const Rect& o) const
    {
        if (IsEmpty())
        {
            return o;
        }
        if (o.IsEmpty())
        {
            return *this;
        }
        return Rect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                    std::max(bottom, o.bottom));
    }

    constexpr bool operator==(const Rect&) const = default;
};

} // namespace platform::gui
