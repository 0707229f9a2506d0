/*
 * Draws a layout entry's key or text with a QPainter and measures the area it covers. Point
 * entries are one line from their top-left corner, and box entries wrap inside (X, Y, W, H).
 * Drawing and measuring both go through LayOutInBox, so the reported bounds hold exactly the lines
 * that are drawn. BoxOutlineRect and OutlineEdges build the outline from the entry's numbers plus
 * KeyOffsetX and KeyOffsetY, clamped to just past the picture.
 */
#include "core/editor/EntryDrawing.h"

#include "core/editor/OverlayGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

QFont KeyFont(int formFontSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(KeyPixelSize(formFontSize));
    return font;
}

void DrawKeyText(QPainter& p, const QFont& font, QPointF topLeft, const QString& text) {
    p.setFont(font);
    // drawText places text on its baseline, so adding the ascent puts the text's top edge at
    // topLeft.y().
    p.drawText(QPointF(topLeft.x(), topLeft.y() + p.fontMetrics().ascent()), text);
}

namespace {

// Lays text out inside box and returns how many lines fit in full above its
// bottom edge; a line cut in half would print as marks that read as nothing.
int LayOutInBox(QTextLayout& layout, const QRectF& box, qreal* usedHeight) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int fitting = 0;
    qreal y = 0;
    // The line is given the box width before its height is read, because the height depends on
    // where the line wraps.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        if (y + line.height() > box.height() + 0.01)
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++fitting;
    }
    layout.endLayout();
    if (usedHeight)
        *usedHeight = y;
    return fitting;
}

} // namespace

void DrawBoxText(QPainter& p, const QFont& font, const QRectF& box, const QString& text) {
    if (box.width() <= 0 || box.height() <= 0 || text.isEmpty())
        return;
    p.setFont(font);
    // The layout is built for the painter's device, so its metrics match the resolution being
    // drawn at.
    QTextLayout layout(text, font, p.device());
    const int fitting = LayOutInBox(layout, box, nullptr);
    for (int i = 0; i < fitting; ++i)
        layout.lineAt(i).draw(&p, box.topLeft());
}

QRectF EntryTextBox(const LayoutEntry& e) {
    if (!e.IsBox)
        return {};
    return QRectF(e.X, e.Y, e.W, e.H);
}

void DrawEntryText(QPainter& p, const QFont& font, const LayoutEntry& e, const QString& text) {
    if (e.IsBox)
        DrawBoxText(p, font, EntryTextBox(e), text);
    else
        DrawKeyText(p, font, QPointF(e.X, e.Y), text);
}

QRectF EntryTextBounds(const QFont& font, const LayoutEntry& e, const QString& text) {
    if (!e.IsBox) {
        const QFontMetricsF m(font);
        // A point entry covers one line: its advance width by the font's full height, from (X, Y).
        return QRectF(e.X, e.Y, m.horizontalAdvance(text), m.height());
    }
    const QRectF box = EntryTextBox(e);
    if (box.width() <= 0 || box.height() <= 0 || text.isEmpty())
        return {};
    QTextLayout layout(text, font);
    qreal used = 0;
    if (LayOutInBox(layout, box, &used) == 0)
        return {};
    return QRectF(box.x(), box.y(), box.width(), used);
}

QRect BoxOutlineRect(const LayoutEntry& e, QSize picture) {
    // The sums are taken in 64 bits, so X + W + KeyOffsetX cannot overflow int.
    qint64 x1 = e.X, y1 = e.Y;
    qint64 x2 = qint64(e.X) + e.W + KeyOffsetX, y2 = qint64(e.Y) + e.H + KeyOffsetY;
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return {};
    // Each coordinate is clamped to [-2, extent + 2]. On a 1000-wide picture, x2 = 5,000,000
    // becomes 1002, so the edge sits just out of sight and still fits in int.
    auto cut = [](qint64 v, int extent) {
        return int(std::clamp<qint64>(v, -2, qint64(extent) + 2));
    };
    // One is subtracted because x2 and y2 are exclusive, while a QRect built from two points
    // includes its bottom-right corner.
    return QRect(QPoint(cut(x1, picture.width()), cut(y1, picture.height())),
                 QPoint(cut(x2 - 1, picture.width()), cut(y2 - 1, picture.height())));
}

void OutlineEdges(const QRect& o, QRect edges[4]) {
    // Each edge is a QRect from two corner points, which makes it one pixel thick.
    edges[0] = QRect(o.topLeft(), QPoint(o.right(), o.top()));
    edges[1] = QRect(QPoint(o.left(), o.bottom()), o.bottomRight());
    edges[2] = QRect(o.topLeft(), QPoint(o.left(), o.bottom()));
    edges[3] = QRect(QPoint(o.right(), o.top()), o.bottomRight());
}
