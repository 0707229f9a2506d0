/*
 * Reads PNG form images and turns them into the RGB32 picture the window shows. ReadFormImage
 * checks the signature and header and refuses oversized images before any pixel is decoded,
 * raising Exception with a readable cause. FormPicture and FormPictureInto convert the decoded
 * image, laying transparency over white. FormPictureInto reuses an existing picture's memory and
 * converts greyscale scans by hand. AliasNameOf derives the form's catalogue name from its path.
 */
#include "core/editor/FormImage.h"

#include "core/support/Exception.h"
#include "core/support/TextFile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

[[noreturn]] void NoMemoryFor(QSize size) {
    throw Exception(QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
                        .arg(size.width())
                        .arg(size.height()));
}

} // namespace

QImage ReadFormImage(QIODevice& device, const FormImageSizeFn& onSize) {
    // peek leaves the device position alone, so the reader still starts at the first byte.
    const QByteArray head = device.peek(8);
    if (head.isEmpty())
        throw Exception(QStringLiteral("the file is empty"));
    if (head != PngSignature)
        throw Exception(QStringLiteral("the file is not a PNG image (it lacks the PNG signature)"));

    // Large scans (A3 at 600 DPI) exceed Qt's default 128 MB image limit.
    QImageReader::setAllocationLimit(FormImageLimitMB);
    QImageReader reader(&device, "png");
    // The format is fixed to PNG, so the reader cannot switch to a different decoder based on the
    // content.
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so an oversized image is refused before its pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw Exception(QStringLiteral("the PNG header is damaged or incomplete"));
    // Checked before decoding: the refusal must cost nothing.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (bytes > qint64(FormImageLimitMB) * 1024 * 1024)
        throw Exception(QStringLiteral("the image is %1 x %2 pixels, too large to open "
                                       "(more than %3 MB when decoded)")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(FormImageLimitMB));
    if (onSize)
        onSize(size);
    QImage image = reader.read();
    // A null image means decoding failed; the reader's errorString gives the cause.
    if (image.isNull())
        throw Exception(QStringLiteral("the image data is damaged or incomplete (%1)")
                            .arg(reader.errorString()));
    return image;
}

QImage ReadFormImageFile(const QString& path, const FormImageSizeFn& onSize) {
    QFile file(path);
    OpenForReading(file);
    return ReadFormImage(file, onSize);
}

QImage FormPicture(const QImage& image) {
    // An opaque image only changes format, while one with alpha is painted over white.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

void FormPictureInto(QImage& picture, const QImage& image) {
    // The picture is reused only when it has the same size, is RGB32 and its data is not shared
    // with another QImage; writing into shared data would make a copy anyway.
    if (picture.size() != image.size() || picture.format() != QImage::Format_RGB32 ||
        !picture.isDetached()) {
        if (image.format() != QImage::Format_Grayscale8) {
            picture = FormPicture(image);
            // A null result here means the new picture could not be allocated.
            if (picture.isNull())
                NoMemoryFor(image.size());
            return;
        }
        picture = QImage(); // the old memory goes before the new is taken
        picture = QImage(image.size(), QImage::Format_RGB32);
        if (picture.isNull())
            NoMemoryFor(image.size());
#ifdef __linux__
        // A fresh picture is tens of megabytes touched for the first time:
        // in 2 MB pages that costs a few faults instead of thousands.
        {
            const auto start = reinterpret_cast<quintptr>(picture.bits());
            const quintptr huge = 2u << 20;
            // The start is rounded up and the end rounded down to 2 MB boundaries, so only whole
            // huge pages inside the buffer are advised. A start of 0x1230000 gives a = 0x1400000.
            const quintptr a = (start + huge - 1) & ~(huge - 1);
            const quintptr e = (start + quintptr(picture.sizeInBytes())) & ~(huge - 1);
            // The advice is given only when at least one full 2 MB page fits inside the buffer.
            if (e > a)
                madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
        }
#endif
    }
    if (image.format() == QImage::Format_Grayscale8) {
        // The usual scan: grey expands to equal red, green and blue.
        const int w = image.width(), h = image.height();
        for (int y = 0; y < h; ++y) {
            const uchar* src = image.constScanLine(y);
            auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = 0xFF000000u | (0x010101u * src[x]);
        }
        return;
    }
    QPainter p(&picture);
    // With alpha, the old pixels are first covered with white and the image is blended over them.
    // Without alpha, Source mode writes the image straight over the old content.
    if (image.hasAlphaChannel()) {
        p.fillRect(picture.rect(), Qt::white);
    } else {
        p.setCompositionMode(QPainter::CompositionMode_Source);
    }
    p.drawImage(0, 0, image);
}

QString AliasNameOf(const QString& path) {
    // The last four characters are dropped, then everything up to the last "/". lastIndexOf
    // returns -1 when there is none, which keeps the whole stem: "/forms/DE/Tax.png" gives "Tax".
    // A path shorter than four characters gives an empty name.
    const QString stem = path.left(std::max<qsizetype>(0, path.size() - 4));
    return stem.mid(stem.lastIndexOf(u'/') + 1);
}
