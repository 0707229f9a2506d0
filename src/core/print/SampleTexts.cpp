/*
 * Resolves the text shown for each layout key on the test print by trying, in order, the current
 * CSV row's column for the key, a per-run edit, the master list's description and finally the key
 * itself. SetTable builds the name-to-column index that Text, Edit and KeysWithoutColumn consult
 * and resets the row to 0; SetRow keeps the row inside the table.
 */
#include "core/print/SampleTexts.h"

#include "core/editor/LayoutFile.h"

#include <algorithm>

// Only the first line of a repeated key sets its description; a line without a comma stores an
// empty description, so DefaultText falls back to the key.
void SampleTexts::SetMasterList(const QStringList& pascalList) {
    FDescriptions.clear();
    for (const QString& line : pascalList) {
        const qsizetype comma = line.indexOf(u',');
        const QString key = comma < 0 ? line : line.left(comma);
        if (!FDescriptions.contains(key))
            FDescriptions.insert(key, comma < 0 ? QString() : line.mid(comma + 1));
    }
}

QString SampleTexts::DefaultText(const QString& key) const {
    const QString description = FDescriptions.value(key);
    return description.isEmpty() ? key : description;
}

QString SampleTexts::Text(const QString& key) const {
    if (FTable) {
        auto c = FColumns.constFind(key);
        // The row check covers a table with no rows: FRow stays 0 and the lookup falls through to
        // the edit and the description.
        if (c != FColumns.cend() && FRow < FTable->Rows.size())
            return FTable->Rows[FRow][*c];
    }
    auto e = FEdits.constFind(key);
    if (e != FEdits.cend())
        return *e;
    return DefaultText(key);
}

void SampleTexts::Edit(const QString& key, const QString& text) {
    if (FTable) {
        auto c = FColumns.constFind(key);
        if (c != FColumns.cend() && FRow < FTable->Rows.size()) {
            FTable->Rows[FRow][*c] = text;
            return;
        }
    }
    FEdits.insert(key, text);
}

void SampleTexts::SetTable(SampleTable table) {
    FColumns.clear();
    for (qsizetype i = 0; i < table.Header.size(); ++i)
        if (!table.Header[i].isEmpty() && !FColumns.contains(table.Header[i]))
            FColumns.insert(table.Header[i], i);
    FTable = std::move(table);
    FRow = 0;
}

void SampleTexts::SetRow(qsizetype row) {
    // With no table or no rows the upper bound is 0, so the row becomes 0; with 3 rows, a request
    // for row 7 gives 2 and -1 gives 0.
    FRow = std::clamp<qsizetype>(row, 0, std::max<qsizetype>(RowCount() - 1, 0));
}

QStringList SampleTexts::UnmatchedColumns(const QStringList& keys) const {
    QStringList out;
    if (!FTable)
        return out;
    for (const QString& name : FTable->Header)
        if (!keys.contains(name) && !out.contains(name))
            out << name;
    return out;
}

QStringList SampleTexts::KeysWithoutColumn(const QStringList& keys) const {
    QStringList out;
    if (!FTable)
        return out;
    for (const QString& key : keys)
        if (!FColumns.contains(key) && !out.contains(key))
            out << key;
    return out;
}
