/*
 * Shows each document line as a table row with Key, X, Y, W and H columns, and relays the
 * document's signals as row inserts, removes and resets. A row is marked in red, with a tooltip,
 * when its key is missing from the master list or its text or box reaches past the image. Cell
 * edits are checked here and become MoveEntry or SetEntryGeometry calls on the document; refusals
 * and successes are reported through EditMessage. Key text sizes are cached per key until the font
 * changes.
 */
#include "core/editor/PlacementsModel.h"

#include "core/editor/EntryDrawing.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/LayoutFile.h"
#include "core/editor/OverlayGeometry.h"
#include "core/localisation/Translate.h"
#include "core/support/StrictNumber.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Why a line is not read as a placement, in the order the reading rules test.
QString NotReadReason(const QString& line) {
    // Replays ParseLayoutLine's splitting step by step, so that the first rule the line breaks is
    // the one named.
    QString rest = line, key, field;
    int position = 0, value = 0;
    SplitFirst(QStringLiteral(","), rest, position, key);
    auto next = [&] {
        SplitFirst(QStringLiteral(","), rest, position, field);
        return StrToIntStrict(field, value);
    };
    int x = 0, y = 0;
    const bool xRead = next();
    x = value;
    const bool yRead = next();
    y = value;
    // x and y are only looked at below, after both have been read.
    if (!xRead || !yRead)
        return _("Not read as a placement: X and Y are missing or not whole numbers.");
    // The second next() runs only when the first succeeded, so W is tested before H, as in the
    // reader.
    if (!rest.isEmpty() && (!next() || !next()))
        return _("Not read as a placement: W and H are missing or not whole numbers.");
    if (key.isEmpty())
        return _("Not read as a placement: the key is empty.");
    if (x == 0 || y == 0)
        return _("Not read as a placement: an X or Y of 0 means no position.");
    // Reached when none of the tests above names the rule that failed.
    return _("Not read as a placement.");
}

// The smallest rectangle holding both corners, the second one exclusive, in
// 64 bits so that far-off hand-edited values cannot overflow.
struct Span {
    qint64 Left, Top, Right, Bottom; // right and bottom exclusive
};

// Example: with a 100 x 50 image, Right = 100 and Bottom = 50 still count as inside, because they
// are exclusive.
bool Inside(const Span& s, QSize image) {
    return s.Left >= 0 && s.Top >= 0 && s.Right <= image.width() && s.Bottom <= image.height();
}

} // namespace

PlacementsModel::PlacementsModel(LayoutDocument* document, QObject* parent)
    : QAbstractTableModel(parent), FDocument(document), FKeyFont(KeyFont(12)) {
    // The document announces each change before and after it, as a model
    // must tell its views.
    connect(document, &LayoutDocument::EntryAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    // Each document signal maps to exactly one model notification; the row given with the "about
    // to" signal is the one the change concerns.
    connect(document, &LayoutDocument::EntryInserted, this, [this] { endInsertRows(); });
    connect(document, &LayoutDocument::EntryAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(document, &LayoutDocument::EntryRemoved, this, [this] { endRemoveRows(); });
    // Every column of the row is reported, because a single edit can rewrite any of the fields.
    connect(document, &LayoutDocument::EntryChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
    connect(document, &LayoutDocument::DocumentAboutToBeReset, this, [this] { beginResetModel(); });
    connect(document, &LayoutDocument::DocumentReset, this, [this] { endResetModel(); });
}

void PlacementsModel::SetMasterLines(const QStringList& masterLines) {
    QSet<QString> keys;
    keys.reserve(masterLines.size());
    for (const QString& line : masterLines)
        keys.insert(KeyOfLine(line));
    // Only the keys are compared, so a changed description or a different order of the master list
    // does not repaint anything.
    if (keys == FMasterKeys)
        return;
    FMasterKeys = std::move(keys);
    MarksChanged();
}

void PlacementsModel::SetImageSize(QSize size) {
    if (size == FImageSize)
        return;
    FImageSize = size;
    MarksChanged();
}

void PlacementsModel::SetKeyFont(const QFont& font) {
    if (font == FKeyFont)
        return;
    FKeyFont = font;
    // The cached sizes were measured with the old font.
    FTextSizes.clear();
    MarksChanged();
}

void PlacementsModel::MarksChanged() {
    // Only the roles that MarkReasons affects are reported; the displayed texts are unchanged.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::ToolTipRole, Qt::ForegroundRole, Qt::AccessibleDescriptionRole});
}

quint64 PlacementsModel::LineIdAt(int row) const {
    return FDocument->LineId(row);
}

int PlacementsModel::RowOfLine(quint64 lineId) const {
    return FDocument->IndexOfLine(lineId);
}

bool PlacementsModel::IsPlacement(int row) const {
    return FDocument->Entry(row).has_value();
}

// The cache is filled lazily from const code, one measurement for each distinct key.
QSize PlacementsModel::KeyTextSize(const QString& key) const {
    auto it = FTextSizes.constFind(key);
    if (it != FTextSizes.constEnd())
        return *it;
    // Measured on an image, as the picture's keys are drawn on one.
    static const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(FKeyFont, &device);
    const QSize size(fm.horizontalAdvance(key), fm.height());
    FTextSizes.insert(key, size);
    return size;
}

bool PlacementsModel::IsOutside(const LayoutEntry& e) const {
    // Before an image size is known, nothing counts as outside.
    if (FImageSize.isEmpty())
        return false;
    const QSize text = KeyTextSize(e.Key);
    // The key's text spans from (X, Y) to its measured size; e.g. X = 10 with a text width of 40
    // gives Right = 50.
    if (!Inside({e.X, e.Y, qint64(e.X) + text.width(), qint64(e.Y) + text.height()}, FImageSize))
        return true;
    if (!e.IsBox)
        return false;
    // The outline as the picture draws it: (X, Y) to (X + W + 13, Y + H - 6).
    const qint64 x2 = qint64(e.X) + e.W + KeyOffsetX, y2 = qint64(e.Y) + e.H + KeyOffsetY;
    return !Inside({std::min<qint64>(e.X, x2), std::min<qint64>(e.Y, y2), std::max<qint64>(e.X, x2),
                    std::max<qint64>(e.Y, y2)},
                   FImageSize);
}

QString PlacementsModel::MarkReasons(int row) const {
    const std::optional<LayoutEntry>& e = FDocument->Entry(row);
    if (!e)
        return {};
    QStringList reasons;
    // An empty master list turns off the key check, so that not every row is marked before a list
    // is loaded.
    if (!FMasterKeys.isEmpty() && !FMasterKeys.contains(e->Key))
        reasons << _("The key \"%1\" is not in the master list.").arg(e->Key);
    if (IsOutside(*e))
        reasons << _("The placement lies partly outside the image (%1 x %2 pixels).")
                       .arg(FImageSize.width())
                       .arg(FImageSize.height());
    return reasons.join(u'\n');
}

int PlacementsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FDocument->Count();
}

int PlacementsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlacementsModel::data(const QModelIndex& index, int role) const {
    if (!IsCell(index))
        return {};
    const int row = index.row();
    const std::optional<LayoutEntry>& e = FDocument->Entry(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Texts, not numbers: a number would be shown with the locale's
        // digit grouping and edited in a spin box that cannot say why it
        // refuses a value.
        if (!e)
            return index.column() == KeyColumn ? FDocument->ConfigList().at(row) : QString();
        switch (index.column()) {
        case KeyColumn:
            return e->Key;
        case XColumn:
            return QString::number(e->X);
        case YColumn:
            return QString::number(e->Y);
        case WColumn:
            return e->IsBox ? QString::number(e->W) : QString();
        case HColumn:
            return e->IsBox ? QString::number(e->H) : QString();
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() != KeyColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // The tooltip for an unread line gives the reason it was not read.
        if (!e)
            return NotReadReason(FDocument->ConfigList().at(row)) + u'\n' +
                   _("The line is written back unchanged.");
        const QString reasons = MarkReasons(row);
        return reasons.isEmpty() ? QVariant() : QVariant(reasons);
    }
    case Qt::ForegroundRole:
        if (e && !MarkReasons(row).isEmpty())
            return QColor(0xB0, 0x00, 0x00);
        return {};
    }
    return {};
}

QVariant PlacementsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case KeyColumn:
        return _("Key");
    case XColumn:
        return _("X");
    case YColumn:
        return _("Y");
    case WColumn:
        return _("W");
    case HColumn:
        return _("H");
    }
    return {};
}

Qt::ItemFlags PlacementsModel::flags(const QModelIndex& index) const {
    if (!IsCell(index))
        return Qt::NoItemFlags;
    const std::optional<LayoutEntry>& e = FDocument->Entry(index.row());
    // Not enabled: shown greyed, never selected or edited.
    if (!e)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int c = index.column();
    if (c == XColumn || c == YColumn || (e->IsBox && (c == WColumn || c == HColumn)))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PlacementsModel::IsCell(const QModelIndex& index) const {
    // Not checkIndex(): views ask about invalid indexes as a matter of course,
    // and checkIndex warns about each.
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < rowCount() && index.column() < ColumnCount;
}

bool PlacementsModel::Refuse(const QString& message) {
    emit EditMessage(message);
    return false;
}

bool PlacementsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row(), column = index.column();
    // flags() reports a cell as editable only when the row has an entry, so Entry holds a value at
    // this point.
    const LayoutEntry e = *FDocument->Entry(row);

    const QString text = value.toString().trimmed();
    int v = 0;
    if (text.isEmpty())
        return Refuse(_("Enter a whole number."));
    if (!StrToIntStrict(text, v)) {
        // Text made only of digits that StrToIntStrict refused is taken to be out of range, not
        // malformed.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(text).hasMatch())
            return Refuse(_("%1 is too far out for a position or size.").arg(text));
        return Refuse(_("\"%1\" is not a whole number.").arg(text));
    }
    // A box size below MinBoxSize is refused here with a message rather than being raised silently
    // by SetEntryGeometry.
    if ((column == WColumn || column == HColumn) && v < LayoutDocument::MinBoxSize)
        return Refuse(
            _("A box is at least %1 pixels wide and high.").arg(LayoutDocument::MinBoxSize));

    int x = e.X, y = e.Y, w = e.W, h = e.H;
    switch (column) {
    case XColumn:
        x = v;
        break;
    case YColumn:
        y = v;
        break;
    case WColumn:
        w = v;
        break;
    case HColumn:
        h = v;
        break;
    }
    // No mergeRun is passed, so each accepted cell edit becomes its own undo step.
    const bool done =
        e.IsBox ? FDocument->SetEntryGeometry(row, x, y, w, h) : FDocument->MoveEntry(row, x, y);
    // The document returns false only for a line without an entry; an edit that changes nothing
    // still counts as done.
    if (!done)
        return false;
    // An empty message clears any refusal that was shown for an earlier edit.
    emit EditMessage(QString());
    return true;
}
