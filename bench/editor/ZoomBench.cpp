// The picture at every zoom on a 600-DPI A4 RGB scan (4960 x 7016): a
// scrolling repaint against copying the same screen pixels at 1:1, the first
// paint after a zoom change against one smooth reduction of the visible
// region, a drag's repaint against painting the region it changes, and the
// memory the reduced copies and a hundred edits add.
#include "BenchRatios.h"

#include "core/editor/LayoutDocument.h"
#include "core/editor/ReducedImages.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/Zoomable.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QThreadPool>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr QSize Viewport(1000, 700);

// A scan: white paper, thin printed rules one pixel wide, some grey print.
QImage A4Scan() {
    QImage img(4960, 7016, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(20, 20, 20));
    for (int y = 200; y < img.height(); y += 97)
        p.drawLine(150, y, img.width() - 150, y);
    for (int x = 150; x < img.width(); x += 613)
        p.drawLine(x, 200, x, img.height() - 200);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(60);
    p.setFont(f);
    for (int y = 260; y < img.height(); y += 194)
        p.drawText(200, y, QStringLiteral("Field label %1: please print clearly").arg(y));
    return img;
}

struct Scene {
    LayoutDocument Document;
    TImageControl Control;
    QImage Target{Viewport, QImage::Format_RGB32};

    Scene() {
        Control.Picture = A4Scan();
        Control.PictureChanged();
        Control.SetDocument(&Document);
        Document.Load(QString());
        for (int i = 0; i < 40; ++i) {
            if (i % 4 == 0)
                Document.PlaceBox(QStringLiteral("Box%1").arg(i), 300 + (i % 8) * 500,
                                  300 + i * 160, 400, 120);
            else
                Document.PlacePoint(QStringLiteral("Key%1").arg(i), 300 + (i % 8) * 500,
                                    300 + i * 160);
        }
        Control.Reduced().Wait();
    }
    // Paints the viewport's worth of the view with its top-left at origin
    // (widget coordinates), as a scroll repaints it.
    void PaintViewport(QPoint origin) {
        QPainter p(&Target);
        p.translate(-origin);
        Control.PaintView(p, QRect(origin, Viewport));
    }
    void SetZoom(double s) {
        Control.Zoom()->SetScale(s);
        Control.Reduced().Wait();
    }
};

std::unique_ptr<Scene> GScene;
Scene& S() {
    if (!GScene)
        GScene = std::make_unique<Scene>();
    return *GScene;
}

// Bare work: the same number of screen pixels copied at 1:1.
void BM_CopyAt1to1(benchmark::State& state) {
    Scene& s = S();
    int i = 0;
    for (auto _ : state) {
        QPainter p(&s.Target);
        const QPoint at(100 + (i % 7) * 300, 200 + (i % 11) * 500);
        p.drawImage(QPoint(0, 0), s.Control.Picture, QRect(at, Viewport));
        ++i;
    }
}
BENCHMARK(BM_CopyAt1to1);

void ScrollAt(benchmark::State& state, double scale) {
    Scene& s = S();
    s.SetZoom(scale);
    const QSize view = s.Control.size();
    int i = 0;
    for (auto _ : state) {
        const int rx = std::max(1, view.width() - Viewport.width());
        const int ry = std::max(1, view.height() - Viewport.height());
        s.PaintViewport(QPoint((i * 137) % rx, (i * 311) % ry));
        ++i;
    }
    s.SetZoom(1);
}
void BM_Scroll12(benchmark::State& st) {
    ScrollAt(st, 0.125);
}
void BM_Scroll33(benchmark::State& st) {
    ScrollAt(st, 1.0 / 3);
}
void BM_Scroll50(benchmark::State& st) {
    ScrollAt(st, 0.5);
}
void BM_Scroll100(benchmark::State& st) {
    ScrollAt(st, 1.0);
}
void BM_Scroll150(benchmark::State& st) {
    ScrollAt(st, 1.5);
}
void BM_Scroll300(benchmark::State& st) {
    ScrollAt(st, 3.0);
}
void BM_Scroll800(benchmark::State& st) {
    ScrollAt(st, 8.0);
}
void BM_Scroll75Typed(benchmark::State& st) {
    ScrollAt(st, 0.75);
}
BENCHMARK(BM_Scroll12);
BENCHMARK(BM_Scroll33);
BENCHMARK(BM_Scroll50);
BENCHMARK(BM_Scroll100);
BENCHMARK(BM_Scroll150);
BENCHMARK(BM_Scroll300);
BENCHMARK(BM_Scroll800);
BENCHMARK(BM_Scroll75Typed);

// Bare work: one smooth reduction of the region a 50 % view shows.
void BM_ReduceVisibleRegion(benchmark::State& state) {
    Scene& s = S();
    const QImage& pic = s.Control.Picture;
    const QRect region(QPoint(1000, 2000), Viewport * 2);
    const QImage view(pic.constScanLine(region.top()) + region.left() * 4, region.width(),
                      region.height(), pic.bytesPerLine(), pic.format());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReducedImages::Reduce(view, Viewport));
}
// Qt reduces on several threads: the work of all of them counts.
BENCHMARK(BM_ReduceVisibleRegion)->MeasureProcessCPUTime();

// The zoom changes to 50 % and the view paints at once (the reduced copy at
// that size is then still being made).
void BM_FirstPaintAfterZoom(benchmark::State& state) {
    Scene& s = S();
    for (auto _ : state) {
        state.PauseTiming();
        s.SetZoom(0.25);
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        state.ResumeTiming();
        s.Control.Zoom()->SetScale(0.5);
        s.PaintViewport(QPoint(500, 1000));
        state.PauseTiming();
        s.Control.Reduced().Wait();
        state.ResumeTiming();
    }
    s.SetZoom(1);
}
BENCHMARK(BM_FirstPaintAfterZoom)->Iterations(6)->MeasureProcessCPUTime();

// A drag moves a selected box: the document's change and the repaint of what
// it dirties in a shown window, against painting that very region.
struct DragScene {
    QScrollArea Area;
    TImageControl* Control = nullptr;
    LayoutDocument Document;
    DragScene() {
        Control = new TImageControl;
        Control->Picture = S().Control.Picture;
        Control->PictureChanged();
        Control->SetDocument(&Document);
        Document.Load(QString());
        Document.PlaceBox(QStringLiteral("Dragged"), 300, 300, 300, 150);
        Control->SetSelectedLine(Document.LineId(0));
        Area.setWidget(Control);
        Area.resize(Viewport);
        Area.show();
        QApplication::processEvents();
    }
    QRect Changed(int x0, int x1) const {
        LayoutEntry a{QStringLiteral("Dragged"), x0, 300, true, 300, 150};
        LayoutEntry b = a;
        b.X = x1;
        return (Control->EntryRegion(a) + Control->EntryRegion(b))
            .boundingRect()
            .adjusted(-TImageControl::HandleSize - 2, -TImageControl::HandleSize - 2,
                      TImageControl::HandleSize + 2, TImageControl::HandleSize + 2);
    }
};

void BM_DragMove(benchmark::State& state) {
    DragScene d;
    int x = 300, run = 1000;
    for (auto _ : state) {
        const int to = x == 300 ? 303 : 300;
        d.Document.MoveEntry(0, to, 300, ++run);
        QApplication::processEvents(); // the window repaints what changed
        x = to;
    }
}
BENCHMARK(BM_DragMove);

void BM_PaintChangedRegion(benchmark::State& state) {
    DragScene d;
    QImage target(Viewport, QImage::Format_RGB32);
    const QRect r = d.Changed(300, 303);
    for (auto _ : state) {
        QPainter p(&target);
        d.Control->PaintView(p, r);
    }
}
BENCHMARK(BM_PaintChangedRegion);

size_t HeapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Memory figures: printed as ratios to the decoded image; true when met.
bool PrintMemory() {
    Scene& s = S();
    const double image = double(s.Control.Picture.sizeInBytes());
    bool ok = true;
    for (const double z : {0.125, 0.25, 1.0 / 3, 0.5, 0.75}) {
        s.SetZoom(z);
        const double ratio = double(s.Control.Reduced().BytesHeld()) / image;
        const bool met = ratio <= ReducedImages::MaxShare;
        ok = ok && met;
        std::printf("Reduced copies at %s: ratio %.3f of the image (target <= %.2f): %s\n",
                    qPrintable(TZoomable::Text(z)), ratio, ReducedImages::MaxShare,
                    met ? "meets the target" : "DOES NOT meet the target");
    }
    s.SetZoom(1);
    // A hundred moves, resizes and deletes on the shown picture.
    const size_t before = HeapInUse();
    for (int i = 0; i < 100; ++i) {
        const int n = s.Document.Count();
        switch (i % 3) {
        case 0:
            s.Document.MoveEntry(i % n, 400 + i, 500 + i);
            break;
        case 1:
            s.Document.SetEntryGeometry(i % n, 400, 500, 200 + i, 100 + i);
            break;
        default:
            s.Document.RemoveEntry(i % n);
            s.Document.PlacePoint(QStringLiteral("Again%1").arg(i), 300, 300 + i);
            break;
        }
    }
    const double grown = double(HeapInUse()) - double(before);
    const double ratio = std::max(0.0, grown) / image;
    const bool met = ratio <= 0.01;
    std::printf("100 moves, resizes and deletes: heap grew by %.3f of the image (target <= "
                "0.01): %s\n",
                ratio, met ? "meets the target" : "DOES NOT meet the target");
    return ok && met;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int status = RunAndPrintRatios(
        argc, argv,
        {{"Scrolling repaint at 12.5 %", "BM_Scroll12", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 33 %", "BM_Scroll33", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 50 %", "BM_Scroll50", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 100 %", "BM_Scroll100", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 150 %", "BM_Scroll150", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 300 %", "BM_Scroll300", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at 800 %", "BM_Scroll800", "BM_CopyAt1to1", 2.0},
         {"Scrolling repaint at a typed 75 % (no copy fits the memory)", "BM_Scroll75Typed",
          "BM_CopyAt1to1", 0, true},
         {"First paint after a zoom change to 50 %", "BM_FirstPaintAfterZoom",
          "BM_ReduceVisibleRegion", 1.0},
         {"Drag: repaint per pointer move", "BM_DragMove", "BM_PaintChangedRegion", 2.0}});
    if (!PrintMemory() && status == TargetsMet)
        status = TargetMissed;
    GScene.reset();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
