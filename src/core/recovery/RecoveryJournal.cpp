#include "core/recovery/RecoveryJournal.h"

#include "core/editor/LayoutDocument.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"

#include <QDateTime>
#include <QFile>
#include <QUndoStack>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that writes and removes recovery files in the order asked, so
// that a removal never overtakes the write before it. A write not yet started
// is replaced by a newer one of the same file.
class RecoveryWriter {
public:
    using ErrorFn = std::function<void(const QString&)>;

    explicit RecoveryWriter(ErrorFn onError) : FOnError(std::move(onError)) {
        FThread = std::thread([this] { Run(); });
    }
    ~RecoveryWriter() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }

    void Write(const QString& folder, const QString& path, QByteArray bytes) {
        {
            std::lock_guard lock(FMutex);
            if (!FJobs.empty() && FJobs.back().Path == path && !FJobs.back().Remove) {
                FJobs.back().Bytes = std::move(bytes);
                return;
            }
            FJobs.push_back({folder, path, std::move(bytes), false});
        }
        FWake.notify_all();
    }
    void Remove(const QString& path) {
        {
            std::lock_guard lock(FMutex);
            // A write still waiting would only be removed again.
            if (!FJobs.empty() && FJobs.back().Path == path && !FJobs.back().Remove)
                FJobs.pop_back();
            FJobs.push_back({QString(), path, {}, true});
        }
        FWake.notify_all();
    }
    void Flush() {
        std::unique_lock lock(FMutex);
        FIdle.wait(lock, [this] { return FJobs.empty() && !FBusy; });
    }

private:
    struct Job {
        QString Folder;
        QString Path;
        QByteArray Bytes;
        bool Remove;
    };

    void Run() {
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
            if (FJobs.empty()) // stopping with nothing left
                return;
            Job job = std::move(FJobs.front());
            FJobs.pop_front();
            FBusy = true;
            lock.unlock();
            QString error;
            if (job.Remove) {
                QFile file(job.Path);
                if (file.exists() && !file.remove())
                    error = QStringLiteral("Cannot delete file \"%1\". %2")
                                .arg(job.Path, file.errorString());
            } else if (!EnsureRecoveryFolder(job.Folder)) {
                error = QStringLiteral("Cannot create folder \"%1\".").arg(job.Folder);
            } else {
                try {
                    WriteFileSafely(job.Path, job.Bytes);
                } catch (const std::exception& e) {
                    error = ExceptionMessage(e);
                }
            }
            if (!error.isEmpty() && FOnError)
                FOnError(error);
            lock.lock();
            FBusy = false;
            if (FJobs.empty())
                FIdle.notify_all();
        }
    }

    ErrorFn FOnError;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<Job> FJobs;
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread;
};

RecoveryJournal::RecoveryJournal(LayoutDocument* document, QString folder, QObject* parent)
    : QObject(parent), FDocument(document), FFolder(std::move(folder)) {
    if (!FFolder.isEmpty() && !FFolder.endsWith(u'/'))
        FFolder += u'/';
    FTimer.setSingleShot(true);
    FTimer.setInterval(DefaultWriteDelayMs);
    connect(&FTimer, &QTimer::timeout, this, &RecoveryJournal::WritePending);
    FWriter = std::make_unique<RecoveryWriter>([this](const QString& message) {
        // Reported on the journal's own thread.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                // A disk that stays full is logged once, not every second.
                if (message != FLastError)
                    DebugLog(QStringLiteral("Recovery: ") + message, 0);
                FLastError = message;
                emit WriteFailed(message);
            },
            Qt::QueuedConnection);
    });
    // The document's own signals, not its stack's: the stack also reports
    // while it is being destroyed.
    connect(document, &LayoutDocument::EntryInserted, this, &RecoveryJournal::Changed);
    connect(document, &LayoutDocument::EntryRemoved, this, &RecoveryJournal::Changed);
    connect(document, &LayoutDocument::EntryChanged, this, &RecoveryJournal::Changed);
    connect(document, &LayoutDocument::DocumentReset, this, &RecoveryJournal::Changed);
    connect(document, &LayoutDocument::ModifiedChanged, this, &RecoveryJournal::ModifiedChanged);
}

RecoveryJournal::~RecoveryJournal() {
    FTimer.stop();
    FWriter.reset(); // finishes what was queued
}

void RecoveryJournal::SetEnabled(bool on) {
    FEnabled = on;
    if (!on)
        FTimer.stop();
}

void RecoveryJournal::Attach(const QString& imagePath) {
    FTimer.stop();
    FLayoutPath = NormalLayoutPath(FDocument->CFGFilename());
    FImagePath = imagePath;
    FStamp = StampOf(FLayoutPath);
}

QString RecoveryJournal::FilePath() const {
    if (FLayoutPath.isEmpty() || FFolder.isEmpty())
        return {};
    return FFolder + RecoveryFileName(FLayoutPath);
}

std::optional<RecoveryRecord> RecoveryJournal::Pending() const {
    const QString path = FilePath();
    if (path.isEmpty())
        return std::nullopt;
    FWriter->Flush(); // a removal or write of this run comes first
    return ReadRecoveryFile(path);
}

void RecoveryJournal::Discard() {
    FTimer.stop();
    const QString path = FilePath();
    if (!path.isEmpty())
        FWriter->Remove(path);
}

void RecoveryJournal::WriteNow() {
    if (FTimer.isActive()) {
        FTimer.stop();
        WritePending();
    }
}

void RecoveryJournal::Flush() {
    FWriter->Flush();
}

void RecoveryJournal::Changed() {
    // The whole cost of a change: a running timer is left alone, so a burst
    // of edits is written once, at most a delay after its first change.
    if (FEnabled && !FTimer.isActive())
        FTimer.start();
}

void RecoveryJournal::ModifiedChanged(bool changed) {
    if (changed) {
        Changed();
        return;
    }
    FTimer.stop();
    // Clean with a history: saved, or undone back to the saved lines. The
    // saved file is the new base. Clean without one is a load or a clear.
    if (FDocument->UndoStack()->count() > 0) {
        FStamp = StampOf(FLayoutPath);
        Discard();
    }
}

void RecoveryJournal::WritePending() {
    if (!FEnabled || !FDocument->ConfigHasChanged() || FilePath().isEmpty() ||
        NormalLayoutPath(FDocument->CFGFilename()) != FLayoutPath)
        return;
    RecoveryRecord r;
    r.LayoutPath = FLayoutPath;
    r.ImagePath = FImagePath;
    r.Loaded = FStamp;
    r.WrittenUtcMs = QDateTime::currentMSecsSinceEpoch();
    r.Lines = FDocument->ConfigList();
    FWriter->Write(FFolder, FilePath(), FormatRecoveryFile(r, FDocument->ConfigEncoding()));
    ++FWritesQueued;
}
