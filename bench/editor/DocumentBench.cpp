// The layout drawn from the document on a 600-DPI A4 scan: what a placement,
// an undo or a redo costs the screen against painting the visible part of
// the image once, and what the form and its history cost in memory against
// the decoded image.
#include "BenchRatios.h"
#include "EditorBenchSupport.h"

#include "core/catalogue/Session.h"
#include "core/editor/LayoutDocument.h"
#include "core/recovery/RecoveryJournal.h"
#include "ui/editor/FormBoxSearch.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/PictureTools.h"
#include "ui/platform/QtPlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr QSize ScanSize(4960, 7016);
// What the decoded scan costs at 4 bytes a pixel.
constexpr double DecodedBytes = 4.0 * 4960 * 7016;
constexpr double LoadGrowthMax = 1.25;
// "Nothing in proportion to the image": far below one copy of it.
constexpr double HistoryGrowthMax = 0.05;

// An RGB A4 scan at 600 DPI: ruled boxes and coloured print on white paper.
QImage RgbScan() {
    QImage img(ScanSize, QImage::Format_RGB888);
    img.fill(QColor(250, 248, 240));
    QPainter p(&img);
    p.setPen(QPen(QColor(20, 40, 120), 6));
    for (int y = 400; y < 6600; y += 240)
        p.drawRect(300, y, 4360, 200);
    QFont f("Tahoma");
    f.setPixelSize(72);
    p.setFont(f);
    for (int y = 500; y < 6600; y += 240)
        p.drawText(340, y, QStringLiteral("Field label %1: please print clearly").arg(y));
    return img;
}

struct Editor {
    QTemporaryDir Dir;
    BenchPlatform Platform;
    Session Run;
    std::unique_ptr<TMainForm> Main;
    QString Png;

    Editor() {
        Platform.Root = Dir.path();
        SetPlatform(&Platform);
        const QString forms = Dir.path() + "/Documents/Kestrova/Forms/";
        // 200 keys in the master list, all placed in the layout, a tenth as boxes.
        QByteArray master, layout;
        for (int i = 0; i < 200; ++i) {
            master += "Key" + QByteArray::number(i) + "\r\n";
            layout += "Key" + QByteArray::number(i) + "," +
                      QByteArray::number(200 + (i % 10) * 440) + "," +
                      QByteArray::number(300 + (i / 10) * 320);
            if (i % 10 == 0)
                layout += ",1200,160";
            layout += "\r\n";
        }
        WriteFile(forms + "master.txt", master);
        WriteFile(forms + "Bench/Scan.cfg", layout);
        Png = forms + "Bench/Scan.png";
        QDir().mkpath(forms + "Bench");
        if (!RgbScan().save(Png, "PNG", 80))
            qFatal("cannot write the form image");

        Main = std::make_unique<TMainForm>(Run);
        Main->show();
        QApplication::processEvents();
        Run.CurrentCountry = "Bench";
        Main->ImageFilename = Png;
        Main->AliasName = "Scan";
    }
    ~Editor() {
        Main.reset();
        SetPlatform(nullptr);
    }

    // A click placing key at image point (x, y), through the window's handler.
    void Place(const QString& key, QPoint at) {
        Main->CurrentText = key;
        Main->Tools->Placing.FixMousePos = at;
        Main->Tools->Placing.BoxInProgress = false;
        QMouseEvent up(QEvent::MouseButtonRelease, at, Main->Image1->mapToGlobal(at),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        Main->Tools->Placing.MouseReleased(&up);
    }
};

std::unique_ptr<Editor> GEditor;

Editor& TheEditor() {
    if (!GEditor) {
        GEditor = std::make_unique<Editor>();
        GEditor->Main->LoadFiles();
        QApplication::processEvents();
    }
    return *GEditor;
}

bool Loaded(const Editor& e) {
    return e.Main->ConfigList().size() == 200 && e.Main->Image1->Picture.size() == ScanSize;
}

// The visible part of the image, painted once as the screen gets it.
void BM_PaintVisibleImage(benchmark::State& state) {
    Editor& e = TheEditor();
    const QRect visible = e.Main->ScrollBox1->viewport()->rect();
    QImage screen(visible.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&screen);
        p.drawImage(QPoint(0, 0), e.Main->Image1->Picture, visible);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    if (!Loaded(e) || visible.isEmpty())
        state.SkipWithError("the form did not load");
}

// A click placing a key, alternately at two visible places, until the screen
// shows it.
void BM_PlaceKey(benchmark::State& state) {
    Editor& e = TheEditor();
    int i = 0;
    for (auto _ : state) {
        e.Place(QStringLiteral("Key55"), (i++ & 1) ? QPoint(300, 200) : QPoint(500, 350));
        QApplication::processEvents();
    }
    if (!Loaded(e) || !e.Main->ConfigList().last().startsWith("Key55,"))
        state.SkipWithError("the key was not placed");
}

// The same with the recovery journal off: what the journal costs the pointer
// path is the difference (its writes run on a thread of their own).
void BM_PlaceKeyJournalOff(benchmark::State& state) {
    Editor& e = TheEditor();
    e.Main->Journal->SetEnabled(false);
    int i = 0;
    for (auto _ : state) {
        e.Place(QStringLiteral("Key55"), (i++ & 1) ? QPoint(300, 200) : QPoint(500, 350));
        QApplication::processEvents();
    }
    e.Main->Journal->SetEnabled(true);
    if (!Loaded(e) || !e.Main->ConfigList().last().startsWith("Key55,"))
        state.SkipWithError("the key was not placed");
}

// Undo, then redo of that step, each until the screen shows it: one
// iteration is one of them.
void BM_UndoOrRedo(benchmark::State& state) {
    Editor& e = TheEditor();
    e.Place(QStringLiteral("Key77"), QPoint(400, 250));
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        if (i++ & 1)
            e.Main->RedoBtnClick();
        else
            e.Main->UndoBtnClick();
        QApplication::processEvents();
    }
    if (!Loaded(e) || (!e.Main->CanUndo() && !e.Main->CanRedo()))
        state.SkipWithError("nothing was undone");
}

struct MemoryFigures {
    double Load = -1;
    double History = -1;
};

// Loading the form into a window that shows nothing yet, then 100
// placements, 100 undos and 100 redos, each shown.
MemoryFigures MeasureMemory() {
    MemoryFigures m;
    GEditor = std::make_unique<Editor>();
    Editor& e = *GEditor;
    const double before = ResidentBytes();
    e.Main->LoadFiles();
    QApplication::processEvents();
    // The search for printed boxes that each load starts runs beside the
    // window; what the form keeps is measured once it is done.
    e.Main->BoxSearch->WaitForFinished();
    QApplication::processEvents();
    const double loaded = ResidentBytes();
    if (!Loaded(e) || before < 0 || loaded < 0)
        return m;
    m.Load = (loaded - before) / DecodedBytes;
    for (int i = 0; i < 100; ++i) {
        e.Place(QStringLiteral("Key%1").arg(i), QPoint(200 + (i % 10) * 400, 300 + i * 60));
        QApplication::processEvents();
    }
    for (int i = 0; i < 100; ++i) {
        e.Main->UndoBtnClick();
        QApplication::processEvents();
    }
    for (int i = 0; i < 100; ++i) {
        e.Main->RedoBtnClick();
        QApplication::processEvents();
    }
    const double after = ResidentBytes();
    if (e.Main->CanRedo() || e.Main->Document->UndoStack()->count() != 100 || after < 0)
        return m;
    m.History = (after - loaded) / DecodedBytes;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Memory first, in a process that has held no scan yet.
    const MemoryFigures memory = MeasureMemory();

    BENCHMARK(BM_PaintVisibleImage)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlaceKey)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlaceKeyJournalOff)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_UndoOrRedo)->Unit(benchmark::kMicrosecond);
    int status = RunAndPrintRatios(
        argc, argv,
        {{"A placement on a 4960x7016 RGB scan, shown, vs painting the visible image once",
          "BM_PlaceKey", "BM_PaintVisibleImage", 2.0},
         {"An undo or a redo on it, shown, vs painting the visible image once", "BM_UndoOrRedo",
          "BM_PaintVisibleImage", 2.0},
         {"A placement with the recovery journal on, vs the same with it off", "BM_PlaceKey",
          "BM_PlaceKeyJournalOff", 1.05}});
    const int load =
        PrintMeasuredRatio("Process growth loading a 4960x7016 RGB scan with 200 entries, vs the "
                           "decoded image (4 bytes a pixel)",
                           memory.Load, LoadGrowthMax);
    const int history = PrintMeasuredRatio(
        "Process growth of 100 placements, 100 undos and 100 redos on it, vs the decoded image",
        memory.History, HistoryGrowthMax);
    for (int s : {load, history})
        if (s == NotMeasured || (s == TargetMissed && status == TargetsMet))
            status = s;
    std::fflush(stdout);
    GEditor.reset();
    return status;
}
