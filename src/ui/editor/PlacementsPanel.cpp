#include "ui/editor/PlacementsPanel.h"

#include "core/editor/LayoutDocument.h"
#include "core/editor/PlacementsModel.h"
#include "core/localisation/Translate.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

PlacementsPanel::PlacementsPanel(LayoutDocument* document, QWidget* parent)
    : QWidget(parent), FDocument(document) {
    setObjectName(QStringLiteral("PlacementsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    PointerLabel = new QLabel(this);
    PointerLabel->setObjectName(QStringLiteral("PlacementsPointer"));
    // One line tall even while empty, so the list does not jump when the
    // pointer enters the image.
    PointerLabel->setMinimumHeight(PointerLabel->fontMetrics().height() + 4);
    PointerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(PointerLabel);

    Model = new PlacementsModel(document, this);
    Model->setObjectName(QStringLiteral("PlacementsModel"));
    // Rows taken away, added or replaced under the selection are the
    // document's doing, not the user's choice. The selection model reacts to
    // the model's announcements, so the panel hears of a change before it
    // (connected ahead of the view) and of its end after it (through the
    // document, whose signals reach the model first). The view moves the
    // selection to a neighbour when the selected row goes; the panel puts it
    // back on the line that was selected, or on none.
    auto quiet = [this] {
        if (FQuietSelection++ == 0)
            FLineBeforeChange = SelectedLine();
    };
    auto loud = [this] {
        if (--FQuietSelection == 0 && SelectedLine() != FLineBeforeChange) {
            ++FQuietSelection;
            SelectRowOfLine(FLineBeforeChange);
            --FQuietSelection;
        }
    };
    connect(Model, &QAbstractItemModel::rowsAboutToBeRemoved, this, quiet);
    connect(Model, &QAbstractItemModel::rowsAboutToBeInserted, this, quiet);
    connect(Model, &QAbstractItemModel::modelAboutToBeReset, this, quiet);
    connect(document, &LayoutDocument::EntryRemoved, this, loud);
    connect(document, &LayoutDocument::EntryInserted, this, loud);
    connect(document, &LayoutDocument::DocumentReset, this, loud);
    View = new QTableView(this);
    View->setObjectName(QStringLiteral("PlacementsView"));
    View->setModel(Model);
    View->setSortingEnabled(false); // file order is the order lines are written in
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    View->setWordWrap(false);
    View->setTabKeyNavigation(false);
    // Fixed row heights and column widths: nothing is measured over every
    // row, however long the layout.
    View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    View->verticalHeader()->setDefaultSectionSize(View->fontMetrics().height() + 6);
    QHeaderView* header = View->horizontalHeader();
    const int numberWidth = View->fontMetrics().horizontalAdvance(QStringLiteral("-000000")) + 10;
    header->setMinimumSectionSize(24);
    header->setSectionResizeMode(PlacementsModel::KeyColumn, QHeaderView::Stretch);
    for (int c = PlacementsModel::XColumn; c < PlacementsModel::ColumnCount; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        header->resizeSection(c, numberWidth);
    }
    View->installEventFilter(this);
    layout->addWidget(View, 1);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("PlacementsMessage"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setMinimumHeight(MessageLabel->fontMetrics().height() + 4);
    QPalette palette = MessageLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    MessageLabel->setPalette(palette);
    layout->addWidget(MessageLabel);

    // A key column of a few letters beside the four numbers.
    setMinimumWidth(4 * numberWidth +
                    View->fontMetrics().horizontalAdvance(QStringLiteral("Key000")) +
                    View->verticalHeader()->sizeHint().width() + 2 * View->frameWidth() + 20);

    connect(Model, &PlacementsModel::EditMessage, MessageLabel, &QLabel::setText);
    connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlacementsPanel::UserSelectionChanged);
}

void PlacementsPanel::SetMasterLines(const QStringList& masterLines) {
    Model->SetMasterLines(masterLines);
}

void PlacementsPanel::SetImageSize(QSize size) {
    Model->SetImageSize(size);
}

void PlacementsPanel::SelectLine(quint64 lineId) {
    ++FQuietSelection;
    SelectRowOfLine(lineId);
    --FQuietSelection;
}

void PlacementsPanel::SelectRowOfLine(quint64 lineId) {
    const int row = Model->RowOfLine(lineId);
    if (row >= 0 && Model->IsPlacement(row)) {
        const QModelIndex current = View->currentIndex();
        const QModelIndex index =
            Model->index(row, current.isValid() ? current.column() : PlacementsModel::KeyColumn);
        View->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        View->scrollTo(index);
    } else {
        View->selectionModel()->clearSelection();
    }
}

void PlacementsPanel::ShowPointer(std::optional<QPoint> imagePixel,
                                  const QString& lineAClickWouldStore) {
    if (!imagePixel)
        PointerLabel->clear();
    else if (lineAClickWouldStore.isEmpty())
        PointerLabel->setText(_("Image pixel %1, %2").arg(imagePixel->x()).arg(imagePixel->y()));
    else
        PointerLabel->setText(_("Image pixel %1, %2: a click stores %3")
                                  .arg(imagePixel->x())
                                  .arg(imagePixel->y())
                                  .arg(lineAClickWouldStore));
}

quint64 PlacementsPanel::SelectedLine() const {
    const QModelIndexList rows = View->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : Model->LineIdAt(rows.first().row());
}

QString PlacementsPanel::Message() const {
    return MessageLabel->text();
}

void PlacementsPanel::UserSelectionChanged() {
    if (FQuietSelection == 0)
        emit LineSelected(SelectedLine());
}

bool PlacementsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A cell being edited has its editor, not the view, in the focus, so
        // this is the list's Delete, taken before any window-wide shortcut.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            View->hasFocus()) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                DeleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlacementsPanel::DeleteSelected() {
    const quint64 id = SelectedLine();
    const int row = Model->RowOfLine(id);
    if (row < 0 || !Model->IsPlacement(row))
        return;
    FDocument->RemoveEntry(row);
    emit LineSelected(0);
}
