/*
 * Reads and writes layout lines of comma-separated fields. SplitFirst peels one field at a time
 * off the text still left, and ParseLayoutLine calls it repeatedly to build a LayoutEntry; the
 * Format functions build the same shape back. The lookups find lines by the text before their
 * first comma, and PlaceEntry combines a lookup with a removal and an append so that a key keeps
 * one line, which moves to the end.
 */
#include "core/editor/LayoutFile.h"

#include "core/support/StrictNumber.h"

void SplitFirst(const QString& separator, QString& rest, int& position, QString& head) {
    head.clear();
    if (rest.isEmpty())
        return;
    const qsizetype at = rest.indexOf(separator, 0, Qt::CaseSensitive);
    // With at = -1 when no separator is found, position becomes 0; otherwise it is the 1-based
    // place of the separator, e.g. "A,12" gives 2.
    position = int(at + 1);
    if (at >= 0) {
        head = rest.left(at);
        rest = rest.mid(at + separator.size());
    } else {
        head = rest;
        rest.clear();
    }
}

QString KeyOfLine(const QString& line) {
    const qsizetype at = line.indexOf(u',');
    return at < 0 ? line : line.left(at);
}

std::optional<LayoutEntry> ParseLayoutLine(const QString& line) {
    LayoutEntry e;
    QString rest = line, field;
    int pos = 0;
    SplitFirst(QStringLiteral(","), rest, pos, e.Key);
    SplitFirst(QStringLiteral(","), rest, pos, field);
    if (!StrToIntStrict(field, e.X))
        return std::nullopt;
    SplitFirst(QStringLiteral(","), rest, pos, field);
    if (!StrToIntStrict(field, e.Y))
        return std::nullopt;
    // Any text left after Y makes the line a box. "K,5,6," leaves nothing and stays a point, while
    // in "K,5,6,7,8,9" the leftover "9" after H is never checked, so the line still reads as a
    // box.
    if (!rest.isEmpty()) {
        e.IsBox = true;
        SplitFirst(QStringLiteral(","), rest, pos, field);
        if (!StrToIntStrict(field, e.W))
            return std::nullopt;
        SplitFirst(QStringLiteral(","), rest, pos, field);
        if (!StrToIntStrict(field, e.H))
            return std::nullopt;
    }
    // Tested after all the numbers, so a line that has both a bad number and a zero is refused for
    // the bad number.
    if (e.X == 0 || e.Y == 0 || e.Key.isEmpty())
        return std::nullopt;
    return e;
}

QString FormatPointEntry(const QString& key, int x, int y) {
    return key + u',' + QString::number(x) + u',' + QString::number(y);
}

QString FormatBoxEntry(const QString& key, int x, int y, int w, int h) {
    return FormatPointEntry(key, x, y) + u',' + QString::number(w) + u',' + QString::number(h);
}

int FindConfigEntry(const QStringList& configList, const QString& key) {
    for (int i = 0; i < configList.size(); ++i) {
        const QString& line = configList.at(i);
        // Unlike FindFieldIndex, a bare "Key" line without a comma never matches here.
        const qsizetype at = line.indexOf(u',');
        if (at >= 0 && QStringView(line).left(at) == key)
            return i;
    }
    return -1;
}

int FindFieldIndex(const QStringList& items, const QString& key) {
    for (int i = 0; i < items.size(); ++i)
        if (KeyOfLine(items.at(i)) == key)
            return i;
    return -1;
}

QHash<QString, int> FieldIndexes(const QStringList& items) {
    QHash<QString, int> first;
    first.reserve(items.size());
    // From the end, so that an earlier item of a key overwrites a later one.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        first.insert(KeyOfLine(items.at(i)), i);
    return first;
}

int PlaceEntry(QStringList& configList, const QString& key, const QString& entry) {
    const int i = FindConfigEntry(configList, key);
    // The returned index is the one the line had before the new line was appended.
    if (i >= 0)
        configList.removeAt(i);
    configList.append(entry);
    return i;
}
