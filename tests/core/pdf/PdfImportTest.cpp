// Making form images from PDF pages: sizes, stored resolution, where drawn
// things land, names, and every kind of bad document.
#include "core/pdf/PdfImport.h"
#include "core/editor/FormImage.h"
#include "core/pdf/PdfFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Dots per metre times 0.0254 metres per inch gives dots per inch, rounded: 11811 dots per metre
// comes to 299.999, which is 300.
int StoredDpi(const QImage& image) {
    return qRound(image.dotsPerMeterX() * 0.0254);
}

// A pixel counts as dark when its grey value is below 128, the middle of 0 to 255, so half-covered
// anti-aliased edge pixels can fall either side.
bool Dark(const QImage& img, int x, int y) {
    return qGray(img.pixel(x, y)) < 128;
}

// The first dark pixel along a row from the left, and down a column from the
// top; -1 when there is none.
int FirstDarkInRow(const QImage& img, int y) {
    for (int x = 0; x < img.width(); ++x)
        if (Dark(img, x, y))
            return x;
    return -1;
}
int LastDarkInRow(const QImage& img, int y) {
    // Scans from the right edge inward, so the result is the index of the last dark pixel, one
    // less than the box's right edge.
    for (int x = img.width() - 1; x >= 0; --x)
        if (Dark(img, x, y))
            return x;
    return -1;
}
int FirstDarkInColumn(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
        if (Dark(img, x, y))
            return y;
    return -1;
}

// A document of the given objects (numbered from 1, the first the catalogue)
// with a correct cross-reference table: nothing for a reader to mend.
QByteArray WellFormedPdf(const std::vector<QByteArray>& objects) {
    // The header is 9 bytes, so the first object starts at offset 9.
    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is appended, because a cross-reference entry must
        // point at the byte where "N 0 obj" begins.
        offsets.push_back(out.size());
        out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out +=
        "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(qlonglong(o)).rightJustified(10, '0') + " 00000 n \n";
    // The trailer's Size matches the table's count, Root names object 1 as the catalogue, and
    // startxref holds the byte offset of the "xref" keyword.
    out += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return out;
}

QStringList FilesIn(const QString& folder) {
    // Hidden files are listed too, so a leftover temporary file starting with a dot would still
    // fail the comparisons; the list comes back in name order, which the expected lists follow.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class PdfImportTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, removed with the fixture.
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.path() + u'/' + name; }
    QString WritePdf(const QString& name, const QByteArray& bytes) const {
        // A failed write is recorded but the path is still returned, so the test goes on and the
        // open then fails visibly.
        EXPECT_TRUE(WriteBytes(Path(name), bytes));
        return Path(name);
    }
};

// Letter is 612 x 792 points: 612 / 72 x 300 = 2550 and 792 / 72 x 300 = 3300.
TEST_F(PdfImportTest, LetterPageAt300DpiIs2550By3300AndSays300Dpi) {
    const auto doc = PdfDocument::OpenFile(
        WritePdf(QStringLiteral("letter.pdf"), MakePdf(LetterPoints, 1, PaintTestPage)));
    ASSERT_EQ(doc->PageCount(), 1);
    EXPECT_EQ(PdfPixelSize(doc->PageSizePoints(1), 300), QSize(2550, 3300));
    // The empty braces give no cancel check.
    const auto written = ImportPdfPages(*doc, {{1, Path(QStringLiteral("letter.png"))}}, 300,
                                        PdfColours::Greyscale, {});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Size, QSize(2550, 3300));

    // Read back as the designer reads a form image.
    const QImage png = ReadFormImageFile(Path(QStringLiteral("letter.png")));
    EXPECT_EQ(png.size(), QSize(2550, 3300));
    EXPECT_EQ(StoredDpi(png), 300);
    // Both axes are checked because StoredDpi reads only the horizontal value.
    EXPECT_EQ(qRound(png.dotsPerMeterY() * 0.0254), 300);
    EXPECT_EQ(png.format(), QImage::Format_Grayscale8);
    // Only the image is left in the folder: no temporary file.
    EXPECT_EQ(FilesIn(Dir.path()),
              QStringList({QStringLiteral("letter.pdf"), QStringLiteral("letter.png")}));
}

// The box's edges in pixels at each resolution, within one pixel of where
// the document puts them; a page of a given physical size has its size.
TEST_F(PdfImportTest, BoxLandsWithinOnePixelAtEveryResolution) {
    // A5, in points: 148 x 210 mm. The writer keeps the page size to whole
    // points, so the image is within a point of the paper.
    const QSizeF a5(148 / 25.4 * 72, 210 / 25.4 * 72);
    const auto doc = PdfDocument::OpenBytes(MakePdf(a5, 1, PaintTestPage));
    EXPECT_NEAR(doc->PageSizePoints(1).width(), a5.width(), 1.0);
    EXPECT_NEAR(doc->PageSizePoints(1).height(), a5.height(), 1.0);
    for (int dpi : PdfResolutions) {
        SCOPED_TRACE(dpi);
        const QImage img = doc->RenderPage(1, dpi, PdfColours::Greyscale);
        EXPECT_EQ(img.size(), PdfPixelSize(doc->PageSizePoints(1), dpi));
        // The page size is kept to whole points, an error of up to one point, which is dpi / 72
        // pixels, plus one for pixel rounding; at 300 DPI, 148 mm is 1748.03 pixels with a
        // tolerance of about 5.2.
        EXPECT_NEAR(img.width(), 148 / 25.4 * dpi, dpi / 72.0 + 1);
        EXPECT_NEAR(img.height(), 210 / 25.4 * dpi, dpi / 72.0 + 1);
        EXPECT_EQ(StoredDpi(img), dpi);
        const double scale = dpi / 72.0;
        // The box's centre is at (216, 108) points; at 300 DPI the row scanned is 450 and the
        // column 900.
        const int midY = int((TestBox.center().y()) * scale);
        const int midX = int((TestBox.center().x()) * scale);
        // Left edge: 144 points at 300 DPI is pixel 600.
        EXPECT_NEAR(FirstDarkInRow(img, midY), TestBox.left() * scale, 1.0);
        // The right edge at 288 points is 1200 at 300 DPI; the last dark pixel is 1199, hence the
        // + 1.
        EXPECT_NEAR(LastDarkInRow(img, midY) + 1, TestBox.right() * scale, 1.0);
        EXPECT_NEAR(FirstDarkInColumn(img, midX), TestBox.top() * scale, 1.0);
        // The text is drawn (anti-aliased: some grey between black and white).
        const QImage text =
            img.copy(QRectF(36 * scale, 280 * scale, 200 * scale, 30 * scale).toRect());
        bool dark = false, grey = false;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x) {
                const int g = qGray(text.pixel(x, y));
                dark |= g < 80;
                // A value of exactly 80 counts as neither dark nor grey.
                grey |= g > 80 && g < 200;
            }
        EXPECT_TRUE(dark);
        EXPECT_TRUE(grey);
    }
}

TEST_F(PdfImportTest, ColourKeepsColoursAndGreyscaleIsEightBitGrey) {
    const auto doc = PdfDocument::OpenBytes(MakePdf(LetterPoints, 1, PaintTestPage));
    // The red box spans (36, 200) to (108, 236) points, centre (72, 218); at 150 DPI that is pixel
    // (150, 454).
    const QPoint red(int(72 * 150 / 72.0), int(218 * 150 / 72.0));
    const QImage colour = doc->RenderPage(1, 150, PdfColours::Colour);
    EXPECT_EQ(qRed(colour.pixel(red)), 255);
    EXPECT_LT(qGreen(colour.pixel(red)), 30);
    const QImage grey = doc->RenderPage(1, 150, PdfColours::Greyscale);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_GT(qGray(grey.pixel(red)), 40); // red is a mid grey, not black
    // Pure red has to become neither black nor white; the range 40 to 160 leaves room for how the
    // renderer maps colour to grey.
    EXPECT_LT(qGray(grey.pixel(red)), 160);
    // (5, 5) lies outside every shape drawn on the page.
    EXPECT_EQ(qGray(grey.pixel(5, 5)), 255); // white paper
}

TEST_F(PdfImportTest, EveryPageWritesItsNumberedImage) {
    const QString pdf =
        WritePdf(QStringLiteral("Tax Form.pdf"), MakePdf(LetterPoints, 3, PaintTestPage));
    const auto doc = PdfDocument::OpenFile(pdf);
    ASSERT_EQ(doc->PageCount(), 3);
    std::vector<PdfPageJob> jobs;
    for (int p = 1; p <= 3; ++p)
        jobs.push_back({p, Path(PdfImageName(pdf, p, 3) + QStringLiteral(".png"))});
    std::vector<std::pair<int, int>> steps;
    const auto written =
        ImportPdfPages(*doc, jobs, 150, PdfColours::Greyscale, {},
                       [&](int done, int total) { steps.emplace_back(done, total); });
    ASSERT_EQ(written.size(), 3u);
    for (int p = 1; p <= 3; ++p) {
        const QString name = QStringLiteral("Tax Form-p%1.png").arg(p);
        EXPECT_EQ(QFileInfo(written[p - 1].Path).fileName(), name);
        EXPECT_EQ(written[p - 1].Page, p);
        // Letter at 150 DPI: 612 / 72 x 150 = 1275, 792 / 72 x 150 = 1650.
        EXPECT_EQ(ReadFormImageFile(Path(name)).size(), QSize(1275, 1650));
    }
    ASSERT_FALSE(steps.empty());
    // For three pages the reported total is 6, starting at 0 and ending at the total.
    EXPECT_EQ(steps.front(), std::make_pair(0, 6));
    EXPECT_EQ(steps.back(), std::make_pair(6, 6));
}

TEST(PdfImageNames, DefaultNamesAndTypedNames) {
    // A one-page document gets no page suffix; with more pages, "-p" and the number are added.
    EXPECT_EQ(PdfImageName(QStringLiteral("/f/fw4.pdf"), 1, 1), QStringLiteral("fw4"));
    EXPECT_EQ(PdfImageName(QStringLiteral("/f/f1040.pdf"), 2, 2), QStringLiteral("f1040-p2"));
    // Only the last extension is dropped, whatever its case.
    EXPECT_EQ(PdfImageName(QStringLiteral("/f/my.form.PDF"), 10, 12),
              QStringLiteral("my.form-p10"));

    // Each typed name with the name expected back; an empty result means the typed name is
    // refused.
    const struct {
        const char* Typed;
        const char* Used;
    } cases[] = {
        {"fw4", "fw4"},
        {"  fw4  ", "fw4"},
        {"fw4.png", "fw4"},
        {"fw4.PNG", "fw4"},
        {"Form 2024 (draft)", "Form 2024 (draft)"},
        {"", ""},
        {"   ", ""},
        {".png", ""},
        {"..", ""},
        {".", ""},
        {"../fw4", ""},
        {"sub/fw4", ""},
        {"/tmp/fw4", ""},
        {"a\\b", ""},
        {"a\tb", ""},
        {"[fw4]", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanImageName(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Used)) << c.Typed;
}

TEST(PdfImageLimit, TooLargeProposesTheLargestResolutionThatFits) {
    EXPECT_EQ(LargestFittingResolution(LetterPoints), 600);
    // 40 x 40 inches: 24000 pixels a side at 600 DPI is over the limit,
    // 12000 at 300 is not.
    const QSizeF huge(40 * 72, 40 * 72);
    // 40 inches is 2880 points, so 600 DPI gives 24000 pixels a side and 300 DPI gives 12000.
    EXPECT_FALSE(FitsImageLimit(PdfPixelSize(huge, 600)));
    EXPECT_TRUE(FitsImageLimit(PdfPixelSize(huge, 300)));
    EXPECT_EQ(LargestFittingResolution(huge), 300);
    // 0 means no resolution fits; 200 inches a side fails at every resolution tried.
    EXPECT_EQ(LargestFittingResolution(QSizeF(200 * 72, 200 * 72)), 0);
    EXPECT_EQ(LargestFittingResolution(QSizeF(0, 0)), 0);
    // An enormous width must yield 0.
    EXPECT_EQ(LargestFittingResolution(QSizeF(1e300, 1)), 0);

    // No painter is given, so the page is blank.
    const auto doc = PdfDocument::OpenBytes(MakePdf(huge, 1));
    try {
        // Drawing over the limit throws instead of drawing, and the message gives the pixel size
        // and the fitting resolution.
        doc->RenderPage(1, 600, PdfColours::Greyscale);
        FAIL() << "a page over the limit was drawn";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("24000 x 24000 pixels at 600 DPI")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("largest resolution at which it fits is "
                                                        "300 DPI")))
            << e.Message().toStdString();
    }
}

// Each bad document is refused with a message saying what is wrong.
TEST_F(PdfImportTest, BadDocumentsAreRefusedWithAClearMessage) {
    const QByteArray good = MakePdf(LetterPoints, 2, PaintTestPage);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        // A real PNG image, so the "not a PDF" case gets well-formed bytes of another kind.
        QImage(4, 4, QImage::Format_RGB32).save(&b, "png");
    }
    QByteArray damaged = good;
    // The document's middle overwritten: objects, streams and the page tree.
    for (qsizetype i = 200; i < damaged.size() - 200; ++i)
        damaged[i] = char('A' + i % 26);
    // A correct page tree whose Kids list is empty and Count 0, so only the missing pages are
    // wrong.
    const QByteArray noPages = WellFormedPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    } cases[] = {
        {"empty.pdf", QByteArray(), "empty"},
        {"picture.pdf", png, "not a PDF document"},
        {"text.pdf", QByteArray("Dear taxpayer,\nthis is not a form.\n"), "not a PDF document"},
        {"truncated.pdf", good.left(good.size() / 2), "incomplete"},
        {"damaged.pdf", damaged, "damaged"},
        {"nopages.pdf", noPages, "no pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case is tried both from a file on disk and from bytes in memory.
        for (bool fromFile : {true, false}) {
            try {
                if (fromFile)
                    PdfDocument::OpenFile(WritePdf(QString::fromLatin1(c.Name), c.Bytes));
                else
                    PdfDocument::OpenBytes(c.Bytes);
                // ADD_FAILURE rather than FAIL, so the loop goes on with the remaining cases.
                ADD_FAILURE() << "opened";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Says)))
                    << e.Message().toStdString();
            }
        }
    }
    try {
        PdfDocument::OpenFile(Path(QStringLiteral("missing.pdf")));
        ADD_FAILURE() << "opened a missing file";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("does not exist")));
    }
}

TEST_F(PdfImportTest, EncryptedDocumentOpensOnlyWithItsPassword) {
    QString why;
    // Needs the qpdf program; without it the test is skipped with the reason.
    const QByteArray locked = EncryptWithQpdf(MakePdf(LetterPoints, 2, PaintTestPage), Dir.path(),
                                              QStringLiteral("s3cret"), &why);
    if (locked.isEmpty())
        GTEST_SKIP() << "No encrypted document to test with: " << why.toStdString();
    const auto doc = PdfDocument::OpenBytes(locked);
    EXPECT_TRUE(doc->IsLocked());
    // A locked document reports no pages until it is unlocked.
    EXPECT_EQ(doc->PageCount(), 0);
    EXPECT_FALSE(doc->Unlock("wrong"));
    // A wrong password leaves the document locked.
    EXPECT_TRUE(doc->IsLocked());
    EXPECT_TRUE(doc->Unlock("s3cret"));
    EXPECT_EQ(doc->PageCount(), 2);
    const QImage img = doc->RenderPage(1, 150, PdfColours::Greyscale);
    // Row 225 at 150 DPI is 108 points, the middle of the box, whose left edge at 144 points is
    // pixel 300.
    EXPECT_NEAR(FirstDarkInRow(img, 225), 300, 1.0);
}

// Cancelled: nothing is written, an existing image stays as it was.
TEST_F(PdfImportTest, CancelWritesNothing) {
    const auto doc = PdfDocument::OpenBytes(MakePdf(LetterPoints, 3, PaintTestPage));
    const QString existing = Path(QStringLiteral("form-p2.png"));
    // A file already in the folder, to show that cancelling does not overwrite it.
    ASSERT_TRUE(WriteBytes(existing, "old"));
    // The progress callback stores the steps done and the cancel check fires once that reaches
    // stopAfter; with a total of 6 for three pages, every value here cancels before the end.
    for (int stopAfter : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(stopAfter);
        int steps = 0;
        std::vector<PdfPageJob> jobs;
        for (int p = 1; p <= 3; ++p)
            jobs.push_back({p, Path(QStringLiteral("form-p%1.png").arg(p))});
        EXPECT_THROW(ImportPdfPages(
                         *doc, jobs, 150, PdfColours::Greyscale, [&] { return steps >= stopAfter; },
                         [&](int done, int) { steps = done; }),
                     PdfCancelled);
        // Pages finished before the cancel must not be left behind either.
        EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("form-p2.png")});
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
}

// A cancel asked while Poppler draws stops the drawing itself.
TEST_F(PdfImportTest, CancelDuringDrawingStopsIt) {
    const auto doc = PdfDocument::OpenBytes(MakePdf(LetterPoints, 1, PaintTestPage));
    int asked = 0;
    // The check answers no on its first call and yes from then on, so the cancel comes only after
    // a later call.
    EXPECT_THROW(doc->RenderPage(1, 300, PdfColours::Greyscale, [&] { return ++asked > 1; }),
                 PdfCancelled);
    // More than one call shows the check was asked again once the first had answered no.
    EXPECT_GT(asked, 1);
}

// A folder that cannot be written: the write's message, no file left, not
// even of the pages that went well.
TEST_F(PdfImportTest, UnwritableFolderLeavesNothing) {
    const auto doc = PdfDocument::OpenBytes(MakePdf(LetterPoints, 2, PaintTestPage));
    // A plain file used as a folder name makes page 2's path impossible to write, while page 1's
    // is fine.
    ASSERT_TRUE(WriteBytes(Path(QStringLiteral("plain-file")), "x"));
    const std::vector<PdfPageJob> jobs = {
        {1, Path(QStringLiteral("good-p1.png"))},
        {2, Path(QStringLiteral("plain-file/good-p2.png"))},
    };
    try {
        ImportPdfPages(*doc, jobs, 150, PdfColours::Greyscale, {});
        FAIL() << "wrote into a file as if it were a folder";
    } catch (const PdfWriteFailed& e) {
        // The message names the path that could not be written.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("plain-file/good-p2.png")))
            << e.Message().toStdString();
    }
    // Page 1's image, though it could be written, is not left in the folder.
    EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("plain-file")});
    // Writing one image into a folder that does not exist throws the same kind of error.
    EXPECT_THROW(WritePdfImage(QImage(10, 10, QImage::Format_Grayscale8), 300,
                               Path(QStringLiteral("no-such-folder/x.png"))),
                 PdfWriteFailed);
}

} // namespace
