/*
 * Parses INI text into ordered sections of trimmed lines, answers lookups from that in-memory copy
 * and serialises it back. The constructor reads the bytes, LoadFromBytes remembers the encoding,
 * and SetText rebuilds the sections through ParseLine. A write changes only the vectors, after
 * checking through ParseLine that the new line would read back unchanged. UpdateFile turns Text
 * into bytes and writes them only when the file differs.
 */
#include "core/catalogue/IniDocument.h"

#include "core/support/Exception.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace {

// Everything up to U+0020 counts as blank, so tabs, CR, LF and other control characters are
// trimmed along with the space.
bool IsBlank(QChar c) {
    return c.unicode() <= 0x20;
}

enum class LineKind { Skipped, SectionStart, KeyLine, KeyLess };

struct ParsedLine {
    LineKind Kind = LineKind::Skipped;
    QString Name; // section name, key, or the whole key-less line
    QString Value;
};

// The order of the tests matters. The comment test comes first, so ';x=1' is skipped, and the
// section test comes before '=', so '[a=b]' opens a section named 'a=b' instead of giving the key
// '[a'.
ParsedLine ParseLine(const QString& raw) {
    ParsedLine p;
    const QString s = IniTrim(raw);
    if (s.isEmpty() || s.front() == u';')
        return p;
    if (s.size() >= 2 && s.front() == u'[' && s.back() == u']') {
        p.Kind = LineKind::SectionStart;
        p.Name = IniTrim(s.mid(1, s.size() - 2));
        return p;
    }
    // Only the first '=' splits, so 'a=b=c' gives key 'a' and value 'b=c'.
    const qsizetype eq = s.indexOf(u'=');
    if (eq >= 0) {
        p.Kind = LineKind::KeyLine;
        p.Name = IniTrim(s.left(eq));
        p.Value = IniTrim(s.mid(eq + 1));
        return p;
    }
    p.Kind = LineKind::KeyLess;
    p.Name = s;
    return p;
}

bool HasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Digits of base 10 or 16 with an optional sign already removed; false on
// anything else or when the number does not fit.
bool ParseMagnitude(QStringView digits, int base, std::uint64_t limit, std::uint64_t& out) {
    if (digits.isEmpty())
        return false;
    std::uint64_t v = 0;
    for (QChar c : digits) {
        int d;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return false;
        // Checking after every digit keeps v at or below limit*base+15, far below 2^64, so it
        // cannot wrap. With limit 2147483647, the input '2147483648' fails at its last digit.
        v = v * std::uint64_t(base) + std::uint64_t(d);
        if (v > limit)
            return false;
    }
    out = v;
    return true;
}

bool ParseIniInteger(const QString& text, int& out) {
    QStringView s(text);
    bool negative = false;
    // The sign is removed before the prefix test, so '-$10' is accepted while '$-10' fails. A bare
    // '0x' fails because ParseMagnitude rejects an empty digit run.
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    std::uint64_t mag = 0;
    if (s.startsWith(u'$') || s.startsWith(u"0x", Qt::CaseInsensitive)) {
        // Hexadecimal covers the full 32 bits, as the companion writes colours
        // and masks that way; the bit pattern is taken as a signed value.
        if (!ParseMagnitude(s.mid(s.front() == u'$' ? 1 : 2), 16, 0xFFFFFFFFull, mag))
            return false;
        // The 32 bits are read as signed: '$FFFFFFFF' gives -1, and '-$FFFFFFFF' gives 1.
        const auto bits = std::int32_t(std::uint32_t(mag));
        // INT32_MIN has no positive counterpart in an int, so '-$80000000' is rejected.
        if (negative && bits == INT32_MIN)
            return false;
        out = negative ? -bits : bits;
        return true;
    }
    // The limit depends on the sign, so '-2147483648' is accepted and '2147483648' is not.
    // Negating through int64 keeps that magnitude in range.
    if (!ParseMagnitude(s, 10, negative ? 2147483648ull : 2147483647ull, mag))
        return false;
    out = negative ? int(-std::int64_t(mag)) : int(mag);
    return true;
}

// Whether path is a regular file holding exactly bytes. Anything that cannot
// be read, or is not a plain file (a pipe could block the reader), counts as
// different, so that the writer runs and reports what is wrong.
bool FileHolds(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    // One byte more than expected shows a file that grew since its size was
    // taken.
    const QByteArray now = file.read(bytes.size() + 1);
    return file.error() == QFileDevice::NoError && now == bytes;
}

} // namespace

// Only the ends are trimmed, so '  a b ' gives 'a b' and the inner blank stays.
QString IniTrim(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text.at(b)))
        ++b;
    while (e > b && IsBlank(text.at(e - 1)))
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

bool IniSameName(const QString& a, const QString& b) {
    // Qt's case-insensitive compare folds beyond A to Z, so section and key matching is broader
    // than the catalogue's LowerAsciiOnly matching.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

TIniDocument::TIniDocument(QString fileName) : FFileName(std::move(fileName)) {
    // A missing or unnamed file is not an error: the document stays empty, with the default ANSI
    // encoding, until it is written.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(FFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(
            QStringLiteral("Cannot read file \"%1\". %2").arg(FFileName, file.errorString()));
    LoadFromBytes(bytes);
}

void TIniDocument::LoadFromBytes(const QByteArray& bytes) {
    TextEncoding enc = TextEncoding::Ansi;
    const QString text = DecodeText(bytes, &enc);
    FEncoding = enc;
    SetText(text);
}

// current starts null, so lines before the first section header are dropped. A repeated section
// name starts a second Section, which FindSection never reaches because it returns the first
// match.
void TIniDocument::SetText(const QString& text) {
    FSections.clear();
    Section* current = nullptr;
    for (const QString& raw : SplitLines(text)) {
        ParsedLine p = ParseLine(raw);
        switch (p.Kind) {
        case LineKind::Skipped:
            break;
        case LineKind::SectionStart:
            FSections.push_back(Section{std::move(p.Name), {}});
            // current points into FSections. Each push_back may move the elements, and it is
            // followed at once by this reassignment.
            current = &FSections.back();
            break;
        case LineKind::KeyLine:
            if (current)
                current->Lines.push_back(Line{std::move(p.Name), std::move(p.Value), true});
            break;
        case LineKind::KeyLess:
            if (current)
                current->Lines.push_back(Line{std::move(p.Name), QString(), false});
            break;
        }
    }
}

const TIniDocument::Section* TIniDocument::FindSection(const QString& name) const {
    const QString n = IniTrim(name);
    for (const Section& s : FSections)
        if (IniSameName(s.Name, n))
            return &s;
    return nullptr;
}

TIniDocument::Section* TIniDocument::FindSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

QStringList TIniDocument::ReadSections() const {
    QStringList out;
    out.reserve(qsizetype(FSections.size()));
    for (const Section& s : FSections)
        out << s.Name;
    return out;
}

QStringList TIniDocument::ReadSection(const QString& section) const {
    QStringList out;
    if (const Section* s = FindSection(section)) {
        out.reserve(qsizetype(s->Lines.size()));
        for (const Line& l : s->Lines)
            out << (l.HasEquals ? l.Key : QString());
    }
    return out;
}

bool TIniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniDocument::ValueExists(const QString& section, const QString& key) const {
    if (const Section* s = FindSection(section)) {
        const QString k = IniTrim(key);
        for (const Line& l : s->Lines)
            if (l.HasEquals && IniSameName(l.Key, k))
                return true;
    }
    return false;
}

QString TIniDocument::ReadString(const QString& section, const QString& key,
                                 const QString& def) const {
    if (const Section* s = FindSection(section)) {
        const QString k = IniTrim(key);
        // Only lines with '=' count, so a key-less line spelled like the key never matches. When a
        // key is repeated, the first line wins.
        for (const Line& l : s->Lines)
            if (l.HasEquals && IniSameName(l.Key, k))
                return l.Value;
    }
    return def;
}

int TIniDocument::ReadInteger(const QString& section, const QString& key, int def) const {
    int v = 0;
    // A missing, empty or malformed value fails to parse, and each of these gives def.
    return ParseIniInteger(ReadString(section, key, QString()), v) ? v : def;
}

void TIniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString s = IniTrim(section), k = IniTrim(key), v = IniTrim(value);
    if (HasLineBreak(s))
        throw Exception(
            QStringLiteral("The section name \"%1\" cannot be stored in an INI file.").arg(s));
    // The line must read back as this very key and value.
    const ParsedLine back = ParseLine(k + u'=' + v);
    if (HasLineBreak(k) || HasLineBreak(v) || back.Kind != LineKind::KeyLine || back.Name != k ||
        back.Value != v)
        throw Exception(QStringLiteral("The key \"%1\" with the value \"%2\" cannot be stored in "
                                       "section \"%3\" of an INI file.")
                            .arg(k, v, s));
    // Nothing is modified until every check above has passed, so an Exception leaves the document
    // as it was.
    Section* sec = FindSection(s);
    if (!sec) {
        FSections.push_back(Section{s, {}});
        sec = &FSections.back();
    }
    for (Line& l : sec->Lines)
        if (l.HasEquals && IniSameName(l.Key, k)) {
            // The key is rewritten too, so writing 'Size' over 'size' changes the stored spelling.
            l.Key = k;
            l.Value = v;
            return;
        }
    sec->Lines.push_back(Line{k, v, true});
}

void TIniDocument::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

// Only kept lines come back. Comments, empty lines and lines above the first section were dropped
// during parsing.
QString TIniDocument::Text() const {
    QString out;
    const QLatin1String crlf("\r\n");
    for (const Section& s : FSections) {
        out += u'[';
        out += s.Name;
        out += u']';
        out += crlf;
        for (const Line& l : s.Lines) {
            out += l.Key;
            if (l.HasEquals) {
                out += u'=';
                out += l.Value;
            }
            out += crlf;
        }
        out += crlf;
    }
    return out;
}

QByteArray TIniDocument::EncodedText(TextEncoding* used) const {
    const QString text = Text();
    TextEncoding enc = EncodingForWriting(text, FEncoding);
    if (!CanEncode(text, enc))
        enc = TextEncoding::Utf16LE; // unpaired surrogates: only UTF-16 keeps them
    if (used)
        *used = enc;
    return EncodeText(text, enc);
}

void TIniDocument::UpdateFile() {
    TextEncoding used = FEncoding;
    const QByteArray bytes = EncodedText(&used);
    // Every start saves both catalogues; rewriting and syncing a file that
    // already holds these very bytes would only cost time and its file time.
    if (!FileHolds(FFileName, bytes))
        WriteFileSafely(FFileName, bytes);
    // This assignment runs only after the write returns, so a write that raises leaves the
    // remembered encoding unchanged.
    FEncoding = used;
}
