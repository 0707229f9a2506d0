/*
 * Holds the lines of a tickable list, a tick flag for each line, and one highlighted row, which is
 * painted light orange and is separate from the selection. The view shows the model with single
 * selection and no editing, and it reads its row count and items from the model. SetLines replaces
 * all lines in one model reset, clearing every tick and the highlight.
 */
#include "ui/editor/CheckListBox.h"

#include <QColor>
#include <QSize>

#include <utility>

int TCheckListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(FLines.size());
}

QVariant TCheckListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Rows out of range give an empty QVariant for every role.
    if (!index.isValid() || row < 0 || row >= FLines.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FLines.at(row); // no hint: the rows have none
    case Qt::CheckStateRole:
        return FChecked[size_t(row)] ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (row == FHighlighted)
            return QColor(255, 220, 170); // the selection mark's orange, light
        return {};
    case Qt::SizeHintRole:
        // Rows 13 pixels high; the width gives the list its horizontal
        // scroll extent, so long descriptions can be scrolled into view.
        return QSize(TCheckListBox::ScrollExtent, TCheckListBox::ItemHeight);
    default:
        return {};
    }
}

bool TCheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only tick states can be written; a tick toggled in the view arrives here and goes through
    // SetChecked.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= FLines.size())
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TCheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void TCheckListModel::SetLines(QStringList lines) {
    beginResetModel();
    FLines = std::move(lines);
    FChecked.assign(size_t(FLines.size()), false);
    // A reset also drops the highlight, since the old row number may no longer exist.
    FHighlighted = -1;
    endResetModel();
}

void TCheckListModel::SetHighlighted(int row) {
    // Any row out of range means no highlight; the old highlighted row is then repainted without
    // it.
    if (row < 0 || row >= FLines.size())
        row = -1;
    if (row == FHighlighted)
        return;
    const int old = std::exchange(FHighlighted, row);
    // Both the old and the new row are repainted; -1 is skipped, so a first highlight repaints one
    // row.
    for (const int r : {old, row})
        if (r >= 0)
            emit dataChanged(index(r), index(r), {Qt::BackgroundRole});
}

bool TCheckListModel::Checked(int row) const {
    return row >= 0 && row < FLines.size() && FChecked[size_t(row)];
}

void TCheckListModel::SetChecked(int row, bool checked) {
    // Setting a tick to the state it already has emits nothing.
    if (row < 0 || row >= FLines.size() || FChecked[size_t(row)] == checked)
        return;
    FChecked[size_t(row)] = checked;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListView(parent) {
    FModel = new TCheckListModel(this);
    setModel(FModel);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString TCheckListBox::Item(int row) const {
    return row >= 0 && row < count() ? FModel->Lines().at(row) : QString();
}

int TCheckListBox::ItemIndex() const {
    const QModelIndex i = currentIndex();
    // A row can be current without being selected; only a selected current row counts, otherwise
    // -1.
    return i.isValid() && selectionModel()->isSelected(i) ? i.row() : -1;
}

void TCheckListBox::SetItemIndex(int row) {
    // A row out of range clears both the selection and the current index.
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(FModel->index(row));
}
