// Any bytes as an image for the box finder: a small header picks the size
// and the pixel format, the rest fills the pixels (repeated to fill them).
// Every box found lies inside the image and has room inside it; the search
// near a point finds a box around that point or nothing; the entry fitted to
// a box draws its outline on the box's first white pixels or is a point.
#include "core/analysis/BoxFinder.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const QImage::Format Formats[] = {QImage::Format_Grayscale8,  QImage::Format_RGB32,
                                  QImage::Format_ARGB32,      QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_Indexed8,    QImage::Format_Mono,
                                  QImage::Format_Grayscale16, QImage::Format_RGB888};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_box_finder";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size < 6)
        return 0;
    // Sizes up to 1024 x 1024 but never over a quarter of a megapixel, so
    // that each input stays quick; tall and wide strips included.
    const int w = 1 + ((data[0] | data[1] << 8) & 1023);
    const int h = 1 + ((data[2] | data[3] << 8) & 1023);
    if (qint64(w) * h > 262'144)
        return 0;
    const QImage::Format format = Formats[data[4] % (sizeof Formats / sizeof Formats[0])];
    const uint8_t scale = data[5]; // pixels per input byte along a row: blocks make boxes likelier
    data += 6;
    size -= 6;
    QImage img(w, h, format);
    if (img.isNull())
        return 0;
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, 255 - i, i * 7);
        img.setColorTable(colours);
    } else if (format == QImage::Format_Mono) {
        img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    }
    const int block = 1 + scale % 16;
    size_t at = 0;
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        for (qsizetype i = 0; i < img.bytesPerLine(); ++i) {
            line[i] = size ? data[(at / size_t(block)) % size] : 0;
            ++at;
        }
    }
    const QVector<QRect> boxes = FindBoxes(img);
    for (const QRect& b : boxes) {
        if (b.isEmpty() || !img.rect().contains(b))
            std::abort();
        const FittedEntry e = EntryFittingBox(b, QSize(20, 10));
        if (e.IsBox && (e.W <= 10 || e.H <= 10 || e.X + e.W + 13 != b.right() + 1 ||
                        e.Y + e.H - 6 != b.bottom() + 1))
            std::abort();
    }
    const QPoint at2(w / 2, h / 2);
    const QRect around = FindBoxAround(img, at2);
    if (!around.isEmpty() && (!around.contains(at2) || !img.rect().contains(around)))
        std::abort();
    if (!InnermostBoxAt(boxes, at2).isEmpty() && !InnermostBoxAt(boxes, at2).contains(at2))
        std::abort();
    return 0;
}
