#include "ui/editor/FormBoxSearch.h"

#include "core/analysis/BoxFinder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

namespace {

// The search's working memory (tens of megabytes on a 600-DPI page) was
// freed on a pool thread, whose heap keeps it: handed back to the system, so
// that a loaded form costs its picture and not a search besides.
void ReleaseSearchMemory() {
    malloc_trim(0);
}

} // namespace

FormBoxSearch::FormBoxSearch(QObject* parent) : QObject(parent) {
    connect(&FWatcher, &QFutureWatcher<QVector<QRect>>::finished, this, [this] {
        if (FReady || FWatcher.isCanceled() || (FCancel && *FCancel))
            return;
        FBoxes = FWatcher.result();
        FReady = true;
        ReleaseSearchMemory();
        emit Found();
    });
}

FormBoxSearch::~FormBoxSearch() {
    Cancel();
}

void FormBoxSearch::Cancel() {
    if (FCancel)
        *FCancel = true;
    // The search polls its flag every few dozen rows: this wait is short.
    FWatcher.waitForFinished();
}

void FormBoxSearch::Start(const QImage& picture, const QString& source) {
    // Hashing the pixels instead cost a sixth of a load.
    if (picture.size() == FSize && !source.isEmpty() && source == FSource && FCancel && !*FCancel)
        return;
    FSize = picture.size();
    FSource = source;
    Cancel();
    FBoxes.clear();
    FReady = false;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    FCancel = cancel;
    // The worker holds its own reference to the picture until it is done.
    FWatcher.setFuture(QtConcurrent::run(
        [picture, cancel] { return FindBoxes(picture, [cancel] { return cancel->load(); }); }));
}

QRect FormBoxSearch::BoxAt(const QImage& picture, QPoint point) const {
    if (FReady)
        return InnermostBoxAt(FBoxes, point);
    return FindBoxAround(picture, point);
}

void FormBoxSearch::WaitForFinished() {
    FWatcher.waitForFinished();
    // The result arrives through the event loop; hand it over now.
    if (!FReady && FWatcher.isFinished() && !FWatcher.isCanceled() && FCancel && !*FCancel &&
        FWatcher.future().resultCount() > 0) {
        FBoxes = FWatcher.result();
        FReady = true;
        emit Found();
    }
}
