#pragma once

#include "core/editor/LayoutFile.h"
#include "core/support/TextFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QUndoStack;

// One form's layout: its lines in file order, the encoding they are written
// in and the layout file's name. Lines that fail the reading rules stay in
// their place and are written back unchanged; they only have no entry.
//
// Every edit is a command on UndoStack(): the document's own methods push
// them. Views repaint from the signals, which name the lines that changed.
// Loading, clearing and reloading start a new history; ConfigHasChanged()
// follows the stack's clean state, so undoing back to the saved layout is no
// change.
class LayoutDocument : public QObject {
    Q_OBJECT
public:
    explicit LayoutDocument(QObject* parent = nullptr);
    ~LayoutDocument() override;

    // The layout file's lines, exactly as they will be written.
    const QStringList& ConfigList() const { return FConfigList; }
    int Count() const { return int(FConfigList.size()); }
    // The drawable entry of line index, or nothing when the line fails the
    // reading rules or index is out of range.
    const std::optional<LayoutEntry>& Entry(int index) const;
    // The first line of key (text before its first comma), or -1.
    int FindConfigEntry(const QString& key) const;
    // Every line carries an id for as long as it is in the document: a move
    // or resize keeps it, and undoing a removal brings the same id back, while
    // its row changes whenever a line before it comes or goes (a re-placed
    // key moves to the end). Ids are never reused; 0 is no line.
    quint64 LineId(int index) const;
    // The row of the line with id, or -1 when it is not in the document.
    int IndexOfLine(quint64 id) const;

    // The smallest width and height a box entry is written with.
    static constexpr int MinBoxSize = 11;
    // A stored X or Y of 0 means "no position" to every reader, which would
    // skip the line: such a coordinate is stored as 1.
    static constexpr int StoredCoordinate(int v) { return v == 0 ? 1 : v; }

    const QString& CFGFilename() const { return FCFGFilename; }
    // The encoding of the layout file last read; Windows-1252 until then.
    // Another form without a layout file keeps it.
    TextEncoding ConfigEncoding() const { return FConfigEncoding; }

    // True exactly when the lines differ from what was last loaded or saved.
    bool ConfigHasChanged() const;
    QUndoStack* UndoStack() const { return FUndoStack.get(); }

    // Names the document after cfgFilename, empties it and reads the file
    // when there is one. Returns whether a layout file was read. Raises
    // Exception when the file is there but cannot be read; the document is
    // then empty, named and unchanged, as after a form without a file.
    bool Load(const QString& cfgFilename);
    // Load of the same file.
    bool Reload();
    // Writes the lines to CFGFilename() through a safe save (CR LF after
    // every line, the remembered encoding, UTF-8 with its mark when a line
    // does not fit it). Raises Exception when no file is named or the write
    // fails; the document then stays changed.
    void Save();
    // Deletes the layout file when there is one and empties the document.
    // Raises Exception when the file cannot be deleted; the document is then
    // left as it was.
    void Clear();

    // Adds key's line "Key,X,Y" at the end; an earlier line of the key is
    // removed, so a re-placed key moves to the end. One undo step. Raises
    // Exception for a key that is empty or holds a comma or a line break.
    // An X or Y of 0 is stored as 1 (StoredCoordinate).
    void PlacePoint(const QString& key, int x, int y);
    // The same with a box "Key,X,Y,W,H". A box is written only when both W
    // and H exceed 10; otherwise a point is placed and false is returned.
    bool PlaceBox(const QString& key, int x, int y, int w, int h);

    // Edits of a drawable entry in its place: its row, key and any text
    // after its fields stay. An X or Y of 0 is stored as 1. False (and no
    // step) for a line without an entry; true, and no step, when nothing
    // changes. Steps pushed with the same non-zero mergeRun for the same line
    // one after the other are one undo step (a drag, a run of arrow presses).
    //
    // Moves the entry so that its key's text starts at (x, y); a box keeps
    // its size.
    bool MoveEntry(int index, int x, int y, int mergeRun = 0);
    // Sets a box entry's corner and size; W and H below MinBoxSize are raised
    // to it. A point entry is only moved.
    bool SetEntryGeometry(int index, int x, int y, int w, int h, int mergeRun = 0);
    // Removes line index, drawable or not. False when out of range.
    bool RemoveEntry(int index);
    // Puts lines in place of every line as one undo step (text names it),
    // e.g. changes recovered after a crash. No step when they are the same.
    void ReplaceAllLines(const QStringList& lines, const QString& text);

signals:
    // Sent just before a line is inserted at index, removed from index, or
    // every line replaced: item models must be told before the change.
    void EntryAboutToBeInserted(int index);
    void EntryAboutToBeRemoved(int index);
    void DocumentAboutToBeReset();
    // Line index is new (its text is ConfigList().at(index)).
    void EntryInserted(int index);
    // The line that was at index is gone; line is its text.
    void EntryRemoved(int index, const QString& line);
    // Line index was rewritten; oldLine is its previous text.
    void EntryChanged(int index, const QString& oldLine);
    // Every line may have changed (load, clear).
    void DocumentReset();
    // ConfigHasChanged() turned.
    void ModifiedChanged(bool configHasChanged);

private:
    friend class PlaceLayoutEntry;
    friend class ChangeLayoutEntry;
    friend class RemoveLayoutEntry;
    friend class ReplaceLayoutLines;

    // The only changes of the lines: they keep the entries and ids in step
    // and emit the signals. InsertLine gives the line a new id unless one is
    // handed back; RemoveLine returns the id the line had.
    void InsertLine(int index, const QString& line, quint64 id = 0);
    quint64 RemoveLine(int index);
    void ReplaceLine(int index, const QString& line);
    void ResetLines(const QStringList& lines, const QList<quint64>& ids = {});
    void Place(const QString& key, const QString& entry);
    bool ChangeEntry(int index, const LayoutEntry& to, int mergeRun);

    QStringList FConfigList;
    QList<std::optional<LayoutEntry>> FEntries;
    QList<quint64> FIds;
    quint64 FNextId = 1;
    QString FCFGFilename;
    TextEncoding FConfigEncoding = TextEncoding::Ansi;
    std::unique_ptr<QUndoStack> FUndoStack;
};
