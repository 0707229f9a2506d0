#include "core/editor/ReducedImages.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

ReducedImages::ReducedImages(QObject* parent) : QObject(parent) {
    connect(&FCoarseWatcher, &QFutureWatcher<QImage>::finished, this, [this] {
        if (TakeCoarse())
            emit Ready();
    });
    connect(&FExactWatcher, &QFutureWatcher<QImage>::finished, this, [this] {
        if (TakeExact())
            emit Ready();
    });
}

bool ReducedImages::TakeCoarse() {
    const QFuture<QImage> f = FCoarseWatcher.future();
    if (!f.isFinished() || f.isCanceled() || f.resultCount() == 0)
        return false;
    FCoarse = f.result();
    FCoarseWatcher.setFuture(QFuture<QImage>());
    return true;
}

bool ReducedImages::TakeExact() {
    const QFuture<QImage> f = FExactWatcher.future();
    if (!f.isFinished() || f.isCanceled() || f.resultCount() == 0)
        return false;
    const QImage made = f.result();
    FExactWatcher.setFuture(QFuture<QImage>());
    if (made.size() != FExactSize)
        return false; // asked for another size meanwhile
    FExact = made;
    return true;
}

ReducedImages::~ReducedImages() = default;

QImage ReducedImages::Reduce(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty())
        return {};
    // Qt's smooth scaling averages every source pixel into the target pixel
    // it falls in when reducing.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void ReducedImages::Wait() {
    StartExact();
    FCoarseWatcher.waitForFinished();
    FExactWatcher.waitForFinished();
    const bool coarse = TakeCoarse();
    const bool exact = TakeExact();
    if (coarse || exact)
        emit Ready();
}

void ReducedImages::SetSource(const QImage& image) {
    // A copy still being made of the old image finishes on its own and is
    // dropped with its future: the watchers only report the new ones.
    FCoarseWatcher.setFuture(QFuture<QImage>());
    FExactWatcher.setFuture(QFuture<QImage>());
    FStartPending = false;
    FSource = image;
    FCoarse = QImage();
    FExact = QImage();
    FExactSize = QSize();
    if (image.isNull())
        return;
    const QSize coarse((image.width() + CoarseDivisor - 1) / CoarseDivisor,
                       (image.height() + CoarseDivisor - 1) / CoarseDivisor);
    FCoarseWatcher.setFuture(QtConcurrent::run(&ReducedImages::Reduce, image, coarse));
}

bool ReducedImages::Fits(QSize size) const {
    if (FSource.isNull() || size.isEmpty())
        return false;
    const double image = double(FSource.width()) * FSource.height();
    const double coarse = double((FSource.width() + CoarseDivisor - 1) / CoarseDivisor) *
                          ((FSource.height() + CoarseDivisor - 1) / CoarseDivisor);
    return coarse + double(size.width()) * size.height() <= MaxShare * image;
}

void ReducedImages::Request(QSize size) {
    if (size == FExactSize)
        return;
    FExactSize = size;
    FExact = QImage();
    if (!Fits(size))
        return;
    // Started once control is back in the event loop: the paint that shows
    // the new zoom at once (from the coarse copy) does not share the
    // processor with it. One still being made for another size finishes on
    // its own and is dropped: Qt cannot stop a plain run half-way.
    FExactWatcher.setFuture(QFuture<QImage>());
    if (!FStartPending) {
        FStartPending = true;
        QTimer::singleShot(0, this, [this] { StartExact(); });
    }
}

void ReducedImages::StartExact() {
    if (!FStartPending)
        return;
    FStartPending = false;
    if (FExact.isNull() && Fits(FExactSize))
        FExactWatcher.setFuture(QtConcurrent::run(&ReducedImages::Reduce, FSource, FExactSize));
}

qint64 ReducedImages::BytesHeld() const {
    return FCoarse.sizeInBytes() + FExact.sizeInBytes();
}
