#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>

// Area-averaged reductions of a form image for showing it zoomed out: thin
// printed lines stay visible, where sampling every n-th pixel would drop them.
//
// A reduction of a whole 600-DPI scan takes far longer than a paint may, so
// the copies are made off the user-interface thread and a view draws the
// best copy there is: the one at its exact size once it is ready (a plain
// copy of pixels, as fast as drawing at 1:1), meanwhile the coarse one scaled
// up. Together they hold at most MaxShare of the image's bytes.
class ReducedImages : public QObject {
    Q_OBJECT
public:
    explicit ReducedImages(QObject* parent = nullptr);
    ~ReducedImages() override;

    // The coarse copy is this fraction of the image in each direction.
    static constexpr int CoarseDivisor = 8;
    // Share of the image's bytes the copies may add together.
    static constexpr double MaxShare = 0.35;

    // A new image: the old copies go and the coarse copy is started.
    void SetSource(const QImage& image);
    // Asks for a copy of exactly size (smaller than the image). It is made
    // only when it fits the memory share; Ready() tells when it is there.
    // Asking for another size drops the copy asked for before.
    void Request(QSize size);
    // Whether a copy of size may be held within MaxShare.
    bool Fits(QSize size) const;

    // The copy at the size last asked for, or null while it is being made.
    const QImage& Exact() const { return FExact; }
    // The coarse copy, or null while it is being made.
    const QImage& Coarse() const { return FCoarse; }
    // Bytes the copies hold now.
    qint64 BytesHeld() const;
    // Blocks until the copies asked for are made, and takes them.
    void Wait();

    // The area-averaging reduction itself, on the calling thread.
    static QImage Reduce(const QImage& image, QSize size);

signals:
    // A copy has become ready: the view may draw finer now.
    void Ready();

private:
    // Take a finished copy; false when there is none (yet).
    bool TakeCoarse();
    bool TakeExact();
    void StartExact();

    QImage FSource;
    QImage FCoarse;
    QImage FExact;
    QSize FExactSize;
    bool FStartPending = false;
    QFutureWatcher<QImage> FCoarseWatcher;
    QFutureWatcher<QImage> FExactWatcher;
};
