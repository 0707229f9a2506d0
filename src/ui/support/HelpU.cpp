/*
 * Builds and runs the help window: a toolbar, a fixed topic tree and a TWebBrowser showing pages
 * from the session's help folder. The history of visited topics is the list of PopupMenu1's
 * actions, and HistoryPos indexes into it. DoHelp appends to that list, Back and Forward move
 * along it and reopen entries through NavigateEntry, and Clear empties it. Tree clicks reach
 * DoHelp through the viewport's event filter, which turns the node's text into an anchor. DoHelp
 * and menu picks clear the browser's own history.
 */
#include "ui/support/HelpU.h"

#include "core/catalogue/Session.h"
#include "core/localisation/Translate.h"
#include "core/support/DebugLog.h"
#include "core/support/GeneralError.h"
#include "ui/support/IconU.h"
#include "ui/support/WebBrowser.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

THelpForm* HelpForm = nullptr;

// Only ASCII capitals are lowered and only spaces replaced, so "How it works" gives "how_it_works"
// and any other character passes unchanged. An empty name returns at once, without logging.
QString ConvertNameToTag(const QString& Name) {
    if (Name.isEmpty())
        return {};
    QString result = Name;
    for (QChar& c : result) {
        // Adding 32 maps 'A' (65) to 'a' (97), and likewise for the rest of A to Z.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
        else if (c == u' ')
            c = u'_';
    }
    DebugLog(QStringLiteral("ConvertNameToTag: Result=") + result, 3);
    return result;
}

// Every '&' is removed before the entry text is used as a path, so "forms-help.html#a&b" would
// open "forms-help.html#ab".
QString StripAmpersands(const QString& Text) {
    QString out = Text;
    out.remove(u'&');
    return out;
}

namespace {
// The button's image is slot image of ICONForm's list, or no image while ICONForm has not been
// created. Its hint stays up for 5000 ms.
QToolButton* ImageButton(QToolBar* bar, const char* name, int image, const char* hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(ICONForm ? ICONForm->Image(image) : QIcon());
    b->setToolTip(QString::fromLatin1(hint));
    b->setToolTipDuration(5000);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}
} // namespace

THelpForm::THelpForm(const Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), FSession(session) {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral(N_("Kestrova Help")));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(22);
    ToolBar1->setIconSize(QSize(16, 16));
    // The separator is kept as ToolButton1 and sits before every button.
    ToolButton1 = ToolBar1->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // Image numbers index the list filled in TICONForm's constructor: 72 back arrow, 63 detailed
    // view, 73 forward arrow, 74 up arrow, 75 reset.
    BackBtn = ImageButton(ToolBar1, "BackBtn", 72, N_("Select Previous page"));
    DownBtn = ImageButton(ToolBar1, "DownBtn", 63, N_("Select a page from the list"));
    ForwardBtn = ImageButton(ToolBar1, "ForwardBtn", 73, N_("Go forward one page"));
    UpBtn = ImageButton(ToolBar1, "UpBtn", 74, N_("Go to top of Help"));
    ClearBtn = ImageButton(ToolBar1, "ClearBtn", 75, N_("Clear History"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // DownBtn opens the history menu on any press, so a picked entry reaches MenuClick.
    DownBtn->setMenu(PopupMenu1);
    DownBtn->setPopupMode(QToolButton::InstantPopup);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setFixedWidth(210);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMouseTracking(true); // the node under the pointer is highlighted
    // One root "Main" with five topic children. Their texts become anchors through
    // ConvertNameToTag, for example "Printing Forms" to "printing_forms".
    auto* main = new QTreeWidgetItem(TreeView1, QStringList{QStringLiteral("Main")});
    for (const char* topic : {"Selecting Country", "How it works", "Making PNG Forms",
                              "Compiling the Form", "Printing Forms"})
        new QTreeWidgetItem(main, QStringList{QString::fromLatin1(topic)});

    WebBrowser1 = new TWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(TreeView1);
    // Stretch 1 gives the browser all the width left after the tree's fixed 210 pixels.
    body->addWidget(WebBrowser1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);
    resize(850, 597);

    connect(BackBtn, &QToolButton::clicked, this, Guarded([this](bool) { BackBtnClick(); }));
    connect(ForwardBtn, &QToolButton::clicked, this, Guarded([this](bool) { ForwardBtnClick(); }));
    connect(UpBtn, &QToolButton::clicked, this, Guarded([this](bool) { UpBtnClick(); }));
    connect(ClearBtn, &QToolButton::clicked, this, Guarded([this](bool) { ClearBtnClick(); }));
    connect(PopupMenu1, &QMenu::triggered, this, Guarded([this](QAction* a) { MenuClick(a); }));
    // A click anywhere in the tree opens the selected node, also beside it.
    TreeView1->viewport()->installEventFilter(this);
    // Selecting a node expands it.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current)
                    current->setExpanded(true);
            });
}

bool THelpForm::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button releases on the viewport open a topic. The event is still passed to the
    // base filter, so the tree handles it as usual.
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Guarded([this] { TreeView1Click(); })();
    return QWidget::eventFilter(watched, event);
}

QList<QAction*> THelpForm::History() const {
    return PopupMenu1->actions();
}

void THelpForm::DoHelp(const QString& Line) {
    DebugLog(QStringLiteral("DoHelp: Keyword=") + Line, 3);
    // n is the count before adding, so entries are named Line0, Line1 and so on in order of
    // creation. HistoryPos then points at the new, last entry: after two calls it is 1.
    const int n = int(PopupMenu1->actions().size());
    QAction* entry = PopupMenu1->addAction(QStringLiteral("forms-help.html#") + Line);
    entry->setObjectName(QStringLiteral("Line%1").arg(n));
    HistoryPos = int(PopupMenu1->actions().size()) - 1;
    // A failure while opening is logged at level 3 and not rethrown. The history entry stays
    // recorded, and the window is not shown if Navigate threw.
    try {
        WebBrowser1->Navigate(FSession.HelpFolder + QStringLiteral("forms-help.html#") + Line,
                              TWebBrowser::navNoHistory);
        show();
        raise();
        activateWindow();
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Opening WebBrowser: ") + ExceptionMessage(e), 3);
    }
}

void THelpForm::NavigateEntry(int index, int flags) {
    const QList<QAction*> entries = PopupMenu1->actions();
    // An index outside the history is ignored, so an empty history never navigates.
    if (index < 0 || index >= entries.size())
        return;
    // The entry text is a path relative to the help folder with its anchor, such as
    // "forms-help.html#how_it_works". Flags 0 leave the browser's own history as it is.
    WebBrowser1->Navigate(FSession.HelpFolder + StripAmpersands(entries[index]->text()), flags);
}

void THelpForm::BackBtnClick() {
    // At the first entry, or after Clear, there is nothing to go back to.
    if (HistoryPos == 0)
        return;
    --HistoryPos;
    if (HistoryPos < PopupMenu1->actions().size())
        NavigateEntry(HistoryPos, 0);
}

void THelpForm::ForwardBtnClick() {
    // Moves only while an entry exists after HistoryPos. With three entries and HistoryPos 2
    // nothing happens; on an empty history the bound is -1, so nothing happens either.
    if (HistoryPos < PopupMenu1->actions().size() - 1) {
        ++HistoryPos;
        NavigateEntry(HistoryPos, 0);
    }
}

void THelpForm::UpBtnClick() {
    // Opens the top page without adding an entry and returns HistoryPos to the first entry, so
    // Back does nothing from here.
    HistoryPos = 0;
    WebBrowser1->Navigate(FSession.HelpFolder + QStringLiteral("kestrova-help.html#"));
}

void THelpForm::ClearBtnClick() {
    // With no entries left, Back and Forward do nothing until DoHelp adds one.
    HistoryPos = 0;
    PopupMenu1->clear(); // deletes the entries it owns
}

void THelpForm::MenuClick(QAction* entry) {
    // Opens the picked entry without moving HistoryPos, so Back and Forward still step from the
    // previous position.
    WebBrowser1->Navigate(FSession.HelpFolder + StripAmpersands(entry->text()),
                          TWebBrowser::navNoHistory);
}

void THelpForm::TreeView1Click() {
    // A click on an empty part of the viewport reopens the node already selected. With nothing
    // selected the click is ignored.
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* node = selected.first();
    DoHelp(ConvertNameToTag(node->text(0)));
    TreeView1->expandAll();
}

void THelpForm::FormShow() {
    TreeView1->expandAll();
}

void THelpForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centring happens on the first show only, so later shows keep the window where it was. With
    // no primary screen, it stays where it is.
    if (!FShownOnce) {
        FShownOnce = true;
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    FormShow();
}
