#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class LayoutDocument;
struct LayoutEntry;

// The layout's lines as a table in file order: Key, X, Y, W, H (W and H empty
// for a point). It follows the document's signals one line at a time, so a
// change of one line costs the same however long the layout is.
//
// Lines that fail the reading rules show their raw text in the Key column and
// are neither enabled nor editable: they belong to the file and are written
// back as they are. Rows whose key is not in the master list, or whose
// placement lies partly outside the image, are marked, the reasons in the
// row's tool tip.
//
// X, Y, W and H are edited through the document, one undo step per edit.
// A value that is not a whole number, or a W or H below the box minimum, is
// refused: setData returns false, the line keeps its text and EditMessage
// names the reason.
class PlacementsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { KeyColumn, XColumn, YColumn, WColumn, HColumn, ColumnCount };

    explicit PlacementsModel(LayoutDocument* document, QObject* parent = nullptr);

    LayoutDocument* Document() const { return FDocument; }

    // Keys of the master lines (text before the first comma); rows whose key
    // is not among them are marked. An empty list marks nothing: no master
    // list is known.
    void SetMasterLines(const QStringList& masterLines);
    // Rows placed partly outside an image of this size are marked; an empty
    // size marks nothing (no image).
    void SetImageSize(QSize size);
    // The font keys are written in on the picture: it gives the extent of a
    // key's text for the outside test.
    void SetKeyFont(const QFont& font);

    // The line id of row (0 when out of range), and the row of a line id (-1
    // when the line is not in the document).
    quint64 LineIdAt(int row) const;
    int RowOfLine(quint64 lineId) const;
    // Whether row is a placement (its line passes the reading rules).
    bool IsPlacement(int row) const;
    // Why row is marked, one reason per line; empty when it is not.
    QString MarkReasons(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // After every edit through setData: why it was refused, or an empty text
    // when it was taken.
    void EditMessage(const QString& message);

private:
    bool IsCell(const QModelIndex& index) const;
    bool Refuse(const QString& message);
    bool IsOutside(const LayoutEntry& entry) const;
    QSize KeyTextSize(const QString& key) const;
    void MarksChanged();

    LayoutDocument* FDocument;
    QSet<QString> FMasterKeys;
    QSize FImageSize;
    QFont FKeyFont;
    // Text extents by key, measured when first needed.
    mutable QHash<QString, QSize> FTextSizes;
};
