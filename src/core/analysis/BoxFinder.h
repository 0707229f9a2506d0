#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

// Finding the boxes printed on a form image: every closed rectangle of dark
// lines, as its inner rectangle (the white area just inside the lines). A
// function of the image alone; safe to run on any thread.

// Polled now and then during a search; true stops it (nothing is found).
using BoxSearchCancelFn = std::function<bool()>;

// Images above this many pixels are not searched (the search's memory grows
// with the page): nothing is found on them.
inline constexpr qint64 BoxSearchPixelLimit = 120'000'000;

// Every closed printed box of image, as inner rectangles in image
// coordinates, ordered top to bottom, then left to right. Boxes inside
// boxes are all found. Any image format; empty for an empty, cancelled or
// over-large image.
QVector<QRect> FindBoxes(const QImage& image, const BoxSearchCancelFn& cancelled = {});

// The innermost box (the smallest) of boxes whose inner rectangle holds
// point; an empty rectangle when none does.
QRect InnermostBoxAt(const QVector<QRect>& boxes, QPoint point);

// The innermost printed box around point, searched only near it (growing
// windows around the point), so that a single snap does not cost a search of
// the whole page. Empty when no box encloses the point.
QRect FindBoxAround(const QImage& image, QPoint point);

// The layout entry that fits a found box.
struct FittedEntry {
    bool IsBox = false; // a box entry (X, Y, W, H), else a point entry (X, Y)
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
};

// The box entry whose drawn outline, corners (X, Y) and (X + W + 13,
// Y + H - 6) with the second exclusive, lies just inside the printed lines:
// on the first and last white rows and columns of inner. When that entry
// would fail the box test (W or H of 10 or less), a point entry whose text,
// of size textSize, is centred in inner.
FittedEntry EntryFittingBox(const QRect& inner, QSize textSize);
