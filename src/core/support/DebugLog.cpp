#include "core/support/DebugLog.h"

#include <QFile>

#include <memory>
#include <mutex>
#include <utility>

DebugLogFileName DebugLogFilename;

namespace {
using Sink = std::function<void(const QString&)>;

// Guards the file name and the two sinks. A sink is held by a shared pointer
// so that a call runs outside the lock (a sink may log, or wait for another
// thread that logs) while a replacement cannot destroy it under the call.
std::mutex StateLock;
QString FileName;
std::shared_ptr<const Sink> GWindowSink;
std::shared_ptr<const Sink> GLineSink;
// One line at a time in the file, so that a short write's clean-up never
// cuts another thread's line.
std::mutex FileLock;

std::shared_ptr<const Sink> Take(const std::shared_ptr<const Sink>& sink) {
    std::lock_guard lock(StateLock);
    return sink;
}
void Put(std::shared_ptr<const Sink>& slot, Sink sink) {
    std::shared_ptr<const Sink> replaced;
    std::lock_guard lock(StateLock);
    replaced = std::exchange(slot, sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr);
}
} // namespace

DebugLogFileName& DebugLogFileName::operator=(const QString& name) {
    std::lock_guard lock(StateLock);
    FileName = name;
    return *this;
}

void DebugLogFileName::clear() {
    *this = QString();
}

bool DebugLogFileName::isEmpty() const {
    return QString(*this).isEmpty();
}

DebugLogFileName::operator QString() const {
    std::lock_guard lock(StateLock);
    return FileName;
}

QString DebugLogPrefix(int level) {
    switch (level) {
    case 0:
        return QStringLiteral("ERROR: ");
    case 1:
        return QStringLiteral("DATA: ");
    case 2:
        return QStringLiteral("INFO: ");
    case 3:
    case 4:
    case 5:
        return QStringLiteral("DEBUG%1: ").arg(level);
    case 6:
        return QStringLiteral("WARNING: ");
    default:
        return QString();
    }
}

void DebugLog(const QString& text, int level) {
    if (const auto sink = Take(GLineSink)) {
        try {
            (*sink)(DebugLogPrefix(level) + text);
        } catch (...) {
        }
    }
    const QString fileName = DebugLogFilename;
    if (fileName.isEmpty())
        return;
    const QString line = DebugLogPrefix(level) + text;
    try {
        std::lock_guard lock(FileLock);
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            const qint64 before = file.size();
            const QByteArray bytes = line.toUtf8() + "\r\n";
            // A piece of a line left by a full disk would run into the next one.
            if (file.write(bytes) != bytes.size())
                file.resize(before);
            file.close();
        }
    } catch (...) {
        // Logging never interrupts its caller.
    }
    try {
        if (const auto sink = Take(GWindowSink))
            (*sink)(level == 0 ? QStringLiteral("ERROR: ") + line : line);
    } catch (...) {
    }
}

void SetDebugLogWindowSink(std::function<void(const QString&)> sink) {
    Put(GWindowSink, std::move(sink));
}

void SetDebugLogLineSink(std::function<void(const QString&)> sink) {
    Put(GLineSink, std::move(sink));
}
