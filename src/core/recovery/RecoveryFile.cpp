/*
 * Writes, reads and checks recovery files, which hold a layout's unsaved lines behind a header of
 * name=value lines, and collects them from a folder. FormatRecoveryFile and ParseRecoveryFile are
 * the two directions of one format: the body's length and SHA-256 are recorded so a cut or altered
 * body is rejected, and the file name is derived again from the recorded path so a file under
 * another name is refused. ReadRecoveryFile moves each rejected file aside to ".bad" and logs it
 * once per path through a process-wide set guarded by a mutex; ReadRecoveryFolder returns the good
 * ones newest first.
 */
#include "core/recovery/RecoveryFile.h"

#include "core/support/DebugLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
#include <QStandardPaths>
#endif

#include <algorithm>
#include <mutex>
#include <sys/stat.h>

namespace {

const QByteArray Magic = "KestrovaFormDesigner recovery";
// Paths are percent-encoded, so a header line stays short; a longer header
// is not ours.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;

// The header must hold exactly these keys: ParseRecoveryFile checks that each is present and that
// there are no others, so this list and FormatRecoveryFile must change together.
const char* const HeaderKeys[] = {"version", "layout", "image", "layout-time", "layout-size",
                                  "written", "lines",  "bytes", "sha256"};

QByteArray Encode(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

// A decimal integer, optional minus sign, nothing else.
std::optional<qint64> Number(const QByteArray& text) {
    // Twenty characters is enough for any signed 64-bit value with its sign
    // ("-9223372036854775808" is 20); toLongLong still rejects digits beyond the range, and a lone
    // "-" fails the character check.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && text.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The reason is stored only when the caller asked for one, so each failure is a single return
// statement.
std::optional<RecoveryRecord> Fail(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

// Bad files reported in this run and still in place: one that cannot be
// moved aside is not logged again at every look.
std::mutex ReportedLock;
QSet<QString>& Reported() {
    static QSet<QString> reported;
    return reported;
}

} // namespace

LayoutFileStamp StampOf(const QString& layoutPath) {
    const QFileInfo info(layoutPath);
    // A missing path or a folder gives the default stamp of -1 and -1, the same "no file" value
    // that the header records.
    if (!info.isFile())
        return {};
    // Milliseconds since 1970 UTC: no time zone or clock change in them.
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

QString NormalLayoutPath(const QString& layoutPath) {
    if (layoutPath.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(layoutPath).absoluteFilePath());
}

QString RecoveryFileName(const QString& layoutPath) {
    const QString path = NormalLayoutPath(layoutPath);
    QString name = QFileInfo(path).completeBaseName();
    // The form's name helps a person who looks into the folder; the digest
    // keeps apart what the name alone would not.
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u' '))
            c = u'_';
    name.truncate(60);
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return name + u'-' + QString::fromLatin1(digest) + QLatin1String(RecoverySuffix);
}

QByteArray FormatRecoveryFile(const RecoveryRecord& r, TextEncoding encoding) {
    const QString text = JoinLinesCrLf(r.Lines);
    // The length and digest in the header are taken from these exact encoded bytes, so
    // ParseRecoveryFile checks precisely what follows the blank line.
    const QByteArray body = EncodeText(text, EncodingForWriting(text, encoding));
    QByteArray out;
    out.reserve(body.size() + 512);
    out += Magic + '\n';
    out += "version=" + QByteArray::number(RecoveryFormatVersion) + '\n';
    out += "layout=" + Encode(NormalLayoutPath(r.LayoutPath)) + '\n';
    out += "image=" + Encode(r.ImagePath) + '\n';
    out += "layout-time=" + QByteArray::number(r.Loaded.TimeUtcMs) + '\n';
    out += "layout-size=" + QByteArray::number(r.Loaded.Size) + '\n';
    out += "written=" + QByteArray::number(r.WrittenUtcMs) + '\n';
    out += "lines=" + QByteArray::number(r.Lines.size()) + '\n';
    out += "bytes=" + QByteArray::number(body.size()) + '\n';
    out += "sha256=" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    out += '\n';
    out += body;
    return out;
}

std::optional<RecoveryRecord> ParseRecoveryFile(const QByteArray& bytes, const QString& fileName,
                                                QString* why) {
    if (bytes.isEmpty())
        return Fail(why, QStringLiteral("empty"));
    if (bytes.size() > MaxRecoveryFileBytes)
        return Fail(why, QStringLiteral("too large"));
    // The first "\n\n" ends the header: percent-encoded values cannot contain a newline, so the
    // body's own line breaks never end it early. A header longer than 64 KB is refused.
    const qsizetype end = bytes.indexOf("\n\n");
    if (end < 0 || end > MaxHeaderBytes)
        return Fail(why, QStringLiteral("no header"));
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    if (lines.isEmpty() || lines.first() != Magic)
        return Fail(why, QStringLiteral("not a recovery file"));

    QHash<QByteArray, QByteArray> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype eq = line.indexOf('=');
        // A line with no "=" or with an empty name is refused; an empty value is allowed here and
        // judged later per key.
        if (eq <= 0)
            return Fail(why, QStringLiteral("bad header line"));
        const QByteArray key = line.left(eq);
        if (values.contains(key))
            return Fail(why, QStringLiteral("header line twice"));
        values.insert(key, line.mid(eq + 1));
    }
    // The version first: a later designer may have other lines.
    const auto version = Number(values.value("version"));
    if (!version || *version < 1)
        return Fail(why, QStringLiteral("no version"));
    if (*version > RecoveryFormatVersion)
        return Fail(why, QStringLiteral("version %1 is newer than this designer's").arg(*version));
    for (const char* key : HeaderKeys)
        if (!values.contains(key))
            return Fail(why, QStringLiteral("no %1").arg(QLatin1String(key)));
    // Every key is present and none appears twice, so any larger count means a line this version
    // does not know.
    if (values.size() != qsizetype(std::size(HeaderKeys)))
        return Fail(why, QStringLiteral("unknown header line"));

    RecoveryRecord r;
    r.LayoutPath = QUrl::fromPercentEncoding(values.value("layout"));
    r.ImagePath = QUrl::fromPercentEncoding(values.value("image"));
    // The path must already be absolute and clean, as FormatRecoveryFile writes it;
    // "/forms/../forms/a.cfg" differs from its clean form and is refused.
    if (r.LayoutPath.isEmpty() || !QFileInfo(r.LayoutPath).isAbsolute() ||
        NormalLayoutPath(r.LayoutPath) != r.LayoutPath)
        return Fail(why, QStringLiteral("bad layout path"));
    // Deriving the name again from the recorded path means a copied or renamed file is refused
    // rather than applied to the wrong layout.
    if (RecoveryFileName(r.LayoutPath) != fileName)
        return Fail(why, QStringLiteral("made for another layout file (%1)").arg(r.LayoutPath));
    const auto time = Number(values.value("layout-time"));
    const auto size = Number(values.value("layout-size"));
    const auto written = Number(values.value("written"));
    const auto count = Number(values.value("lines"));
    const auto length = Number(values.value("bytes"));
    // A size of -1 is allowed because it records that there was no layout file at load; the times
    // are not range-checked.
    if (!time || !size || !written || !count || !length || *size < -1 || *count < 0 || *length < 0)
        return Fail(why, QStringLiteral("bad number"));
    r.Loaded = {*time, *size};
    r.WrittenUtcMs = *written;

    // end + 2 skips the two newlines that separate the header from the body.
    const QByteArray body = bytes.mid(end + 2);
    if (body.size() != *length)
        return Fail(why,
                    QStringLiteral("truncated (%1 of %2 bytes)").arg(body.size()).arg(*length));
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() !=
        values.value("sha256"))
        return Fail(why, QStringLiteral("damaged (digest differs)"));
    // The line count is checked after decoding, so a body that splits into a different number of
    // lines is refused even when its digest matches.
    r.Lines = SplitLines(DecodeText(body));
    if (r.Lines.size() != *count)
        return Fail(why, QStringLiteral("line count differs"));
    return r;
}

int CountChangedLines(const QStringList& recovered, const QStringList& onDisk) {
    QHash<QString, int> left;
    // Example: onDisk [a, b, c] and recovered [a, x, c, d] leave b unmatched (removed 1) and find
    // x and d unmatched (added 2), giving max 2. [b, a] against [a, b] gives 0, which is returned
    // as 1.
    for (const QString& l : onDisk)
        ++left[l];
    int added = 0;
    for (const QString& l : recovered) {
        auto it = left.find(l);
        if (it != left.end() && it.value() > 0)
            --it.value();
        else
            ++added;
    }
    int removed = 0;
    for (int n : std::as_const(left))
        removed += n;
    // A moved key is one line taken out and one put in: one change.
    const int changed = std::max(added, removed);
    if (changed == 0 && recovered != onDisk)
        return 1;
    return changed;
}

bool LayoutChangedOnDisk(const RecoveryRecord& record) {
    // Any change in time or size counts; a file that is now gone gives -1 and -1, which matches
    // only a record made when there was also no file.
    return StampOf(record.LayoutPath) != record.Loaded;
}

QString DefaultRecoveryFolder() {
    QString state;
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    state = QStandardPaths::writableLocation(QStandardPaths::GenericStateLocation);
#else
    // The XDG rule: a relative value is invalid and is ignored.
    state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    return QDir::cleanPath(state) + QStringLiteral("/kestrova-form-designer/recovery/");
}

bool EnsureRecoveryFolder(const QString& folder) {
    QDir dir(folder);
    // mkpath creates missing parent folders. The mode is set even on a folder that already exists,
    // and a failing chmod also returns false.
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    // Unsaved work is the user's own business.
    return ::chmod(QFile::encodeName(dir.absolutePath()).constData(), 0700) == 0;
}

std::optional<RecoveryRecord> ReadRecoveryFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    QString why;
    std::optional<RecoveryRecord> r;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (file.size() > MaxRecoveryFileBytes) {
        why = QStringLiteral("too large");
    } else {
        // At most one byte over the limit is read, so a file that grew after the size check is
        // still refused as too large by ParseRecoveryFile.
        const QByteArray bytes = file.read(MaxRecoveryFileBytes + 1);
        file.close();
        r = ParseRecoveryFile(bytes, QFileInfo(path).fileName(), &why);
    }
    if (r)
        return r;
    file.close();
    bool first = false;
    {
        // The check and the insert happen under one lock, so two threads meeting the same bad file
        // log it only once.
        std::lock_guard lock(ReportedLock);
        if (!Reported().contains(path)) {
            Reported().insert(path);
            first = true;
        }
    }
    if (first)
        DebugLog(QStringLiteral("Recovery file %1 ignored: %2").arg(path, why), 0);
    const QString aside = path + QStringLiteral(".bad");
    // An older ".bad" file of the same name is removed first because QFile::rename does not
    // overwrite an existing target.
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        // Out of the way: a new bad file under this name is news again.
        std::lock_guard lock(ReportedLock);
        Reported().remove(path);
    }
    return std::nullopt;
}

QList<FoundRecovery> ReadRecoveryFolder(const QString& folder) {
    QList<FoundRecovery> found;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(RecoverySuffix)}, QDir::Files);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (auto r = ReadRecoveryFile(path))
            found.append({path, std::move(*r)});
    }
    // Newest write first; files with equal times keep the order in which the folder listing
    // returned them.
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundRecovery& a, const FoundRecovery& b) {
                         return a.Record.WrittenUtcMs > b.Record.WrittenUtcMs;
                     });
    return found;
}
