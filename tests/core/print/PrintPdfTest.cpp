// The exported PDF, turned back into pixels and text by Poppler's command-line
// tools, must put each sample text where the layout's numbers say on paper.
#include "PrintTestSupport.h"

#include "core/editor/EntryDrawing.h"
#include "core/print/PrintPage.h"
#include "core/support/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double Dpi = 300;
constexpr double PxPerMm = Dpi / 25.4;
// The render may differ from the numbers by this much.
constexpr double ToleranceMm = 1.0;
// Qt writes the page box in whole points: half a point each way, plus the
// render's own rounding.
constexpr double PagePx = Dpi / 72 * 0.5 + 1;

// A 105 x 148 mm form at 300 DPI with green marks: a filled square at
// (1000, 1500) to (1099, 1599) and a frame round the page.
QImage DemoForm() {
    QImage image(1240, 1748, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(1000, 1500, 100, 100), QColor(0, 200, 0));
    p.fillRect(QRect(20, 20, 1200, 4), QColor(0, 200, 0));
    return image;
}

PrintPage DemoPage() {
    PrintPage page;
    page.Image = DemoForm();
    page.Resolution.DpiX = page.Resolution.DpiY = Dpi;
    page.Resolution.Source = ResolutionSource::Stored;
    page.FormFontSize = 24;
    page.Items = {
        {{QStringLiteral("NAME"), 150, 200}, QStringLiteral("HANNA MUSTER")},
        {{QStringLiteral("CITY"), 700, 520}, QStringLiteral("BONN AM RHEIN")},
        {{QStringLiteral("DATE"), 150, 1300}, QStringLiteral("XVII MMXXVI")},
        // Three lines' room; the text needs more, so its end is cut.
        {{QStringLiteral("NOTE"), 150, 800, true, 500, 120},
         QStringLiteral("KEEP THIS FORM SAFE AND BRING IT WITH YOU TO EVERY VISIT "
                        "TRAILINGWORDNEVERSEEN")},
    };
    return page;
}

QString Tool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " (Debian package poppler-utils) is needed";
    return path;
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF rendered at the form's own resolution, so that a pixel of the
// render is a pixel of the form.
QImage Render(const QString& pdf, const QTemporaryDir& dir) {
    const QString prefix = dir.filePath(QStringLiteral("render"));
    RunTool(Tool("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool TextInk(QRgb c) {
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}
bool GreenInk(QRgb c) {
    return qGreen(c) > 120 && qRed(c) < 90 && qBlue(c) < 90;
}

// Bounding box of the ink in part of the render.
QRect InkIn(const QImage& image, QRect part, bool (*ink)(QRgb)) {
    part &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x)
            if (ink(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void ExpectNear(double actualPx, double expectedPx, const char* what) {
    EXPECT_LE(std::abs(actualPx - expectedPx) / PxPerMm, ToleranceMm)
        << what << ": " << actualPx << " px, expected " << expectedPx << " px";
}

class PrintPdf : public ::testing::TestWithParam<std::tuple<bool, double, double>> {};

TEST_P(PrintPdf, EachTextInksWhereItsNumbersSayOnPaper) {
    const auto [dataOnly, offsetX, offsetY] = GetParam();
    PrintPage page = DemoPage();
    page.DataOnly = dataOnly;
    page.OffsetXMm = offsetX;
    page.OffsetYMm = offsetY;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    ASSERT_NO_THROW(WritePrintPdf(page, pdf));

    const QImage render = Render(pdf, dir);
    // The page is the form's size on paper, 105.0 x 148.0 mm, within the half
    // point to which Qt rounds a PDF's page box.
    ASSERT_NEAR(render.width(), page.Image.width(), PagePx);
    ASSERT_NEAR(render.height(), page.Image.height(), PagePx);

    const QPointF shift(offsetX * PxPerMm, offsetY * PxPerMm);
    const QFont font = KeyFont(page.FormFontSize);
    for (const PrintItem& item : page.Items) {
        SCOPED_TRACE(item.Entry.Key.toStdString());
        const QRectF where = EntryTextBounds(font, item.Entry, item.Text).translated(shift);
        // Look well round the text; the texts lie far enough apart.
        const QRect ink = InkIn(render, where.toAlignedRect().adjusted(-60, -60, 60, 60), &TextInk);
        ASSERT_FALSE(ink.isNull()) << "no ink";
        ExpectNear(ink.left(), item.Entry.X + shift.x(), "left");
        ExpectNear(ink.top(), item.Entry.Y + shift.y(), "top");
        if (item.Entry.IsBox) {
            // Wrapped inside the box and cut at its bottom edge.
            EXPECT_LE(ink.right(), item.Entry.X + item.Entry.W + shift.x());
            EXPECT_LE(ink.bottom(), item.Entry.Y + item.Entry.H + shift.y());
            EXPECT_GT(ink.height(), 2 * font.pixelSize()) << "more than one line";
        } else {
            ExpectNear(ink.bottom(), item.Entry.Y + font.pixelSize() + shift.y(), "bottom");
        }
    }

    // The form's square prints at its pixels, moved by the offset, or not at all.
    const QRect green = InkIn(render, QRect(900, 1400, 300, 300), &GreenInk);
    if (dataOnly) {
        EXPECT_TRUE(InkIn(render, render.rect(), &GreenInk).isNull());
    } else {
        ASSERT_FALSE(green.isNull());
        ExpectNear(green.left(), 1000 + shift.x(), "image left");
        ExpectNear(green.top(), 1500 + shift.y(), "image top");
        ExpectNear(green.right(), 1099 + shift.x(), "image right");
    }

    // The texts are text: found by pdftotext, the cut end of the box is not.
    const QString text = RunTool(Tool("pdftotext"), {pdf, QStringLiteral("-")});
    for (const PrintItem& item : page.Items)
        EXPECT_TRUE(text.contains(item.Text.section(u' ', 0, 1))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TRAILINGWORDNEVERSEEN")));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, PrintPdf,
                         ::testing::Values(std::make_tuple(true, 0.0, 0.0),
                                           std::make_tuple(false, 0.0, 0.0),
                                           std::make_tuple(true, 3.5, -2.2),
                                           std::make_tuple(false, -4.1, 6.3)));

TEST(PrintPdf, PageSizeIsTheFormsSizeOnPaper) {
    PrintPage page = DemoPage();
    page.Image = QImage(2480, 3508, QImage::Format_RGB32); // A4 at 300 DPI
    page.Image.fill(Qt::white);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a4.pdf"));
    WritePrintPdf(page, pdf);
    const QString info = RunTool(Tool("pdfinfo"), {pdf});
    // 210 x 297 mm are 595.28 x 841.89 points.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 595.28, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 841.89, 0.5);
}

TEST(PrintPdf, BadPlacementsPrintWhereTheNumbersSayWithoutACrash) {
    PrintPage page = DemoPage();
    page.Items = {
        {{QStringLiteral("LEFT"), -300, 400}, QStringLiteral("OFFLEFT")},
        {{QStringLiteral("FAR"), 2000000000, -2000000000}, QStringLiteral("FARAWAY")},
        {{QStringLiteral("TINY"), 300, 300, true, 5, 5}, QStringLiteral("TINYBOX")},
        {{QStringLiteral("NEG"), 300, 500, true, -80, -40}, QStringLiteral("NEGBOX")},
        {{QStringLiteral("EDGE"), 1180, 900}, QStringLiteral("OVERTHEEDGE")},
        {{QStringLiteral("NOMASTER"), 300, 1000}, QStringLiteral("NOMASTER")},
    };
    page.OutlineBoxes = true;
    const PageProblems problems = FindPageProblems(page);
    EXPECT_EQ(problems.OutsidePage, QStringList({QStringLiteral("LEFT at (-300, 400)"),
                                                 QStringLiteral("FAR at (2000000000, -2000000000)"),
                                                 QStringLiteral("EDGE at (1180, 900)")}));
    EXPECT_EQ(problems.TooSmall, QStringList({QStringLiteral("TINY at (300, 300)"),
                                              QStringLiteral("NEG at (300, 500)")}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bad.pdf"));
    ASSERT_NO_THROW(WritePrintPdf(page, pdf));
    const QImage render = Render(pdf, dir);
    // The key without a master line prints as itself where its numbers say.
    const QRect ink = InkIn(render, QRect(240, 940, 400, 120), &TextInk);
    ASSERT_FALSE(ink.isNull());
    ExpectNear(ink.left(), 300, "left");
    ExpectNear(ink.top(), 1000, "top");
    // The text running over the right edge starts where it should.
    const QRect edge = InkIn(render, QRect(1100, 840, 140, 120), &TextInk);
    ASSERT_FALSE(edge.isNull());
    ExpectNear(edge.left(), 1180, "edge left");
    const QString text = RunTool(Tool("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("NOMASTER")));
    EXPECT_FALSE(text.contains(QStringLiteral("TINYBOX")));
}

TEST(PrintPdf, UnwritablePathLeavesNothingBehind) {
    QTemporaryDir dir;
    // A folder that is a file: nobody, not even root, can write below it.
    const QString notAFolder = dir.filePath(QStringLiteral("plain.txt"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& pdf : {notAFolder + QStringLiteral("/form.pdf"),
                               dir.filePath(QStringLiteral("no/such/folder/form.pdf"))}) {
        SCOPED_TRACE(pdf.toStdString());
        try {
            WritePrintPdf(DemoPage(), pdf);
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("form.pdf"))) << e.what();
        }
    }
    // An existing PDF that cannot be replaced stays as it was, and no
    // half-written file lies beside it.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString old = locked + QStringLiteral("/form.pdf");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(locked).isWritable()) {
        EXPECT_THROW(WritePrintPdf(DemoPage(), old), Exception);
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("form.pdf")});
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plain.txt")});
}

} // namespace
