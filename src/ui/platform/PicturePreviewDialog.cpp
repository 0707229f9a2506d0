#include "ui/platform/PicturePreviewDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int PreviewSize = 220;

// A thumbnail that decodes only what it shows, so that large scans preview fast.
QPixmap Thumbnail(const QString& path) {
    QImageReader reader(path);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    reader.setScaledSize(full.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

} // namespace

QString RunPicturePreviewDialog(QWidget* owner, const QString& initialFolder,
                                const QString& fileName, const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    const QString description = bar < 0 ? filter : filter.left(bar);

    QFileDialog dialog(owner, QString(), initialFolder);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The description names the pattern in brackets; without QDir::CaseSensitive
    // the file model matches it in any letter case.
    dialog.setNameFilter(description);
    dialog.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);

    // What the dialog would take without the preview: the preview is added
    // beside it, not carved out of the file list.
    const QSize plain = dialog.size().expandedTo(dialog.sizeHint());
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(PreviewSize + 8, PreviewSize + 8);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        const int spacing = std::max(grid->horizontalSpacing(), 0);
        const QSize room = dialog.screen()->availableSize();
        dialog.resize(
            std::min(plain.width() + spacing + preview->width(), room.width()),
            std::min(std::max(plain.height(), dialog.sizeHint().height()), room.height()));
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& p) {
        const QFileInfo info(p);
        preview->setPixmap(info.isFile() ? Thumbnail(p) : QPixmap());
    });

    // The detail view's size, type and date columns start narrower than what
    // they show ("18....KiB"); each folder's listing widens the ones that need it.
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* details = dialog.findChild<QTreeView*>();
    if (files && details)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
            for (int column = 1; column < details->header()->count(); ++column) {
                // Only ever wider: a column the user widened stays so.
                const int before = details->columnWidth(column);
                details->resizeColumnToContents(column);
                if (details->columnWidth(column) < before)
                    details->setColumnWidth(column, before);
            }
        });

    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
