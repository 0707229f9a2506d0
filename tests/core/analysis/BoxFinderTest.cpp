// The box finder on forms drawn here, clean and degraded like scans, and on
// images that are no form at all.
#include "DrawnForms.h"

#include "core/analysis/BoxFinder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// All four edges must lie within tol; QRect's right and bottom are the last pixels inside.
bool Near(const QRect& a, const QRect& b, int tol) {
    return std::abs(a.left() - b.left()) <= tol && std::abs(a.top() - b.top()) <= tol &&
           std::abs(a.right() - b.right()) <= tol && std::abs(a.bottom() - b.bottom()) <= tol;
}

struct Score {
    int Found = 0;    // true boxes matched
    int Missed = 0;   // true boxes not matched
    int Spurious = 0; // found boxes matching no true box
    QStringList Misses, Extras;
};

QString Str(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Matches are not paired: one found box may count for several true boxes and the reverse, so Found
// + Missed always equals the number of true boxes.
Score Compare(const QVector<QRect>& truth, const QVector<QRect>& found, int tol) {
    Score s;
    for (const QRect& t : truth) {
        const bool hit = std::any_of(found.begin(), found.end(),
                                     [&](const QRect& f) { return Near(f, t, tol); });
        if (hit) {
            ++s.Found;
        } else {
            ++s.Missed;
            s.Misses << Str(t);
        }
    }
    for (const QRect& f : found)
        if (std::none_of(truth.begin(), truth.end(),
                         [&](const QRect& t) { return Near(f, t, tol); })) {
            ++s.Spurious;
            s.Extras << Str(f);
        }
    return s;
}

class CleanForm : public ::testing::TestWithParam<int> {};

TEST_P(CleanForm, EveryBoxFoundWithinAPixelAndNothingElse) {
    const DrawnForm form = DrawMixedForm(GetParam());
    // A tolerance of one pixel on every edge.
    const Score s = Compare(form.Boxes, FindBoxes(form.Image), 1);
    EXPECT_EQ(s.Missed, 0) << s.Misses.join(' ').toStdString();
    EXPECT_EQ(s.Spurious, 0) << s.Extras.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, CleanForm, ::testing::Values(150, 300, 600));

// Grey and coloured lines, tinted paper, a 72-DPI form.
TEST(BoxFinder, GreyAndColouredLinesOnWhiteOrTintedPaper) {
    // At 72 DPI a 3-pixel line becomes lround(0.72) = 1 pixel and a 2-pixel line lround(0.48) = 0,
    // raised by Line to 1.
    struct Case {
        int Dpi;
        QColor Ink, Paper;
    } cases[] = {{300, QColor(128, 128, 128), Qt::white},
                 {300, QColor(200, 30, 30), Qt::white},
                 {300, QColor(20, 60, 160), QColor(250, 245, 215)},
                 {300, Qt::black, QColor(225, 235, 225)},
                 {72, Qt::black, Qt::white}};
    for (const Case& c : cases) {
        FormDrawer d(c.Dpi, QSize(1400, 700), c.Ink, c.Paper);
        d.Box(60, 60, 600, 90, 3);
        d.Grid(60, 200, 6, 2, 150, 80, 3);
        d.Grid(60, 400, 9, 1, 50, 70, 2);
        d.Box(700, 60, 40, 40, 3);
        d.Box(800, 60, 50, 50, 3);
        d.RoundedBox(700, 400, 400, 120, 3, 20);
        const Score s = Compare(d.Form.Boxes, FindBoxes(d.Form.Image), 1);
        EXPECT_EQ(s.Missed, 0) << c.Dpi << " " << c.Ink.name().toStdString() << " "
                               << s.Misses.join(' ').toStdString();
        EXPECT_EQ(s.Spurious, 0) << s.Extras.join(' ').toStdString();
    }
}

// Breaks in a line up to 2 % of its side are closed; a wide opening is not.
TEST(BoxFinder, SmallGapsInLinesAreClosedWideOpeningsAreNot) {
    FormDrawer d(300, QSize(1400, 700));
    // The gap is measured against the line it breaks, the top one: 18 of 1000 here, 5 of 300
    // below.
    d.BrokenBox(60, 60, 1000, 150, 2, 18); // 1.8 % of its width
    d.BrokenBox(60, 260, 300, 200, 3, 5);  // 1.7 %
    d.BrokenBox(460, 260, 60, 60, 3, 1);   // one pixel out of a check box
    const QVector<QRect> closed = d.Form.Boxes;
    // A box with a wide opening is no box.
    d.Box(600, 260, 400, 200, 2);
    d.Form.Boxes.pop_back();
    {
        QPainter p(&d.Form.Image);
        // A 60-pixel opening in a 400-pixel top line, 15 % of it, kept white across the whole
        // 2-pixel thickness.
        p.fillRect(d.Px(700), d.Px(260), d.Px(60), d.Px(2), Qt::white);
    }
    // Only the closed boxes are the truth, so finding the opened box counts as spurious.
    const Score s = Compare(closed, FindBoxes(d.Form.Image), 1);
    EXPECT_EQ(s.Missed, 0) << s.Misses.join(' ').toStdString();
    EXPECT_EQ(s.Spurious, 0) << s.Extras.join(' ').toStdString();
}

// Scans: noise, blur, grey lines and a degree of skew, together.
TEST(BoxFinder, ScannedCopiesAreMostlyFoundWithinThreePixels) {
    struct Case {
        const char* Name;
        bool Grey, Blur, Noise;
        double Degrees;
    } cases[] = {{"noise", false, false, true, 0},          {"blur", false, true, false, 0},
                 {"grey", true, false, false, 0},           {"rotated", false, false, false, 1},
                 {"rotated back", false, false, false, -1}, {"all", true, true, true, 1}};
    for (const Case& c : cases) {
        const DrawnForm form = DrawMixedForm(300, c.Grey ? QColor(110, 110, 110) : Qt::black);
        QImage img = form.Image;
        QVector<QRect> truth = form.Boxes;
        // The true boxes go through the same rotation as the image, measured at their sides'
        // middles.
        if (c.Degrees != 0) {
            QTransform m;
            img = Rotated(img, c.Degrees, &m);
            for (QRect& r : truth)
                r = MappedInner(r, m);
        }
        if (c.Blur)
            img = Blurred(img);
        // Noise comes last, with a fixed seed: 0.5 % of the pixels turned black and as many white.
        if (c.Noise)
            img = SaltAndPepper(img, 0.005, 7);
        const QVector<QRect> found = FindBoxes(img);
        const Score s = Compare(truth, found, 3);
        // The mixed form holds 50 boxes, so at least 48 must be found (48 × 100 = 4800 ≥ 4750); at
        // most 2 % of the found boxes may be spurious.
        EXPECT_GE(s.Found * 100, truth.size() * 95)
            << c.Name << ": missed " << s.Misses.join(' ').toStdString();
        EXPECT_LE(s.Spurious * 100, found.size() * 2)
            << c.Name << ": spurious " << s.Extras.join(' ').toStdString();
    }
}

TEST(BoxFinder, ImagesThatAreNoFormFindNothingOrLittleAndEndSoon) {
    QImage blank(2000, 2800, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage black(2000, 2800, QImage::Format_RGB32);
    black.fill(Qt::black);
    QImage noise(1500, 1500, QImage::Format_RGB32);
    QRandomGenerator rng(3);
    // Each pixel is black or white at random from a fixed seed, so every run sees the same noise.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, rng.bounded(2) ? 0xFFFFFFFFu : 0xFF000000u);
    QImage greyNoise(1500, 1500, QImage::Format_Grayscale8);
    for (int y = 0; y < greyNoise.height(); ++y)
        for (int x = 0; x < greyNoise.width(); ++x)
            greyNoise.scanLine(y)[x] = uchar(rng.bounded(256));
    // Images of extreme shape, one pixel wide or tall.
    QImage wide(100000, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QImage tall(1, 100000, QImage::Format_Mono);
    tall.fill(0);
    struct Case {
        const char* Name;
        QImage Image;
        int MaxFound;
    } cases[] = {{"empty", QImage(), 0},        {"blank", blank, 0},
                 {"black", black, 0},           {"black and white noise", noise, 50},
                 {"grey noise", greyNoise, 50}, {"1 x 100000", tall, 0},
                 {"100000 x 1", wide, 0}};
    for (const Case& c : cases) {
        const QVector<QRect> found = FindBoxes(c.Image);
        EXPECT_LE(found.size(), c.MaxFound) << c.Name;
        // Besides the count, every box found must lie within the image.
        for (const QRect& r : found)
            EXPECT_TRUE(c.Image.rect().contains(r)) << c.Name;
    }
}

// Formats other than 32-bit: the same boxes whatever the pixels are stored as.
TEST(BoxFinder, SixteenBitPaletteAndAlphaFormatsFindTheSameBoxes) {
    FormDrawer d(300, QSize(800, 500));
    d.Box(40, 40, 300, 100, 3);
    d.Grid(40, 200, 5, 1, 60, 80, 2);
    d.Box(400, 40, 40, 40, 3);
    const QImage::Format formats[] = {
        QImage::Format_Grayscale16, QImage::Format_Indexed8,
        QImage::Format_Mono,        QImage::Format_RGBA64,
        QImage::Format_ARGB32,      QImage::Format_RGB888,
        QImage::Format_Grayscale8,  QImage::Format_ARGB32_Premultiplied};
    for (QImage::Format f : formats) {
        const QImage img = d.Form.Image.convertToFormat(f);
        // Tolerance 0: each format must give exactly the boxes of the 32-bit original.
        const Score s = Compare(d.Form.Boxes, FindBoxes(img), 0);
        EXPECT_EQ(s.Missed, 0) << int(f);
        EXPECT_EQ(s.Spurious, 0) << int(f);
    }
    // Transparent paper reads as white.
    QImage clear(600, 300, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    {
        QPainter p(&clear);
        p.fillRect(50, 50, 200, 4, Qt::black);
        p.fillRect(50, 150, 200, 4, Qt::black);
        p.fillRect(50, 50, 4, 104, Qt::black);
        p.fillRect(246, 50, 4, 104, Qt::black);
    }
    // Bars 4 pixels thick on each side leave x 54..245 and y 54..149 white: 192 by 96 from (54,
    // 54).
    EXPECT_EQ(FindBoxes(clear), QVector<QRect>{QRect(54, 54, 192, 96)});
}

TEST(BoxFinder, ACancelledSearchStopsAndFindsNothing) {
    const DrawnForm form = DrawMixedForm(300);
    std::atomic<int> polls{0};
    // The callback asks to stop from its fourth call on; the search must then give nothing, and
    // more than three polls show it was polled until it stopped.
    const QVector<QRect> found = FindBoxes(form.Image, [&] { return ++polls > 3; });
    EXPECT_TRUE(found.isEmpty());
    EXPECT_GT(polls.load(), 3);
}

TEST(BoxFinder, InnermostBoxAndTheSearchAroundAPoint) {
    FormDrawer d(300, QSize(1600, 1200));
    d.Box(100, 100, 1200, 900, 3); // a frame ...
    d.Box(200, 200, 400, 150, 3);  // ... holding a box
    d.Box(1400, 100, 150, 150, 3); // beside it
    const QRect frame = d.Form.Boxes[0], inside = d.Form.Boxes[1], beside = d.Form.Boxes[2];
    const QVector<QRect> all = FindBoxes(d.Form.Image);
    // Where boxes nest, the smaller one is the answer: inside's centre lies in both inside and
    // frame.
    EXPECT_EQ(InnermostBoxAt(all, inside.center()), inside);
    EXPECT_EQ(InnermostBoxAt(all, QPoint(800, 800)), frame);
    // The inner rectangle's corner belongs to the box; one pixel up and left is on its line,
    // inside the frame only.
    EXPECT_EQ(InnermostBoxAt(all, inside.topLeft()), inside);
    EXPECT_EQ(InnermostBoxAt(all, inside.topLeft() - QPoint(1, 1)), frame);
    EXPECT_TRUE(InnermostBoxAt(all, QPoint(5, 5)).isEmpty());
    EXPECT_TRUE(InnermostBoxAt({}, QPoint(5, 5)).isEmpty());
    // Searched near the point only, the same boxes; a large one too.
    EXPECT_EQ(FindBoxAround(d.Form.Image, inside.center()), inside);
    EXPECT_EQ(FindBoxAround(d.Form.Image, QPoint(800, 800)), frame);
    EXPECT_EQ(FindBoxAround(d.Form.Image, beside.topLeft() + QPoint(2, 3)), beside);
    EXPECT_TRUE(FindBoxAround(d.Form.Image, QPoint(5, 5)).isEmpty());
    // A point off the image and a null image both give an empty rectangle.
    EXPECT_TRUE(FindBoxAround(d.Form.Image, QPoint(-5, 5)).isEmpty());
    EXPECT_TRUE(FindBoxAround(QImage(), QPoint(0, 0)).isEmpty());
}

TEST(BoxFinder, TheFittingEntryDrawsItsOutlineOnTheFirstWhitePixels) {
    // Inner rectangle of white pixels (100..399, 50..129): the outline's
    // corners (X, Y) and (X + W + 13, Y + H - 6), second exclusive, must be
    // (100, 50) and (400, 130).
    const FittedEntry box =
        EntryFittingBox(QRect(QPoint(100, 50), QPoint(399, 129)), QSize(30, 12));
    EXPECT_TRUE(box.IsBox);
    EXPECT_EQ(box.X, 100);
    EXPECT_EQ(box.Y, 50);
    // From these checks W = 400 - 100 - 13 = 287 and H = 130 - 50 + 6 = 86, that is W is the inner
    // width less 13 and H the inner height plus 6.
    EXPECT_EQ(box.X + box.W + 13, 400);
    EXPECT_EQ(box.Y + box.H - 6, 130);
    // The box test at its edge: W = 11 passes, W = 10 does not; H likewise.
    struct Case {
        QRect Inner;
        bool IsBox;
    } cases[] = {{QRect(0, 0, 24, 40), true},
                 {QRect(0, 0, 23, 40), false},
                 {QRect(0, 0, 40, 5), true},
                 {QRect(0, 0, 40, 4), false},
                 {QRect(10, 10, 8, 8), false}};
    for (const Case& c : cases) {
        const FittedEntry e = EntryFittingBox(c.Inner, QSize(20, 10));
        EXPECT_EQ(e.IsBox, c.IsBox) << Str(c.Inner).toStdString();
        if (e.IsBox) {
            EXPECT_TRUE(e.W > 10 && e.H > 10);
        }
    }
    // A check box gets its key's text centred.
    const FittedEntry point = EntryFittingBox(QRect(200, 300, 22, 22), QSize(10, 14));
    EXPECT_FALSE(point.IsBox);
    // Centred in the 22 by 22 check box: X = 200 + (22 - 10) / 2 = 206 and Y = 300 + (22 - 14) / 2
    // = 304.
    EXPECT_EQ(point.X, 206);
    EXPECT_EQ(point.Y, 304);
}

} // namespace
