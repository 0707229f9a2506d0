// The box finder against the work it stands beside: finding every box on a
// 600-DPI A4 page against decoding that page's PNG once, and a snap against
// one full repaint of the viewport.
#include "BenchRatios.h"
#include "DrawnForms.h"

#include "core/analysis/BoxFinder.h"
#include "core/editor/FormImage.h"
#include "core/editor/LayoutDocument.h"
#include "ui/editor/ImageControl.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

struct Page {
    QByteArray Png; // the page as a file
    QImage Picture; // as the window holds it (32-bit RGB)
    QVector<QRect> Boxes;
    QPoint InBox; // a click inside a name field
    LayoutDocument Document;
    std::unique_ptr<TImageControl> Control;

    Page() {
        QImageReader::setAllocationLimit(FormImageLimitMB);
        const QImage page = DrawA4Page(600);
        QBuffer b(&Png);
        b.open(QIODevice::WriteOnly);
        if (!page.save(&b, "PNG"))
            qFatal("cannot write the page");
        Picture = FormPicture(page);
        Boxes = FindBoxes(Picture);
        // The first name field of the first copy: 600 x 90 at 300 DPI.
        InBox = QPoint(500, 200 + 330);
        if (InnermostBoxAt(Boxes, InBox).isEmpty())
            qFatal("no box at the benchmark's click");
        // The window's picture with 200 placed keys, a tenth as boxes.
        for (int i = 0; i < 200; ++i) {
            const int x = 200 + (i % 10) * 440, y = 300 + (i / 10) * 320;
            if (i % 10 == 0)
                Document.PlaceBox(QStringLiteral("Key%1").arg(i), x, y, 1200, 160);
            else
                Document.PlacePoint(QStringLiteral("Key%1").arg(i), x, y);
        }
        Control = std::make_unique<TImageControl>();
        Control->Picture = Picture;
        Control->SetKeyFont(QFont(QStringLiteral("Tahoma"), 20));
        Control->SetDocument(&Document);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_DecodePng600(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        QBuffer b(&p.Png);
        b.open(QIODevice::ReadOnly);
        const QImage img = ReadFormImage(b);
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_FindBoxes600(benchmark::State& state) {
    Page& p = ThePage();
    qsizetype n = 0;
    for (auto _ : state)
        n = FindBoxes(p.Picture).size();
    state.counters["boxes"] = double(n);
}

// A snap as the window makes it: the page's boxes were found when it was
// loaded; the click's box is looked up and its entry fitted.
void BM_Snap(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        const QRect box = InnermostBoxAt(p.Boxes, p.InBox);
        benchmark::DoNotOptimize(EntryFittingBox(box, QSize(60, 24)));
    }
}

// A snap before the page's finding is done: searched near the click only.
void BM_SnapBeforeFinding(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        const QRect box = FindBoxAround(p.Picture, p.InBox);
        benchmark::DoNotOptimize(EntryFittingBox(box, QSize(60, 24)));
    }
}

// One full repaint of a 1280 x 960 viewport: the picture and the entries.
void BM_RepaintViewport(benchmark::State& state) {
    Page& p = ThePage();
    QImage viewport(1280, 960, QImage::Format_RGB32);
    const QRect exposed(QPoint(0, 0), viewport.size());
    for (auto _ : state) {
        QPainter painter(&viewport);
        p.Control->PaintPicture(painter, exposed);
        painter.end();
        benchmark::DoNotOptimize(viewport.constBits());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool brief = MinTimeGiven(argc, argv);
    for (const auto& [name, fn] : {std::pair{"BM_DecodePng600", &BM_DecodePng600},
                                   std::pair{"BM_FindBoxes600", &BM_FindBoxes600}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        if (!brief)
            b->MinTime(3);
    }
    for (const auto& [name, fn] :
         {std::pair{"BM_Snap", &BM_Snap}, std::pair{"BM_SnapBeforeFinding", &BM_SnapBeforeFinding},
          std::pair{"BM_RepaintViewport", &BM_RepaintViewport}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond);
    const int status = RunAndPrintRatios(
        argc, argv,
        {{"Find every box on a 600-DPI A4 page, against decoding its PNG once", "BM_FindBoxes600",
          "BM_DecodePng600", 1.0},
         {"Snap to the box around a click, against one repaint of a 1280x960 viewport", "BM_Snap",
          "BM_RepaintViewport", 1.0},
         {"Snap searched near the click (before the page's finding is done), against the "
          "same repaint",
          "BM_SnapBeforeFinding", "BM_RepaintViewport", 0, true}});
    ThePage().Control.reset();
    return status;
}
