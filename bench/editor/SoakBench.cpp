// A long session on one 300-DPI form with the change watch running: each
// round places, re-places, draws a box, undoes, redoes, saves, and has the
// watch reload the layout after an outside edit. The layout file must read
// back as the document held it every time (else the figure is not measured)
// and the process must stay flat after its warm-up.
//
//   KFD_SOAK_ROUNDS=10000 build/bench/editor/bench_soak
//
// runs the full soak; by default a short one.
#include "BenchRatios.h"
#include "EditorBenchSupport.h"

#include "core/catalogue/Session.h"
#include "core/editor/LayoutDocument.h"
#include "core/support/TextFile.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/PictureTools.h"
#include "ui/platform/QtPlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int DefaultRounds = 100;
// Growth allowed after the warm-up (the first tenth of the rounds).
constexpr double FlatMax = 1.05;

// Reads KFD_SOAK_ROUNDS and falls back to DefaultRounds when the variable is unset, not a number,
// or under 10. For example, "5" gives 100 and "10000" gives 10000, so the warm-up, a tenth of the
// rounds, is always at least one round.
int Rounds() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("KFD_SOAK_ROUNDS", &ok);
    return ok && n >= 10 ? n : DefaultRounds;
}

// One editor session shared by every benchmark iteration. Warm, Highest and Last hold resident
// bytes, and Fault holds the first failed check, which stops the run.
struct Soak {
    QTemporaryDir Dir;
    BenchPlatform Platform;
    Session Run;
    std::unique_ptr<TMainForm> Main;
    QString Cfg;
    // -1 means not sampled yet; main treats any value <= 0 as not measured.
    double Warm = -1, Highest = -1, Last = -1;
    QString Fault;

    // Builds a Documents tree in the temporary folder, holding a master list of 40 keys and the
    // form image, then opens them in the main form under the country "Soak" and the alias "Scan".
    Soak() {
        Platform.Root = Dir.path();
        Platform.PrintBoxes = false; // the save's notice about an unknown form, every round
        SetPlatform(&Platform);
        const QString forms = Dir.path() + "/Documents/Kestrova/Forms/";
        QByteArray master;
        // Key0 to Key39, with CRLF endings; Round picks keys by i % 40, so each key it uses is on
        // the list.
        for (int i = 0; i < 40; ++i)
            master += "Key" + QByteArray::number(i) + "\r\n";
        QDir().mkpath(forms + "Soak");
        QFile m(forms + "master.txt");
        if (!m.open(QIODevice::WriteOnly) || m.write(master) != master.size())
            qFatal("cannot write the master list");
        m.close();
        const QString png = forms + "Soak/Scan.png";
        if (!GreyScanPage(7).save(png, "PNG"))
            qFatal("cannot write the form image");
        Cfg = forms + "Soak/Scan.cfg";

        Main = std::make_unique<TMainForm>(Run);
        Main->show();
        QApplication::processEvents();
        Run.CurrentCountry = "Soak";
        Main->ImageFilename = png;
        Main->AliasName = "Scan";
        Main->LoadFiles();
        QApplication::processEvents();
    }
    // Destroys the form before clearing the platform, the reverse of the order the constructor set
    // them up.
    ~Soak() {
        Main.reset();
        SetPlatform(nullptr);
    }

    // Simulates a mouse release. With no boxEnd it is a left release at `at`. With boxEnd it is a
    // right release at boxEnd, with BoxInProgress set, so the box spans from `at` to boxEnd. A box
    // ending at (0,0) cannot be asked for, since the null point means "no box".
    void Click(const QString& key, QPoint at, QPoint boxEnd = {}) {
        Main->CurrentText = key;
        Main->Tools->Placing.FixMousePos = at;
        Main->Tools->Placing.BoxInProgress = !boxEnd.isNull();
        const QPoint end = boxEnd.isNull() ? at : boxEnd;
        QMouseEvent up(QEvent::MouseButtonRelease, end, Main->Image1->mapToGlobal(end),
                       boxEnd.isNull() ? Qt::LeftButton : Qt::RightButton, Qt::NoButton,
                       Qt::NoModifier);
        Main->Tools->Placing.MouseReleased(&up);
        QApplication::processEvents();
    }

    // Reads the layout file back and compares it line by line with the given list. A read
    // exception or any difference records Fault, labelled with `when`, and returns false.
    bool FileHolds(const QStringList& lines, const char* when) {
        QStringList read;
        try {
            read = ReadTextLines(Cfg);
        } catch (const std::exception& e) {
            Fault = QStringLiteral("%1: %2").arg(when, QString::fromUtf8(e.what()));
            return false;
        }
        if (read != lines) {
            Fault = QStringLiteral("%1: the file holds %2 lines, the document %3")
                        .arg(when)
                        .arg(read.size())
                        .arg(lines.size());
            return false;
        }
        return true;
    }

    // One round; false (with Fault) when the file and the document differ.
    bool Round(int i) {
        // Worked example for i = 30: a is Key30, b is Key7 because 47 % 40 = 7, y = 200 + 5 * 120
        // = 800, and the first click lands at (230, 800).
        const QString a = QStringLiteral("Key%1").arg(i % 40);
        const QString b = QStringLiteral("Key%1").arg((i + 17) % 40);
        const int y = 200 + (i % 25) * 120;
        Click(a, {200 + i % 300, y});
        Click(a, {900, y + 30}); // placed again: its line moves to the end
        Click(b, {300, y + 60}, {1800, y + 90});
        // Two undos followed by two redos, so after the redos the document should hold what it
        // held before the undos, and that is what the save writes.
        for (int k = 0; k < 2; ++k) {
            Main->UndoBtnClick();
            QApplication::processEvents();
        }
        for (int k = 0; k < 2; ++k) {
            Main->RedoBtnClick();
            QApplication::processEvents();
        }
        Main->SaveConfig();
        // A change flag still set after SaveConfig counts as a failed save.
        if (Main->ConfigHasChanged()) {
            Fault = QStringLiteral("round %1: the save failed").arg(i);
            return false;
        }
        if (!FileHolds(Main->ConfigList(), "after the save"))
            return false;

        // An outside edit, newer than the save: the watch reloads it.
        QStringList edited = Main->ConfigList();
        // Each round adds one Note line. Dropping the first line once the list passes 60 keeps the
        // file from growing without bound.
        edited.append(QStringLiteral("Note%1,%2,%3").arg(i % 7).arg(50 + i % 400).arg(60));
        if (edited.size() > 60)
            edited.removeFirst();
        WriteTextLines(Cfg, edited, TextEncoding::Ansi);
        QFile f(Cfg);
        // The modification time is set two seconds ahead so that the watch sees the file as newer
        // than the save just made.
        if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(QDateTime::currentDateTime().addSecs(2),
                                                            QFileDevice::FileModificationTime)) {
            Fault = QStringLiteral("round %1: cannot date the outside edit").arg(i);
            return false;
        }
        f.close();
        Main->EditInProgress = true;
        // Runs the watch's timer handler directly, with an edit marked in progress, instead of
        // waiting for the timer to fire.
        Main->CheckFileTimerTimer();
        QApplication::processEvents();
        if (!Main->CheckFileTimer->isActive()) {
            Fault = QStringLiteral("round %1: the watch stopped").arg(i);
            return false;
        }
        // After the reload the document must equal the edited file, carry no unsaved change, and
        // have an empty undo history.
        if (Main->ConfigList() != edited || Main->ConfigHasChanged() || Main->CanUndo()) {
            Fault = QStringLiteral("round %1: the reload does not hold the edited file").arg(i);
            return false;
        }
        return FileHolds(Main->ConfigList(), "after the reload");
    }
};

// Global, so the session lasts across all iterations and main can read its figures after the
// benchmarks run.
std::unique_ptr<Soak> GSoak;

void BM_SoakRound(benchmark::State& state) {
    if (!GSoak)
        GSoak = std::make_unique<Soak>();
    Soak& s = *GSoak;
    // With 100 rounds the warm-up is 10 rounds; with 10000 it is 1000.
    const int warmUp = std::max(1, int(state.max_iterations / 10));
    int i = 0;
    for (auto _ : state) {
        if (!s.Round(i)) {
            state.SkipWithError(qPrintable(s.Fault));
            break;
        }
        ++i;
        // Warm is sampled once, at the end of the warm-up. After that, every tenth round and the
        // final round update Last and the running Highest; with 100 rounds, samples fall at 20,
        // 30, and so on up to 100.
        if (i == warmUp) {
            s.Warm = ResidentBytes();
        } else if (i > warmUp && (i % 10 == 0 || i == int(state.max_iterations))) {
            s.Last = ResidentBytes();
            s.Highest = std::max(s.Highest, s.Last);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the caller chose one.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = Rounds();
    benchmark::RegisterBenchmark("BM_SoakRound", BM_SoakRound)
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    int status = RunAndPrintRatios(argc, argv, {});
    const Soak* s = GSoak.get();
    // Reports "not measured" when the soak never ran, a check failed, or no memory sample was
    // taken.
    if (!s || !s->Fault.isEmpty() || s->Warm <= 0 || s->Highest <= 0) {
        std::printf("Soak of %d rounds: not measured%s%s\n", rounds,
                    s && !s->Fault.isEmpty() ? ": " : "", s ? qPrintable(s->Fault) : "");
        status = NotMeasured;
    } else {
        // For example, 200 MB after the warm-up and a highest of 208 MB give 1.04, which is within
        // FlatMax.
        const double ratio = s->Highest / s->Warm;
        const bool ok = ratio <= FlatMax;
        std::printf("Soak of %d rounds: the layout file read back as the document held it "
                    "every time; resident memory %.1f MB after the first %d rounds, at most "
                    "%.1f MB after (%.1f MB at the end): ratio %.3f (target <= %.2f): %s\n",
                    rounds, s->Warm / 1e6, std::max(1, rounds / 10), s->Highest / 1e6,
                    s->Last / 1e6, ratio, FlatMax,
                    ok ? "meets the target" : "DOES NOT meet the target");
        // A missed memory target only downgrades a run whose ratios all met their targets.
        if (!ok && status == TargetsMet)
            status = TargetMissed;
    }
    std::fflush(stdout);
    // The session is destroyed here, while the QApplication still exists.
    GSoak.reset();
    return status;
}
