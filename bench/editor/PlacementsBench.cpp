// The placements list beside a long layout: an edit of one line (a move, a
// removal and its undo) with the list shown and repainted, in a layout of
// 10,000 lines against the same edit in one of 100. The list follows the
// document line by line, so the long layout may cost little more.
#include "BenchRatios.h"

#include "core/editor/LayoutDocument.h"
#include "ui/editor/PlacementsPanel.h"

#include <QApplication>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

struct Scene {
    LayoutDocument Document;
    QWidget Window;
    PlacementsPanel* Panel;

    explicit Scene(int lines) {
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Key%1,%2,%3").arg(i).arg(100 + i % 2000).arg(100 + i);
        Document.ReplaceAllLines(text, QStringLiteral("bench"));
        Document.UndoStack()->clear();
        auto* layout = new QVBoxLayout(&Window);
        Panel = new PlacementsPanel(&Document, &Window);
        layout->addWidget(Panel);
        Panel->SetMasterLines(text);
        Panel->SetImageSize(QSize(4960, 7016));
        Window.resize(360, 700);
        Window.show();
        QApplication::processEvents();
    }

    // One pass: a move of a visible line (merged into one step, so the
    // history stays small), a removal and its undo, and the repaint.
    void Edit(int pass) {
        Document.MoveEntry(5, 200 + pass % 50, 300, 1);
        Document.RemoveEntry(7);
        Document.UndoStack()->undo();
        QApplication::processEvents();
    }
};

std::unique_ptr<Scene> GLong, GShort;

void Run(benchmark::State& state, std::unique_ptr<Scene>& scene, int lines) {
    if (!scene)
        scene = std::make_unique<Scene>(lines);
    int pass = 0;
    for (auto _ : state)
        scene->Edit(pass++);
}

void BM_EditWithListOf10000Lines(benchmark::State& state) {
    Run(state, GLong, 10000);
}
BENCHMARK(BM_EditWithListOf10000Lines)->Unit(benchmark::kMicrosecond);

void BM_EditWithListOf100Lines(benchmark::State& state) {
    Run(state, GShort, 100);
}
BENCHMARK(BM_EditWithListOf100Lines)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int status =
        RunAndPrintRatios(argc, argv,
                          {{"Placements list, one line edited in 10,000 against 100",
                            "BM_EditWithListOf10000Lines", "BM_EditWithListOf100Lines", 2.0}});
    GLong.reset();
    GShort.reset();
    return status;
}
