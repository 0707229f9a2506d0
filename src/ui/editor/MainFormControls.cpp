// The main window's controls: the toolbar, the scrolling image area, the
// field list and the instruction strip, and the events they send.
#include "ui/editor/MainFormU.h"

#include "core/localisation/Translate.h"
#include "core/support/GeneralError.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/EditorShortcuts.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/PictureTools.h"
#include "ui/editor/PlacementsPanel.h"
#include "ui/editor/Zoomable.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Makes a text-only toolbar button with its caption and object name; a null hint leaves it without
// a tool tip, as for CountryBtn.
QToolButton* TextButton(QToolBar* bar, const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    // Every toolbar control takes the toolbar's fixed height, so none is shorter or taller than
    // the bar.
    b->setFixedHeight(ToolBarHeight);
    bar->addWidget(b);
    return b;
}

// A fixed-size label with centred text, used for the toolbar's captions (X, Y, Filter>).
QLabel* LabelPanel(QToolBar* bar, const char* name, const char* caption, int width) {
    auto* l = new QLabel(QString::fromLatin1(caption), bar);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(width, ToolBarHeight);
    l->setAlignment(Qt::AlignCenter);
    bar->addWidget(l);
    return l;
}

// A fixed-size line edit for the toolbar; the coordinate boxes are read-only, and the filter box
// is typed into.
QLineEdit* EditBox(QToolBar* bar, const char* name, int width, bool readOnly) {
    auto* e = new QLineEdit(bar);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedSize(width, ToolBarHeight);
    e->setReadOnly(readOnly);
    bar->addWidget(e);
    return e;
}

void Separator(QToolBar* bar, int n) {
    // Each separator gets a numbered object name, so it can be found by name like the other
    // controls.
    bar->addSeparator()->setObjectName(QStringLiteral("ToolButton_sep%1").arg(n));
}

} // namespace

void TMainForm::BuildControls() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The toolbar stays fixed at the top: it cannot be moved or floated.
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(ToolBarHeight);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing, so the fixed-height controls fill the bar edge to edge.
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    // With no context menu, the toolbar cannot be hidden through the window's toolbar menu.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    LoadBtn = TextButton(ToolBar1, "LoadBtn", N_("Load Image"),
                         N_("Load the .PNG and .CFG files from disk"));
    Separator(ToolBar1, 1);
    Panel2 = LabelPanel(ToolBar1, "Panel2", N_("X"), 19);
    // X and Y are read-only: they show a position and take no input.
    XEdit = EditBox(ToolBar1, "XEdit", 51, true);
    Panel3 = LabelPanel(ToolBar1, "Panel3", N_("Y"), 18);
    YEdit = EditBox(ToolBar1, "YEdit", 51, true);
    Separator(ToolBar1, 2);
    UndoBtn = TextButton(ToolBar1, "UndoBtn", N_("Undo"),
                         N_("Undo the last change; press again for the one before (Ctrl+Z)"));
    RedoBtn = TextButton(ToolBar1, "RedoBtn", N_("Redo"), N_("REDO the change undone last"));
    Separator(ToolBar1, 3);
    SaveBtn = TextButton(ToolBar1, "SaveBtn", N_("Save Config"), N_("Save the .CFG file to disk"));
    ClearBtn = TextButton(ToolBar1, "ClearBtn", N_("Clear Config"),
                          N_("Clear the .CFG file and start again"));
    EditConfigBtn = TextButton(ToolBar1, "EditConfigBtn", N_("Edit Config"),
                               N_("Manually EDIT the .CFG file on disk"));
    CountryBtn = TextButton(ToolBar1, "CountryBtn", N_("Country"), nullptr);
    Separator(ToolBar1, 4);
    ToolButton5 = TextButton(ToolBar1, "ToolButton5", N_("&Help"),
                             N_("Click for full Help on using this program."));
    Separator(ToolBar1, 5);
    // The filter label and box share this hint, so hovering either one explains the filter.
    const char* filterHint = N_("Enter filter text to search only the entries valid for this Form");
    Panel4 = LabelPanel(ToolBar1, "Panel4", N_("Filter>"), 48);
    Panel4->setToolTip(QString::fromLatin1(filterHint));
    {
        QFont bold = Panel4->font();
        bold.setBold(true);
        Panel4->setFont(bold);
        QPalette p = Panel4->palette();
        // The bold coloured caption marks the filter as something to type into.
        p.setColor(QPalette::WindowText, QColor(0, 102, 204)); // the hot-track colour
        Panel4->setPalette(p);
    }
    FilterEdit = EditBox(ToolBar1, "FilterEdit", 121, false);
    FilterEdit->setToolTip(QString::fromLatin1(filterHint));
    Separator(ToolBar1, 6);
    ToolButton7 = TextButton(ToolBar1, "ToolButton7", N_("Debug"), N_("Open the Debug window"));
    Separator(ToolBar1, 7);
    ZoomBox = new QComboBox(ToolBar1);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->setFixedSize(64, ToolBarHeight);
    // The zoom list takes the keyboard only when clicked, so keys meant for the picture are not
    // taken by it.
    ZoomBox->setFocusPolicy(Qt::ClickFocus);
    ToolBar1->addWidget(ZoomBox);
    Separator(ToolBar1, 8);
    PlacementsBtn = TextButton(ToolBar1, "PlacementsBtn", N_("Placements"),
                               N_("Show or hide the list of placements"));
    // Checkable, so its toggled state shows or hides the placements list.
    PlacementsBtn->setCheckable(true);
    Separator(ToolBar1, 9);
    FindBoxesBtn = TextButton(ToolBar1, "FindBoxesBtn", N_("Find Boxes"),
                              N_("Outline the boxes printed on the form; with a key chosen, a "
                                 "click in a box fits the key to it (Ctrl+B)"));
    Separator(ToolBar1, 10);
    PrintPreviewBtn = TextButton(ToolBar1, "PrintPreviewBtn", N_("Print Preview"),
                                 N_("Preview the layout with sample data and print it (Ctrl+P)"));
    ImportPdfBtn = TextButton(ToolBar1, "ImportPdfBtn", N_("Import PDF"),
                              N_("Make a form image from a page of a PDF file (Ctrl+I)"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    Splitter = new QSplitter(Qt::Horizontal, client);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(4);

    ScrollBox1 = new QScrollArea(Splitter);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(ScrollBoxBorder);
    // The scroll area does not resize the image control, which keeps the fixed size set from the
    // zoom and scrolls within the viewport.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    // Mouse tracking on the viewport, and this window's event filter, see its events before the
    // scroll area handles them.
    ScrollBox1->viewport()->setMouseTracking(true);
    ScrollBox1->viewport()->installEventFilter(this);
    Image1 = new TImageControl;
    Image1->setObjectName(QStringLiteral("Image1"));
    // Zero size until a picture is loaded, so nothing shows in an empty scroll area.
    Image1->setFixedSize(0, 0);
    // Document must already exist here: the image control and the placements panel are both bound
    // to it.
    Image1->SetDocument(Document);
    ScrollBox1->setWidget(Image1);
    // The zoom is bound to the toolbar's zoom list, so choosing a zoom there rescales the picture.
    Image1->Zoom()->SetComboBox(ZoomBox);

    CheckListBox1 = new TCheckListBox(Splitter);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Narrowing the window never squeezes a part to nothing; the image area
    // keeps its width while the lists take what is left.
    ScrollBox1->setMinimumWidth(120);
    CheckListBox1->setMinimumWidth(120);
    // Third splitter part, hidden until PlacementsBtn is checked.
    Placements = new PlacementsPanel(Document, Splitter);
    Placements->setMinimumWidth(160);
    Placements->hide();
    // Only the field list, part 1, stretches, so resizing the window widens or narrows the list
    // and not the image area or placements.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setStretchFactor(2, 0);

    Panel1 =
        new QLabel(QStringLiteral(N_(
                       "CLICK ONCE on item from right-hand list, release, then LEFT-Click to "
                       "enter single Item, or RIGHT-Click to draw a BOX for muliti-line items.")),
                   client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    {
        QFont bold = Panel1->font();
        bold.setBold(true);
        Panel1->setFont(bold);
        QPalette p = Panel1->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        Panel1->setPalette(p);
    }

    CheckFileTimer = new QTimer(this);
    CheckFileTimer->setObjectName(QStringLiteral("CheckFileTimer"));
    // Ticks every second once started; CheckFileTimerTimer does the checking.
    CheckFileTimer->setInterval(1000);

    // The design size of the client area: 1008 x 521, below it the toolbar.
    Splitter->setGeometry(0, 0, 1008, 521 - ToolBarHeight - InstructionStripHeight);
    // The image area gets 512 pixels, the list the rest after the handle (492 with a 4-pixel
    // handle), and the hidden placements none.
    Splitter->setSizes({512, 1008 - 512 - Splitter->handleWidth(), 0});
    resize(1008, 521);

    connect(LoadBtn, &QToolButton::clicked, this, Guarded([this](bool) { LoadBtnClick(); }));
    connect(UndoBtn, &QToolButton::clicked, this, Guarded([this](bool) { UndoBtnClick(); }));
    connect(RedoBtn, &QToolButton::clicked, this, Guarded([this](bool) { RedoBtnClick(); }));
    // Must come before the lines below: it creates UndoAction and RedoAction, which they disable
    // and connect.
    AddEditorShortcuts(this);
    // Undo and redo are offered exactly when the history has a step for them.
    QUndoStack* stack = Document->UndoStack();
    // The stack signals only on change, so the starting state, with nothing to undo or redo, is
    // set by hand.
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    connect(stack, &QUndoStack::canUndoChanged, UndoBtn, &QWidget::setEnabled);
    connect(stack, &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, RedoBtn, &QWidget::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);
    connect(Document, &LayoutDocument::EntryInserted, this, [this](int index) {
        // The inserted line's key is looked up in the field list and ticked; a key not in the list
        // (index -1) ticks nothing.
        const QString key = KeyOfLine(Document->ConfigList().at(index));
        const int i = FindFieldIndex(CheckListBox1->Items(), key);
        if (i >= 0)
            CheckListBox1->SetChecked(i, true);
    });
    // A re-placed key's line goes before its new one comes: whether its key
    // is still used is known once the whole step is done.
    connect(Document, &LayoutDocument::EntryRemoved, this,
            [this](int, const QString& line) { FRemovedKeys << KeyOfLine(line); });
    // Once a whole undo step is done, UntickRemovedKeys handles the keys gathered from its
    // removals.
    connect(stack, &QUndoStack::indexChanged, this, [this] { UntickRemovedKeys(); });
    // Removals gathered before a reset belong to content that is gone, so they are dropped.
    connect(Document, &LayoutDocument::DocumentReset, this, [this] { FRemovedKeys.clear(); });
    connect(SaveBtn, &QToolButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
    connect(ClearBtn, &QToolButton::clicked, this, Guarded([this](bool) { ClearBtnClick(); }));
    connect(EditConfigBtn, &QToolButton::clicked, this,
            Guarded([this](bool) { EditConfigBtnClick(); }));
    connect(CountryBtn, &QToolButton::clicked, this, Guarded([this](bool) { CountryBtnClick(); }));
    connect(ToolButton5, &QToolButton::clicked, this,
            Guarded([this](bool) { ToolButton5Click(); }));
    connect(ToolButton7, &QToolButton::clicked, this,
            Guarded([this](bool) { ToolButton7Click(); }));
    PrintPreviewAction = new QAction(this);
    PrintPreviewAction->setObjectName(QStringLiteral("PrintPreviewAction"));
    // The window-wide Ctrl+P does the same as the Print Preview button.
    PrintPreviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(PrintPreviewAction);
    connect(PrintPreviewBtn, &QToolButton::clicked, this,
            Guarded([this](bool) { PrintPreviewBtnClick(); }));
    connect(PrintPreviewAction, &QAction::triggered, this,
            Guarded([this](bool) { PrintPreviewBtnClick(); }));
    ImportPdfAction = new QAction(this);
    ImportPdfAction->setObjectName(QStringLiteral("ImportPdfAction"));
    ImportPdfAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addAction(ImportPdfAction);
    connect(ImportPdfBtn, &QToolButton::clicked, this,
            Guarded([this](bool) { ImportPdfBtnClick(); }));
    connect(ImportPdfAction, &QAction::triggered, this,
            Guarded([this](bool) { ImportPdfBtnClick(); }));
    // The filter is applied as each character is typed.
    connect(FilterEdit, &QLineEdit::textChanged, this,
            Guarded([this](const QString&) { FilterEditChange(); }));
    // A click, and any other change of the selected item (arrow keys, Home,
    // End, typing), chooses the item's key.
    connect(CheckListBox1, &QListView::clicked, this,
            Guarded([this](const QModelIndex&) { CheckListBox1Click(); }));
    // Runs CheckListBox1Click on each change of the selected item, besides the click handler
    // above.
    connect(CheckListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this] { CheckListBox1Click(); }));
    connect(CheckFileTimer, &QTimer::timeout, this, Guarded([this] { CheckFileTimerTimer(); }));
    // The pointer's events on the picture go to the picture tools, which decide what a press, move
    // or key does.
    connect(Image1, &TImageControl::MouseEnter, this, Guarded([this] { Tools->Enter(); }));
    connect(Image1, &TImageControl::MouseLeave, this, Guarded([this] { Tools->Leave(); }));
    connect(Image1, &TImageControl::MouseDown, this,
            Guarded([this](QMouseEvent* e) { Tools->Press(e); }));
    connect(Image1, &TImageControl::MouseMove, this,
            Guarded([this](QMouseEvent* e) { Tools->Move(e); }));
    connect(Image1, &TImageControl::MouseUp, this,
            Guarded([this](QMouseEvent* e) { Tools->Release(e); }));
    connect(Image1, &TImageControl::KeyDown, this,
            Guarded([this](QKeyEvent* e) { Tools->KeyDown(e); }));
    connect(Image1, &TImageControl::KeyUp, this,
            Guarded([this](QKeyEvent* e) { Tools->KeyUp(e); }));
    connect(Image1, &TImageControl::Wheel, this,
            Guarded([this](QWheelEvent* e) { Tools->Wheel(e); }));
    // A change of the selected placement on the picture is handled by the window's
    // SelectionChanged.
    connect(Image1, &TImageControl::SelectionChanged, this,
            Guarded([this](quint64 id) { SelectionChanged(id); }));
    // A row chosen in the list selects its placement and shows it.
    connect(Placements, &PlacementsPanel::LineSelected, this, Guarded([this](quint64 id) {
                // Selecting the line first, then scrolling by its row, brings the chosen placement
                // into view with its mark.
                Image1->SetSelectedLine(id);
                Tools->ScrollIntoView(Document->IndexOfLine(id));
            }));
    // Each toggle of the Placements button shows or hides the placements panel.
    connect(PlacementsBtn, &QToolButton::toggled, this,
            Guarded([this](bool on) { ShowPlacements(this, on); }));
    // Last, because it makes FindBoxesBtn checkable and connects it, so the button must already
    // exist.
    BuildFindBoxes();
}
