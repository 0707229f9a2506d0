#include "ui/editor/ImageControl.h"

#include "core/editor/EntryDrawing.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/OverlayGeometry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    SetKeyFont(QFont(QStringLiteral("Tahoma")));
}

void TImageControl::SetPictureSize(const QSize& size) {
    Picture = QImage(size, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    setFixedSize(size);
}

void TImageControl::SetDocument(LayoutDocument* document) {
    if (FDocument)
        FDocument->disconnect(this);
    FDocument = document;
    if (document) {
        connect(document, &LayoutDocument::EntryInserted, this,
                [this](int index) { UpdateLine(FDocument->ConfigList().at(index)); });
        connect(document, &LayoutDocument::EntryRemoved, this,
                [this](int, const QString& line) { UpdateLine(line); });
        connect(document, &LayoutDocument::EntryChanged, this,
                [this](int index, const QString& oldLine) {
                    UpdateLine(oldLine);
                    UpdateLine(FDocument->ConfigList().at(index));
                });
        connect(document, &LayoutDocument::DocumentReset, this, [this] { update(); });
    }
    update();
}

void TImageControl::SetKeyFont(const QFont& font) {
    if (font == FKeyFont)
        return;
    FKeyFont = font;
    // Measured when a key is first placed or drawn: loading a font costs the
    // start-up half a millisecond, and no key exists before a form is loaded.
    FHeight = 0;
    update();
}

void TImageControl::MeasureKeyFont() const {
    if (FHeight > 0)
        return;
    // Measured on an image, as the picture is drawn on one.
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(FKeyFont, &device);
    FMaxWidth = std::max(fm.maxWidth(), fm.height());
    FHeight = std::max(fm.height(), 1);
}

QRect TImageControl::TextBounds(const LayoutEntry& e) const {
    MeasureKeyFont();
    // Generous by a few pixels: glyphs may overhang their advance.
    const qint64 w = qint64(e.Key.size()) * FMaxWidth + 2 * FMaxWidth;
    const qint64 h = qint64(FHeight) * 2;
    auto cut = [](qint64 v) { return int(std::clamp<qint64>(v, -(1 << 24), 1 << 24)); };
    return QRect(QPoint(cut(qint64(e.X) - FMaxWidth), cut(qint64(e.Y) - FHeight / 2)),
                 QPoint(cut(qint64(e.X) + w), cut(qint64(e.Y) + h)));
}

QRegion TImageControl::EntryRegion(const LayoutEntry& e) const {
    QRegion region(TextBounds(e));
    if (e.IsBox) {
        const QRect outline = BoxOutlineRect(e, Picture.size());
        if (!outline.isEmpty()) {
            QRect edges[4];
            OutlineEdges(outline, edges);
            for (const QRect& edge : edges)
                region += edge;
        }
    }
    return region;
}

void TImageControl::UpdateLine(const QString& line) {
    if (const auto e = ParseLayoutLine(line))
        update(EntryRegion(*e));
}

void TImageControl::PaintPicture(QPainter& p, const QRect& exposed) const {
    if (Picture.isNull())
        return;
    const QRect r = exposed.intersected(Picture.rect());
    if (r.isEmpty())
        return;
    p.drawImage(r.topLeft(), Picture, r);
    PaintEntries(p, r);
}

void TImageControl::PaintEntries(QPainter& p, const QRect& r) const {
    if (!FDocument)
        return;
    p.save();
    p.setClipRect(r);
    p.setPen(QColor(0, 0, 255));
    // In file order, so that a later entry is drawn over an earlier one.
    for (int i = 0, n = FDocument->Count(); i < n; ++i) {
        const std::optional<LayoutEntry>& e = FDocument->Entry(i);
        if (!e)
            continue;
        if (TextBounds(*e).intersects(r))
            DrawKeyText(p, FKeyFont, QPointF(e->X, e->Y), e->Key);
        if (!e->IsBox)
            continue;
        const QRect outline = BoxOutlineRect(*e, Picture.size());
        if (outline.isEmpty() || !outline.intersects(r))
            continue;
        QRect edges[4];
        OutlineEdges(outline, edges);
        for (const QRect& edge : edges)
            if (edge.intersects(r))
                p.fillRect(edge, QColor(255, 0, 0));
    }
    p.restore();
}

QImage TImageControl::RenderedPicture() const {
    return RenderedPicture(Picture.rect());
}

QImage TImageControl::RenderedPicture(const QRect& part) const {
    const QRect r = part.intersected(Picture.rect());
    QImage out(r.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    QPainter p(&out);
    p.translate(-r.topLeft());
    PaintPicture(p, r);
    return out;
}

void TImageControl::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, palette().color(QPalette::Window));
    PaintPicture(p, r);
    if (!FBoxOutlines.isEmpty()) {
        // A line on the printed line just outside each box's white inside,
        // a fainter one on its first white pixels; no fill, so that boxes
        // inside boxes (a page's frame) do not darken the form.
        p.setBrush(Qt::NoBrush);
        for (const QRect& b : FBoxOutlines) {
            if (!b.adjusted(-1, -1, 1, 1).intersects(r))
                continue;
            p.setPen(QColor(0, 110, 255, 200));
            p.drawRect(b.adjusted(-1, -1, 0, 0));
            p.setPen(QColor(0, 110, 255, 90));
            p.drawRect(b.adjusted(0, 0, -1, -1));
        }
    }
}

void TImageControl::SetBoxOutlines(const QVector<QRect>& boxes) {
    FBoxOutlines = boxes;
    update();
}

void TImageControl::enterEvent(QEnterEvent*) {
    emit MouseEnter();
}
void TImageControl::leaveEvent(QEvent*) {
    emit MouseLeave();
}
void TImageControl::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event);
}
void TImageControl::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event);
}
void TImageControl::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(event);
}
