#pragma once

#include "core/print/SampleCsv.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The text printed in each key's place on the test print. A key's text is,
// first found: its value in the loaded CSV row (when the CSV has a column for
// it), the user's edit for this run, its master line's description (the text
// after the first comma), the key itself.
class SampleTexts {
public:
    // The master list, for the descriptions; the first line of a key counts.
    void SetMasterList(const QStringList& pascalList);

    QString Text(const QString& key) const;
    // The text without the CSV row and the edit.
    QString DefaultText(const QString& key) const;

    // An edit of the key's text: into the loaded row when the CSV has a column
    // for the key (so stepping away and back keeps it), else for the run.
    void Edit(const QString& key, const QString& text);

    // Sample data; the row shown starts at 0.
    void SetTable(SampleTable table);
    bool HasTable() const { return FTable.has_value(); }
    const SampleTable* Table() const { return FTable ? &*FTable : nullptr; }
    qsizetype RowCount() const { return FTable ? FTable->Rows.size() : 0; }
    qsizetype Row() const { return FRow; }
    void SetRow(qsizetype row);

    // Header columns that name none of the keys, and keys no column names.
    QStringList UnmatchedColumns(const QStringList& keys) const;
    QStringList KeysWithoutColumn(const QStringList& keys) const;

private:
    QHash<QString, QString> FDescriptions;
    QHash<QString, QString> FEdits;
    std::optional<SampleTable> FTable;
    QHash<QString, qsizetype> FColumns; // first column of each name
    qsizetype FRow = 0;
};
