#pragma once

#include "core/support/TextFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A recovery file keeps the unsaved lines of one layout file, so that a
// designer that ends without saving (killed, crashed, logged out) loses at
// most the last second of work. One file per layout file, in a folder of the
// user's state, never in the forms folder that the companion reads.
//
// Format (version 1): a header of ASCII "name=value" lines, values
// percent-encoded UTF-8, an empty line, then the layout's bytes exactly as
// Save would write them (CR LF after every line, the layout's encoding and
// byte-order mark):
//
//   KestrovaFormDesigner recovery
//   version=1
//   layout=<the layout file's absolute path>
//   image=<the form image's path>
//   layout-time=<last-write time of the layout file when loaded, ms since
//                1970 UTC; -1 when there was no file>
//   layout-size=<its size in bytes; -1 when there was no file>
//   written=<when this file was made, ms since 1970 UTC>
//   lines=<number of lines>
//   bytes=<length of the body>
//   sha256=<hex digest of the body>
//   <empty line>
//   <body>

constexpr int RecoveryFormatVersion = 1;
// Far above any layout (a thousand lines are some 30 KB); a longer file is
// not read at all.
constexpr qint64 MaxRecoveryFileBytes = 16 * 1024 * 1024;
inline constexpr const char* RecoverySuffix = ".kfdrecovery";

struct LayoutFileStamp {
    qint64 TimeUtcMs = -1; // last write, ms since 1970 UTC; -1: no file
    qint64 Size = -1;
    bool operator==(const LayoutFileStamp&) const = default;
};

struct RecoveryRecord {
    QString LayoutPath;
    QString ImagePath;
    LayoutFileStamp Loaded; // the layout file on disk when it was loaded or saved
    qint64 WrittenUtcMs = 0;
    QStringList Lines;
};

// The layout file's time and size now (UTC, so that a clock change cannot
// make a later write look older).
LayoutFileStamp StampOf(const QString& layoutPath);

// The layout path as recorded and compared: absolute and clean.
QString NormalLayoutPath(const QString& layoutPath);

// "<form name>-<16 hex digits of the path's SHA-256>.kfdrecovery": two forms
// of one name in two country folders never share a file.
QString RecoveryFileName(const QString& layoutPath);

// The bytes of a recovery file; the lines are encoded as Save would write
// them with the given remembered encoding.
QByteArray FormatRecoveryFile(const RecoveryRecord& record, TextEncoding encoding);

// Reads bytes made by FormatRecoveryFile, checking everything: the header,
// the version, the length and digest of the body, the line count, and that
// fileName is the name the recorded layout path gives. Nothing, with the
// reason in *why, for anything else.
std::optional<RecoveryRecord> ParseRecoveryFile(const QByteArray& bytes, const QString& fileName,
                                                QString* why = nullptr);

// How many lines of recovered differ from onDisk: lines added or removed as
// a multiset, a changed line counting once; 1 when only the order differs.
int CountChangedLines(const QStringList& recovered, const QStringList& onDisk);

// The layout file has changed on disk since the record was made.
bool LayoutChangedOnDisk(const RecoveryRecord& record);

// $XDG_STATE_HOME/kestrova-form-designer/recovery/, ~/.local/state/... when
// the variable is unset or not absolute.
QString DefaultRecoveryFolder();

// Makes the folder, readable by its owner only. False when it cannot be made.
bool EnsureRecoveryFolder(const QString& folder);

// Reads and checks one recovery file. A bad one is logged once at level 0
// and moved aside to "<name>.bad"; a missing one is nothing, silently.
std::optional<RecoveryRecord> ReadRecoveryFile(const QString& path);

struct FoundRecovery {
    QString Path;
    RecoveryRecord Record;
};

// Every good recovery file of the folder, the newest first.
QList<FoundRecovery> ReadRecoveryFolder(const QString& folder);
