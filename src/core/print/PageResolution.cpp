/*
 * Finds the resolution a PNG stores by checking its signature and then walking chunk headers,
 * seeking over each chunk's data and CRC, until it meets pHYs or the image data. A pHYs in metres
 * becomes dots per inch, used only when both axes fall within the plausible range; otherwise the
 * result keeps the default DPI, with a source telling why. The file and byte entry points both
 * wrap the device walker, and the size and description functions turn a resolution into
 * millimetres and the preview's sentence.
 */
#include "core/print/PageResolution.h"

#include "core/localisation/Translate.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

constexpr char PngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// A real PNG has a handful of chunks before its image data; a file with
// thousands is hostile and is not walked further.
constexpr int MaxChunksWalked = 4096;

// A short read, at the end of the device or on error, counts as failure, so a truncated header
// stops the walk.
bool ReadExact(QIODevice& device, char* data, qint64 size) {
    return device.read(data, size) == size;
}

PageResolution FromPhys(quint32 ppmX, quint32 ppmY) {
    PageResolution r;
    // Dots per metre times 0.0254 gives dots per inch: 11811 ppm gives about 300.0 DPI.
    r.StoredDpiX = ppmX * 0.0254;
    r.StoredDpiY = ppmY * 0.0254;
    auto plausible = [](double dpi) { return dpi >= MinPlausibleDpi && dpi <= MaxPlausibleDpi; };
    if (plausible(r.StoredDpiX) && plausible(r.StoredDpiY)) {
        r.DpiX = r.StoredDpiX;
        r.DpiY = r.StoredDpiY;
        r.Source = ResolutionSource::Stored;
    } else {
        // DpiX and DpiY keep DefaultFormDpi, while the stored values remain for the message.
        r.Source = ResolutionSource::Implausible;
    }
    return r;
}

} // namespace

PageResolution ReadPngResolution(QIODevice& device) {
    PageResolution none;
    char signature[8];
    if (!ReadExact(device, signature, 8) || memcmp(signature, PngSignature, 8) != 0) {
        none.Source = ResolutionSource::Unreadable;
        return none;
    }
    for (int i = 0; i < MaxChunksWalked; ++i) {
        uchar head[8];
        if (!ReadExact(device, reinterpret_cast<char*>(head), 8))
            break;
        // Each chunk header is a big-endian length followed by a four-byte type; a length above
        // 2^31-1 is not valid PNG and ends the walk.
        const quint32 length = qFromBigEndian<quint32>(head);
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        // The pHYs chunk must come before the image data.
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffffu)
            break;
        if (type == "pHYs") {
            if (length != 9)
                break;
            uchar data[9];
            if (!ReadExact(device, reinterpret_cast<char*>(data), 9))
                break;
            if (data[8] != 1) // unit unknown: only an aspect ratio
                return none;
            return FromPhys(qFromBigEndian<quint32>(data), qFromBigEndian<quint32>(data + 4));
        }
        // Skips the chunk's data and its four-byte CRC; a sequential device cannot seek, and a
        // target past the end means a truncated file, so both stop with no resolution.
        const qint64 next = device.pos() + qint64(length) + 4; // data and CRC
        if (device.isSequential() || next > device.size() || !device.seek(next))
            break;
    }
    return none;
}

PageResolution ReadPngResolutionFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PageResolution r;
        r.Source = ResolutionSource::Unreadable;
        return r;
    }
    return ReadPngResolution(file);
}

PageResolution ReadPngResolutionBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadPngResolution(buffer);
}

QSizeF PhysicalSizeMm(QSize pixels, const PageResolution& r) {
    // Pixels times 25.4 over DPI: 2480 pixels at 300 DPI give 209.97 mm.
    return QSizeF(pixels.width() * 25.4 / r.DpiX, pixels.height() * 25.4 / r.DpiY);
}

QString DescribePageSize(QSize pixels, const PageResolution& r) {
    const QSizeF mm = PhysicalSizeMm(pixels, r);
    const QString size =
        QStringLiteral("%1 x %2 mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
    auto dpi = [](double x, double y) {
        if (qRound(x) == qRound(y))
            return QString::number(qRound(x));
        return QStringLiteral("%1 x %2").arg(qRound(x)).arg(qRound(y));
    };
    switch (r.Source) {
    case ResolutionSource::Stored:
        return _("%1 at %2 DPI (stored in the image)").arg(size, dpi(r.DpiX, r.DpiY));
    case ResolutionSource::Implausible:
        return _("%1 at %2 DPI (the image stores %3 DPI, which no scanner makes)")
            .arg(size, dpi(r.DpiX, r.DpiY), dpi(r.StoredDpiX, r.StoredDpiY));
    case ResolutionSource::NoneStored:
    case ResolutionSource::Unreadable:
        break;
    }
    return _("%1 at %2 DPI (the image stores no resolution)").arg(size, dpi(r.DpiX, r.DpiY));
}
