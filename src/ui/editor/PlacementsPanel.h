#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class LayoutDocument;
class PlacementsModel;
class QLabel;
class QTableView;

// The placements list: the image pixel under the pointer (and the line a
// click there would store), the layout's lines in file order with Key, X, Y,
// W and H to edit in place, and a line for refused edits. Delete in the list
// removes the selected placement. Everything it changes goes through the
// document, one undo step each.
class PlacementsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlacementsPanel(LayoutDocument* document, QWidget* parent = nullptr);

    // Keys not among the master lines are marked.
    void SetMasterLines(const QStringList& masterLines);
    // Placements lying partly outside an image of this size are marked.
    void SetImageSize(QSize size);
    // Selects the row of the line and scrolls it into view; 0 (or a line not
    // in the document) selects none. Does not emit LineSelected.
    void SelectLine(quint64 lineId);
    // The image pixel under the pointer, or nothing when the pointer is off
    // the image; lineAClickWouldStore, when not empty, is shown beside it.
    void ShowPointer(std::optional<QPoint> imagePixel, const QString& lineAClickWouldStore);

    // The id of the selected row's line, or 0.
    quint64 SelectedLine() const;
    // The message shown for the last refused edit; empty when none.
    QString Message() const;

    QLabel* PointerLabel;
    QTableView* View;
    QLabel* MessageLabel;
    PlacementsModel* Model;

signals:
    // The user chose a row (0: none). Not sent for SelectLine, nor when a
    // change of the document takes the selected row away.
    void LineSelected(quint64 lineId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UserSelectionChanged();
    void DeleteSelected();
    void SelectRowOfLine(quint64 lineId);

    LayoutDocument* FDocument;
    // Set while the panel or the model, not the user, moves the selection.
    int FQuietSelection = 0;
    quint64 FLineBeforeChange = 0;
};
