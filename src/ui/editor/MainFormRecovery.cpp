// Changes that a designer which ended without saving left behind: the
// journal that keeps them, and the offers to restore them at start-up and
// when their form is loaded.
#include "ui/editor/MainFormU.h"

#include "core/catalogue/Session.h"
#include "core/editor/FormImage.h"
#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/recovery/RecoveryJournal.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"
#include "core/support/Termination.h"
#include "ui/editor/CheckListBox.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

#include <utility>

namespace {

// The layout file's lines now; none when it is missing or unreadable.
QStringList LinesOnDisk(const QString& layoutPath) {
    try {
        if (QFileInfo(layoutPath).isFile())
            return ReadTextLines(layoutPath);
    } catch (const std::exception&) {
    }
    return {};
}

QString Translated(const char* text) {
    return GnuGettext::gettext(QString::fromUtf8(text));
}

} // namespace

void TMainForm::StartRecoveryJournal() {
    Journal = new RecoveryJournal(Document, DefaultRecoveryFolder(), this);
    // Every line replaced as a step (a restore, or its undo): the ticks
    // follow. A load or a clear (no history) ticks in its own sequence.
    connect(Document, &LayoutDocument::DocumentReset, this, [this] {
        if (!CheckListBox1 || Document->UndoStack()->count() == 0)
            return;
        CheckListBox1->SetItems(CheckListBox1->Items());
        TickEntries();
    });
}

void TMainForm::OfferRecoveryAtStart() {
    if (TerminationRequested())
        return;
    for (const FoundRecovery& found : ReadRecoveryFolder(Journal->Folder())) {
        const RecoveryRecord& r = found.Record;
        if (r.ImagePath.isEmpty() || !QFileInfo(r.ImagePath).isFile())
            continue;
        // Loading the image must lead to this very layout file.
        const QString alias = AliasNameOf(r.ImagePath);
        if (NormalLayoutPath(FSession.CountryFolder() + alias + QStringLiteral(".cfg")) !=
            r.LayoutPath)
            continue;
        const int n = CountChangedLines(r.Lines, LinesOnDisk(r.LayoutPath));
        if (n == 0) {
            // Saved after all, only not yet removed.
            QFile::remove(found.Path);
            continue;
        }
        CurrentPlatform().Beep(BeepQuestion);
        if (!ConfirmBox(Translated(N_("The designer ended before the changes to %1 were saved. "
                                      "Open it and restore %2 unsaved changes?"))
                            .arg(alias)
                            .arg(n),
                        BtnYes))
            return; // kept for the next time the form is loaded
        DebugLog(QStringLiteral("ConfigName=") + alias, 3);
        FRestoreWithoutAsking = true;
        LoadFilesFrom(r.ImagePath, alias, true);
        FRestoreWithoutAsking = false;
        return;
    }
}

void TMainForm::OfferRecoveryAfterLoad() {
    const bool ask = !std::exchange(FRestoreWithoutAsking, false);
    const std::optional<RecoveryRecord> r = Journal->Pending();
    if (!r)
        return;
    const int n = CountChangedLines(r->Lines, LinesOnDisk(CFGFilename()));
    if (n == 0) {
        Journal->Discard();
        return;
    }
    if (ask) {
        QStringList lines{Translated(N_("The designer ended before the changes to %1 were "
                                        "saved. Restore %2 unsaved changes?"))
                              .arg(AliasName)
                              .arg(n)};
        if (LayoutChangedOnDisk(*r))
            lines << Translated(N_("The layout file has changed on disk since then."));
        CurrentPlatform().Beep(BeepQuestion);
        if (!ConfirmBox(lines.join(QStringLiteral("\r\n")), BtnYes)) {
            Journal->Discard();
            return;
        }
    }
    // One step: Undo takes the restored lines back out. Nothing is written
    // to the layout file until the user saves.
    Document->ReplaceAllLines(r->Lines, QStringLiteral("Restore unsaved changes"));
    TickEntries(); // the step's first run comes before the stack counts it
    DebugLog(QStringLiteral("Restored %1 unsaved changes of %2").arg(n).arg(AliasName), 3);
}
