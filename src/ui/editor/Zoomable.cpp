/*
 * Keeps one zoom factor, always within MinScale and MaxScale, and converts between widget and
 * image coordinates with it. SetScale is the only place the factor changes; it refreshes the
 * attached combo box and then emits ScaleChanged, but only on a real change. ZoomIn and ZoomOut
 * step through the fixed Steps table. SetComboBox fills the box with those steps, and the box
 * feeds both picked and typed values back through SetScale. ShowInComboBox rewrites the box with
 * its signals blocked.
 */
#include "ui/editor/Zoomable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Zoomed out, the steps are those whose reduced copy fits the memory the
// copies may take (ReducedImages::MaxShare); between 50 % and 100 % none does.
constexpr std::array<double, 11> Steps = {0.125, 0.25, 1.0 / 3, 0.5, 1.0, 1.5,
                                          2.0,   3.0,  4.0,     6.0, 8.0};

} // namespace

TZoomable::TZoomable(QObject* parent) : QObject(parent) {}

void TZoomable::SetScale(double scale) {
    // A NaN would pass through std::clamp unchanged and never compare equal to FScale, so
    // non-finite input is dropped before clamping.
    if (!std::isfinite(scale))
        return;
    scale = std::clamp(scale, MinScale, MaxScale);
    // A request that clamps to the current value does nothing. For example, SetScale(20) at 800 %
    // sends no signal.
    if (scale == FScale)
        return;
    FScale = scale;
    ShowInComboBox();
    emit ScaleChanged(FScale);
}

void TZoomable::ZoomIn() {
    // The 1.0001 margin skips a step that FScale already equals up to rounding. A typed 70 % goes
    // up to 100 %. At 800 % no step is larger, so nothing happens.
    for (const double s : Steps)
        if (s > FScale * 1.0001) {
            SetScale(s);
            return;
        }
}

void TZoomable::ZoomOut() {
    // This mirrors ZoomIn from the top of the table: 150 % goes down to 100 %, and at 12.5 %
    // nothing happens.
    for (auto it = Steps.rbegin(); it != Steps.rend(); ++it)
        if (*it < FScale / 1.0001) {
            SetScale(*it);
            return;
        }
}

double TZoomable::FitScale(QSize image, QSize room) {
    // Empty sizes give 1.0 rather than dividing by zero. The result is not clamped: a 400x300
    // image in a 200x200 room gives min(0.5, 0.667) = 0.5.
    if (image.isEmpty() || room.isEmpty())
        return 1.0;
    return std::min(double(room.width()) / image.width(), double(room.height()) / image.height());
}

QPoint TZoomable::ImagePixel(QPointF w) const {
    const QPointF i = ToImage(w);
    // floor, not truncation, so a position at -0.5 maps to pixel -1 rather than 0.
    return QPoint(int(std::floor(i.x())), int(std::floor(i.y())));
}

QRect TZoomable::WidgetRect(const QRectF& r) const {
    const int l = int(std::floor(r.left() * FScale));
    const int t = int(std::floor(r.top() * FScale));
    const int rr = int(std::ceil(r.right() * FScale));
    const int b = int(std::ceil(r.bottom() * FScale));
    // QRect's right and bottom are inclusive, hence the -1; max keeps at least one pixel. Example:
    // image x 1..2 at scale 3 gives l=3 and rr=6, so widget pixels 3..5.
    return QRect(QPoint(l, t), QPoint(std::max(l, rr - 1), std::max(t, b - 1)));
}

QRect TZoomable::ImageRect(const QRect& w) const {
    const int l = int(std::floor(w.left() / FScale));
    const int t = int(std::floor(w.top() / FScale));
    // The +1 turns the inclusive edge into an exclusive one. Widget 0..9 at scale 4 gives
    // ceil(10/4)=3, so image pixels 0..2, with the partly shown pixel 2 included.
    const int r = int(std::ceil((w.right() + 1) / FScale));
    const int b = int(std::ceil((w.bottom() + 1) / FScale));
    return QRect(QPoint(l, t), QPoint(std::max(l, r - 1), std::max(t, b - 1)));
}

QSize TZoomable::WidgetSize(QSize image) const {
    if (image.isEmpty())
        return image;
    // A non-empty image never shrinks to nothing: 3 px at 12.5 % is 0.375, which lround makes 0
    // and max makes 1.
    return QSize(std::max(1, int(std::lround(image.width() * FScale))),
                 std::max(1, int(std::lround(image.height() * FScale))));
}

QString TZoomable::Text(double scale) {
    const double percent = scale * 100;
    // Near-whole percentages drop the decimals: 0.5 gives "50 %", 0.125 gives "12.5 %", and 1/3
    // gives "33.3 %".
    if (std::abs(percent - std::round(percent)) < 0.05)
        return QStringLiteral("%1 %").arg(int(std::lround(percent)));
    return QStringLiteral("%1 %").arg(percent, 0, 'f', 1);
}

double TZoomable::ParseText(const QString& text) {
    // Accepts digits with an optional point or comma decimal and an optional "%": "50", "12,5 %"
    // and "150." match, while "-5" and "1e2" do not.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+(?:[.,]\\d*)?)\\s*%?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double percent =
        QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // "0" and "0 %" match but give 0, the same as text that is no zoom.
    return ok && percent > 0 ? percent / 100 : 0;
}

void TZoomable::SetComboBox(QComboBox* box) {
    FComboBox = box;
    box->setEditable(true);
    // NoInsert keeps typed values out of the list, so the items stay exactly the steps.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const double s : Steps)
        box->addItem(Text(s), s);
    connect(box, &QComboBox::activated, this,
            [this](int index) { SetScale(FComboBox->itemData(index).toDouble()); });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const double s = ParseText(FComboBox->lineEdit()->text());
        if (s > 0)
            SetScale(s);
        // This also replaces an accepted but clamped value: "900" is shown as "800 %".
        ShowInComboBox(); // a bad value gives way to the zoom
    });
    ShowInComboBox();
}

void TZoomable::ShowInComboBox() {
    if (!FComboBox)
        return;
    const QSignalBlocker block(FComboBox);
    // findData compares doubles exactly, so a typed 70 % finds no item and gives -1. That clears
    // the selection, while the edit text still shows "70 %".
    const int i = FComboBox->findData(FScale);
    FComboBox->setCurrentIndex(i);
    FComboBox->setEditText(Text(FScale));
}
