/*
 * Turns the bytes of a sample-data CSV into a header row and data rows. A byte-order mark picks
 * UTF-8 or UTF-16; otherwise the bytes must not look binary and are read as UTF-8, falling back to
 * Windows-1252. The separator is guessed from the first row, then one pass with quote state splits
 * fields and rows, counting source lines for the messages. Size, field count, cancellation and
 * shape failures raise Exception.
 */
#include "core/print/SampleCsv.h"

#include "core/localisation/Translate.h"
#include "core/support/Exception.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes no text file holds: NUL and the C0 controls other than tab, line
// feed, form feed and carriage return (a PNG renamed to .csv has many).
bool LooksBinary(const QByteArray& bytes) {
    // Only the first 64 KiB are examined, bounding the cost on large files; a NUL anywhere in that
    // span settles it at once.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64 * 1024);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(bytes[i]);
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++controls;
    }
    // With n = 1000 bytes examined, 10 stray controls give 1000 >= 1000 and count as binary; 9 do
    // not.
    return controls > 0 && controls * 100 >= n; // more than one in a hundred
}

// The separator the header row uses: the more frequent of comma and
// semicolon outside quotes; a comma when neither or both equally.
QChar GuessSeparator(const QString& text) {
    int commas = 0, semicolons = 0;
    bool quoted = false;
    // Quotes toggle a flag, so separators and line breaks inside a quoted header field are
    // ignored; the first unquoted line break ends the count.
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

void CheckCancel(const std::atomic_bool* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Exception(_("Reading was cancelled."));
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    // One QChar per byte, so the result has exactly the input's length; only bytes 0x80 to 0x9F go
    // through the table.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(Cp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

SampleTable ReadSampleCsv(const QByteArray& bytes, const std::atomic_bool* cancel) {
    // Checked here as well as in ReadSampleCsvFile, so byte buffers from any source meet the same
    // limit.
    if (bytes.size() > SampleCsvLimitBytes)
        throw Exception(_("The file is too large for sample data (%1 MB; at most %2 MB).")
                            .arg(bytes.size() / (1024 * 1024))
                            .arg(SampleCsvLimitBytes / (1024 * 1024)));
    SampleTable table;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decode = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                                     QStringConverter::Flag::Stateless);
        text = decode(bytes.mid(2));
    } else {
        if (LooksBinary(bytes))
            throw Exception(_("The file is not a text file (CSV)."));
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        // Any invalid UTF-8 sequence sends the whole file to Windows-1252, which decodes every
        // byte, and Utf8 records that for the caller.
        if (utf8.hasError()) {
            text = DecodeWindows1252(bytes);
            table.Utf8 = false;
        }
    }
    if (text.trimmed().isEmpty())
        throw Exception(_("The file is empty."));
    table.Separator = GuessSeparator(text);

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field started with a quote
    // rowStartLine is the line a row begins on and line the current one, so a quoted field
    // spanning lines still reports where its row started.
    qsizetype rowStartLine = 1, line = 1;
    QList<qsizetype> rowLines;
    qsizetype fields = 0;
    auto endField = [&] {
        // The count covers every field of the file, header included, not each row.
        if (++fields > SampleCsvMaxFields)
            throw Exception(_("The file has too many fields for sample data (more than %1).")
                                .arg(SampleCsvMaxFields));
        row << field;
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // Blank lines between rows, and the one after the last row, are not rows.
        if (!(row.size() == 1 && row.front().isEmpty())) {
            rows << row;
            rowLines << rowStartLine;
        }
        row.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if ((i & 0xffff) == 0)
            CheckCancel(cancel);
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line breaks inside quotes stay in the field but still advance the line count; a
                // CR LF pair counts once, at its LF.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at a field's start and only once per field; anywhere else it
        // is kept as text.
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == table.Separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
            rowStartLine = ++line;
        } else {
            // Text after a closing quote is kept, as spreadsheets read it.
            field += c;
        }
    }
    if (quoted)
        throw Exception(
            _("A quoted field that starts on line %1 is never closed.").arg(rowStartLine));
    // A last row without a trailing line break is ended here; a field that was an empty quoted
    // string still counts as a row.
    if (!field.isEmpty() || wasQuoted || !row.isEmpty())
        endRow();

    if (rows.isEmpty())
        throw Exception(_("The file is empty."));
    table.Header = rows.takeFirst();
    // rowLines stays parallel to rows, so dropping the header's entry keeps rowLines[r] the line
    // of data row r.
    rowLines.removeFirst();
    bool named = false;
    for (QString& name : table.Header) {
        name = name.trimmed();
        named = named || !name.isEmpty();
    }
    if (!named)
        throw Exception(_("The file has no header row: its first row must name the keys."));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Each data row must have exactly as many fields as the header; a three-field row under a
        // four-name header is refused with its line number.
        if (rows[r].size() != table.Header.size())
            throw Exception(_("Row %1 (line %2) has %3 fields; the header row has %4.")
                                .arg(r + 1)
                                .arg(rowLines[r])
                                .arg(rows[r].size())
                                .arg(table.Header.size()));
    }
    if (rows.isEmpty())
        throw Exception(_("The file has a header row but no rows of data."));
    table.Rows = std::move(rows);
    return table;
}

SampleTable ReadSampleCsvFile(const QString& path, const std::atomic_bool* cancel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(file.errorString());
    if (file.size() > SampleCsvLimitBytes)
        throw Exception(_("The file is too large for sample data (%1 MB; at most %2 MB).")
                            .arg(file.size() / (1024 * 1024))
                            .arg(SampleCsvLimitBytes / (1024 * 1024)));
    // Read at most one byte past the limit: the file may grow meanwhile.
    const QByteArray bytes = file.read(SampleCsvLimitBytes + 1);
    // A read error is reported with the file's message; a file grown past the limit meanwhile
    // yields limit + 1 bytes, which ReadSampleCsv then refuses.
    if (file.error() != QFileDevice::NoError)
        throw Exception(file.errorString());
    return ReadSampleCsv(bytes, cancel);
}
