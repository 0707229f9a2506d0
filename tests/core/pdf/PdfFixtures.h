#pragma once

// Small PDF documents made on the spot with QPdfWriter, in points (1/72 inch)
// so that positions in the document and pixels in the image relate simply.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QString>

#include <functional>
#include <vector>

// Draws one page; the painter works in points from the page's top-left.
using PdfPagePainter = std::function<void(QPainter&, int page)>;

inline QByteArray MakePdf(QSizeF pagePoints, int pages, const PdfPagePainter& paint = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            if (paint)
                paint(painter, page);
        }
    }
    return bytes;
}

// The box every page of the test documents carries: black, 2 inches from the
// left, 1 inch down, 2 inches by 1.
inline const QRectF TestBox(144, 72, 144, 72);

// A page with the test box, a red box and a line of text.
inline void PaintTestPage(QPainter& p, int page) {
    p.fillRect(TestBox, Qt::black);
    p.fillRect(QRectF(36, 200, 72, 36), QColor(255, 0, 0));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(14);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(36, 300), QStringLiteral("Page %1: Name").arg(page));
}

inline const QSizeF LetterPoints(612, 792);

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A copy of the document protected by qpdf with a user ("open") password;
// empty when qpdf is not installed or failed (the reason in *why).
inline QByteArray EncryptWithQpdf(const QByteArray& pdf, const QString& folder,
                                  const QString& userPassword, QString* why) {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty()) {
        *why = QStringLiteral("qpdf is not installed (Debian package qpdf)");
        return {};
    }
    const QString in = folder + QStringLiteral("/plain.pdf");
    const QString out = folder + QStringLiteral("/locked.pdf");
    if (!WriteBytes(in, pdf)) {
        *why = QStringLiteral("cannot write ") + in;
        return {};
    }
    QProcess run;
    run.start(qpdf, {QStringLiteral("--encrypt"), userPassword, QStringLiteral("owner-secret"),
                     QStringLiteral("256"), QStringLiteral("--"), in, out});
    if (!run.waitForFinished(30000) || run.exitCode() != 0) {
        *why = QStringLiteral("qpdf failed: ") + QString::fromLocal8Bit(run.readAllStandardError());
        return {};
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("qpdf wrote nothing");
        return {};
    }
    return f.readAll();
}
