#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

class QComboBox;

// The picture's zoom, and the one place where the picture's widget
// coordinates and image pixels are converted into each other, so that a press
// over an image pixel stores the same line at every zoom.
class TZoomable : public QObject {
    Q_OBJECT
public:
    explicit TZoomable(QObject* parent = nullptr);

    static constexpr double MinScale = 0.125;
    static constexpr double MaxScale = 8.0;

    double Scale() const { return FScale; }
    bool IsOne() const { return FScale == 1.0; }
    // Sets the scale, kept within MinScale and MaxScale.
    void SetScale(double scale);
    // The next step up or down (12.5 % ... 800 %).
    void ZoomIn();
    void ZoomOut();
    // The largest scale at which an image of imageSize fits into room.
    static double FitScale(QSize imageSize, QSize room);

    // Widget <-> image.
    QPointF ToImage(QPointF widget) const { return widget / FScale; }
    QPointF ToWidget(QPointF image) const { return image * FScale; }
    // The image pixel under a widget position.
    QPoint ImagePixel(QPointF widget) const;
    // The widget pixels an image rectangle covers, and the image pixels a
    // widget rectangle shows (both covering, never smaller).
    QRect WidgetRect(const QRectF& image) const;
    QRect ImageRect(const QRect& widget) const;
    QSize WidgetSize(QSize image) const;

    // A zoom as the toolbar shows it ("50 %", "12.5 %"), and back; the
    // parse gives 0 for text that is no zoom.
    static QString Text(double scale);
    static double ParseText(const QString& text);

    // An editable zoom box: shows the zoom, offers the steps, and takes a
    // typed value on Enter.
    void SetComboBox(QComboBox* box);

signals:
    void ScaleChanged(double scale);

private:
    void ShowInComboBox();
    double FScale = 1.0;
    QComboBox* FComboBox = nullptr;
};
