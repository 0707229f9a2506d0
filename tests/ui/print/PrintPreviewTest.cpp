/*
 * Tests the print preview window opened from the editor's main window: its toolbar button and
 * Ctrl+P, sample texts taken from the master list and edited for the run, following layout and
 * form changes, the print offset, sample data stepped row by row from CSV files, PDF export and
 * printing with no printer. Each test starts with OpenForm, which writes an image and a layout
 * into the profile, loads them, opens the preview with Ctrl+P and keeps it in P. The helpers read
 * results back from the sample grid, the laid-out page and the problem list. Dialogs and message
 * boxes go through the fixture's fake platform: queued paths answer the open and save dialogs, and
 * each message shown is recorded in Boxes.
 */
#include "ui/editor/EditorFixture.h"

#include "ui/print/PrintPreviewForm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

class PrintPreviewTest : public EditorTest {
protected:
    // A 300 DPI form with a point, a box and a key without a master line.
    void OpenForm() {
        // A single green colour lets the page view test find the image's pixels by colour alone.
        QImage img(600, 400, QImage::Format_RGB32);
        img.fill(QColor(0, 200, 0));
        // 11811 dots per metre is 300 dots per inch (11811 x 0.0254 ≈ 300). At that resolution the
        // 600 x 400 pixels make 2 x 1.33 inches, the 50.8 x 33.9 mm the size label shows.
        img.setDotsPerMeterX(11811);
        img.setDotsPerMeterY(11811);
        const QString path = FormPath("form.png");
        F->Profile.Write(path, {});
        ASSERT_TRUE(img.save(path, "PNG"));
        // Surname has a master line and K2 a master line and a size. NoMaster has no master line,
        // so its sample text is its own key, and its x of 700 lies past the image.
        WriteLayout("form.cfg", "Surname,40,30\r\nK2,40,100,300,60\r\nNoMaster,700,50\r\n");
        Load(path);
        ASSERT_EQ(M->AliasName, QStringLiteral("form"));
        // Ctrl+P goes to the main window, which makes the preview as its child, so findChild finds
        // it there.
        QTest::keyClick(M, Qt::Key_P, Qt::ControlModifier);
        P = M->findChild<TPrintPreviewForm*>();
        ASSERT_NE(P, nullptr);
        // Waiting for exposure means later grabs and visibility checks see a laid-out window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(P));
    }
    // The value column of the row whose key column matches. A marker, rather than an empty string,
    // is returned when no row matches, so a missing row never passes for an empty text.
    QString GridText(const QString& key) const {
        for (int r = 0; r < P->SampleGrid->rowCount(); ++r)
            if (P->SampleGrid->item(r, 0)->text() == key)
                return P->SampleGrid->item(r, 1)->text();
        return QStringLiteral("<no row>");
    }
    // Reads the page as laid out for printing, not the grid, so a test can tell a key that is
    // placed from one that is not.
    QString PageText(const QString& key) const {
        for (const PrintItem& i : P->Page().Items)
            if (i.Entry.Key == key)
                return i.Text;
        return QStringLiteral("<not on the page>");
    }
    // The problem list's entries in their shown order.
    QStringList Notes() const {
        QStringList out;
        for (int i = 0; i < P->ProblemsList->count(); ++i)
            out << P->ProblemsList->item(i)->text();
        return out;
    }
    // Loads a CSV through the button and the (scripted) dialog, and waits
    // for the reading off the user-interface thread.
    void LoadCsv(const QByteArray& bytes, const QString& name = QStringLiteral("data.csv")) {
        const QString path = FormPath(name);
        F->Profile.Write(path, bytes);
        LoadCsvPath(path);
    }
    // The spy is made before the click, so a signal sent during the click is not missed. The path
    // is queued for the scripted open dialog to answer with, and the wait lasts up to ten seconds
    // for the reading to end.
    void LoadCsvPath(const QString& path) {
        QSignalSpy done(P, &TPrintPreviewForm::SampleDataDone);
        F->Platform.Fake.OpenFiles.push_back(path);
        P->LoadSampleBtn->click();
        ASSERT_TRUE(done.wait(10000));
    }
    // Null until OpenForm finds the window.
    TPrintPreviewForm* P = nullptr;
};

TEST_F(PrintPreviewTest, ButtonAtTheToolbarsRightEndAndCtrlP) {
    const QList<QAction*> actions = M->ToolBar1->actions();
    ASSERT_FALSE(actions.isEmpty());
    // After every described control, the debug button the last of them (the
    // whole order is the toolbar test's).
    auto at = [&](QWidget* w) {
        for (int i = 0; i < actions.size(); ++i)
            if (M->ToolBar1->widgetForAction(actions.at(i)) == w)
                return i;
        return -1;
    };
    EXPECT_GT(at(M->PrintPreviewBtn), at(M->ToolButton7));
    EXPECT_EQ(M->PrintPreviewBtn->text(), QStringLiteral("Print Preview"));
    EXPECT_TRUE(M->PrintPreviewBtn->toolTip().contains(QStringLiteral("Ctrl+P")));
    OpenForm();
    // The title ends with the form's alias name.
    EXPECT_EQ(P->windowTitle(), QStringLiteral("Print Preview - form"));
    EXPECT_TRUE(P->PageSizeLabel->text().contains(
        QStringLiteral("50.8 x 33.9 mm at 300 DPI (stored in the image)")))
        << P->PageSizeLabel->text().toStdString();
    // The button opens the same window again.
    P->close();
    M->PrintPreviewBtn->click();
    EXPECT_TRUE(P->isVisible());
}

TEST_F(PrintPreviewTest, SampleTextsFromTheMasterListAndEditsForTheRun) {
    OpenForm();
    EXPECT_EQ(GridText("Surname"), QStringLiteral("Family name of the person"));
    EXPECT_EQ(GridText("K2"), QStringLiteral("a second key"));
    EXPECT_EQ(GridText("NoMaster"), QStringLiteral("NoMaster"));
    // The data-only box starts checked and the outline box unchecked.
    EXPECT_TRUE(P->DataOnlyCheck->isChecked());
    EXPECT_FALSE(P->OutlineBoxesCheck->isChecked());

    // Typed into the table as a user does.
    int row = 0;
    while (P->SampleGrid->item(row, 0)->text() != QStringLiteral("Surname"))
        ++row;
    P->SampleGrid->setCurrentCell(row, 1);
    P->SampleGrid->editItem(P->SampleGrid->item(row, 1));
    // The line editor opened by editItem lives in the viewport. Ctrl+A selects the old text so the
    // typed text replaces it.
    auto* editor = P->SampleGrid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Mustermann"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the loop's next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(GridText("Surname"), QStringLiteral("Mustermann"));
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Mustermann"));

    // Closed and opened again in the same run: the edit is still there.
    P->close();
    QTest::keyClick(M, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(GridText("Surname"), QStringLiteral("Mustermann"));
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Mustermann"));
}

TEST_F(PrintPreviewTest, FollowsTheLayoutWhileItShows) {
    OpenForm();
    ASSERT_EQ(PageText("K"), QStringLiteral("<not on the page>"));
    // The key is placed by a click in the editor and removed by undo, and the open preview follows
    // each step without being reopened.
    ChooseKey(QStringLiteral("K"));
    Click(QPoint(100, 200));
    EXPECT_EQ(PageText("K"), QStringLiteral("K"));
    M->UndoBtn->click();
    EXPECT_EQ(PageText("K"), QStringLiteral("<not on the page>"));
    // Another form: the preview shows it.
    Load(MakeImage("other.png", QSize(300, 200)));
    EXPECT_EQ(P->windowTitle(), QStringLiteral("Print Preview - other"));
    EXPECT_TRUE(P->Page().Items.isEmpty());
}

TEST_F(PrintPreviewTest, OffsetShiftsThePageAndIsNeverSaved) {
    OpenForm();
    const QByteArray before = F->Profile.Read(FormPath("form.cfg"));
    // Offsets are in millimetres, step by 0.1 and may be negative.
    EXPECT_DOUBLE_EQ(P->OffsetXEdit->singleStep(), 0.1);
    EXPECT_LT(P->OffsetXEdit->minimum(), 0);
    P->OffsetXEdit->setValue(-1.5);
    P->OffsetYEdit->setValue(2.3);
    EXPECT_DOUBLE_EQ(P->Page().OffsetXMm, -1.5);
    EXPECT_DOUBLE_EQ(P->Page().OffsetYMm, 2.3);
    // The offset counts as no change to the layout, so saving writes the same bytes as before.
    EXPECT_FALSE(M->ConfigHasChanged());
    M->SaveBtn->click();
    EXPECT_EQ(F->Profile.Read(FormPath("form.cfg")), before);
}

TEST_F(PrintPreviewTest, PageViewShowsTheImageOnlyWithoutDataOnly) {
    OpenForm();
    auto greenInView = [this] {
        const QImage shot = P->PageView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return PixelBounds(shot,
                           [](QRgb c) { return qGreen(c) > 150 && qRed(c) < 60 && qBlue(c) < 60; });
    };
    // With data only checked, which is the default, the image is not drawn at all.
    EXPECT_TRUE(greenInView().isEmpty());
    P->DataOnlyCheck->click();
    const QRect green = greenInView();
    const QRectF paper = P->PageView->PaperRect();
    // Unchecked, the image fills the paper's width within two pixels.
    EXPECT_NEAR(green.left(), paper.left(), 2);
    EXPECT_NEAR(green.width(), paper.width(), 2);
    // The offset moves the image on the paper.
    P->OffsetXEdit->setValue(10);
    // A 10 mm offset moves the image's left edge by 10 times the view's pixels per millimetre.
    EXPECT_NEAR(greenInView().left(), paper.left() + 10 * P->PageView->PixelsPerMm(), 2);
}

TEST_F(PrintPreviewTest, SampleDataSteppedRowByRow) {
    OpenForm();
    // Fields are separated by semicolons here, and the quoted field keeps its line break as part
    // of the value. The first line is the header, so two data rows remain.
    LoadCsv("Surname;K2;Unknown\r\nMuster;\"Line one\r\nline two\";x\r\nBeispiel;Zwei;y\r\n");
    EXPECT_EQ(P->RowLabel->text(), QStringLiteral("Row 1 of 2"));
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Muster"));
    EXPECT_EQ(PageText("K2"), QStringLiteral("Line one\r\nline two"));
    EXPECT_EQ(PageText("NoMaster"), QStringLiteral("NoMaster"));
    // Previous is off on the first row and Next on the last.
    EXPECT_FALSE(P->PrevRowBtn->isEnabled());
    P->NextRowBtn->click();
    EXPECT_EQ(P->RowLabel->text(), QStringLiteral("Row 2 of 2"));
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Beispiel"));
    EXPECT_EQ(GridText("K2"), QStringLiteral("Zwei"));
    EXPECT_FALSE(P->NextRowBtn->isEnabled());
    const QStringList notes = Notes();
    EXPECT_TRUE(notes.contains(QStringLiteral("Column that names no key: Unknown")));
    EXPECT_TRUE(notes.contains(QStringLiteral("Key with no column: NoMaster")));
    // NoMaster at x = 700 lies beyond the 600-pixel image.
    EXPECT_TRUE(notes.contains(QStringLiteral("Text outside the page: NoMaster at (700, 50)")));
    P->PrevRowBtn->click();
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Muster"));
}

TEST_F(PrintPreviewTest, BadSampleDataLeavesTheTextsAndSaysWhy) {
    OpenForm();
    // Commas and bare line feeds are read as well. This good load gives the texts that every
    // failed load below must leave in place.
    LoadCsv("Surname,K2\nGood,Row\n");
    ASSERT_EQ(PageText("Surname"), QStringLiteral("Good"));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        QImage(20, 20, QImage::Format_RGB32).save(&b, "PNG");
    }
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"empty", "", "The file is empty."},
        {"no header", "Anna,Bonn\nBert,Köln\n", "names a key"},
        {"wrong length", "Surname,K2\na,b\nc\n", "Row 2 (line 3) has 1 fields"},
        {"a PNG renamed", png, "not a text file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadCsv(c.Bytes, QStringLiteral("bad.csv"));
        // Each failed load shows its reason with the file's name, keeps the page texts, and
        // enables the button again.
        EXPECT_TRUE(P->MessageLabel->isVisible());
        EXPECT_TRUE(P->MessageLabel->text().startsWith(
            QStringLiteral("Sample data not loaded from bad.csv: ")));
        EXPECT_TRUE(P->MessageLabel->text().contains(QString::fromUtf8(c.Message)))
            << P->MessageLabel->text().toStdString();
        EXPECT_EQ(PageText("Surname"), QStringLiteral("Good"));
        EXPECT_TRUE(P->LoadSampleBtn->isEnabled());
    }
    // 200 MB: refused at once, the window answering all the while.
    const QString huge = FormPath("huge.csv");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a 200 MiB file of zero bytes without writing it. The elapsed time shows the
        // refusal comes before the file is read.
        ASSERT_TRUE(f.resize(200LL * 1024 * 1024));
    }
    QElapsedTimer t;
    t.start();
    LoadCsvPath(huge);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(P->MessageLabel->text().contains(QStringLiteral("too large")));
    EXPECT_EQ(PageText("Surname"), QStringLiteral("Good"));
}

TEST_F(PrintPreviewTest, ExportPdfWritesThePageOrSaysWhyNot) {
    OpenForm();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // The queued path answers the save dialog. A good export writes a file that starts with the
    // PDF header and shows no message.
    F->Platform.Fake.SaveFiles.push_back(pdf);
    P->ExportPdfBtn->click();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty());

    // Cancelled: nothing.
    P->ExportPdfBtn->click();
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty());

    // The folder does not exist. The export reports one error box and leaves neither the file nor
    // the folder behind.
    const QString bad = dir.filePath(QStringLiteral("missing/out.pdf"));
    F->Platform.Fake.SaveFiles.push_back(bad);
    P->ExportPdfBtn->click();
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Kind, BoxKind::Error);
    EXPECT_TRUE(
        F->Platform.Fake.Boxes[0].Text.startsWith(QStringLiteral("Error writing PDF file: ")));
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(PrintPreviewTest, PrintWithoutAPrinterSaysSo) {
    OpenForm();
    // A machine with a printer would open a print dialog, so the test only runs where there is
    // none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    P->PrintBtn->click();
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_TRUE(
        F->Platform.Fake.Boxes[0].Text.startsWith(QStringLiteral("No printer is installed.")));
}

} // namespace
