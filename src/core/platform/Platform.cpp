/*
 * Holds the one installed Platform in a file-level pointer and routes the box helpers through it,
 * each captioned with the application name; SetPlatform must run before any of them, as
 * CurrentPlatform only asserts that the pointer is set.
 */
#include "core/platform/Platform.h"

#include <QCoreApplication>

namespace {
Platform* GPlatform = nullptr;
}

Platform& CurrentPlatform() {
    Q_ASSERT(GPlatform);
    return *GPlatform;
}

void SetPlatform(Platform* platform) {
    GPlatform = platform;
}

void ErrorBox(const QString& text) {
    CurrentPlatform().MessageBox(BoxKind::Error, QCoreApplication::applicationName(), text, BtnOk,
                                 BtnOk);
}

void PlainBox(const QString& text) {
    CurrentPlatform().MessageBox(BoxKind::Plain, QCoreApplication::applicationName(), text, BtnOk,
                                 BtnOk);
}

bool ConfirmBox(const QString& text, BoxButton defaultButton) {
    // Only Yes answers true; No or any other button the platform returns counts as refusal.
    return CurrentPlatform().MessageBox(BoxKind::Confirmation, QCoreApplication::applicationName(),
                                        text, BtnYes | BtnNo, defaultButton) == BtnYes;
}

QString Platform::OpenPdfFile(const QString&, const QString&, const QString&) {
    return {};
}

bool Platform::AskPassword(const QString&, const QString&, QString&) {
    return false;
}
