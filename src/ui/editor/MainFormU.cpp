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
#include "core/support/DebugLog.h"
#include "core/support/GeneralError.h"
#include "core/support/Termination.h"
#include "core/support/Version.h"
#include "ui/catalogue/CountryU.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MouseCoordsWindow.h"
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
    bool BoxInProgress() const override { return F->BoxInProgress; }
    const QImage& Picture() const override { return F->Image1->Picture; }
    void DrawOverPicture(QPainter& p, const QRect& area) const override {
        F->Image1->PaintEntries(p, area);
    }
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
    SetPlacementPointer(false);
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
    FitToolBarToTexts();

    // With no country chosen yet, the country dialog is needed before the
    // window has shown, when the dialogs are usually made.
    if (!FSession.LoadCatalogues([this] {
            MakeDialogs();
            ShowCountryDialog();
        }))
        return;

    SaveBtn->setEnabled(false);
    LoadMasterFile();
}

// Translated captions can make the toolbar wider than the design width; the
// window then grows, within the screen, so that no control ends up in the
// toolbar's overflow menu where a user would not look for it.
void TMainForm::FitToolBarToTexts() {
    const int missing = ToolBar1->sizeHint().width() - ToolBar1->width();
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
    // The scroll area keeps its width; the field list takes the rest.
    QWidget* client = centralWidget();
    if (!client)
        return;
    const int w = client->width();
    const int h = client->height();
    const int listHeight = std::max(0, h - InstructionStripHeight);
    ScrollBox1->setGeometry(0, 0, ScrollBox1->width(), listHeight);
    CheckListBox1->setGeometry(ScrollBox1->width(), 0, std::max(0, w - ScrollBox1->width()),
                               listHeight);
    Panel1->setGeometry(0, listHeight, w, InstructionStripHeight);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept(); // closing cannot be cancelled
    // The program ends with the main window, whatever other window is open
    // (debug, help, notice): with none of them left showing, the event loop
    // ends once this window has closed, and the windows are then released in
    // their order.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
}

void TMainForm::FormClose() {
    SaveChangesFirst();
    CheckFileTimer->stop();
}

bool TMainForm::SaveChangesFirst() {
    if (!ConfigHasChanged())
        return true;
    CurrentPlatform().Beep(BeepQuestion);
    if (!ConfirmBox(QStringLiteral(N_("Config has changed. Save?")), BtnNo))
        return true;
    SaveConfig();
    return !ConfigHasChanged();
}

void TMainForm::FormDestroy() {
    FSession.CustomAliasIni.reset();
    FSession.KestrovaAliasIni.reset();
    PascalList.clear();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::MouseMove) {
        try {
            ScrollBox1MouseMove(static_cast<QMouseEvent*>(event));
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
    Image1->move(0, 0);
    Image1->setFixedSize(picture.size());
    FitWindowToScreen(picture.size());

    Image1->Picture = std::move(picture);
    Image1->SetKeyFont(KeyFont(FSession.FormFontSize));
    Image1->update();
    StartFindingBoxes();

    CheckListBox1->SetItems(PascalList);

    SaveBtn->setEnabled(true);
    const QString cfgFilename = FSession.CountryFolder() + AliasName + QStringLiteral(".cfg");

    // A new history: steps of another form, or of the layout before a
    // reload, must never come back.
    bool read = false;
    try {
        read = Document->Load(cfgFilename);
    } catch (const std::exception& e) {
        EditConfigBtn->setEnabled(true);
        PlainBox(QStringLiteral(N_("Error loding Config file: ")) + ExceptionMessage(e));
        return true;
    }
    EditConfigBtn->setEnabled(read);
    if (read) {
        TickEntries();
        try {
            FileTimes times;
            if (!CurrentPlatform().GetFileTimes(cfgFilename, times))
                DebugLog(QStringLiteral("GetFiletimes failed"), 0);
            LastFileTime = times.LastWrite;
        } catch (const std::exception& e) {
            DebugLog(QStringLiteral("LoadFiles: GetFiletimes: ") + ExceptionMessage(e), 0);
        }
    }
    CheckFileTimer->start();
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
        if (Document->FindConfigEntry(key) >= 0)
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
    ScrollBox1->resize(fit.ScrollClientWidth + border + (vertical ? bar : 0), areaHeight);
    FormResize();
}

// ---- Placement ------------------------------------------------------------------

void TMainForm::CheckListBox1Click() {
    const int i = CheckListBox1->ItemIndex();
    if (i < 0)
        return;
    const QString text = CheckListBox1->Item(i);
    CheckListBox1->SetChecked(i, true);
    CurrentText = KeyOfLine(text);
}

void TMainForm::SetPlacementPointer(bool sizeAll) {
    if (sizeAll) {
        if (FSizeAllPointer)
            QGuiApplication::changeOverrideCursor(Qt::SizeAllCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
        FSizeAllPointer = true;
    } else if (FSizeAllPointer) {
        QGuiApplication::restoreOverrideCursor();
        FSizeAllPointer = false;
    }
}

void TMainForm::Image1MouseEnter() {
    const bool chosen = !CurrentText.isEmpty();
    SetPlacementPointer(chosen);
    if (chosen) {
        MouseCoordsWindow->show();
        MouseCoordsWindow->raise();
    } else {
        MouseCoordsWindow->hide();
    }
}

void TMainForm::Image1MouseLeave() {
    SetPlacementPointer(false);
    MouseCoordsWindow->hide();
}

QPoint TMainForm::ClientPos(const QMouseEvent* event) const {
    return Image1->mapTo(ScrollBox1->viewport(), event->position().toPoint());
}

bool TMainForm::OverImage(const QMouseEvent* event) const {
    return Image1->rect().contains(event->position().toPoint()) &&
           ScrollBox1->viewport()->rect().contains(ClientPos(event));
}

void TMainForm::ShowCoordinates(QPoint client) {
    XEdit->setText(QString::number(client.x()));
    YEdit->setText(QString::number(client.y()));
}

void TMainForm::Image1MouseMove(QMouseEvent* event) {
    MousePos = ClientPos(event);
    if (BoxInProgress) {
        BoxEnd = MousePos;
        MouseCoordsWindow->Render(BoxStart.x(), BoxStart.y(), BoxEnd.x() - BoxStart.x(),
                                  BoxEnd.y() - BoxStart.y(), CurrentText);
    } else {
        MouseCoordsWindow->Render(MousePos.x(), MousePos.y(), -1, -1, CurrentText);
    }
    ShowCoordinates(MousePos);
}

void TMainForm::ScrollBox1MouseMove(QMouseEvent* event) {
    // Events of the area itself are already in its client coordinates.
    ShowCoordinates(event->position().toPoint());
}

void TMainForm::Image1MouseDown(QMouseEvent* event) {
    // Image coordinates: the image control sits at minus the scroll positions.
    FixMousePos = event->position().toPoint();
    FSnapPress = event->button() == Qt::RightButton && (event->modifiers() & Qt::ControlModifier);
    if (event->button() == Qt::RightButton) {
        BoxStart = ClientPos(event);
        BoxEnd = MousePos;
        BoxInProgress = true;
    } else {
        BoxInProgress = false;
    }
}

void TMainForm::Image1MouseUp(QMouseEvent* event) {
    if (CurrentText.isEmpty())
        return;
    const int x = FixMousePos.x() + KeyOffsetX;
    const int y = FixMousePos.y() + KeyOffsetY;
    // The key's size follows FormFontSize as it is now.
    Image1->SetKeyFont(KeyFont(FSession.FormFontSize));
    const QString key = CurrentText;
    const bool box = BoxInProgress;
    CurrentText.clear();
    BoxInProgress = false;
    BoxEnd = QPoint(0, 0);
    SetPlacementPointer(false);
    MouseCoordsWindow->hide();

    if (PlaceInPrintedBox(key, box, event->button()))
        return;
    if (box) {
        const QPoint end = event->position().toPoint();
        if (!Document->PlaceBox(key, x, y, end.x() - x, end.y() - y)) {
            DebugLog(QStringLiteral("ERROR: Invalid With or Height"), 3);
            CurrentPlatform().Beep(BeepError);
        }
    } else {
        Document->PlacePoint(key, x, y);
    }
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

// ---- Routing of the image's pointer events ----------------------------------------

void TMainForm::RouteImage1Enter() {
    if (FPointerOverImage)
        return;
    FPointerOverImage = true;
    Image1MouseEnter();
}

void TMainForm::RouteImage1Leave() {
    if (!FPointerOverImage)
        return;
    FPointerOverImage = false;
    Image1MouseLeave();
}

void TMainForm::RouteImage1Down(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FLeftCapture = true;
    RouteImage1Enter();
    Image1MouseDown(event);
}

void TMainForm::RouteImage1Move(QMouseEvent* event) {
    // Qt keeps sending moves to the image while any button is held; only the
    // left button's capture lets them count away from the image.
    const bool over = OverImage(event);
    if (over)
        RouteImage1Enter();
    else
        RouteImage1Leave();
    if (over || FLeftCapture)
        Image1MouseMove(event);
    else if (ScrollBox1->viewport()->rect().contains(ClientPos(event)))
        ShowCoordinates(ClientPos(event)); // over the area beside the image
}

void TMainForm::RouteImage1Up(QMouseEvent* event) {
    const bool captured = event->button() == Qt::LeftButton && FLeftCapture;
    if (event->button() == Qt::LeftButton)
        FLeftCapture = false;
    const bool over = OverImage(event);
    if (captured || over)
        Image1MouseUp(event);
    if (!over)
        RouteImage1Leave();
}

// ---- Filter ---------------------------------------------------------------------

void TMainForm::FilterEditChange() {
    const QString filter = FilterEdit->text();
    CheckListBox1->SetItems(filter.isEmpty() ? PascalList : FilterFieldLines(PascalList, filter));
}
