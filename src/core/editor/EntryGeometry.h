#pragma once

#include "core/editor/LayoutFile.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class LayoutDocument;

// Where the user can take hold of a placement: its key's text, a box's
// outline and inside, and a box's eight handles. Image pixels unless said.

// The handles of a selected box, clockwise from its top-left corner.
enum class BoxHandle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// Measures a key's text as it is drawn on the picture.
using KeyTextSize = std::function<QSize(const QString& key)>;

// The rectangle a key's text covers: its top-left at the entry's point.
QRect KeyTextRect(const LayoutEntry& entry, QSize textSize);

// The row of the placement under imagePos, or -1: the last-drawn key whose
// text or box outline lies within tolerance of it, else the last-drawn box
// it lies inside. A key inside a larger box is thus always reachable.
int EntryAt(const LayoutDocument& document, QPointF imagePos, double tolerance,
            const KeyTextSize& textSize, QSize picture);

// A handle's square of side size centred on its point of outline, in the
// coordinates outline is given in (the view's, so handles keep their size at
// every zoom).
QRectF HandleRect(const QRectF& outline, BoxHandle handle, double size);
// The handle whose square holds pos, or None.
BoxHandle HandleAt(const QRectF& outline, QPointF pos, double size);

// The box after its handle was dragged by delta image pixels: the opposite
// edges stay, and W and H stay at least LayoutDocument::MinBoxSize (the
// dragged edge stops there).
LayoutEntry ResizedBox(const LayoutEntry& box, BoxHandle handle, QPoint delta);
