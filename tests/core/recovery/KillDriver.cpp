// The process that the kill test kills: a layout document with its recovery
// journal, restoring what the previous run left, then running a seeded
// script of 1,000 placements, moves, deletes and a few saves, one every
// 1.5 ms, and logging every state it passes through with the time
// (CLOCK_MONOTONIC, shared by every process of the machine).
//
//   recovery_kill_driver <work folder> <seed>
//
// Log lines, each written with one write(2) so that a kill never cuts one:
//   <ns> D <hash>   the layout file's lines at the start
//   <ns> S <hash>   the document's lines from this time on
//   <ns> V <hash>   a save of these lines begins
//   <ns> W <hash>   that save has finished
//   <ns> E          the script is done (the process then waits to be killed)
#include "core/editor/LayoutDocument.h"
#include "core/recovery/RecoveryJournal.h"
#include "core/support/TextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

int LogFd = -1;

long long Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

QByteArray Hash(const QStringList& lines) {
    return QCryptographicHash::hash(JoinLinesCrLf(lines).toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

void Log(char kind, const QStringList& lines) {
    QByteArray line = QByteArray::number(Now()) + ' ' + kind;
    if (kind != 'E')
        line += ' ' + Hash(lines);
    line += '\n';
    if (::write(LogFd, line.constData(), size_t(line.size())) != line.size())
        std::_Exit(3);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: recovery_kill_driver <work folder> <seed>\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    const quint32 seed = quint32(QByteArray(argv[2]).toUInt());
    QDir().mkpath(work + "/Forms/Kill");
    LogFd = ::open(QFile::encodeName(work + "/states.log").constData(),
                   O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0600);
    if (LogFd < 0)
        return 3;

    const QString layout = work + "/Forms/Kill/Form.cfg";
    LayoutDocument doc;
    RecoveryJournal journal(&doc, work + "/state/recovery");
    try {
        doc.Load(layout);
    } catch (...) {
        return 4;
    }
    journal.Attach(work + "/Forms/Kill/Form.png");
    Log('D', doc.ConfigList());
    if (const auto r = journal.Pending())
        doc.ReplaceAllLines(r->Lines, QStringLiteral("Restore"));
    Log('S', doc.ConfigList());

    QRandomGenerator random(seed);
    int done = 0;
    auto step = [&] {
        const int what = int(random.bounded(1000));
        const QString key = QStringLiteral("Key%1").arg(random.bounded(40));
        const int x = 1 + int(random.bounded(2000)), y = 1 + int(random.bounded(3000));
        if (what < 1) {
            // About one save a script: long stretches stay unsaved.
            Log('V', doc.ConfigList());
            try {
                doc.Save();
            } catch (...) {
                std::_Exit(5);
            }
            Log('W', doc.ConfigList());
        } else if (what < 600 || doc.Count() == 0) {
            if (random.bounded(4) == 0)
                doc.PlaceBox(key, x, y, 20 + int(random.bounded(500)),
                             20 + int(random.bounded(90)));
            else
                doc.PlacePoint(key, x, y);
        } else if (what < 850) {
            doc.MoveEntry(int(random.bounded(doc.Count())), x, y, 1 + int(random.bounded(3)));
        } else {
            doc.RemoveEntry(int(random.bounded(doc.Count())));
        }
        Log('S', doc.ConfigList());
        if (++done == 1000)
            Log('E', {});
    };
    // One step every 1.5 ms on average: the script spans about a second and
    // a half, and the journal's timer runs in the same event loop.
    const long long start = Now();
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        const long long due = std::min<long long>(1000, (Now() - start) / 1'500'000 + 1);
        while (done < due)
            step();
        if (done == 1000)
            pace.stop();
    });
    pace.start(1);
    return app.exec();
}
