/*
 * Supplies the platform services with Qt and POSIX calls: standard folders, a single-instance
 * lock, message boxes, beeps, file, picture and PDF dialogs, opening files with the desktop, file
 * times, screen size and password prompts. Each dialog is owned by FOwner. FLockFd keeps the
 * descriptor that holds the single-instance lock, from a successful AcquireSingleInstance until
 * destruction.
 */
#include "ui/platform/QtPlatform.h"

#include "core/platform/FileTime.h"
#include "ui/platform/PicturePreviewDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    // The kernel drops the lock with the descriptor; closing early is harmless.
    if (FLockFd >= 0)
        ::close(FLockFd);
}

QString QtPlatform::DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString QtPlatform::AppDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Returns false only when another process already holds the lock; any other failure lets this
// process run as if it were first.
bool QtPlatform::AcquireSingleInstance(const QString& name) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QString path;
    // The runtime folder is preferred, and the temporary folder is used otherwise, with the user
    // id in the file name; for example, "app" and uid 1000 give "app-1000.lock" there.
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        path = QString::fromLocal8Bit(runtime) + u'/' + name + QStringLiteral(".lock");
    else
        path = QDir::tempPath() + u'/' + name + QStringLiteral("-%1.lock").arg(::getuid());
    // O_CLOEXEC keeps the descriptor, and so the lock, from being inherited by started programs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no token to be had: run as if first
    // flock is advisory and is released when the process ends, so a crashed instance leaves no
    // stale lock behind.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which could overwrite it.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    FLockFd = fd; // held for the life of the process
    return true;
}

BoxButton QtPlatform::MessageBox(BoxKind kind, const QString& caption, const QString& text,
                                 int buttons, BoxButton defaultButton) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case BoxKind::Plain:
        icon = QMessageBox::NoIcon;
        break;
    case BoxKind::Information:
        icon = QMessageBox::Information;
        break;
    case BoxKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case BoxKind::Error:
        icon = QMessageBox::Critical;
        break;
    case BoxKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    // Buttons are added one by one from the bitmask, so the box shows exactly the ones asked for.
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, FOwner);
    auto add = [&](int flag, QMessageBox::StandardButton sb) {
        if (buttons & flag) {
            QPushButton* b = box.addButton(sb);
            // The default is matched by flag, so a defaultButton not among the buttons sets none.
            if (defaultButton == flag)
                box.setDefaultButton(b);
        }
    };
    add(BtnOk, QMessageBox::Ok);
    add(BtnYes, QMessageBox::Yes);
    add(BtnNo, QMessageBox::No);
    add(BtnCancel, QMessageBox::Cancel);
    // With no buttons asked for, a lone Ok is added so the box can still be closed.
    if (buttons == BtnNone)
        box.addButton(QMessageBox::Ok);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return BtnYes;
    case QMessageBox::No:
        return BtnNo;
    case QMessageBox::Cancel:
        return BtnCancel;
    case QMessageBox::Ok:
        return BtnOk;
    default:
        // Closed with Esc or the frame: the "no" answer where there is one.
        if (buttons & BtnNo)
            return BtnNo;
        if (buttons & BtnCancel)
            return BtnCancel;
        return BtnOk;
    }
}

// The kind of sound is ignored; every beep is the application's one beep.
void QtPlatform::Beep(BeepSound) {
    QApplication::beep();
}

QString QtPlatform::OpenPictureFile(const QString& initialFolder, const QString& fileName,
                                    const QString& filter) {
    return RunPicturePreviewDialog(FOwner, initialFolder, fileName, filter);
}

void QtPlatform::ShellOpen(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtPlatform::GetFileTimes(const QString& path, FileTimes& times) {
    times = {};
    // A path that exists but is not a regular file reports EISDIR, and a missing path reports
    // ENOENT.
    if (!QFileInfo(path).isFile()) {
        errno = QFileInfo::exists(path) ? EISDIR : ENOENT;
        return false;
    }
    QFile file(path);
    // The file is opened only to prove it can be read; it closes when the function returns.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(path);
    // Where the file system keeps no birth time, the metadata change time stands in for the
    // creation time.
    const QDateTime created =
        info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    // A time of 0 means unknown, and LastWriteUtcMs stays at its reset value in that case.
    times.Creation = created.isValid() ? ToDayCount(created) : 0;
    times.LastWrite = info.lastModified().isValid() ? ToDayCount(info.lastModified()) : 0;
    if (info.lastModified().isValid())
        times.LastWriteUtcMs = info.lastModified().toMSecsSinceEpoch();
    times.LastAccess = info.lastRead().isValid() ? ToDayCount(info.lastRead()) : 0;
    return true;
}

QSize QtPlatform::PrimaryScreenSize() {
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return {};
}

namespace {

// Qt's own dialog, not the desktop's: the same on every desktop, and
// reachable through the accessibility bus.
QString RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& initialFolder,
                      const QString& fileName, const QString& filter) {
    QFileDialog dialog(owner, QString(), initialFolder);
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveFileDialog")
                                                         : QStringLiteral("OpenFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // A name typed without an extension gets the filter's first one.
    const QRegularExpressionMatch suffix =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    if (mode == QFileDialog::AcceptSave && suffix.hasMatch())
        dialog.setDefaultSuffix(suffix.captured(1));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // Both a cancel and an empty selection give an empty result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtPlatform::OpenFileName(const QString& initialFolder, const QString& fileName,
                                 const QString& filter) {
    return RunFileDialog(FOwner, QFileDialog::AcceptOpen, initialFolder, fileName, filter);
}

QString QtPlatform::SaveFileName(const QString& initialFolder, const QString& fileName,
                                 const QString& filter) {
    return RunFileDialog(FOwner, QFileDialog::AcceptSave, initialFolder, fileName, filter);
}

QString QtPlatform::OpenPdfFile(const QString& initialFolder, const QString& filter,
                                const QString& caption) {
    // Unlike the two dialogs above, this call does not turn off native dialogs, so the desktop's
    // own dialog may appear.
    return QFileDialog::getOpenFileName(FOwner, caption, initialFolder, filter);
}

bool QtPlatform::AskPassword(const QString& caption, const QString& text, QString& password) {
    bool ok = false;
    password = QInputDialog::getText(FOwner, caption, text, QLineEdit::Password, QString(), &ok);
    // ok is false when the prompt is cancelled, and the caller relies on it rather than on the
    // text.
    return ok;
}
