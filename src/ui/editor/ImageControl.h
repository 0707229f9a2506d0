#pragma once

#include "core/editor/EntryGeometry.h"
#include "core/editor/ReducedImages.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QVector>
#include <QWidget>

#include <optional>

class LayoutDocument;
class QPainter;
class TZoomable;
struct LayoutEntry;

// The image control inside the scroll area: shows the form image at the
// zoom with the layout's entries and the selected placement's mark drawn
// over it, and reports the pointer's enter, leave, press, move and release,
// and the keys and wheel turns it receives.
//
// The entries are never drawn into the image: every paint draws them from
// the document, and a change of the document repaints only where the changed
// entries were and are.
class TImageControl : public QWidget {
    Q_OBJECT
public:
    explicit TImageControl(QWidget* parent = nullptr);

    // The form image, exactly as loaded (32-bit RGB); nothing is drawn into it.
    QImage Picture;
    // Resizes the picture (white) and the control to the given size.
    void SetPictureSize(const QSize& size);
    // Picture was given a new image: the reduced copies are started and the
    // control takes the picture's size at the zoom.
    void PictureChanged();

    // The zoom the picture is shown at; the control's own.
    TZoomable* Zoom() const { return FZoom; }
    // The reduced copies of the picture for zoomed-out painting.
    ReducedImages& Reduced() { return FReduced; }

    // The layout drawn over the picture; nothing when null.
    void SetDocument(LayoutDocument* document);
    // The font keys are written in (its pixel size decides their size).
    void SetKeyFont(const QFont& font);
    const QFont& KeyFont() const { return FKeyFont; }

    // The selected placement's line id (LayoutDocument::LineId), 0 for none;
    // it is drawn with a mark and its handles when it is a box.
    quint64 SelectedLine() const { return FSelected; }
    void SetSelectedLine(quint64 lineId);
    // The selected line's row, or -1.
    int SelectedIndex() const;

    // Draws the part of the control within area (widget coordinates): the
    // picture at the zoom, the entries and the selection mark.
    void PaintView(QPainter& p, const QRect& area) const;
    // Draws the part of the picture and of the entries within exposed, in
    // picture coordinates (1:1).
    void PaintPicture(QPainter& p, const QRect& exposed) const;
    // Draws the entries within area over whatever p has drawn there.
    void PaintEntries(QPainter& p, const QRect& area) const;
    // The picture as shown at 1:1: the form image with the entries over it.
    QImage RenderedPicture() const;
    QImage RenderedPicture(const QRect& part) const;

    // The boxes found on the form (image pixels), outlined faintly over the
    // picture on the screen only (never in RenderedPicture); none when empty.
    void SetBoxOutlines(const QVector<QRect>& boxes);
    const QVector<QRect>& BoxOutlines() const { return FBoxOutlines; }

    // Where an entry's drawing may reach: its key's text and, for a box,
    // the outline's four lines (image pixels).
    QRegion EntryRegion(const LayoutEntry& entry) const;
    // The size of a key's text on the picture (image pixels).
    QSize KeyTextSize(const QString& key) const;
    // A box entry's outline in widget coordinates (the handles sit on it).
    QRectF OutlineInView(const LayoutEntry& entry) const;
    // Side of a handle's square, in widget pixels at every zoom.
    static constexpr int HandleSize = 7;

signals:
    void MouseEnter();
    void MouseLeave();
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseUp(QMouseEvent* event);
    // Keys and wheel turns while the picture has the focus or the pointer;
    // the receiver accepts what it uses.
    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);
    void Wheel(QWheelEvent* event);
    void SelectionChanged(quint64 lineId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QVector<QRect> FBoxOutlines;
    void UpdateLine(const QString& line);
    void UpdateImageRegion(const QRegion& region);
    void UpdateSelectionMark();
    void ZoomChanged();
    QRect TextBounds(const LayoutEntry& entry) const;
    void MeasureKeyFont() const;
    void PaintImage(QPainter& p, const QRect& area) const;
    void PaintSelection(QPainter& p) const;
    // Where the selection mark may reach, in widget coordinates.
    QRect SelectionBounds() const;

    QPointer<LayoutDocument> FDocument;
    TZoomable* FZoom;
    ReducedImages FReduced;
    QFont FKeyFont;
    quint64 FSelected = 0;
    QRect FSelectionShown; // widget rectangle the mark was last drawn in
    // Cheap measures of the key font: a key's text is never wider than its
    // length times the widest glyph. Zero until measured.
    mutable std::optional<QFontMetrics> FKeyMetrics;
    mutable int FMaxWidth = 0;
    mutable int FHeight = 0;
};
