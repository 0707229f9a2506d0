#include "core/editor/LayoutDocument.h"

#include "core/support/Exception.h"

#include <QFile>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <utility>

// The commands hold lines, never pictures: a step costs a few strings
// whatever the size of the form image.

// Adds a key's line at the end, taking its earlier line out of the list.
class PlaceLayoutEntry : public QUndoCommand {
public:
    PlaceLayoutEntry(LayoutDocument* document, const QString& key, const QString& entry)
        : QUndoCommand(QStringLiteral("Place %1").arg(key)), FDocument(document), FKey(key),
          FEntry(entry) {}

    void redo() override {
        FReplacedIndex = FDocument->FindConfigEntry(FKey);
        if (FReplacedIndex >= 0) {
            FReplacedLine = FDocument->ConfigList().at(FReplacedIndex);
            FReplacedId = FDocument->RemoveLine(FReplacedIndex);
        }
        FDocument->InsertLine(FDocument->Count(), FEntry, FId);
        FId = FDocument->LineId(FDocument->Count() - 1);
    }

    void undo() override {
        FDocument->RemoveLine(FDocument->Count() - 1);
        if (FReplacedIndex >= 0)
            FDocument->InsertLine(FReplacedIndex, FReplacedLine, FReplacedId);
    }

private:
    LayoutDocument* FDocument;
    QString FKey;
    QString FEntry;
    quint64 FId = 0; // the new line's, kept for every redo after the first
    int FReplacedIndex = -1;
    QString FReplacedLine;
    quint64 FReplacedId = 0;
};

// Rewrites one line in its place (a move, a resize, an edited cell).
class ChangeLayoutEntry : public QUndoCommand {
public:
    ChangeLayoutEntry(LayoutDocument* document, int index, const QString& line, const QString& text,
                      int mergeRun)
        : QUndoCommand(text), FDocument(document), FIndex(index), FLine(line),
          FLineId(document->LineId(index)), FMergeRun(mergeRun) {}

    void redo() override { Swap(); }
    void undo() override { Swap(); }

    int id() const override { return FMergeRun != 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        // Both are done already: the line holds the later text, and undoing
        // this one puts back the text from before the first of the run.
        const auto* o = static_cast<const ChangeLayoutEntry*>(other);
        return o->FMergeRun == FMergeRun && o->FLineId == FLineId;
    }

private:
    void Swap() {
        const QString previous = FDocument->ConfigList().at(FIndex);
        FDocument->ReplaceLine(FIndex, FLine);
        FLine = previous;
    }

    LayoutDocument* FDocument;
    int FIndex;
    QString FLine; // the text the next redo or undo puts in place
    quint64 FLineId;
    int FMergeRun;
};

// Takes one line out; undo puts it back in its place.
class RemoveLayoutEntry : public QUndoCommand {
public:
    RemoveLayoutEntry(LayoutDocument* document, int index)
        : QUndoCommand(
              QStringLiteral("Remove %1").arg(KeyOfLine(document->ConfigList().at(index)))),
          FDocument(document), FIndex(index) {}

    void redo() override {
        FLine = FDocument->ConfigList().at(FIndex);
        FId = FDocument->RemoveLine(FIndex);
    }
    void undo() override { FDocument->InsertLine(FIndex, FLine, FId); }

private:
    LayoutDocument* FDocument;
    int FIndex;
    QString FLine;
    quint64 FId = 0;
};

// Every line at once, both ways.
class ReplaceLayoutLines : public QUndoCommand {
public:
    ReplaceLayoutLines(LayoutDocument* document, const QStringList& lines, const QString& text)
        : QUndoCommand(text), FDocument(document), FLines(lines) {}

    void redo() override { Swap(); }
    void undo() override { Swap(); }

private:
    void Swap() {
        QStringList lines = FDocument->ConfigList();
        QList<quint64> ids = FDocument->FIds;
        FDocument->ResetLines(FLines, FIds);
        FLines = std::move(lines);
        FIds = std::move(ids);
    }

    LayoutDocument* FDocument;
    QStringList FLines;
    QList<quint64> FIds; // of FLines; empty before the first redo: new ids
};

LayoutDocument::LayoutDocument(QObject* parent)
    : QObject(parent), FUndoStack(std::make_unique<QUndoStack>()) {
    connect(FUndoStack.get(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit ModifiedChanged(!clean); });
}

LayoutDocument::~LayoutDocument() {
    // The stack's own clean-up must not report to a document being destroyed.
    FUndoStack->disconnect(this);
}

const std::optional<LayoutEntry>& LayoutDocument::Entry(int index) const {
    static const std::optional<LayoutEntry> none;
    return index >= 0 && index < FEntries.size() ? FEntries.at(index) : none;
}

int LayoutDocument::FindConfigEntry(const QString& key) const {
    return ::FindConfigEntry(FConfigList, key);
}

quint64 LayoutDocument::LineId(int index) const {
    return index >= 0 && index < FIds.size() ? FIds.at(index) : 0;
}

int LayoutDocument::IndexOfLine(quint64 id) const {
    return id == 0 ? -1 : int(FIds.indexOf(id));
}

bool LayoutDocument::ConfigHasChanged() const {
    return !FUndoStack->isClean();
}

bool LayoutDocument::Load(const QString& cfgFilename) {
    FCFGFilename = cfgFilename;
    FUndoStack->clear();
    QStringList lines;
    bool read = false;
    try {
        if (QFile::exists(cfgFilename)) {
            TextEncoding encoding = FConfigEncoding;
            lines = ReadTextLines(cfgFilename, &encoding);
            FConfigEncoding = encoding;
            read = true;
        }
    } catch (...) {
        ResetLines({}); // nothing of the previous form stays under the new name
        throw;
    }
    ResetLines(lines);
    return read;
}

bool LayoutDocument::Reload() {
    return Load(FCFGFilename);
}

void LayoutDocument::Save() {
    if (FCFGFilename.isEmpty())
        throw Exception(QStringLiteral("No form image is loaded."));
    // The remembered encoding stays that of the file last read, also when
    // this write had to fall back to UTF-8.
    WriteTextLines(FCFGFilename, FConfigList, FConfigEncoding);
    FUndoStack->setClean();
}

void LayoutDocument::Clear() {
    if (!FCFGFilename.isEmpty() && QFile::exists(FCFGFilename)) {
        QFile file(FCFGFilename);
        if (!file.remove())
            throw Exception(QStringLiteral("Cannot delete file \"%1\". %2")
                                .arg(FCFGFilename, file.errorString()));
    }
    FUndoStack->clear();
    ResetLines({});
}

void LayoutDocument::PlacePoint(const QString& key, int x, int y) {
    Place(key, FormatPointEntry(key, StoredCoordinate(x), StoredCoordinate(y)));
}

bool LayoutDocument::PlaceBox(const QString& key, int x, int y, int w, int h) {
    const bool box = w > 10 && h > 10;
    x = StoredCoordinate(x);
    y = StoredCoordinate(y);
    Place(key, box ? FormatBoxEntry(key, x, y, w, h) : FormatPointEntry(key, x, y));
    return box;
}

void LayoutDocument::Place(const QString& key, const QString& entry) {
    // Such a key would read back as another key, or as more than one line.
    if (key.isEmpty() || key.contains(u',') || key.contains(u'\r') || key.contains(u'\n'))
        throw Exception(QStringLiteral("Invalid key \"%1\".").arg(key));
    // Placing a key just where its line already stands, last, changes
    // nothing and is no step.
    const int i = FindConfigEntry(key);
    if (i >= 0 && i == Count() - 1 && FConfigList.at(i) == entry)
        return;
    FUndoStack->push(new PlaceLayoutEntry(this, key, entry));
}

bool LayoutDocument::MoveEntry(int index, int x, int y, int mergeRun) {
    const std::optional<LayoutEntry>& e = Entry(index);
    if (!e)
        return false;
    LayoutEntry to = *e;
    to.X = x;
    to.Y = y;
    return ChangeEntry(index, to, mergeRun);
}

bool LayoutDocument::SetEntryGeometry(int index, int x, int y, int w, int h, int mergeRun) {
    const std::optional<LayoutEntry>& e = Entry(index);
    if (!e)
        return false;
    LayoutEntry to = *e;
    to.X = x;
    to.Y = y;
    if (to.IsBox) {
        to.W = std::max(w, MinBoxSize);
        to.H = std::max(h, MinBoxSize);
    }
    return ChangeEntry(index, to, mergeRun);
}

bool LayoutDocument::ChangeEntry(int index, const LayoutEntry& to, int mergeRun) {
    const LayoutEntry& e = *Entry(index);
    // Whatever follows the fields the entry was read from stays behind them.
    QString rest = FConfigList.at(index), head;
    int position = 0;
    for (int field = 0; field < (e.IsBox ? 5 : 3); ++field)
        SplitFirst(QStringLiteral(","), rest, position, head);
    const int x = StoredCoordinate(to.X), y = StoredCoordinate(to.Y);
    QString line =
        e.IsBox ? FormatBoxEntry(e.Key, x, y, to.W, to.H) : FormatPointEntry(e.Key, x, y);
    if (!rest.isEmpty())
        line += u',' + rest;
    if (line == FConfigList.at(index))
        return true;
    const QString text = e.IsBox && (to.W != e.W || to.H != e.H) ? QStringLiteral("Resize %1")
                                                                 : QStringLiteral("Move %1");
    FUndoStack->push(new ChangeLayoutEntry(this, index, line, text.arg(e.Key), mergeRun));
    return true;
}

bool LayoutDocument::RemoveEntry(int index) {
    if (index < 0 || index >= Count())
        return false;
    FUndoStack->push(new RemoveLayoutEntry(this, index));
    return true;
}

void LayoutDocument::ReplaceAllLines(const QStringList& lines, const QString& text) {
    if (lines == FConfigList)
        return;
    FUndoStack->push(new ReplaceLayoutLines(this, lines, text));
}

void LayoutDocument::InsertLine(int index, const QString& line, quint64 id) {
    emit EntryAboutToBeInserted(index);
    FConfigList.insert(index, line);
    FEntries.insert(index, ParseLayoutLine(line));
    FIds.insert(index, id != 0 ? id : FNextId++);
    emit EntryInserted(index);
}

quint64 LayoutDocument::RemoveLine(int index) {
    emit EntryAboutToBeRemoved(index);
    const QString line = FConfigList.takeAt(index);
    FEntries.removeAt(index);
    const quint64 id = FIds.takeAt(index);
    emit EntryRemoved(index, line);
    return id;
}

void LayoutDocument::ReplaceLine(int index, const QString& line) {
    const QString old = std::exchange(FConfigList[index], line);
    FEntries[index] = ParseLayoutLine(line);
    emit EntryChanged(index, old);
}

void LayoutDocument::ResetLines(const QStringList& lines, const QList<quint64>& ids) {
    emit DocumentAboutToBeReset();
    FConfigList = lines;
    FEntries.clear();
    FEntries.reserve(lines.size());
    for (const QString& line : lines)
        FEntries.append(ParseLayoutLine(line));
    FIds.clear();
    FIds.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        FIds.append(i < ids.size() ? ids.at(i) : FNextId++);
    emit DocumentReset();
}
