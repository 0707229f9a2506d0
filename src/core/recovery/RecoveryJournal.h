#pragma once

#include "core/recovery/RecoveryFile.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class LayoutDocument;
class RecoveryWriter;

// Keeps the recovery file of a document's layout while it has unsaved
// changes. A change only starts a timer (nothing else happens on the pointer
// path); when it runs out the lines are encoded and handed to a writer
// thread, which saves them safely, so that a burst of edits is one write and
// every change is on disk within a second.
//
// The file is removed when the document becomes clean with a history (a
// save, an undo back to the saved state) and when the window says the user
// dropped the changes (Discard). Loading another layout empties the history
// without removing anything: the window decides.
class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    // Time from a change to its write; with the write itself well inside a
    // second on a busy machine.
    static constexpr int DefaultWriteDelayMs = 500;

    RecoveryJournal(LayoutDocument* document, QString folder, QObject* parent = nullptr);
    // Waits for the writes under way; a change not yet written is not written.
    ~RecoveryJournal() override;

    const QString& Folder() const { return FFolder; }
    void SetWriteDelay(int ms) { FTimer.setInterval(ms); }
    // Off: changes are not journalled (a pending write is dropped).
    void SetEnabled(bool on);
    bool Enabled() const { return FEnabled; }

    // The document now holds the layout of imagePath's form, read from (or
    // named after) its layout file: later writes go to that layout's file.
    void Attach(const QString& imagePath);
    // The attached layout's recovery file, checked (a bad one is set aside),
    // or nothing.
    std::optional<RecoveryRecord> Pending() const;
    // The attached layout's recovery file path; empty before Attach.
    QString FilePath() const;
    // The user dropped the changes: the file goes, and a pending write with it.
    void Discard();
    // Writes the unsaved lines again within the delay (after a Discard that
    // did not go through).
    void Schedule() { Changed(); }
    // Writes a pending change at once (the window is closing with it).
    void WriteNow();
    // Waits until every queued write and removal has reached the disk.
    void Flush();
    // Writes handed to the writer so far (a burst is one).
    int WritesQueued() const { return FWritesQueued; }
    // A change waits for its write (the delay is running).
    bool WriteWaiting() const { return FTimer.isActive(); }

signals:
    // A write or removal failed; message says why (logged already).
    void WriteFailed(const QString& message);

private:
    void Changed();
    void ModifiedChanged(bool changed);
    void WritePending();

    LayoutDocument* FDocument;
    QString FFolder;
    QString FLayoutPath;
    QString FImagePath;
    LayoutFileStamp FStamp;
    QTimer FTimer;
    bool FEnabled = true;
    int FWritesQueued = 0;
    QString FLastError;
    std::unique_ptr<RecoveryWriter> FWriter;
};
