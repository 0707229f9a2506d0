#pragma once

#include "core/editor/LayoutDocument.h"
#include "core/platform/Platform.h"
#include "core/support/TextFile.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QSplitter;
class QLineEdit;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;
class QMouseEvent;
class RecoveryJournal;
class FormBoxSearch;
class Session;
class TCheckListBox;
class TImageControl;
class TMouseCoordsWindow;
class TPictureTools;
class MouseCoordsHost;
class PlacementsPanel;

// The layout editor's main window: the toolbar, the scrolling image area, the
// field list and the instruction strip, with the editing state they share.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The session lives as long as the window.
    explicit TMainForm(Session& session, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Makes the program's other windows when they do not exist yet; handed
    // over by whoever makes this window. The window asks for them after its
    // first paint, and before anything of its own uses one of them.
    void SetDialogMaker(std::function<void()> make) { FDialogMaker = std::move(make); }

    // Controls, named as the translation walk and the tests know them.
    QToolBar* ToolBar1;
    QToolButton* LoadBtn;
    QLabel* Panel2;
    QLineEdit* XEdit;
    QLabel* Panel3;
    QLineEdit* YEdit;
    QToolButton* UndoBtn;
    QToolButton* RedoBtn;
    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y, anywhere in the window.
    QAction* UndoAction;
    QAction* RedoAction;
    QToolButton* SaveBtn;
    QToolButton* ClearBtn;
    QToolButton* EditConfigBtn;
    QToolButton* CountryBtn;
    QToolButton* ToolButton5;
    QLabel* Panel4;
    QLineEdit* FilterEdit;
    QToolButton* ToolButton7;
    // The test print's preview (Ctrl+P anywhere in the window).
    QToolButton* PrintPreviewBtn;
    QAction* PrintPreviewAction;
    // "Import PDF" (Ctrl+I): a PDF page made into a form image and loaded.
    QToolButton* ImportPdfBtn;
    QAction* ImportPdfAction;
    // The zoom, editable ("50 %"), at the toolbar's right end.
    QComboBox* ZoomBox;
    // The image area, the field list and the placements list side by side.
    QSplitter* Splitter;
    // Shows and hides the placements list (Ctrl+L).
    QToolButton* PlacementsBtn;
    // Outlines the boxes printed on the form; with a key chosen, a left click
    // in one places the key fitting it. Ctrl+B toggles it.
    QToolButton* FindBoxesBtn;
    QAction* FindBoxesAction;
    // The boxes of the loaded picture (MainFormBoxes.cpp).
    FormBoxSearch* BoxSearch;
    QScrollArea* ScrollBox1;
    TImageControl* Image1;
    TCheckListBox* CheckListBox1;
    // The layout's lines to select and edit, beside the field list; hidden
    // at start.
    PlacementsPanel* Placements;
    QLabel* Panel1;
    QTimer* CheckFileTimer;

    // The form's layout: its lines, file name, encoding and undo history.
    LayoutDocument* Document;

    // The picture's tools: placing (the gesture's state), selecting, and the
    // routing of the picture's events to them.
    TPictureTools* Tools;

    // Editing state.
    QString ImageFilename;
    QString AliasName;
    QStringList PascalList;
    QString CurrentText;
    bool EditInProgress = false;
    double CurrentFileTime = 0;
    double LastFileTime = 0;
    // The same two times in ms since 1970 UTC, which the watch compares
    // (-1: not known; the day counts are compared then).
    qint64 CurrentFileTimeUtc = -1;
    qint64 LastFileTimeUtc = -1;
    // Keeps the unsaved lines on disk for the next start (MainFormRecovery.cpp).
    RecoveryJournal* Journal = nullptr;
    TMouseCoordsWindow* MouseCoordsWindow = nullptr;

    // The document's state under the names the window has always used.
    const QStringList& ConfigList() const { return Document->ConfigList(); }
    const QString& CFGFilename() const { return Document->CFGFilename(); }
    bool ConfigHasChanged() const { return Document->ConfigHasChanged(); }
    // Encoding of the layout file read last in this run; used for writing.
    TextEncoding ConfigEncoding() const { return Document->ConfigEncoding(); }

    // Lifecycle.
    void FormCreate();
    void FormShow();
    void Init();
    void FitToolBarToTexts();
    void GetDocDirectories();
    void DeleteOldversion();
    bool LoadMasterFile();
    void FormResize();
    // False when the window must stay open (a failed save kept its changes).
    bool FormClose();
    void FormDestroy();

    // Loading and display.
    void LoadBtnClick();
    void LoadFiles();

    // Placement.
    void CheckListBox1Click();
    // Escape: drops the chosen key, or else the selection.
    void EscapePressed();
    void UndoBtnClick();
    void RedoBtnClick();
    // Whether Undo has a step to take back.
    bool CanUndo() const;
    bool CanRedo() const;

    // Saving and watching.
    void SaveBtnClick();
    void SaveConfig();
    void SelectConfig();
    void ClearBtnClick();
    void EditConfigBtnClick();
    bool FileHasChanged();
    void CheckFileTimerTimer();

    // Recovery of changes a designer that ended without saving left behind.
    void StartRecoveryJournal();
    // Once the window has shown and started: offers the newest left-over
    // changes whose form image is still there.
    void OfferRecoveryAtStart();
    // After a load: offers the left-over changes of the form just loaded.
    void OfferRecoveryAfterLoad();

    // Filter and the other toolbar buttons.
    void FilterEditChange();
    void CountryBtnClick();
    void ToolButton5Click();
    void ToolButton7Click();
    void PrintPreviewBtnClick();
    void ImportPdfBtnClick();
    void FindBoxesBtnClick();
    // A release of the placing gesture in a printed box (MainFormBoxes.cpp):
    // a left click in an outlined box, or a Ctrl + right click (snap),
    // places key fitting the box around the pressed image pixel. True when
    // it placed the key.
    bool PlaceInPrintedBox(const QString& key, QPoint pressed, bool snap, Qt::MouseButton button);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    Session& FSession;
    bool FInitDone = false;
    bool FDialogsAsked = false;
    std::function<void()> FDialogMaker;
    void MakeDialogs() {
        if (FDialogMaker)
            FDialogMaker();
    }

    // The load sequence for an image; the window's image and form names
    // change only once the image has been read. False when it could not be.
    // With askToSave, unsaved placements are offered for saving first.
    bool LoadFilesFrom(const QString& imagePath, const QString& aliasName, bool askToSave);
    void FitWindowToScreen(QSize imageSize);
    // The field list's ticks: the document's keys and the chosen key.
    void TickEntries();
    void UntickRemovedKeys();
    void UntickIfUnused(int row);
    void SelectionChanged(quint64 lineId);
    // Whether unsaved placements may go: the close question, answered Yes
    // by saving. False when the save did not succeed.
    bool SaveChangesFirst();
    // The layout file's times as the window accepts them (loaded, saved).
    void AcceptFileTimes(const FileTimes& times);
    // The start-up offer's Yes: the load restores without asking again.
    bool FRestoreWithoutAsking = false;
    // Finding the printed boxes (MainFormBoxes.cpp), started by each load.
    void BuildFindBoxes();
    void StartFindingBoxes();
    void ShowBoxOutlines();

    std::unique_ptr<MouseCoordsHost> FOverlayHost;
    // Keys whose lines the current step took out.
    QStringList FRemovedKeys;
    // The row ticked because its key is chosen, or -1.
    int FChosenRow = -1;
};

extern TMainForm* MainForm;

// Height of the toolbar and of the instruction strip.
constexpr int ToolBarHeight = 19;
constexpr int InstructionStripHeight = 33;
// The scroll area's sunken border.
constexpr int ScrollBoxBorder = 2;
