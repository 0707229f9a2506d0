#pragma once

// Forms drawn for the box finder's tests and benchmark: every box they print
// is known exactly, as its inner rectangle.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <cmath>

struct DrawnForm {
    QImage Image;
    QVector<QRect> Boxes; // inner rectangles, the white inside the lines
};

class FormDrawer {
public:
    // dpi scales a layout made for 300 DPI; ink is the lines' colour.
    FormDrawer(int dpi, QSize size300, QColor ink = Qt::black, QColor paper = Qt::white)
        : Dpi(dpi), Ink(ink) {
        Form.Image = QImage(Px(size300.width()), Px(size300.height()), QImage::Format_RGB32);
        Form.Image.fill(paper);
    }

    int Px(double v300) const { return int(std::lround(v300 * Dpi / 300.0)); }
    int Line(double v300) const { return std::max(1, Px(v300)); }

    // A plain box: outer rectangle and line thickness in 300-DPI pixels.
    void Box(int x, int y, int w, int h, double t, QColor fill = QColor()) {
        const int X = Px(x), Y = Px(y), W = Px(w), H = Px(h), T = Line(t);
        Frame(X, Y, W, H, T, fill);
        Form.Boxes.push_back(QRect(X + T, Y + T, W - 2 * T, H - 2 * T));
    }

    // A grid of cells sharing their lines: cols x rows cells of cw x ch.
    // A comb is one row of narrow cells.
    void Grid(int x, int y, int cols, int rows, int cw, int ch, double t, QColor tint = QColor()) {
        const int T = Line(t);
        QPainter p(&Form.Image);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int x0 = Px(x + c * cw), x1 = Px(x + (c + 1) * cw);
                const int y0 = Px(y + r * ch), y1 = Px(y + (r + 1) * ch);
                const QRect inner(x0 + T, y0 + T, x1 - x0 - T, y1 - y0 - T);
                if (tint.isValid() && (r + c) % 2 == 0)
                    p.fillRect(inner, tint);
                Form.Boxes.push_back(inner);
            }
        for (int c = 0; c <= cols; ++c)
            p.fillRect(Px(x + c * cw), Px(y), T, Px(y + rows * ch) - Px(y) + T, Ink);
        for (int r = 0; r <= rows; ++r)
            p.fillRect(Px(x), Px(y + r * ch), Px(x + cols * cw) - Px(x) + T, T, Ink);
    }

    // A box with rounded corners of radius r; the inner rectangle is that of
    // its straight sides.
    void RoundedBox(int x, int y, int w, int h, double t, double r) {
        const int X = Px(x), Y = Px(y), W = Px(w), H = Px(h), T = Line(t), R = Px(r);
        QPainterPath path;
        path.addRoundedRect(QRectF(X, Y, W, H), R, R);
        path.addRoundedRect(QRectF(X + T, Y + T, W - 2 * T, H - 2 * T), std::max(1, R - T),
                            std::max(1, R - T));
        path.setFillRule(Qt::OddEvenFill);
        QPainter p(&Form.Image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(path, Ink);
        Form.Boxes.push_back(QRect(X + T, Y + T, W - 2 * T, H - 2 * T));
    }

    void Text(int x, int y, int size300, const QString& text) {
        QPainter p(&Form.Image);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(std::max(6, Px(size300)));
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(Px(x), Px(y), text);
    }

    // Lines that close nothing: an underline, and a comb open at the top.
    void Underline(int x, int y, int w, double t) {
        QPainter p(&Form.Image);
        p.fillRect(Px(x), Px(y), Px(w), Line(t), Ink);
    }
    void OpenBox(int x, int y, int w, int h, double t) {
        const int X = Px(x), Y = Px(y), W = Px(w), H = Px(h), T = Line(t);
        QPainter p(&Form.Image);
        p.fillRect(X, Y + H - T, W, T, Ink);
        p.fillRect(X, Y, T, H, Ink);
        p.fillRect(X + W - T, Y, T, H, Ink);
    }

    // A box whose top line has a break of gap (300-DPI pixels).
    void BrokenBox(int x, int y, int w, int h, double t, int gap) {
        Box(x, y, w, h, t);
        QPainter p(&Form.Image);
        p.fillRect(Px(x + w / 3), Px(y), Px(gap), Line(t), Qt::white);
    }

    DrawnForm Form;

private:
    void Frame(int X, int Y, int W, int H, int T, QColor fill) {
        QPainter p(&Form.Image);
        if (fill.isValid())
            p.fillRect(X + T, Y + T, W - 2 * T, H - 2 * T, fill);
        p.fillRect(X, Y, W, T, Ink);
        p.fillRect(X, Y + H - T, W, T, Ink);
        p.fillRect(X, Y, T, H, Ink);
        p.fillRect(X + W - T, Y, T, H, Ink);
    }

    int Dpi;
    QColor Ink;
};

// A form with every kind of box, laid out for 300 DPI (about 4.7 x 5 inches)
// and drawn at dpi.
inline DrawnForm DrawMixedForm(int dpi, QColor ink = Qt::black, QColor paper = Qt::white) {
    FormDrawer d(dpi, QSize(1400, 1560), ink, paper);
    d.Text(60, 50, 40, QStringLiteral("Form 1040-K  Individual Return 2026"));
    // Plain boxes, lines of 1 to 8 pixels at 300 DPI.
    d.Text(60, 105, 24, QStringLiteral("Your first name and middle initial"));
    d.Box(60, 115, 600, 90, 1);
    d.Text(700, 105, 24, QStringLiteral("Last name"));
    d.Box(700, 115, 620, 90, 2);
    d.Box(60, 230, 400, 120, 4);
    d.Box(500, 230, 300, 120, 6);
    d.Box(840, 230, 480, 120, 8);
    // A box with text inside, the text clear of the lines.
    d.Box(60, 380, 1260, 150, 3);
    d.Text(90, 440, 30,
           QStringLiteral("Home address (number and street). If you have a P.O. box, see"));
    d.Text(90, 500, 36, QStringLiteral("1234 BOOMDODO ROAD 08/09 #0"));
    // A table with tinted cells.
    d.Grid(60, 560, 4, 3, 300, 70, 3, QColor(220, 232, 245));
    // Digit combs: social security number style.
    d.Text(60, 815, 24, QStringLiteral("Social security number"));
    d.Grid(60, 825, 9, 1, 50, 70, 2);
    d.Grid(600, 825, 11, 1, 60, 80, 3);
    // Check boxes.
    for (int i = 0; i < 5; ++i) {
        d.Box(60 + i * 250, 960, 40, 40, 3);
        d.Text(115 + i * 250, 992, 28, QStringLiteral("Single"));
    }
    // Rounded boxes.
    d.RoundedBox(60, 1040, 500, 140, 4, 24);
    d.RoundedBox(620, 1040, 300, 100, 2, 16);
    // Lines that close nothing.
    d.Text(60, 1260, 28, QStringLiteral("Signature"));
    d.Underline(60, 1270, 700, 3);
    d.OpenBox(820, 1200, 400, 80, 3);
    d.Text(60, 1350, 28, QStringLiteral("Date ______  Occupation ________"));
    // Boxes of a tinted page part: a shaded band holding white boxes.
    {
        QPainter p(&d.Form.Image);
        p.fillRect(d.Px(40), d.Px(1380), d.Px(1320), d.Px(160), QColor(235, 235, 225));
    }
    d.Box(60, 1400, 380, 110, 3, Qt::white);
    d.Box(480, 1400, 380, 110, 3, Qt::white);
    d.Box(900, 1400, 50, 50, 2, Qt::white);
    // An amount column: white cells ruled on three sides, closed on the
    // fourth by a tinted margin.
    {
        QPainter p(&d.Form.Image);
        p.fillRect(d.Px(1300), d.Px(1000), d.Px(100), d.Px(180), QColor(215, 250, 250));
    }
    d.Grid(1000, 1040, 1, 2, 300, 60, 3);
    {
        QPainter p(&d.Form.Image);
        p.fillRect(d.Px(1300), d.Px(1040), d.Line(3), d.Px(120) + d.Line(3), QColor(215, 250, 250));
        d.Form.Boxes[d.Form.Boxes.size() - 2].setRight(d.Px(1300) - 1);
        d.Form.Boxes[d.Form.Boxes.size() - 1].setRight(d.Px(1300) - 1);
    }
    return d.Form;
}

// The degradations of a scan.

inline QImage Rotated(const QImage& img, double degrees, QTransform* mapping) {
    const QTransform t = QTransform().rotate(degrees);
    QImage argb = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rotated = argb.transformed(t, Qt::SmoothTransformation);
    *mapping = QImage::trueMatrix(t, img.width(), img.height());
    QImage out(rotated.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, rotated);
    return out;
}

// A [1 2 1] blur in both directions.
inline QImage Blurred(const QImage& in) {
    QImage img = in.convertToFormat(QImage::Format_RGB32);
    QImage out = img.copy();
    const int w = img.width(), h = img.height();
    auto at = [&](const QImage& im, int x, int y) {
        return reinterpret_cast<const QRgb*>(
            im.constScanLine(std::clamp(y, 0, h - 1)))[std::clamp(x, 0, w - 1)];
    };
    for (int pass = 0; pass < 2; ++pass) {
        const QImage src = pass == 0 ? img : out.copy();
        for (int y = 0; y < h; ++y) {
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb a = pass == 0 ? at(src, x - 1, y) : at(src, x, y - 1);
                const QRgb b = at(src, x, y);
                const QRgb c = pass == 0 ? at(src, x + 1, y) : at(src, x, y + 1);
                o[x] = qRgb((qRed(a) + 2 * qRed(b) + qRed(c)) / 4,
                            (qGreen(a) + 2 * qGreen(b) + qGreen(c)) / 4,
                            (qBlue(a) + 2 * qBlue(b) + qBlue(c)) / 4);
            }
        }
    }
    return out;
}

// fraction of the pixels turned black and as many turned white.
inline QImage SaltAndPepper(const QImage& in, double fraction, quint32 seed) {
    QImage img = in.convertToFormat(QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    const qint64 n = qint64(double(img.width()) * img.height() * fraction);
    for (qint64 i = 0; i < 2 * n; ++i) {
        const int x = int(rng.bounded(img.width())), y = int(rng.bounded(img.height()));
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = i % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return img;
}

// Where a rotation moves an inner rectangle's sides, measured at their
// middles (what an upright estimate of a slightly turned box should give).
inline QRect MappedInner(const QRect& r, const QTransform& m) {
    const double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    const double left = m.map(QPointF(r.left(), cy)).x();
    const double right = m.map(QPointF(r.right() + 1, cy)).x() - 1;
    const double top = m.map(QPointF(cx, r.top())).y();
    const double bottom = m.map(QPointF(cx, r.bottom() + 1)).y() - 1;
    return QRect(QPoint(int(std::lround(left)), int(std::lround(top))),
                 QPoint(int(std::lround(right)), int(std::lround(bottom))));
}

// An A4 page at dpi filled with copies of the mixed form (those at the
// right edge cut off by it).
inline QImage DrawA4Page(int dpi) {
    const DrawnForm form = DrawMixedForm(dpi);
    QImage page(int(std::lround(8.27 * dpi)), int(std::lround(11.69 * dpi)), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    const int dx = form.Image.width(), dy = form.Image.height(), top = dpi / 3;
    for (int y = top; y < page.height(); y += dy)
        for (int x = 0; x < page.width(); x += dx)
            p.drawImage(x, y, form.Image);
    return page;
}
