// Importing one US Letter page at 300 DPI (open, render, write the PNG with
// its resolution through QSaveFile), against the bare work: Poppler's own
// rendering of the page with the same hints plus writing the PNG once with
// Qt at the same (default) compression. Greyscale, the default, and Colour;
// the greyscale baseline includes Qt's conversion of the rendered page to
// grey, since the written PNG must be the same. And the memory the import
// takes at its peak against the decoded page (4 bytes a pixel, as Poppler
// draws it).
#include "BenchRatios.h"

#include "core/pdf/PdfImport.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int Dpi = 300;
// Peak memory of an import over the decoded page.
constexpr double ImportPeakMax = 2.0;

std::unique_ptr<QTemporaryDir> GDir;
QString GPdfPath;

// A form-like US Letter page: ruled boxes, labels, a heading.
QByteArray FormPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter p(&writer);
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPointSizeF(16);
    heading.setBold(true);
    p.setFont(heading);
    p.drawText(QPointF(40, 50), QStringLiteral("Application for a Permit"));
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPointSizeF(7);
    p.setFont(label);
    p.setPen(QPen(Qt::black, 0.5));
    for (int row = 0; row < 28; ++row) {
        const double y = 80 + row * 24;
        for (int col = 0; col < 3; ++col) {
            const QRectF box(40 + col * 180, y, 172, 20);
            p.drawRect(box);
            p.drawText(
                box.topLeft() + QPointF(2, 7),
                QStringLiteral("%1%2 Name of the applicant").arg(row + 1).arg(char('a' + col)));
        }
    }
    p.fillRect(QRectF(40, 760, 532, 4), Qt::black);
    return bytes;
}

void Render(benchmark::State& state, PdfColours colours, bool measured) {
    const QString out = GDir->path() + (measured ? "/import.png" : "/bare.png");
    for (auto _ : state) {
        if (measured) {
            const auto doc = PdfDocument::OpenFile(GPdfPath);
            const auto written = ImportPdfPages(*doc, {{1, out}}, Dpi, colours, {});
            benchmark::DoNotOptimize(written.data());
        } else {
            const auto doc = Poppler::Document::load(GPdfPath);
            doc->setRenderBackend(Poppler::Document::SplashBackend);
            doc->setRenderHint(Poppler::Document::Antialiasing);
            doc->setRenderHint(Poppler::Document::TextAntialiasing);
            const auto page = doc->page(0);
            QImage image = page->renderToImage(Dpi, Dpi);
            if (colours == PdfColours::Greyscale)
                image = std::move(image).convertToFormat(QImage::Format_Grayscale8);
            QFile file(out);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QImageWriter writer(&file, "png");
            if (!writer.write(image))
                state.SkipWithError("the PNG was not written");
        }
    }
    const QImage check(out);
    if (check.size() != QSize(2550, 3300))
        state.SkipWithError("the page is not 2550 x 3300 pixels");
}

void BM_BareGrey(benchmark::State& s) {
    Render(s, PdfColours::Greyscale, false);
}
void BM_ImportGrey(benchmark::State& s) {
    Render(s, PdfColours::Greyscale, true);
}
void BM_BareColour(benchmark::State& s) {
    Render(s, PdfColours::Colour, false);
}
void BM_ImportColour(benchmark::State& s) {
    Render(s, PdfColours::Colour, true);
}

long StatusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory of one import over what the process held before,
// as a multiple of the decoded page; -1 when it cannot be measured.
double PeakRatio(PdfColours colours) {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // "5" starts the peak (VmHWM) again from the present.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const long before = StatusKb("VmRSS:");
    {
        const auto doc = PdfDocument::OpenFile(GPdfPath);
        ImportPdfPages(*doc, {{1, GDir->path() + "/memory.png"}}, Dpi, colours, {});
    }
    const long peak = StatusKb("VmHWM:");
    if (before < 0 || peak < before)
        return -1;
    const double decoded = 2550.0 * 3300.0 * 4.0;
    return (peak - before) * 1024.0 / decoded;
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    GDir = std::make_unique<QTemporaryDir>();
    GPdfPath = GDir->path() + "/form.pdf";
    {
        QFile f(GPdfPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(FormPdf()) <= 0)
            return NotMeasured;
    }
    // Memory first: a warm-up import loads fonts and Poppler's own tables,
    // which stay and are not the import's.
    {
        const auto doc = PdfDocument::OpenFile(GPdfPath);
        ImportPdfPages(*doc, {{1, GDir->path() + "/warm.png"}}, 72, PdfColours::Colour, {});
    }
    const double greyPeak = PeakRatio(PdfColours::Greyscale);
    const double colourPeak = PeakRatio(PdfColours::Colour);

    BENCHMARK(BM_BareGrey)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ImportGrey)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BareColour)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_ImportColour)->Unit(benchmark::kMillisecond);
    int status = RunAndPrintRatios(
        argc, argv,
        {{"Importing a US Letter page at 300 DPI in greyscale, vs Poppler's rendering, the grey "
          "conversion and one PNG write",
          "BM_ImportGrey", "BM_BareGrey", 1.3},
         {"Importing a US Letter page at 300 DPI in colour, vs Poppler's rendering and one PNG "
          "write",
          "BM_ImportColour", "BM_BareColour", 1.3}});
    for (int s :
         {PrintMeasuredRatio("Peak memory importing the page in greyscale, vs the decoded page "
                             "(2550x3300, 4 bytes a pixel)",
                             greyPeak, ImportPeakMax),
          PrintMeasuredRatio("Peak memory importing the page in colour, vs the decoded page",
                             colourPeak, ImportPeakMax)})
        if (s == NotMeasured || (s == TargetMissed && status == TargetsMet))
            status = s;
    std::fflush(stdout);
    GDir.reset();
    return status;
}
