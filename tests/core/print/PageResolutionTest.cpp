/*
 * Checks how the PNG resolution reader turns a pHYs chunk into DPI, and how the page-size text
 * reports both the result and its source. Each case builds a small PNG with PngWithPhys. A stored
 * value outside the plausible range, a missing chunk, a chunk with no unit, or a damaged file all
 * yield the default DPI instead. Each of those outcomes carries a Source saying why.
 */
#include "PrintTestSupport.h"

#include "core/print/PageResolution.h"

#include <gtest/gtest.h>

namespace {

// Its size and content don't matter, since only the pHYs chunk is read.
QImage SmallForm() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Dots per metre times 0.0254 gives DPI: 11811 gives 299.9994 and 1969 gives 50.0126. 1181 (about
// 30 DPI) falls below 50, and 100000 (2540 DPI) is above 2400, so both fall back to 150. Unit 0
// marks an aspect ratio only.
TEST(PageResolution, StoredOrTheStatedDefault) {
    const struct {
        const char* Name;
        qint64 Dpm;
        uchar Unit;
        ResolutionSource Source;
        double Dpi;
    } cases[] = {
        {"300 DPI stored", 11811, 1, ResolutionSource::Stored, 299.9994},
        {"600 DPI stored", 23622, 1, ResolutionSource::Stored, 599.9988},
        {"no pHYs (Qt would say 96)", -1, 1, ResolutionSource::NoneStored, 150},
        {"aspect ratio only", 11811, 0, ResolutionSource::NoneStored, 150},
        {"under 50 DPI", 1181, 1, ResolutionSource::Implausible, 150},
        {"exactly 50 DPI", 1969, 1, ResolutionSource::Stored, 50.0126},
        {"over 2400 DPI", 100000, 1, ResolutionSource::Implausible, 150},
        {"zero", 0, 1, ResolutionSource::Implausible, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const PageResolution r = ReadPngResolutionBytes(PngWithPhys(SmallForm(), c.Dpm, c.Unit));
        EXPECT_EQ(r.Source, c.Source);
        EXPECT_NEAR(r.DpiX, c.Dpi, 0.001);
        EXPECT_NEAR(r.DpiY, c.Dpi, 0.001);
    }
}

TEST(PageResolution, HostileFilesGiveTheDefault) {
    const QByteArray good = PngWithPhys(SmallForm(), 11811);
    QByteArray hugeLength = good;
    // IHDR claims 2 GB of data: the walk stops instead of seeking there.
    hugeLength[8] = '\x7f';
    // Offset 8 skips the signature and 25 skips the IHDR chunk, so byte 3 past that is the low
    // byte of the pHYs length. That byte becomes 10 instead of 9.
    QByteArray badPhysLength = good;
    badPhysLength[8 + 25 + 3] = 10;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", "GIF89a......"},
        {"signature only", good.left(8)},
        {"cut inside pHYs", good.left(8 + 25 + 12)},
        {"chunk longer than the file", hugeLength},
        {"pHYs of the wrong length", badPhysLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const PageResolution r = ReadPngResolutionBytes(c.Bytes);
        EXPECT_NE(r.Source, ResolutionSource::Stored);
        EXPECT_EQ(r.DpiX, DefaultFormDpi);
        EXPECT_EQ(r.DpiY, DefaultFormDpi);
    }
}

TEST(PageResolution, A4ScanIsA4AndTheTextSaysWhichResolution) {
    PageResolution r;
    r.DpiX = r.DpiY = 300;
    r.Source = ResolutionSource::Stored;
    // 2480 px / 300 DPI * 25.4 = 209.97 mm, which is A4's 210 within 0.1.
    const QSizeF mm = PhysicalSizeMm(QSize(2480, 3508), r);
    EXPECT_NEAR(mm.width(), 210.0, 0.1);
    EXPECT_NEAR(mm.height(), 297.0, 0.1);
    EXPECT_EQ(DescribePageSize(QSize(2480, 3508), r),
              QStringLiteral("210.0 x 297.0 mm at 300 DPI (stored in the image)"));
    // A default PageResolution describes at 150 DPI: 1500 / 150 * 25.4 = 254.0 mm and 300 / 150 *
    // 25.4 = 50.8 mm.
    r = {};
    EXPECT_EQ(DescribePageSize(QSize(1500, 300), r),
              QStringLiteral("254.0 x 50.8 mm at 150 DPI (the image stores no resolution)"));
    // An implausible source still names the stored value it rejected.
    r.Source = ResolutionSource::Implausible;
    r.StoredDpiX = r.StoredDpiY = 20;
    EXPECT_TRUE(DescribePageSize(QSize(1500, 300), r).contains(QStringLiteral("stores 20 DPI")));
}

} // namespace
