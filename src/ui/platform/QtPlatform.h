/*
 * Declares the Qt-backed implementation of the Platform interface. The program asks it for
 * folders, message boxes, file pickers, password prompts, screen size, file times, shell opening
 * and beeps. Besides the overrides it holds only two pieces of state: the descriptor kept for the
 * single-instance lock and the widget that later dialogs are shown over.
 */
#pragma once

#include "core/platform/Platform.h"

class QWidget;

// The real desktop: Qt's dialogs and standard paths, flock for the single
// instance, QDesktopServices for the shell.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    QString DocumentsFolder() override;
    QString AppDataFolder() override;
    bool AcquireSingleInstance(const QString& name) override;
    BoxButton MessageBox(BoxKind kind, const QString& caption, const QString& text, int buttons,
                         BoxButton defaultButton) override;
    void Beep(BeepSound sound) override;
    QString OpenPictureFile(const QString& initialFolder, const QString& fileName,
                            const QString& filter) override;
    void ShellOpen(const QString& path) override;
    bool GetFileTimes(const QString& path, FileTimes& times) override;
    QSize PrimaryScreenSize() override;
    QString OpenFileName(const QString& initialFolder, const QString& fileName,
                         const QString& filter) override;
    QString SaveFileName(const QString& initialFolder, const QString& fileName,
                         const QString& filter) override;
    QString OpenPdfFile(const QString& initialFolder, const QString& filter,
                        const QString& caption) override;
    bool AskPassword(const QString& caption, const QString& text, QString& password) override;

    // Owner of dialogs and boxes (the main window once it exists).
    void SetOwnerWindow(QWidget* owner) { FOwner = owner; }

private:
    // Starts at -1, the value POSIX uses for no open descriptor.
    int FLockFd = -1;
    // Null until SetOwnerWindow is given the main window.
    QWidget* FOwner = nullptr;
};
