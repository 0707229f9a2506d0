/*
 * Test helpers for localisation: PO texts with a chosen header, MO catalogues compiled by the
 * installed msgfmt or written byte by byte by BuildMo, raw file access, 32-bit word access in
 * either byte order, and the embedded catalogue layout that BuildEmbedded appends after a program
 * prefix. CompileCatalogue writes the PO text with WriteFile into a temporary folder and reads
 * msgfmt's output back with ReadFile. LogCapture and EnvGuard are scope guards: each undoes in its
 * destructor what its constructor set up.
 */
#include "common/LocalisationTestSupport.h"

#include "core/support/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

// The header is the entry with the empty msgid; its msgstr carries the header lines, and the
// multi-argument arg fills %1 with the charset and %2 with the plural rule in one pass.
QString PoHeader(const QString& charset, const QString& pluralForms) {
    return QStringLiteral("msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Project-Id-Version: kfd-test\\n\"\n"
                          "\"Last-Translator: Anna Berger <anna@example.org>\\n\"\n"
                          "\"MIME-Version: 1.0\\n\"\n"
                          "\"Content-Type: text/plain; charset=%1\\n\"\n"
                          "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                          "\"Plural-Forms: %2\\n\"\n\n")
        .arg(charset, pluralForms);
}

// Takes the default header (UTF-8, two plural forms), which matches the two msgstr forms of
// "file"; the escaped \n becomes a real newline in both msgid and msgstr once compiled.
QString GermanPo() {
    return PoHeader() + QStringLiteral("msgid \"Open\"\nmsgstr \"Öffnen\"\n\n"
                                       "msgid \"Open file\"\nmsgstr \"Datei öffnen\"\n\n"
                                       "msgid \"Line one\\nLine two\"\n"
                                       "msgstr \"Zeile eins\\nZeile zwei\"\n\n"
                                       "msgid \"file\"\nmsgid_plural \"files\"\n"
                                       "msgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n");
}

// The rule picks form 0 for n = 1, form 1 when the last digit is 2 to 4 except the teens,
// otherwise form 2: n = 22 gives 1, n = 12 gives 2 (12 % 100 is neither below 10 nor 20 or more),
// n = 5 gives 2.
QString PolishPo() {
    return PoHeader(QStringLiteral("UTF-8"),
                    QStringLiteral("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                                   "(n%100<10 || n%100>=20) ? 1 : 2);")) +
           QStringLiteral("msgid \"Open\"\nmsgstr \"Otwórz\"\n\n"
                          "msgid \"file\"\nmsgid_plural \"files\"\n"
                          "msgstr[0] \"plik\"\nmsgstr[1] \"pliki\"\nmsgstr[2] \"plików\"\n");
}

QByteArray CompileCatalogue(const QString& poText, Endian endian) {
    // The build-configured msgfmt path is preferred; the PATH lookup is used only when that path
    // is empty or not executable.
    QString msgfmt = QStringLiteral(KFD_MSGFMT);
    if (msgfmt.isEmpty() || !QFileInfo(msgfmt).isExecutable())
        msgfmt = QStandardPaths::findExecutable(QStringLiteral("msgfmt"));
    if (msgfmt.isEmpty()) {
        // ADD_FAILURE is non-fatal: the calling test keeps running with an empty array, so its
        // later checks fail too.
        ADD_FAILURE() << "msgfmt is not installed";
        return {};
    }
    // The temporary folder is removed when the function returns, after ReadFile has copied the
    // output into memory.
    QTemporaryDir dir;
    const QString po = dir.filePath(QStringLiteral("in.po"));
    const QString mo = dir.filePath(QStringLiteral("out.mo"));
    WriteFile(po, poText.toUtf8());
    QStringList args{QStringLiteral("-o"), mo};
    // Only Big adds an option; Little passes none and takes msgfmt's default byte order.
    if (endian == Endian::Big)
        args << QStringLiteral("--endianness=big");
    args << po;
    QProcess p;
    p.start(msgfmt, args);
    // Waits at most 30 seconds; a timeout, a crash or a nonzero exit code fails the test and
    // reports msgfmt's error output.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "msgfmt failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return ReadFile(mo);
}

// Layout: a 28-byte header, the originals' table at 28, the translations' table right after it,
// then the NUL-terminated strings; each table entry is a length and an absolute offset. For two
// pairs the translations' table starts at 44 and the strings at 60. Words 4, 20 and 24 (revision,
// hash table size and offset) stay zero, so no hash table is written.
QByteArray BuildMo(std::vector<std::pair<QByteArray, QByteArray>> pairs) {
    // Sorting orders the pairs by original first, since the originals' table of an MO catalogue is
    // sorted.
    std::sort(pairs.begin(), pairs.end());
    const quint32 n = quint32(pairs.size());
    const quint32 o = 28, t = o + 8 * n;
    // 28 bytes of header plus 8 bytes per pair in each of the two tables.
    QByteArray head(28 + 16 * int(n), '\0');
    QByteArray strings;
    auto put = [&head](quint32 at, quint32 v) { qToLittleEndian(v, head.data() + at); };
    put(0, 0x950412de);
    put(8, n);
    put(12, o);
    put(16, t);
    // String offsets are counted from the start of the file, and the strings begin right after the
    // tables.
    const quint32 base = quint32(head.size());
    for (quint32 i = 0; i < n; ++i) {
        // The stored length excludes the NUL appended after each string.
        put(o + 8 * i, quint32(pairs[i].first.size()));
        put(o + 8 * i + 4, base + quint32(strings.size()));
        strings += pairs[i].first + '\0';
    }
    // The translations follow all the originals in the string area, in the same sorted order.
    for (quint32 i = 0; i < n; ++i) {
        put(t + 8 * i, quint32(pairs[i].second.size()));
        put(t + 8 * i + 4, base + quint32(strings.size()));
        strings += pairs[i].second + '\0';
    }
    return head + strings;
}

// Creates any missing parent folders and replaces the file; an open failure or short write throws
// rather than failing the test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

// An unreadable file gives an empty array, the same as an empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Big reads bytes pos to pos + 3 in order and Little from pos + 3 down, each shifted in as the
// next lower byte: bytes 01 02 03 04 give 0x01020304 Big and 0x04030201 Little. The uchar cast
// keeps bytes above 0x7F from sign-extending.
quint32 GetWord(const QByteArray& mo, qsizetype pos, Endian endian) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 b = uchar(mo.at(pos + (endian == Endian::Big ? i : 3 - i)));
        v = (v << 8) | b;
    }
    return v;
}

// Byte i is the value's i-th least significant byte, stored at pos + i for Little and pos + 3 - i
// for Big; the array must already hold the four bytes.
void PutWord(QByteArray& mo, qsizetype pos, quint32 value, Endian endian) {
    for (int i = 0; i < 4; ++i) {
        const char b = char(value >> (8 * i));
        mo[pos + (endian == Endian::Big ? 3 - i : i)] = b;
    }
}

QByteArray BeginMarkerBytes() {
    return QByteArray("DXG") + QByteArray("BD7F1BE4-9FCF-4E3A-ABA7-3443D11AB362");
}

QByteArray EndMarkerBytes() {
    return QByteArray("DXG") + QByteArray("1C58841C-D8A0-4457-BF54-D8315D4CF49D");
}

namespace {
// Eight bytes, least significant first; the cast to quint64 makes the shift of a negative value
// well defined.
void AppendInt64(QByteArray& to, qint64 value) {
    for (int i = 0; i < 8; ++i)
        to.append(char(quint64(value) >> (8 * i)));
}
} // namespace

// Offsets are relative to base, the first byte after the begin marker. Each directory entry holds
// the next entry's offset, the part's data offset and size, then the name. For one part with 10
// data bytes and the name "de": the data sits at 0, the entry at 10 with next = 10 + 24 + 2 = 36
// (the zero entry), and the word before the end marker is 10.
QByteArray BuildEmbedded(const QByteArray& prefix, const std::vector<EmbeddedPart>& parts) {
    QByteArray out = prefix + BeginMarkerBytes();
    const qint64 base = out.size();
    std::vector<qint64> offsets;
    for (const auto& p : parts) {
        offsets.push_back(out.size() - base);
        out += p.Data;
    }
    const qint64 first = out.size() - base;
    for (size_t i = 0; i < parts.size(); ++i) {
        const qint64 entry = out.size();
        // Next points past this entry's 24 fixed bytes and its name bytes.
        AppendInt64(out, entry + 24 + parts[i].Name.size() - base);
        AppendInt64(out, offsets[i]);
        AppendInt64(out, parts[i].Data.size());
        out += parts[i].Name;
    }
    out += QByteArray(24, '\0'); // an entry whose next is 0 ends the directory
    // The directory's start is written just before the end marker, where a reader working back
    // from the file's end finds it.
    AppendInt64(out, first);
    out += EndMarkerBytes();
    return out;
}

LogCapture::LogCapture() {
    // The sink captures this, which is why copying is deleted and why the destructor must clear
    // it.
    SetDebugLogLineSink([this](const QString& line) { Lines << line; });
}

LogCapture::~LogCapture() {
    // The empty function clears the sink so that later lines reach no destroyed object; any sink
    // set before the capture is not put back.
    SetDebugLogLineSink({});
}

// The earlier state is saved before the change; a null value unsets the variable. Only the pointer
// to the name is kept, so the name must outlive the guard.
EnvGuard::EnvGuard(const char* name, const QByteArray* value)
    : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

EnvGuard::~EnvGuard() {
    // FHad tells a variable that was unset from one set to an empty value, so each is restored as
    // it was.
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}
