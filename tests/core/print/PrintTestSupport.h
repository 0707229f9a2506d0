#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

// PNG bytes of image, with its pHYs chunk replaced: none when dpm is
// negative, else dpm dots per metre in both directions with the given unit.
inline QByteArray PngWithPhys(const QImage& image, qint64 dpm, uchar unit = 1) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Take out every pHYs Qt wrote.
    QByteArray out = png.left(8);
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray chunk = png.mid(pos, 12 + length);
        if (chunk.mid(4, 4) != "pHYs")
            out += chunk;
        pos += 12 + length;
        // Ours goes right after the header.
        if (chunk.mid(4, 4) == "IHDR" && dpm >= 0) {
            uchar data[9];
            qToBigEndian<quint32>(quint32(dpm), data);
            qToBigEndian<quint32>(quint32(dpm), data + 4);
            data[8] = unit;
            uchar head[8];
            qToBigEndian<quint32>(9, head);
            memcpy(head + 4, "pHYs", 4);
            out += QByteArray(reinterpret_cast<const char*>(head), 8);
            out += QByteArray(reinterpret_cast<const char*>(data), 9);
            out += QByteArray(4, '\0'); // CRC: not checked by the reader
        }
    }
    return out;
}
