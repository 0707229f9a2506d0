// The test print against the work it cannot avoid: opening the preview of a
// 600-DPI A4 form with 200 placements against drawing that image once at the
// preview's size, and exporting its PDF with the image against compressing
// the image once as the PDF holds it (Qt stores an opaque scan as JPEG).
#include "BenchRatios.h"

#include "core/print/PrintPage.h"
#include "ui/print/PrintPreviewForm.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

// An A4 page at 600 DPI as the editor holds a grey scan: paper noise, ruled
// boxes, 32-bit RGB.
QImage ScanAt600Dpi() {
    QImage grey(4961, 7016, QImage::Format_Grayscale8);
    QRandomGenerator rng(42);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = uchar(240 + rng.bounded(16));
    }
    QPainter p(&grey);
    p.setPen(QPen(Qt::black, 6));
    for (int y = 400; y < 6600; y += 240)
        p.drawRect(300, y, 4360, 200);
    p.end();
    return grey.convertToFormat(QImage::Format_RGB32);
}

struct Bench {
    QTemporaryDir Dir;
    PrintForm Form;
    PrintPage Page;
    QSize ViewSize;

    Bench() {
        Form.Picture = ScanAt600Dpi();
        Form.AliasName = QStringLiteral("Bench Form");
        Form.FormFontSize = 12;
        // Only the resolution is read from the file: a small PNG carrying
        // 600 DPI stands for the scan's file.
        QImage stamp(8, 8, QImage::Format_RGB32);
        stamp.fill(Qt::white);
        stamp.setDotsPerMeterX(23622);
        stamp.setDotsPerMeterY(23622);
        Form.ImageFilename = Dir.filePath(QStringLiteral("Bench Form.png"));
        stamp.save(Form.ImageFilename, "PNG");
        for (int i = 0; i < 200; ++i) {
            const QString key = QStringLiteral("Key%1").arg(i);
            Form.PascalList << key + QStringLiteral(",description of key %1").arg(i);
            const int x = 200 + (i % 10) * 440, y = 300 + (i / 10) * 320;
            Form.ConfigList << (i % 10 == 9
                                    ? QStringLiteral("%1,%2,%3,400,200").arg(key).arg(x).arg(y)
                                    : QStringLiteral("%1,%2,%3").arg(key).arg(x).arg(y));
        }
        // The page as exported: the image included.
        TPrintPreviewForm probe;
        probe.SetForm(Form);
        probe.DataOnlyCheck->setChecked(false);
        Page = probe.Page();
        probe.resize(1100, 780);
        probe.show();
        QApplication::processEvents();
        ViewSize = probe.PageView->size();
    }
};

std::unique_ptr<Bench> GBench;

Bench& TheBench() {
    if (!GBench)
        GBench = std::make_unique<Bench>();
    return *GBench;
}

// Opening: the window made, the form handed over, the page painted once with
// the image (the heavier of the two "Data only" states).
void BM_OpenPreview(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        TPrintPreviewForm form;
        form.SetForm(b.Form);
        form.DataOnlyCheck->setChecked(false);
        form.resize(1100, 780);
        form.show();
        QApplication::processEvents();
        QImage shot(form.PageView->size(), QImage::Format_RGB32);
        form.PageView->render(&shot);
        benchmark::DoNotOptimize(shot.constBits());
        if (form.PageView->size() != b.ViewSize)
            state.SkipWithError("the view is not the size measured against");
    }
}

// The bare work: the image drawn once at the paper's size in the view,
// area-averaged as a form's thin lines need (sampled, a line of a 600-DPI
// scan shown at an eighth of its size is mostly lost).
void BM_DrawImageAtPreviewSize(benchmark::State& state) {
    Bench& b = TheBench();
    const QSizeF mm = b.Page.SizeMm();
    const double s =
        std::min((b.ViewSize.width() - 24) / mm.width(), (b.ViewSize.height() - 24) / mm.height());
    const QRectF paper(12, 12, mm.width() * s, mm.height() * s);
    for (auto _ : state) {
        QImage shot(b.ViewSize, QImage::Format_RGB32);
        QPainter p(&shot);
        p.drawImage(paper.topLeft(),
                    b.Form.Picture.scaled(paper.size().toSize(), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation));
        p.end();
        benchmark::DoNotOptimize(shot.constBits());
    }
}

// For information: the image sampled into place (fast, but it drops lines).
void BM_DrawImageSampled(benchmark::State& state) {
    Bench& b = TheBench();
    const QSizeF mm = b.Page.SizeMm();
    const double s =
        std::min((b.ViewSize.width() - 24) / mm.width(), (b.ViewSize.height() - 24) / mm.height());
    const QRectF paper(12, 12, mm.width() * s, mm.height() * s);
    for (auto _ : state) {
        QImage shot(b.ViewSize, QImage::Format_RGB32);
        QPainter p(&shot);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(paper, b.Form.Picture);
        p.end();
        benchmark::DoNotOptimize(shot.constBits());
    }
}

// The preview as the user first finds it: "Data only", no image drawn.
void BM_OpenPreviewDataOnly(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        TPrintPreviewForm form;
        form.SetForm(b.Form);
        form.resize(1100, 780);
        form.show();
        QApplication::processEvents();
        QImage shot(form.PageView->size(), QImage::Format_RGB32);
        form.PageView->render(&shot);
        benchmark::DoNotOptimize(shot.constBits());
    }
}

void BM_ExportPdf(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        WritePrintPdf(b.Page, buffer);
        benchmark::DoNotOptimize(pdf.constData());
    }
}

// The bare work: the image compressed once as the PDF holds it.
void BM_CompressImageAsInPdf(benchmark::State& state) {
    Bench& b = TheBench();
    for (auto _ : state) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(94);
        writer.write(b.Form.Picture);
        benchmark::DoNotOptimize(jpeg.constData());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool brief = MinTimeGiven(argc, argv);
    for (const auto& [name, fn] :
         {std::pair{"BM_OpenPreview", &BM_OpenPreview},
          std::pair{"BM_DrawImageAtPreviewSize", &BM_DrawImageAtPreviewSize},
          std::pair{"BM_OpenPreviewDataOnly", &BM_OpenPreviewDataOnly},
          std::pair{"BM_DrawImageSampled", &BM_DrawImageSampled},
          std::pair{"BM_ExportPdf", &BM_ExportPdf},
          std::pair{"BM_CompressImageAsInPdf", &BM_CompressImageAsInPdf}}) {
        // Qt scales large images and compresses on worker threads: the
        // process's CPU time counts all of their work.
        auto* bm = benchmark::RegisterBenchmark(name, fn)
                       ->Unit(benchmark::kMillisecond)
                       ->MeasureProcessCPUTime();
        if (!brief)
            bm->MinTime(3);
    }
    const int status = RunAndPrintRatios(
        argc, argv,
        {{"Opening the preview with the image, 600-DPI A4 with 200 placements, vs drawing "
          "the image once at the preview's size",
          "BM_OpenPreview", "BM_DrawImageAtPreviewSize", 1.5},
         {"Opening the preview as first shown (Data only), vs drawing the image once",
          "BM_OpenPreviewDataOnly", "BM_DrawImageAtPreviewSize", 1.5},
         {"Drawing the image sampled instead of area-averaged, vs area-averaged",
          "BM_DrawImageSampled", "BM_DrawImageAtPreviewSize", 0, true},
         {"Export PDF with the image vs compressing the image once as the PDF holds it",
          "BM_ExportPdf", "BM_CompressImageAsInPdf", 2.0}});
    GBench.reset();
    return status;
}
