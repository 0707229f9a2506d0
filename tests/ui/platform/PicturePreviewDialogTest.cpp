#include "ui/platform/PicturePreviewDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The file dialog's detail view: the list whose room the preview must not take.
QTreeView* Details(QFileDialog& dialog) {
    return dialog.findChild<QTreeView*>();
}

// Every column of the detail view at least as wide as what it shows.
bool ColumnsShowTheirContents(QTreeView* view) {
    const auto* asView = static_cast<const QAbstractItemView*>(view);
    for (int column = 1; column < view->model()->columnCount(view->rootIndex()); ++column)
        if (view->columnWidth(column) < asView->sizeHintForColumn(column))
            return false;
    return true;
}

TEST(PicturePreviewDialog, PreviewSitsBesideAnUnshrunkFileListWithWholeColumnsAndPicksAFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString form = folder.filePath(QStringLiteral("A form with a rather long name.PNG"));
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(form, "PNG"));
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("b.png")), "PNG"));

    // The same dialog without the preview, as Qt sizes it.
    int plainWidth = 0;
    int plainListWidth = 0;
    {
        QFileDialog plain(nullptr, QString(), folder.path());
        plain.setOption(QFileDialog::DontUseNativeDialog, true);
        plain.setNameFilter(QStringLiteral("PNG files (*.png)"));
        plain.show();
        QApplication::processEvents();
        ASSERT_NE(Details(plain), nullptr);
        plainListWidth = Details(plain)->width();
        plainWidth = plain.width();
    }

    // Looks at the open dialog; a failed assertion returns early, and the
    // dialog is closed either way, so a failure never hangs the test.
    bool looked = false;
    const auto look = [&](QFileDialog* dialog) {
        QTreeView* details = Details(*dialog);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(details && model);
        auto* preview = dialog->findChild<QLabel*>(QStringLiteral("PicturePreview"));
        ASSERT_NE(preview, nullptr);

        // Once the folder is listed, the size, type and date columns show all they hold.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return model->rowCount(details->rootIndex()) == 2 && ColumnsShowTheirContents(details);
        }));
        // The preview is added beside the list, as far as the screen has room for both.
        const int room = dialog->screen()->availableSize().width();
        const int lostToTheScreen = std::max(0, plainWidth + preview->width() - room);
        EXPECT_LE(dialog->width(), room);
        EXPECT_GE(details->width(), plainListWidth - lostToTheScreen - 8);
        EXPECT_GE(preview->geometry().left(), details->geometry().right());

        // As a click on the file does.
        details->setCurrentIndex(model->index(form));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }));
        looked = true;
    };
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog)
            look(dialog);
        if (dialog && looked)
            static_cast<QDialog*>(dialog)->accept();
        else if (modal)
            modal->close();
    });
    const QString chosen = RunPicturePreviewDialog(nullptr, folder.path(), QString(),
                                                   QStringLiteral("PNG files (*.png)|*.png"));
    EXPECT_TRUE(looked);
    EXPECT_EQ(chosen, form);
}

} // namespace
