#include "ui/editor/MainFormU.h"

#include "core/catalogue/Session.h"
#include "core/editor/EntryDrawing.h"
#include "core/editor/FieldFilter.h"
#include "core/editor/FormImage.h"
#include "core/editor/LayoutFile.h"
#include "core/editor/OverlayGeometry.h"
#include "core/editor/WindowFit.h"
#include "core/localisation/GNUGetTextU.h"
#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/recovery/RecoveryJournal.h"
#include "core/support/DebugLog.h"
#include "core/support/GeneralError.h"
#include "core/support/Termination.h"
#include "core/support/Version.h"
#include "ui/catalogue/CountryU.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/EditorShortcuts.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MouseCoordsWindow.h"
#include "ui/editor/PictureTools.h"
#include "ui/editor/PlacementsPanel.h"
#include "ui/editor/Zoomable.h"
#include "ui/localisation/LanguageU.h"
#include "ui/support/DebugU.h"
#include "ui/support/DesignerStyle.h"
#include "ui/support/HelpU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <utility>

TMainForm* MainForm = nullptr;

namespace {

// What the overlay reads from the main window.
class MainFormOverlayHost : public MouseCoordsHost {
public:
    MainFormOverlayHost(TMainForm* form, const Session& session) : F(form), S(session) {}
    bool BoxInProgress() const override { return F->Tools->Placing.BoxInProgress; }
    const QImage& Picture() const override { return F->Image1->Picture; }
    void DrawOverPicture(QPainter& p, const QRect& area) const override {
        F->Image1->PaintEntries(p, area);
    }
    QSize ViewSize() const override { return F->Image1->size(); }
    void PaintView(QPainter& p, const QRect& area) const override { F->Image1->PaintView(p, area); }
    double Zoom() const override { return F->Image1->Zoom()->Scale(); }
    QPoint Image1Pos() const override { return F->Image1->pos(); }
    QPoint ScrollBox1Pos() const override { return F->ScrollBox1->mapTo(F, QPoint(0, 0)); }
    int ScrollBox1Border() const override { return F->ScrollBox1->frameWidth(); }
    QSize ClientSize() const override { return F->size(); }
    int FontSize() const override { return S.FormFontSize; }

private:
    TMainForm* F;
    const Session& S;
};

// Shows the wait pointer for as long as it lives.
class WaitPointer {
public:
    WaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QGuiApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

// Images from this many pixels on take long enough to decode to show the wait pointer.
constexpr qint64 LargeImagePixels = 4'000'000;

} // namespace

TMainForm::TMainForm(Session& session, QWidget* parent) : QMainWindow(parent), FSession(session) {
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    Document = new LayoutDocument(this);
    Tools = new TPictureTools(this, session);
    StartRecoveryJournal();
    QFont f(QStringLiteral("Tahoma"), 8);
    setFont(f);
    BuildControls();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The controls die after this body, and a dying list still reports its
    // selection cleared: nothing they send may reach a half-destroyed window.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    Document->UndoStack()->disconnect(this); // held by the document, not a child
    Tools->Placing.SetPlacementPointer(false);
    // The overlay reads the window through FOverlayHost: it goes first.
    delete MouseCoordsWindow;
    MouseCoordsWindow = nullptr;
    FormDestroy();
    if (MainForm == this)
        MainForm = nullptr;
}

// ---- Lifecycle ------------------------------------------------------------

void TMainForm::FormCreate() {
    GetDocDirectories();
    DebugLogFilename = FSession.FormsFolder + QStringLiteral("FormDesigner-debug.txt");
    DebugLog(QStringLiteral("FormCreate..."), 3);
    PascalList.clear();
    FOverlayHost = std::make_unique<MainFormOverlayHost>(this, FSession);
    MouseCoordsWindow = new TMouseCoordsWindow(this, FOverlayHost.get());
    MouseCoordsWindow->setObjectName(QStringLiteral("MouseCoordsWindow"));
    MouseCoordsWindow->move(50, 50);
    MouseCoordsWindow->hide();
    MouseCoordsWindow->raise();
    setWindowTitle(QStringLiteral(KFD_CAPTION));
}

void TMainForm::GetDocDirectories() {
    if (FSession.GetDocDirectories())
        return;
    ErrorBox(QStringLiteral(N_("ERROR IN GET-DOC-DIRECTORY! PROGRAM WILL TERMINATE")));
    RequestTermination();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // The dialogs are made once the window has painted itself, so that the
    // user sees it the sooner; whatever needs a dialog before then makes them.
    if (!FDialogsAsked) {
        FDialogsAsked = true;
        QTimer::singleShot(0, this, [this] { MakeDialogs(); });
    }
}

void TMainForm::FormShow() {
    DebugLog(QStringLiteral("MainForm.FormShow..."), 3);
    if (FInitDone)
        return;
    FInitDone = true;
    try {
        Init();
    } catch (const std::exception& e) {
        // The rest of the start-up is skipped; the program runs on.
        ShowGeneralError(ExceptionMessage(e));
    }
    QTimer::singleShot(0, this, &TMainForm::OfferRecoveryAtStart);
}

void TMainForm::Init() {
    EnableHintTimings();
    {
        QPalette tip = QToolTip::palette();
        tip.setColor(QPalette::ToolTipBase, QColor(0, 255, 0));
        tip.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(tip);
        for (QWidget* w : findChildren<QWidget*>())
            if (!w->toolTip().isEmpty())
                w->setToolTipDuration(5000);
    }

    DeleteOldversion();

    FSession.OpenCatalogueFiles();

    FSession.LoadKestrovaInifile();
    DebugLog(QStringLiteral("Using language ") + FSession.CurrentLanguage, 4);
    GnuGettext::UseLanguage(FSession.CurrentLanguage);
    LoadLanguage(FSession.CurrentLanguage);
    AddShortcutsToToolTips(this);
    FitToolBarToTexts();

    // With no country chosen yet, the country dialog is needed before the
    // window has shown, when the dialogs are usually made.
    // A user catalogue that cannot be written is reported, and forms can still
    // be laid out and saved.
    bool loaded = true;
    try {
        loaded = FSession.LoadCatalogues([this] {
            MakeDialogs();
            ShowCountryDialog();
        });
    } catch (const CatalogueWriteError& e) {
        ShowGeneralError(e.Message());
    }
    if (!loaded)
        return;

    SaveBtn->setEnabled(false);
    LoadMasterFile();
}

// Translated captions can make the toolbar wider than the design width; the
// window then grows, within the screen, so that no control ends up in the
// toolbar's overflow menu where a user would not look for it.
void TMainForm::FitToolBarToTexts() {
    // Only the described controls count: what was added after them (the zoom,
    // the placements list's button) waits in the toolbar's overflow until the
    // window is wide enough, so that the design width holds.
    QList<QAction*> added;
    bool after = false;
    for (QAction* a : ToolBar1->actions()) {
        if (after && a->isVisible())
            added << a;
        after = after || ToolBar1->widgetForAction(a) == ToolButton7;
    }
    for (QAction* a : added)
        a->setVisible(false);
    // With controls in the overflow, its button at the right end takes room
    // of its own, which the described controls must leave it.
    const int needed =
        ToolBar1->sizeHint().width() +
        (added.isEmpty() ? 0
                         : ToolBar1->style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent,
                                                          nullptr, ToolBar1) +
                               ToolBar1->layout()->spacing());
    for (QAction* a : added)
        a->setVisible(true);
    const int missing = needed - ToolBar1->width();
    if (missing <= 0)
        return;
    QRect room = geometry().adjusted(0, 0, missing, 0);
    if (const QScreen* s = screen()) {
        const QRect available = s->availableGeometry();
        const int frame = frameGeometry().width() - geometry().width();
        room.setWidth(std::max(width(), std::min(room.width(), available.width() - frame)));
        if (room.right() > available.right())
            room.moveLeft(std::max(available.left(), available.right() - room.width() + 1));
    }
    setGeometry(room);
}

void TMainForm::DeleteOldversion() {
    for (const char* name : {"FormAliases.ini", "FormDesigner.exe"}) {
        const QString path = FSession.FormsFolder + QString::fromLatin1(name);
        if (QFile::exists(path))
            QFile::remove(path);
    }
}

bool TMainForm::LoadMasterFile() {
    try {
        PascalList.clear();
        PascalList = ReadTextLines(FSession.FormsFolder + QStringLiteral("master.txt"));
        DebugLog(QStringLiteral("Master file loaded: %1 entries").arg(PascalList.size()), 3);
        CheckListBox1->SetItems(PascalList);
        Placements->SetMasterLines(PascalList);
        return true;
    } catch (const std::exception& e) {
        PlainBox(QStringLiteral(N_("Error reading Master file: ")) + ExceptionMessage(e));
        RequestTermination();
        return false;
    }
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize() {
    // The splitter keeps the image area's width (the lists take the rest).
    QWidget* client = centralWidget();
    if (!client)
        return;
    const int w = client->width();
    const int h = client->height();
    const int listHeight = std::max(0, h - InstructionStripHeight);
    Splitter->setGeometry(0, 0, w, listHeight);
    Panel1->setGeometry(0, listHeight, w, InstructionStripHeight);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore(); // the user keeps the changes that could not be saved
        return;
    }
    event->accept();
    // The program ends with the main window, whatever other window is open
    // (debug, help, notice): with none of them left showing, the event loop
    // ends once this window has closed, and the windows are then released in
    // their order.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
}

void TMainForm::FormDestroy() {
    FSession.CustomAliasIni.reset();
    FSession.KestrovaAliasIni.reset();
    PascalList.clear();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::MouseMove) {
        try {
            // Events of the area itself are already in its client coordinates.
            Tools->ShowCoordinates(static_cast<QMouseEvent*>(event)->position().toPoint());
        } catch (const std::exception& e) {
            ShowGeneralError(ExceptionMessage(e));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Toolbar ----------------------------------------------------------------

void TMainForm::CountryBtnClick() {
    MakeDialogs();
    ShowCountryDialog();
}

void TMainForm::ToolButton5Click() {
    MakeDialogs();
    if (HelpForm)
        HelpForm->DoHelp(QString());
}

void TMainForm::ToolButton7Click() {
    MakeDialogs();
    if (!DebugForm)
        return;
    DebugForm->show();
    DebugForm->raise();
    DebugForm->activateWindow();
}

// ---- Loading and display ------------------------------------------------------

void TMainForm::LoadBtnClick() {
    const QString folder = FSession.CountryFolder();
    // Emptying a non-empty filter refills the whole list (FilterEditChange).
    FilterEdit->clear();
    const QString chosen = CurrentPlatform().OpenPictureFile(
        folder, QString(),
        // TRANSLATORS: keep "(*.png)|*.PNG": the dialog reads its file pattern from it.
        QStringLiteral(N_("PNG files (*.png)|*.PNG")));
    if (chosen.isEmpty())
        return;
    const QString alias = AliasNameOf(chosen);
    DebugLog(QStringLiteral("ConfigName=") + alias, 3);
    LoadFilesFrom(chosen, alias, true);
}

void TMainForm::LoadFiles() {
    LoadFilesFrom(ImageFilename, AliasName, false);
}

bool TMainForm::LoadFilesFrom(const QString& imagePath, const QString& aliasName, bool askToSave) {
    QImage image;
    try {
        std::unique_ptr<WaitPointer> wait;
        image = ReadFormImageFile(imagePath, [&wait](QSize size) {
            if (qint64(size.width()) * size.height() >= LargeImagePixels)
                wait = std::make_unique<WaitPointer>();
        });
    } catch (const std::exception& e) {
        // The previous form stays whole, its names included: a later save
        // must not file the old layout under the new image's name.
        PlainBox(QStringLiteral(N_("Error reading PNG file: ")) + ExceptionMessage(e));
        return false;
    }
    // The picture is built before anything of the window changes: when it
    // cannot be (no memory for a large scan), the previous form stays whole,
    // its names, layout, ticks, picture and undo history included.
    QImage picture;
    try {
        // The old picture's memory is drawn over when nothing else holds it
        // and it has the new image's very size (a reload of the same form),
        // but never while the form may yet stay (its placements unsaved).
        if (Image1->Picture.size() == image.size() && !(askToSave && ConfigHasChanged())) {
            if (Image1->Picture.isDetached())
                picture = std::move(Image1->Picture);
        }
        FormPictureInto(picture, image);
    } catch (const std::exception& e) {
        if (Image1->Picture.isNull() && picture.size() == image.size())
            Image1->Picture = std::move(picture);
        PlainBox(QStringLiteral(N_("Error reading PNG file: ")) + ExceptionMessage(e));
        return false;
    }
    // Another form's layout replaces this one: its unsaved placements are not
    // dropped without asking, and stay, with the whole form, when they could
    // not be saved. An image that cannot be read replaces nothing and asks
    // nothing.
    if (askToSave && !SaveChangesFirst())
        return false;
    ImageFilename = imagePath;
    AliasName = aliasName;
    // The picture is the only copy of the image kept: nothing is drawn into it.
    image = QImage();
    Image1->Picture = QImage(); // the old picture goes

    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    Image1->SetSelectedLine(0);
    Image1->Zoom()->SetScale(1); // a form is shown at 1:1 first
    Image1->move(0, 0);
    Image1->setFixedSize(picture.size());
    FitWindowToScreen(picture.size());

    Image1->Picture = std::move(picture);
    Image1->PictureChanged();
    Placements->SetImageSize(Image1->Picture.size());
    Image1->SetKeyFont(KeyFont(FSession.FormFontSize));
    Image1->update();
    StartFindingBoxes();

    CheckListBox1->SetItems(PascalList);
    FChosenRow = -1;

    SaveBtn->setEnabled(true);
    const QString cfgFilename = FSession.CountryFolder() + AliasName + QStringLiteral(".cfg");

    // A new history: steps of another form, or of the layout before a
    // reload, must never come back.
    bool read = false;
    QString readError;
    try {
        read = Document->Load(cfgFilename);
    } catch (const std::exception& e) {
        readError = ExceptionMessage(e);
    }
    Journal->Attach(ImageFilename);
    // The watch's times are always those of the form shown: a layout file
    // that could not be read counts from its time now, and one that is not
    // there yet from nothing, so that its appearance is seen.
    EditConfigBtn->setEnabled(read || !readError.isEmpty());
    if (read)
        TickEntries();
    try {
        FileTimes times;
        if (QFile::exists(cfgFilename) && !CurrentPlatform().GetFileTimes(cfgFilename, times))
            DebugLog(QStringLiteral("GetFiletimes failed"), 0);
        AcceptFileTimes(times);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("LoadFiles: GetFiletimes: ") + ExceptionMessage(e), 0);
    }
    CheckFileTimer->start();
    if (!readError.isEmpty())
        PlainBox(QStringLiteral(N_("Error loding Config file: ")) + readError);
    OfferRecoveryAfterLoad();
    return true;
}

void TMainForm::TickEntries() {
    // Without a walk of the whole list per layout line.
    const QHash<QString, int> first = FieldIndexes(CheckListBox1->Items());
    for (const QString& line : ConfigList()) {
        const auto it = first.constFind(KeyOfLine(line));
        if (it != first.constEnd())
            CheckListBox1->SetChecked(it.value(), true);
    }
}

void TMainForm::UntickRemovedKeys() {
    // A key whose last line went (its placement undone) is no longer used.
    const QStringList keys = std::exchange(FRemovedKeys, {});
    for (const QString& key : keys) {
        if (Document->FindConfigEntry(key) >= 0 || key == CurrentText)
            continue;
        const int i = FindFieldIndex(CheckListBox1->Items(), key);
        if (i >= 0)
            CheckListBox1->SetChecked(i, false);
    }
}

void TMainForm::FitWindowToScreen(QSize imageSize) {
    const WindowFit fit =
        FitMainWindow(CurrentPlatform().PrimaryScreenSize(), imageSize.width(), x());
    // The fitting rules give the outer size; the frame (if any) is taken off.
    const QSize frame = frameGeometry().size() - size();
    move(fit.Left, fit.Top);
    resize(std::max(1, fit.Width - frame.width()), std::max(1, fit.Height - frame.height()));

    // ScrollBox1's client width excludes its border and a vertical scroll
    // bar, which a form taller than the area always has.
    const int border = 2 * ScrollBox1->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
    const int areaHeight = std::max(0, centralWidget()->height() - InstructionStripHeight);
    const bool horizontal = imageSize.width() > fit.ScrollClientWidth;
    const bool vertical = imageSize.height() > areaHeight - border - (horizontal ? bar : 0);
    const int scrollWidth = fit.ScrollClientWidth + border + (vertical ? bar : 0);
    FormResize();
    // The field list takes what the image area and a shown placements list
    // leave.
    QList<int> sizes = Splitter->sizes();
    int rest = Splitter->width() - Splitter->handleWidth() * int(sizes.size() - 1) - scrollWidth;
    for (int i = 2; i < sizes.size(); ++i)
        rest -= sizes[i];
    sizes[0] = scrollWidth;
    sizes[1] = std::max(0, rest);
    Splitter->setSizes(sizes);
}

// ---- Placement ------------------------------------------------------------------

void TMainForm::CheckListBox1Click() {
    const int i = CheckListBox1->ItemIndex();
    if (i < 0)
        return;
    const QString text = CheckListBox1->Item(i);
    CheckListBox1->SetChecked(i, true);
    CurrentText = KeyOfLine(text);
    // A row passed on the way (arrow keys) was chosen only for a moment.
    if (FChosenRow != i)
        UntickIfUnused(std::exchange(FChosenRow, i));
    Image1->SetSelectedLine(0);
}

void TMainForm::UntickIfUnused(int row) {
    if (row < 0 || row >= CheckListBox1->count() || row == CheckListBox1->ItemIndex())
        return;
    const QString key = KeyOfLine(CheckListBox1->Item(row));
    if (Document->FindConfigEntry(key) < 0)
        CheckListBox1->SetChecked(row, false);
}

void TMainForm::EscapePressed() {
    if (!CurrentText.isEmpty()) {
        CurrentText.clear();
        Tools->Placing.BoxInProgress = false;
        Tools->Placing.SetPlacementPointer(false);
        MouseCoordsWindow->hide();
        const int row = std::exchange(FChosenRow, -1);
        if (row >= 0 && Document->FindConfigEntry(KeyOfLine(CheckListBox1->Item(row))) < 0)
            CheckListBox1->SetChecked(row, false);
        return;
    }
    Image1->SetSelectedLine(0);
}

void TMainForm::SelectionChanged(quint64 lineId) {
    // The selected line's key is shown in the field list, without choosing it.
    const int index = Document->IndexOfLine(lineId);
    const int row =
        index < 0 ? -1 : FindFieldIndex(CheckListBox1->Items(), KeyOfLine(ConfigList().at(index)));
    CheckListBox1->Model()->SetHighlighted(row);
    if (row >= 0)
        CheckListBox1->scrollTo(CheckListBox1->Model()->index(row));
    Tools->Selecting.EndRun();
    Placements->SelectLine(lineId);
}

bool TMainForm::CanUndo() const {
    return Document->UndoStack()->canUndo();
}

bool TMainForm::CanRedo() const {
    return Document->UndoStack()->canRedo();
}

void TMainForm::UndoBtnClick() {
    Document->UndoStack()->undo();
}

void TMainForm::RedoBtnClick() {
    Document->UndoStack()->redo();
}

// ---- Filter ---------------------------------------------------------------------

void TMainForm::FilterEditChange() {
    const QString filter = FilterEdit->text();
    CheckListBox1->SetItems(filter.isEmpty() ? PascalList : FilterFieldLines(PascalList, filter));
    FChosenRow = -1;
}
