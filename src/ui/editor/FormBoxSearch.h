#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <atomic>
#include <memory>

// The boxes printed on the loaded form: found once per loaded picture on a
// worker thread, kept until the next load. A new start cancels a search
// still running.
class FormBoxSearch : public QObject {
    Q_OBJECT
public:
    explicit FormBoxSearch(QObject* parent = nullptr);
    ~FormBoxSearch() override;

    // Starts finding the boxes of picture; what was found before is gone.
    // The same image file again, unchanged (a reload after the layout file
    // changed), keeps what was found or is being found for it: source names
    // the file and its state (path, size, last write).
    void Start(const QImage& picture, const QString& source);
    // Whether the boxes of the last picture started are found.
    bool Ready() const { return FReady; }
    // Inner rectangles, in picture coordinates; empty until ready.
    const QVector<QRect>& Boxes() const { return FBoxes; }
    // The innermost box around point: from the kept boxes when ready, else
    // searched near point in picture (the picture last started).
    QRect BoxAt(const QImage& picture, QPoint point) const;
    // Waits for a search under way (the window's close, tests).
    void WaitForFinished();

signals:
    // The boxes of the picture last started are found.
    void Found();

private:
    void Cancel();

    QFutureWatcher<QVector<QRect>> FWatcher;
    std::shared_ptr<std::atomic<bool>> FCancel;
    QVector<QRect> FBoxes;
    bool FReady = false;
    // The pixels last started: size and a hash of their bytes.
    QSize FSize;
    QString FSource;
};
