/*
 * Hit-testing and resizing of placements, in image pixels. EntryAt walks the document from the
 * last entry to the first. For each entry it tests the key's text rectangle, then a box's outline,
 * and remembers the topmost box whose inside holds the point as a fallback. HandleRect and
 * HandleAt put eight handle squares on an outline in whatever coordinates the outline is given in.
 * ResizedBox turns a handle drag into new X, Y, W and H through the same exclusive, offset edges
 * that BoxOutlineRect draws.
 */
#include "core/editor/EntryGeometry.h"

#include "core/editor/EntryDrawing.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/OverlayGeometry.h"

#include <algorithm>
#include <array>

QRect KeyTextRect(const LayoutEntry& e, QSize textSize) {
    // The size grows to at least 1 x 1, so a key with empty text still has a spot to hit.
    return QRect(QPoint(e.X, e.Y), textSize.expandedTo(QSize(1, 1)));
}

namespace {

// This is the larger of the horizontal and vertical gaps, and 0 inside the rectangle. For r =
// (0,0)-(10,10) and p = (13, 4): dx = 3, dy = 0, so the distance is 3.
double DistanceToRect(const QRectF& r, QPointF p) {
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::max(dx, dy);
}

// Distance from p to the outline's lines (not its inside).
double DistanceToOutline(const QRectF& r, QPointF p) {
    if (!r.contains(p))
        return DistanceToRect(r, p);
    // Inside the rectangle, the distance is to the nearest edge, so a click in the middle of a
    // large box is far from its outline.
    return std::min({p.x() - r.left(), r.right() - p.x(), p.y() - r.top(), r.bottom() - p.y()});
}

} // namespace

int EntryAt(const LayoutDocument& document, QPointF pos, double tolerance,
            const KeyTextSize& textSize, QSize picture) {
    int inside = -1;
    // The walk is backwards because later rows are drawn on top, so the topmost hit is found
    // first.
    for (int i = document.Count() - 1; i >= 0; --i) {
        const std::optional<LayoutEntry>& e = document.Entry(i);
        if (!e)
            continue;
        if (DistanceToRect(QRectF(KeyTextRect(*e, textSize(e->Key))), pos) <= tolerance)
            return i;
        if (!e->IsBox)
            continue;
        const QRect outline = BoxOutlineRect(*e, picture);
        if (outline.isEmpty())
            continue;
        // Pixel rectangles: pixel (x, y) covers [x, x + 1).
        const QRectF area(outline.left(), outline.top(), outline.width(), outline.height());
        if (DistanceToOutline(area, pos) <= tolerance)
            return i;
        // Only the first box found, which is the topmost, is kept. The loop goes on, so a key
        // drawn beneath it that lies within tolerance still returns before this fallback.
        if (inside < 0 && area.contains(pos))
            inside = i;
    }
    return inside;
}

namespace {

QPointF HandlePoint(const QRectF& r, BoxHandle h) {
    const double cx = r.center().x(), cy = r.center().y();
    switch (h) {
    case BoxHandle::TopLeft:
        return r.topLeft();
    case BoxHandle::Top:
        return {cx, r.top()};
    case BoxHandle::TopRight:
        return r.topRight();
    case BoxHandle::Right:
        return {r.right(), cy};
    case BoxHandle::BottomRight:
        return r.bottomRight();
    case BoxHandle::Bottom:
        return {cx, r.bottom()};
    case BoxHandle::BottomLeft:
        return r.bottomLeft();
    case BoxHandle::Left:
        return {r.left(), cy};
    case BoxHandle::None:
        break;
    }
    // BoxHandle::None falls back to the centre; HandleRect never asks for it.
    return r.center();
}

constexpr std::array<BoxHandle, 8> Handles = {
    BoxHandle::TopLeft,     BoxHandle::Top,    BoxHandle::TopRight,   BoxHandle::Right,
    BoxHandle::BottomRight, BoxHandle::Bottom, BoxHandle::BottomLeft, BoxHandle::Left};

} // namespace

QRectF HandleRect(const QRectF& outline, BoxHandle handle, double size) {
    if (handle == BoxHandle::None)
        return {};
    const QPointF c = HandlePoint(outline, handle);
    // The square is centred on the handle's point, so half of it lies outside the outline.
    return QRectF(c.x() - size / 2, c.y() - size / 2, size, size);
}

BoxHandle HandleAt(const QRectF& outline, QPointF pos, double size) {
    // Corners first: on a small box they overlap the edge handles.
    for (const BoxHandle h : Handles)
        if (HandleRect(outline, h, size).contains(pos))
            return h;
    return BoxHandle::None;
}

LayoutEntry ResizedBox(const LayoutEntry& box, BoxHandle h, QPoint d) {
    // The outline's edges, right and bottom exclusive (BoxOutlineRect).
    qint64 left = box.X, top = box.Y;
    // The edges are built as in BoxOutlineRect: exclusive and offset. With X = 100, W = 50 and
    // KeyOffsetX = 13, right is 163. Dragging Right by 20 gives 183, and W becomes 183 - 100 - 13
    // = 70, unless the minimum is larger.
    qint64 right = qint64(box.X) + box.W + KeyOffsetX;
    qint64 bottom = qint64(box.Y) + box.H + KeyOffsetY;
    // The minimums include the offsets, so subtracting them again leaves W and H at no less than
    // MinBoxSize.
    const qint64 minWidth = LayoutDocument::MinBoxSize + KeyOffsetX;
    const qint64 minHeight = LayoutDocument::MinBoxSize + KeyOffsetY;
    const bool l = h == BoxHandle::TopLeft || h == BoxHandle::Left || h == BoxHandle::BottomLeft;
    const bool r = h == BoxHandle::TopRight || h == BoxHandle::Right || h == BoxHandle::BottomRight;
    const bool t = h == BoxHandle::TopLeft || h == BoxHandle::Top || h == BoxHandle::TopRight;
    const bool b =
        h == BoxHandle::BottomLeft || h == BoxHandle::Bottom || h == BoxHandle::BottomRight;
    if (l)
        left = std::min(left + d.x(), right - minWidth);
    if (r)
        right = std::max(right + d.x(), left + minWidth);
    if (t)
        top = std::min(top + d.y(), bottom - minHeight);
    if (b)
        bottom = std::max(bottom + d.y(), top + minHeight);
    // Results are clamped to ±2^30, so the int fields cannot overflow and later X + W sums stay in
    // range.
    auto fit = [](qint64 v) { return int(std::clamp<qint64>(v, -(1 << 30), 1 << 30)); };
    LayoutEntry out = box;
    out.X = fit(left);
    out.Y = fit(top);
    out.W = fit(right - left - KeyOffsetX);
    out.H = fit(bottom - top - KeyOffsetY);
    return out;
}
