// Any bytes as a PDF file to import: refused with a message or opened, and
// then every page's size checked and the first pages drawn at a low
// resolution, never a crash. A locked document is tried with an empty and a
// wrong password. Pages are drawn only up to a few hundred thousand pixels to
// keep the fuzzer's time and memory small; the size check itself runs on
// every page. Seeds are small well-formed documents (make-pdf-seeds.py).
#include "core/pdf/PdfImport.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_pdf_import";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto doc = PdfDocument::OpenBytes(bytes);
        if (doc->IsLocked() && !doc->Unlock(QByteArray()) && !doc->Unlock("wrong"))
            return 0;
        const int pages = doc->PageCount();
        if (pages <= 0)
            std::abort(); // an opened document has pages
        // Page numbers beyond the document are refused, not read.
        try {
            doc->PageSizePoints(pages + 1);
            std::abort();
        } catch (const Exception&) {
        }
        for (int page = 1; page <= std::min(pages, 64); ++page) {
            const QSizeF points = doc->PageSizePoints(page);
            const int fits = LargestFittingResolution(points);
            if (fits != 0 && !FitsImageLimit(PdfPixelSize(points, fits)))
                std::abort();
            (void)TooLargeMessage(page, points, 600);
            if (page > 2)
                continue;
            const QSize small = PdfPixelSize(points, 9);
            if (!small.isValid() || qint64(small.width()) * small.height() > 250'000)
                continue;
            for (PdfColours colours : {PdfColours::Greyscale, PdfColours::Colour}) {
                const QImage image = doc->RenderPage(page, 9, colours);
                if (image.isNull())
                    std::abort(); // a drawn page is a whole image
                if (colours == PdfColours::Greyscale && image.format() != QImage::Format_Grayscale8)
                    std::abort();
            }
            (void)doc->RenderPreview(page, QSize(40, 50));
        }
    } catch (const Exception& e) {
        if (e.Message().isEmpty())
            std::abort(); // every refusal says why
    }
    return 0;
}
