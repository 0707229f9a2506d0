/*
 * Shows the form picture at the current zoom and draws the layout's entries over it from the
 * document on every paint, never into the picture. At 1:1, picture and widget coordinates are the
 * same, and the picture and entries are drawn directly. Zoomed out, a reduced copy or the scaled
 * picture is drawn, with the keys in a font scaled to the zoom. Document signals are turned into
 * repaints of only the image regions an entry covered and now covers. The selection mark is
 * tracked by its last widget rectangle, so a move repaints both its old and new place. Mouse, key
 * and wheel events are passed on as signals.
 */
#include "ui/editor/ImageControl.h"

#include "core/editor/EntryDrawing.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/OverlayGeometry.h"
#include "ui/editor/Zoomable.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The selection mark: never the keys' blue or the outlines' red.
const QColor SelectionColour(255, 128, 0);

} // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent), FZoom(new TZoomable(this)) {
    // paintEvent fills every exposed pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a pressed button, moves are still reported, so MouseMove fires on a plain hover too.
    setMouseTracking(true);
    // A click on the picture takes the keyboard, so the arrows then nudge.
    setFocusPolicy(Qt::ClickFocus);
    // FKeyFont starts default-constructed, so this differs from it and sets the font, leaving
    // FHeight at 0 until the first measure.
    SetKeyFont(QFont(QStringLiteral("Tahoma")));
    connect(FZoom, &TZoomable::ScaleChanged, this, [this] { ZoomChanged(); });
    // Once a reduced copy is made, a repaint lets PaintImage use it in place of the scaled
    // picture.
    connect(&FReduced, &ReducedImages::Ready, this, [this] { update(); });
}

void TImageControl::SetPictureSize(const QSize& size) {
    // The control's size follows from the picture's size, so PictureChanged runs right after to
    // resize it.
    Picture = QImage(size, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    PictureChanged();
}

void TImageControl::PictureChanged() {
    // The reduced copies are stale once the pixels change; ZoomChanged then resizes the control
    // and requests a new copy if zoomed out.
    FReduced.SetSource(Picture);
    ZoomChanged();
}

void TImageControl::ZoomChanged() {
    // The control is fixed to the picture's size at the zoom; the scroll area does not resize it.
    const QSize size = FZoom->WidgetSize(Picture.size());
    setFixedSize(size);
    // Only a zoom below 1 uses reduced copies, so only then is one requested at the new widget
    // size.
    if (!FZoom->IsOne() && FZoom->Scale() < 1)
        FReduced.Request(size);
    // Only the stored rectangle is reset here, because the whole control is repainted next.
    FSelectionShown = SelectionBounds();
    update();
}

void TImageControl::SetDocument(LayoutDocument* document) {
    // Drops every connection from the old document to this control, so no stale lambda repaints
    // from it.
    if (FDocument)
        FDocument->disconnect(this);
    FDocument = document;
    if (document) {
        connect(document, &LayoutDocument::EntryInserted, this,
                [this](int index) { UpdateLine(FDocument->ConfigList().at(index)); });
        // The removed line's text arrives with the signal, so the place it covered can still be
        // repainted.
        connect(document, &LayoutDocument::EntryRemoved, this, [this](int, const QString& line) {
            UpdateLine(line);
            // A selection whose line is gone is cleared, which also emits SelectionChanged(0).
            if (FSelected && FDocument->IndexOfLine(FSelected) < 0)
                SetSelectedLine(0);
        });
        connect(document, &LayoutDocument::EntryChanged, this,
                [this](int index, const QString& oldLine) {
                    // Both where the entry was (old line) and where it now is are repainted.
                    UpdateLine(oldLine);
                    UpdateLine(FDocument->ConfigList().at(index));
                    if (FDocument->LineId(index) == FSelected)
                        UpdateSelectionMark();
                });
        // After a reset, nothing says which lines changed, so the whole control is repainted.
        connect(document, &LayoutDocument::DocumentReset, this, [this] {
            if (FSelected && FDocument->IndexOfLine(FSelected) < 0)
                SetSelectedLine(0);
            update();
        });
    }
    update();
}

void TImageControl::SetKeyFont(const QFont& font) {
    if (font == FKeyFont)
        return;
    FKeyFont = font;
    // The cached metrics belong to the old font, and FHeight = 0 forces MeasureKeyFont to run
    // again.
    FKeyMetrics.reset();
    // Measured when a key is first placed or drawn: loading a font costs the
    // start-up half a millisecond, and no key exists before a form is loaded.
    FHeight = 0;
    update();
}

void TImageControl::SetSelectedLine(quint64 lineId) {
    if (lineId == FSelected)
        return;
    FSelected = lineId;
    // Before the signal goes out, the mark is moved, so receivers see the control already updated.
    UpdateSelectionMark();
    emit SelectionChanged(lineId);
}

int TImageControl::SelectedIndex() const {
    // With no document or no selection (id 0), the result is -1; IndexOfLine's own -1 passes
    // through.
    return FDocument && FSelected ? FDocument->IndexOfLine(FSelected) : -1;
}

void TImageControl::UpdateSelectionMark() {
    const QRect now = SelectionBounds();
    // Old and new areas are both repainted: the old to erase the mark, the new to draw it.
    update(FSelectionShown);
    update(now);
    FSelectionShown = now;
}

void TImageControl::MeasureKeyFont() const {
    // FHeight is at least 1 once measured, so 0 means not yet measured.
    if (FHeight > 0)
        return;
    // Measured on an image, as the picture is drawn on one.
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(FKeyFont, &device);
    // Width at least the line height, so the generous text bound never comes out narrower than a
    // square glyph.
    FMaxWidth = std::max(fm.maxWidth(), fm.height());
    FHeight = std::max(fm.height(), 1);
}

QSize TImageControl::KeyTextSize(const QString& key) const {
    // Measured on an image, as the picture is drawn on one; the metrics are
    // kept, as the selection is measured on every move of a drag.
    if (!FKeyMetrics) {
        const QImage device(1, 1, QImage::Format_RGB32);
        FKeyMetrics.emplace(FKeyFont, &device);
    }
    return QSize(FKeyMetrics->horizontalAdvance(key), FKeyMetrics->height());
}

// Bounds text without measuring it: for key "AB" at X 100, Y 50 with FMaxWidth 10 and FHeight 16,
// w is 40 and h is 32, giving corners (90, 42) and (130, 82).
QRect TImageControl::TextBounds(const LayoutEntry& e) const {
    MeasureKeyFont();
    // Generous by a few pixels: glyphs may overhang their advance.
    const qint64 w = qint64(e.Key.size()) * FMaxWidth + 2 * FMaxWidth;
    const qint64 h = qint64(FHeight) * 2;
    // Coordinates are computed in 64 bits and clamped to ±2^24, so huge entry positions cannot
    // overflow int.
    auto cut = [](qint64 v) { return int(std::clamp<qint64>(v, -(1 << 24), 1 << 24)); };
    return QRect(QPoint(cut(qint64(e.X) - FMaxWidth), cut(qint64(e.Y) - FHeight / 2)),
                 QPoint(cut(qint64(e.X) + w), cut(qint64(e.Y) + h)));
}

// Only the outline's four edge strips are added, not its inside, so a moved box repaints its lines
// and not the form within.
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

QRectF TImageControl::OutlineInView(const LayoutEntry& e) const {
    // An empty outline means the box has nothing to show and gives an empty rectangle.
    const QRect o = BoxOutlineRect(e, Picture.size());
    if (o.isEmpty())
        return {};
    const QRect w = FZoom->WidgetRect(QRectF(o));
    // Inset by half a pixel, so a one-pixel pen drawn on this rectangle covers whole pixels inside
    // the box's widget rectangle.
    return QRectF(w).adjusted(0.5, 0.5, -0.5, -0.5);
}

QRect TImageControl::SelectionBounds() const {
    const int i = SelectedIndex();
    if (i < 0)
        return {};
    const std::optional<LayoutEntry>& e = FDocument->Entry(i);
    if (!e)
        return {};
    // Uses the exact text size in KeyTextSize, not the generous TextBounds, so the dashed frame
    // fits the key.
    QRect r = FZoom->WidgetRect(QRectF(KeyTextRect(*e, KeyTextSize(e->Key))));
    if (e->IsBox)
        r |= OutlineInView(*e).toAlignedRect();
    // Widened by HandleSize + 2 on every side to hold the handle squares and the frames drawn
    // outside the text and outline.
    return r.adjusted(-HandleSize - 2, -HandleSize - 2, HandleSize + 2, HandleSize + 2);
}

void TImageControl::UpdateImageRegion(const QRegion& region) {
    // At 1:1, image coordinates are widget coordinates.
    if (FZoom->IsOne()) {
        update(region);
        return;
    }
    QRegion w;
    for (const QRect& r : region)
        w += FZoom->WidgetRect(QRectF(r)).adjusted(-1, -1, 1, 1);
    update(w);
}

void TImageControl::UpdateLine(const QString& line) {
    // A line that does not parse as an entry draws nothing, so nothing is repainted for it.
    if (const auto e = ParseLayoutLine(line))
        UpdateImageRegion(EntryRegion(*e));
}

void TImageControl::PaintPicture(QPainter& p, const QRect& exposed) const {
    if (Picture.isNull())
        return;
    // Only exposed pixels within the picture are drawn; a caller's area beyond it is left
    // untouched.
    const QRect r = exposed.intersected(Picture.rect());
    if (r.isEmpty())
        return;
    // Drawn at the same position it is read from: picture and painter coordinates match here.
    p.drawImage(r.topLeft(), Picture, r);
    PaintEntries(p, r);
}

void TImageControl::PaintEntries(QPainter& p, const QRect& r) const {
    if (!FDocument)
        return;
    p.save();
    // Clipped, so text whose generous bound only touches r does not draw over pixels outside the
    // repainted area.
    p.setClipRect(r);
    p.setPen(QColor(0, 0, 255));
    // In file order, so that a later entry is drawn over an earlier one.
    for (int i = 0, n = FDocument->Count(); i < n; ++i) {
        const std::optional<LayoutEntry>& e = FDocument->Entry(i);
        if (!e)
            continue;
        // Entries are culled by their generous bounds, so only those that reach r are drawn.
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

void TImageControl::PaintImage(QPainter& p, const QRect& area) const {
    // Drawing works in widget pixels; view is the damaged part of the control.
    const double s = FZoom->Scale();
    const QRect view = area.intersected(rect());
    if (view.isEmpty() || Picture.isNull())
        return;
    const QImage& exact = FReduced.Exact();
    // The exact copy is used only while its size matches the control, i.e. when made for this
    // zoom.
    if (s < 1 && exact.size() == size()) {
        // The copy at this very size: a plain copy of pixels.
        p.drawImage(view.topLeft(), exact, view);
        return;
    }
    // Otherwise the picture, or while the copy is made the coarse one,
    // scaled: zoomed in, pixels are sharp squares to place by.
    const QImage& coarse = FReduced.Coarse();
    // The coarse copy is used only when zoomed out and ReducedImages reports it fits this size.
    const bool useCoarse = s < 1 && !coarse.isNull() && FReduced.Fits(size());
    const QImage& source = useCoarse ? coarse : Picture;
    // Widget-to-source scale: a 4000-pixel-wide picture in a 1000-pixel-wide control gives fx 4,
    // so view x 100 width 200 reads source x 400 width 800.
    const double fx = double(source.width()) / width();
    const double fy = double(source.height()) / height();
    const QRectF from(view.left() * fx, view.top() * fy, view.width() * fx, view.height() * fy);
    p.save();
    // Between 50 % and 100 % no copy fits in memory: the picture itself is
    // reduced as it is drawn.
    p.setRenderHint(QPainter::SmoothPixmapTransform, s < 1 && !useCoarse);
    p.drawImage(QRectF(view), source, from);
    p.restore();
}

void TImageControl::PaintView(QPainter& p, const QRect& area) const {
    // At 1:1, PaintPicture draws picture and entries in one pass, with no scaling.
    if (FZoom->IsOne()) {
        PaintPicture(p, area);
        PaintSelection(p);
        return;
    }
    PaintImage(p, area);
    if (FDocument && !Picture.isNull()) {
        const double s = FZoom->Scale();
        // The damaged area in picture coordinates, used to cull entries against their image-pixel
        // bounds.
        const QRect image = FZoom->ImageRect(area).intersected(Picture.rect());
        // Keys in the font at the zoom, not through a scaled painter: the
        // glyph cache then serves every paint, where scaled glyphs are drawn
        // as outlines each time.
        QFont font = FKeyFont;
        // Rounded, at least 1: a 12-pixel font at 0.5 gives int(6.5) = 6 pixels.
        font.setPixelSize(std::max(1, int(FKeyFont.pixelSize() * s + 0.5)));
        p.save();
        p.setClipRect(area);
        p.setPen(QColor(0, 0, 255));
        for (int i = 0, n = FDocument->Count(); i < n; ++i) {
            const std::optional<LayoutEntry>& e = FDocument->Entry(i);
            if (!e)
                continue;
            if (TextBounds(*e).intersects(image))
                DrawKeyText(p, font, FZoom->ToWidget(QPointF(e->X, e->Y)), e->Key);
            if (!e->IsBox)
                continue;
            const QRect outline = BoxOutlineRect(*e, Picture.size());
            if (outline.isEmpty() || !outline.intersects(image))
                continue;
            QRect edges[4];
            OutlineEdges(outline, edges);
            // At least one screen pixel wide, so an outline never vanishes.
            for (const QRect& edge : edges)
                if (edge.intersects(image))
                    p.fillRect(FZoom->WidgetRect(QRectF(edge)), QColor(255, 0, 0));
        }
        p.restore();
    }
    PaintSelection(p);
}

void TImageControl::PaintSelection(QPainter& p) const {
    // Drawn last by both paint paths, so the mark sits over every entry.
    const int i = SelectedIndex();
    if (i < 0)
        return;
    const std::optional<LayoutEntry>& e = FDocument->Entry(i);
    if (!e)
        return;
    p.save();
    // Off, so the dashed one-pixel frames stay on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen dash(SelectionColour, 1, Qt::DashLine);
    p.setBrush(Qt::NoBrush);
    p.setPen(dash);
    const QRect text = FZoom->WidgetRect(QRectF(KeyTextRect(*e, KeyTextSize(e->Key))));
    p.drawRect(text.adjusted(-2, -2, 1, 1));
    if (e->IsBox) {
        const QRectF outline = OutlineInView(*e);
        if (!outline.isEmpty()) {
            p.drawRect(outline.adjusted(-1, -1, 1, 1));
            p.setPen(QPen(SelectionColour.darker(150), 1));
            p.setBrush(Qt::white);
            // Steps through the BoxHandle values from TopLeft to Left in their declared order.
            for (int h = int(BoxHandle::TopLeft); h <= int(BoxHandle::Left); ++h)
                p.drawRect(HandleRect(outline, BoxHandle(h), HandleSize).adjusted(0, 0, -1, -1));
        }
    }
    p.restore();
}

QImage TImageControl::RenderedPicture() const {
    return RenderedPicture(Picture.rect());
}

QImage TImageControl::RenderedPicture(const QRect& part) const {
    // Clipped to the picture; a part wholly outside gives a null image.
    const QRect r = part.intersected(Picture.rect());
    QImage out(r.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    QPainter p(&out);
    // Shifts the part's top-left to the image's origin, so PaintPicture can draw in picture
    // coordinates.
    p.translate(-r.topLeft());
    PaintPicture(p, r);
    return out;
}

void TImageControl::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    // Exposed area beyond the control, or with no picture, gets the window colour, since the
    // opaque attribute leaves it uncleared.
    if (!rect().contains(r) || Picture.isNull())
        p.fillRect(r, palette().color(QPalette::Window));
    PaintView(p, r);
    // Box outlines are drawn only here, so RenderedPicture and PaintView never include them.
    if (FBoxOutlines.isEmpty())
        return;
    // A line on the printed line just outside each box's white inside, a
    // fainter one on its first white pixels; no fill, so that boxes inside
    // boxes (a page's frame) do not darken the form.
    p.setBrush(Qt::NoBrush);
    for (const QRect& b : FBoxOutlines) {
        // Widened by a pixel in image coordinates, then mapped, so the strong line lies just
        // outside the box's white inside.
        const QRect outer = FZoom->WidgetRect(QRectF(b.adjusted(-1, -1, 1, 1)));
        if (!outer.intersects(r))
            continue;
        p.setPen(QColor(0, 110, 255, 200));
        p.drawRect(outer.adjusted(0, 0, -1, -1));
        p.setPen(QColor(0, 110, 255, 90));
        p.drawRect(FZoom->WidgetRect(QRectF(b)).adjusted(0, 0, -1, -1));
    }
}

void TImageControl::SetBoxOutlines(const QVector<QRect>& boxes) {
    FBoxOutlines = boxes;
    // The outlines can lie anywhere on the form, so the whole control is repainted.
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
void TImageControl::keyPressEvent(QKeyEvent* event) {
    // Ignored before the signal, so the handler's accept is detectable afterwards.
    event->ignore();
    emit KeyDown(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}
void TImageControl::keyReleaseEvent(QKeyEvent* event) {
    event->ignore();
    emit KeyUp(event);
    if (!event->isAccepted())
        QWidget::keyReleaseEvent(event);
}
void TImageControl::wheelEvent(QWheelEvent* event) {
    // An unused wheel turn goes to the base handler and so on to the scroll area, which scrolls.
    event->ignore();
    emit Wheel(event);
    if (!event->isAccepted())
        QWidget::wheelEvent(event);
}
