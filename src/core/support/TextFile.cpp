/*
 * Converts between file bytes and lines of text, and reads and writes whole text files. DecodeText
 * picks the encoding from a leading mark, else maps each byte by the Windows-1252 rule; EncodeText
 * writes the matching mark. EncodingForWriting uses CanEncode to fall back to UTF-8 when the
 * wanted encoding would lose a character. SplitLines and JoinLinesCrLf turn text into lines and
 * back with CR LF endings. ReadTextLines and WriteTextLines chain these steps around QFile and
 * WriteFileSafely, and raise Exception on any failure.
 */
#include "core/support/TextFile.h"

#include "core/support/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to themselves.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte for a character in Windows-1252, or -1.
int AnsiByte(char16_t c) {
    // Characters below 0x80 and in 0xA0..0xFF are their own byte: 'A' (0x41) gives 0x41; only the
    // 32 table slots need a search.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A linear search of 32 entries; a match at slot i gives byte 0x80 + i.
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// The code units as they stand: lone surrogates are kept and a second mark
// stays text, so that a file reads back as it was written.
QString DecodeUtf16(const char* data, qsizetype size, bool bigEndian) {
    // ConvertInitialBom hands a mark found at the start back as text, because the caller has
    // already stripped the first one.
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::Stateless |
                               QStringConverter::Flag::ConvertInitialBom);
    // An odd last byte has no partner and is dropped.
    return decoder.decode(QByteArrayView(data, size & ~qsizetype(1)));
}

// WriteBom puts the mark in front, so DecodeText recognises the file by it.
QByteArray EncodeUtf16(const QString& text, bool bigEndian) {
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

QString DecodeText(const QByteArray& bytes, TextEncoding* detected) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // With no mark the bytes are read as Ansi, so any unmarked file decodes without a failure.
    TextEncoding enc = TextEncoding::Ansi;
    QString text;
    // A UTF-8 mark is stripped and the remaining n - 3 bytes are decoded.
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        enc = TextEncoding::Utf8;
        text = QString::fromUtf8(bytes.constData() + 3, n - 3);
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        enc = TextEncoding::Utf16LE;
        text = DecodeUtf16(bytes.constData() + 2, n - 2, false);
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        enc = TextEncoding::Utf16BE;
        text = DecodeUtf16(bytes.constData() + 2, n - 2, true);
    } else {
        // Ansi gives exactly one character per byte, so the string is sized once and filled in
        // place: 5 bytes make 5 characters.
        text.resize(n);
        auto* dst = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = (b[i] >= 0x80 && b[i] < 0xA0) ? Cp1252High[b[i] - 0x80] : char16_t(b[i]);
    }
    // detected is optional; a null pointer just skips reporting the encoding.
    if (detected)
        *detected = enc;
    return text;
}

bool CanEncode(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Ansi:
        // One character outside the Ansi set is enough to refuse the whole text.
        for (QChar c : text)
            if (AnsiByte(c.unicode()) < 0)
                return false;
        return true;
    case TextEncoding::Utf8:
        // A lone surrogate has no UTF-8 form.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A high surrogate passes only when a low one follows; the pair is then skipped as
            // one.
            if (c.isHighSurrogate()) {
                if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                    return false;
                ++i;
            } else if (c.isLowSurrogate()) {
                return false;
            }
        }
        return true;
    case TextEncoding::Utf16LE:
    // UTF-16 carries every code unit as it stands, lone surrogates included.
    case TextEncoding::Utf16BE:
        return true;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

TextEncoding EncodingForWriting(const QString& text, TextEncoding wanted) {
    // Example: a text holding a character outside the Ansi set and wanted as Ansi is written as
    // UTF-8 with its mark.
    return CanEncode(text, wanted) ? wanted : TextEncoding::Utf8;
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Ansi: {
        QByteArray out;
        // Ansi is one byte per character, so the output has the text's length.
        out.resize(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int byte = AnsiByte(text.at(i).unicode());
            // An unmappable character becomes '?'; EncodingForWriting never picks Ansi for such
            // text.
            out[i] = char(byte < 0 ? '?' : byte);
        }
        return out;
    }
    case TextEncoding::Utf8:
        // The three-byte UTF-8 mark, which DecodeText recognises on reading.
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TextEncoding::Utf16LE:
        return EncodeUtf16(text, false);
    case TextEncoding::Utf16BE:
        return EncodeUtf16(text, true);
    }
    return {};
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    // Worked: "a\r\nb\n\nc" gives "a", "b", "" and "c"; "a\n" gives just "a"; an empty text gives
    // no lines.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF is one break: the LF is skipped so it does not end an empty line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break is a line; a text ending in a break adds none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinLinesCrLf(const QStringList& lines) {
    QString out;
    qsizetype total = 0;
    // Each line costs its length plus 2 for CR LF: "a" and "b" reserve 6.
    for (const QString& l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

QStringList ReadTextLines(const QString& path, TextEncoding* detected) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll alone does not report a failure, so the file's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw Exception(
            QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return SplitLines(DecodeText(bytes, detected));
}

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    // Builds the write-failure exception, so every step reports the same "Cannot write file" text.
    auto failed = [&path](const QString& reason) {
        return Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
    };
    // QSaveFile's commit misses a write that fails while it flushes, and it
    // ignores a failed sync: either way a short file would replace the old one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw failed(file.errorString());
    // Syncing makes the data durable before commit replaces the old file. EINVAL and EROFS are let
    // pass; any other sync failure raises before commit, so the previous file stays.
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        throw failed(QString::fromLocal8Bit(std::strerror(errno)));
    // The commit moves the new file over the old one; it is reached only after every earlier step
    // succeeded.
    if (!file.commit())
        throw failed(file.errorString());
}

TextEncoding WriteTextLines(const QString& path, const QStringList& lines, TextEncoding wanted) {
    const QString text = JoinLinesCrLf(lines);
    // The encoding is chosen on the joined text, line breaks included, and returned so the caller
    // learns of a fallback to UTF-8.
    const TextEncoding used = EncodingForWriting(text, wanted);
    WriteFileSafely(path, EncodeText(text, used));
    return used;
}

void OpenForReading(QFile& file) {
    const QString path = file.fileName();
    const QFileInfo info(path);
    // The checks run from broad to narrow, so the message names the first reason: a missing path,
    // then a folder or other non-file, then the system's own error.
    if (!info.exists())
        throw Exception(QStringLiteral("the file \"%1\" does not exist").arg(path));
    if (!info.isFile())
        throw Exception(QStringLiteral("\"%1\" is not a file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot open \"%1\": %2").arg(path, file.errorString()));
}
