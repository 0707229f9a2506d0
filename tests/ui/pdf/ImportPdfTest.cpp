// "Import PDF" in the main window: the file dialog, the dialog's choices, the
// written image, its load as "Load Image" loads one, and each refusal leaving
// the current form as it was.
#include "../editor/EditorFixture.h"

#include "core/editor/FormImage.h"
#include "core/pdf/PdfFixtures.h"
#include "ui/pdf/ImportPdfU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class ImportPdfTest : public EditorTest {
protected:
    // Runs the action on the modal window of type T once it shows (the
    // handler's own event loop runs meanwhile).
    template <class T> void WhenShown(std::function<void(T*)> action) {
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(10);
        // The fixture owns the timer; the slot must not, or neither goes.
        QTimer* t = timer.get();
        QObject::connect(t, &QTimer::timeout, [t, action, this] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            t->stop();
            ++Shown;
            action(w);
        });
        timer->start();
        Timers.push_back(timer);
    }
    // Imports a PDF from the country folder through the toolbar button.
    void Import(const QString& pdfPath) {
        F->Platform.Fake.PdfFiles.push_back(pdfPath);
        M->ImportPdfBtn->click();
    }
    QString WritePdf(const QString& name, const QByteArray& bytes) const {
        const QString path = FormPath(name);
        F->Profile.Write(path, bytes);
        return path;
    }
    // A form loaded with one unsaved placement: what every refusal must keep.
    void LoadFormWithPlacement() {
        MakeImage(QStringLiteral("Old.png"), QSize(400, 300));
        Load(FormPath(QStringLiteral("Old.png")));
        ChooseKey(QStringLiteral("K"));
        Click(QPoint(100, 50));
        ASSERT_EQ(M->ConfigList(), QStringList{QStringLiteral("K,113,44")});
        F->Platform.Fake.Boxes.clear();
    }
    void ExpectOldFormKept() {
        EXPECT_EQ(M->AliasName, QStringLiteral("Old"));
        EXPECT_EQ(M->ConfigList(), QStringList{QStringLiteral("K,113,44")});
        EXPECT_TRUE(M->ConfigHasChanged());
        EXPECT_EQ(M->Image1->Picture.size(), QSize(400, 300));
    }
    void SetUp() override {
        EditorTest::SetUp();
        Before = AllFiles();
    }
    QStringList AllFiles() const {
        return QDir(FormPath(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Files that came into the country folder since the test began,
    // temporary ones included.
    QStringList NewFiles() const {
        QStringList now = AllFiles();
        now.removeIf([this](const QString& f) { return Before.contains(f); });
        return now;
    }
    QStringList PngsInCountry() const { return NewFiles().filter(QStringLiteral(".png")); }
    QStringList Before;

    int Shown = 0;
    std::vector<std::shared_ptr<QTimer>> Timers;
};

int StoredDpi(const QImage& image) {
    return qRound(image.dotsPerMeterX() * 0.0254);
}

TEST_F(ImportPdfTest, ImportsTheChosenPageAndLoadsItAsAForm) {
    const QString pdf =
        WritePdf(QStringLiteral("Two.pdf"), MakePdf(LetterPoints, 2, PaintTestPage));
    WhenShown<TImportPdfForm>([](TImportPdfForm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Import PDF"));
        EXPECT_EQ(d->PageSpin->minimum(), 1);
        EXPECT_EQ(d->PageSpin->maximum(), 2);
        EXPECT_EQ(d->ResolutionCombo->currentText(), QStringLiteral("300 DPI"));
        EXPECT_EQ(d->ResolutionCombo->count(), 4);
        EXPECT_EQ(d->ColoursCombo->currentText(), QStringLiteral("Greyscale"));
        EXPECT_FALSE(d->AllPagesCheck->isChecked());
        EXPECT_EQ(d->NameEdit->text(), QStringLiteral("Two-p1"));
        EXPECT_FALSE(d->PreviewLabel->pixmap().isNull());
        EXPECT_EQ(d->SizeLabel->text(), QStringLiteral("2550 x 3300 pixels"));
        d->PageSpin->setValue(2);
        EXPECT_EQ(d->NameEdit->text(), QStringLiteral("Two-p2"));
        d->ImportBtn->click();
    });
    Import(pdf);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(F->Platform.Fake.PdfDialogFilters, QStringList{QStringLiteral("PDF files (*.pdf)")});
    EXPECT_EQ(F->Platform.Fake.DialogFolders.last(), FormPath(QString()));
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty())
        << F->Platform.Fake.BoxTexts().join(u'|').toStdString();

    const QString png = FormPath(QStringLiteral("Two-p2.png"));
    const QImage written = ReadFormImageFile(png);
    EXPECT_EQ(written.size(), QSize(2550, 3300));
    EXPECT_EQ(StoredDpi(written), 300);
    // Loaded as "Load Image" loads: names, picture, the list, the watch.
    EXPECT_EQ(M->ImageFilename, png);
    EXPECT_EQ(M->AliasName, QStringLiteral("Two-p2"));
    EXPECT_EQ(M->CFGFilename(), FormPath(QStringLiteral("Two-p2.cfg")));
    EXPECT_EQ(M->Image1->Picture.size(), QSize(2550, 3300));
    EXPECT_TRUE(M->CheckFileTimer->isActive());
    EXPECT_TRUE(M->SaveBtn->isEnabled());
    // The page's box is where the document put it (2 inches in: 600 pixels).
    EXPECT_NE(M->Image1->Picture.pixel(601, 450), qRgb(255, 255, 255));
    EXPECT_EQ(M->Image1->Picture.pixel(597, 450), qRgb(255, 255, 255));
    const QStringList log = F->LogLines();
    EXPECT_TRUE(log.contains(
        QStringLiteral("DEBUG3: ImportPdf: %1, page 2, 2550 x 3300 pixels, 300 DPI").arg(png)))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DEBUG3: ConfigName=Two-p2")));

    // And a key goes on it as on any form.
    ChooseKey(QStringLiteral("K"));
    Click(QPoint(100, 50));
    EXPECT_EQ(M->ConfigList(), QStringList{QStringLiteral("K,113,44")});
}

TEST_F(ImportPdfTest, CtrlIOpensTheImportAndAllPagesWritesEveryPage) {
    const QString pdf =
        WritePdf(QStringLiteral("Three.pdf"), MakePdf(LetterPoints, 3, PaintTestPage));
    WhenShown<TImportPdfForm>([](TImportPdfForm* d) {
        d->ResolutionCombo->setCurrentIndex(d->ResolutionCombo->findData(150));
        d->ColoursCombo->setCurrentIndex(1);
        d->AllPagesCheck->setChecked(true);
        EXPECT_EQ(d->NameEdit->text(), QStringLiteral("Three"));
        EXPECT_FALSE(d->PageSpin->isEnabled());
        d->ImportBtn->click();
    });
    F->Platform.Fake.PdfFiles.push_back(pdf);
    QTest::keyClick(M, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(PngsInCountry(),
              (QStringList{QStringLiteral("Three-p1.png"), QStringLiteral("Three-p2.png"),
                           QStringLiteral("Three-p3.png")}));
    for (int p = 1; p <= 3; ++p) {
        const QImage img = ReadFormImageFile(FormPath(QStringLiteral("Three-p%1.png").arg(p)));
        EXPECT_EQ(img.size(), QSize(1275, 1650));
        EXPECT_EQ(StoredDpi(img), 150);
        EXPECT_FALSE(img.allGray()); // Colour: the red box stays red
    }
    EXPECT_EQ(M->AliasName, QStringLiteral("Three-p1"));
    int lines = 0;
    for (const QString& line : F->LogLines())
        lines += line.startsWith(QStringLiteral("DEBUG3: ImportPdf: ")) ? 1 : 0;
    EXPECT_EQ(lines, 3);
}

// An existing image is replaced only on Yes; the question's default is No.
TEST_F(ImportPdfTest, ReplaceQuestionDefaultsToNo) {
    LoadFormWithPlacement();
    const QString pdf =
        WritePdf(QStringLiteral("One.pdf"), MakePdf(LetterPoints, 1, PaintTestPage));
    const QString png = FormPath(QStringLiteral("One.png"));
    F->Profile.Write(png, "old image");
    auto importWith150 = [this] {
        WhenShown<TImportPdfForm>([](TImportPdfForm* d) {
            EXPECT_EQ(d->NameEdit->text(), QStringLiteral("One"));
            d->ResolutionCombo->setCurrentIndex(0);
            d->ImportBtn->click();
        });
    };
    importWith150();
    Import(pdf); // the scripted box answers its default
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    const FakePlatform::Box box = F->Platform.Fake.Boxes[0];
    EXPECT_EQ(box.Kind, BoxKind::Confirmation);
    EXPECT_EQ(box.Default, BtnNo);
    EXPECT_EQ(box.Text, QStringLiteral("The form image already exists: One.png\r\nDo you want to "
                                       "replace it?"));
    EXPECT_EQ(F->Profile.Read(png), QByteArray("old image"));
    ExpectOldFormKept();

    // Yes: replaced; then the close question for the unsaved placement
    // (answered No) before the new form loads.
    F->Platform.Fake.Boxes.clear();
    F->Platform.Fake.Answers = {BtnYes, BtnNo};
    importWith150();
    Import(pdf);
    EXPECT_EQ(F->Platform.Fake.BoxTexts(),
              (QStringList{box.Text, QStringLiteral("Config has changed. Save?")}));
    EXPECT_EQ(ReadFormImageFile(png).size(), QSize(1275, 1650));
    EXPECT_EQ(M->AliasName, QStringLiteral("One"));
    EXPECT_TRUE(M->ConfigList().isEmpty());
}

// Each bad document: one clear box, nothing written, the form as it was.
TEST_F(ImportPdfTest, BadDocumentsLeaveTheFormAsItWas) {
    LoadFormWithPlacement();
    const QByteArray good = MakePdf(LetterPoints, 2, PaintTestPage);
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Box;
    } cases[] = {
        {"notpdf.pdf", QByteArray("GIF89a not a document"),
         "Error reading PDF file: the file is not a PDF document (it lacks the %PDF header)"},
        {"cut.pdf", good.left(good.size() * 2 / 3),
         "Error reading PDF file: the PDF document is incomplete (it lacks its end marker; the "
         "file was probably cut short)"},
        {"empty.pdf", QByteArray(), "Error reading PDF file: the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        F->Platform.Fake.Boxes.clear();
        Import(WritePdf(QString::fromLatin1(c.Name), c.Bytes));
        EXPECT_EQ(F->Platform.Fake.BoxTexts(), QStringList{QString::fromLatin1(c.Box)});
        EXPECT_EQ(Shown, 0); // the dialog never opened
        EXPECT_EQ(PngsInCountry(), QStringList{QStringLiteral("Old.png")});
        ExpectOldFormKept();
    }
}

TEST_F(ImportPdfTest, PasswordIsAskedOnceAndAWrongOneSaysSo) {
    QString why;
    const QByteArray locked =
        EncryptWithQpdf(MakePdf(LetterPoints, 2, PaintTestPage), F->Profile.Home(),
                        QStringLiteral("open sesame"), &why);
    if (locked.isEmpty())
        GTEST_SKIP() << "No encrypted document to test with: " << why.toStdString();
    LoadFormWithPlacement();
    const QString pdf = WritePdf(QStringLiteral("Locked.pdf"), locked);

    F->Platform.Fake.Passwords = {QStringLiteral("guess")};
    Import(pdf);
    EXPECT_EQ(F->Platform.Fake.PasswordQuestions.size(), 1);
    EXPECT_TRUE(F->Platform.Fake.PasswordQuestions[0].contains(QStringLiteral("\"Locked.pdf\"")));
    EXPECT_EQ(F->Platform.Fake.BoxTexts(),
              QStringList{QStringLiteral("Error reading PDF file: the password is wrong")});
    EXPECT_EQ(Shown, 0);
    ExpectOldFormKept();

    // Cancelled question: nothing said, nothing done.
    F->Platform.Fake.Boxes.clear();
    Import(pdf);
    EXPECT_EQ(F->Platform.Fake.PasswordQuestions.size(), 2);
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty());

    // The right one opens the dialog on the document's pages.
    F->Platform.Fake.Passwords = {QStringLiteral("open sesame")};
    WhenShown<TImportPdfForm>([](TImportPdfForm* d) {
        EXPECT_EQ(d->PageSpin->maximum(), 2);
        d->CancelBtn->click();
    });
    Import(pdf);
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty());
    ExpectOldFormKept();
}

// A name that would leave the folder is refused and the dialog stays; a
// page too large at the chosen resolution is refused with the resolution
// that fits proposed.
TEST_F(ImportPdfTest, DialogRefusesBadNamesAndPagesOverTheLimit) {
    const QString pdf = WritePdf(QStringLiteral("Big.pdf"), MakePdf(QSizeF(40 * 72, 40 * 72), 1));
    WhenShown<TImportPdfForm>([this](TImportPdfForm* d) {
        for (const char* bad : {"../Big", "sub/Big", "..", "  "}) {
            F->Platform.Fake.Boxes.clear();
            d->NameEdit->setText(QString::fromLatin1(bad));
            d->ImportBtn->click();
            EXPECT_TRUE(d->isVisible()) << bad;
            EXPECT_EQ(F->Platform.Fake.BoxTexts(),
                      QStringList{QStringLiteral("This name cannot be used for a form image: ") +
                                  QString::fromLatin1(bad)});
        }
        d->NameEdit->setText(QStringLiteral("Big"));
        d->ResolutionCombo->setCurrentIndex(d->ResolutionCombo->findData(600));
        EXPECT_TRUE(d->SizeLabel->text().contains(QStringLiteral("300 DPI")));
        F->Platform.Fake.Boxes.clear();
        d->ImportBtn->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(F->Platform.Fake.BoxTexts(),
                  QStringList{QStringLiteral(
                      "Error reading PDF file: page 1 would be 24000 x 24000 pixels at 600 DPI, "
                      "more than the image limit of 1024 MB; the largest resolution at which it "
                      "fits is 300 DPI")});
        EXPECT_EQ(d->Dpi(), 300); // proposed by choosing it
        d->CancelBtn->click();
    });
    Import(pdf);
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(PngsInCountry().isEmpty());
}

// The image's place cannot be written (a folder of that name): the described
// box, no file, the form as it was.
TEST_F(ImportPdfTest, UnwritableImageSaysSoAndKeepsTheForm) {
    LoadFormWithPlacement();
    const QString pdf =
        WritePdf(QStringLiteral("One.pdf"), MakePdf(LetterPoints, 1, PaintTestPage));
    ASSERT_TRUE(QDir().mkpath(FormPath(QStringLiteral("One.png"))));
    F->Platform.Fake.Answers = {BtnYes};
    WhenShown<TImportPdfForm>([](TImportPdfForm* d) {
        d->ResolutionCombo->setCurrentIndex(0);
        d->ImportBtn->click();
    });
    Import(pdf);
    const QStringList texts = F->Platform.Fake.BoxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Error writing PNG file: cannot write \"") +
                                    FormPath(QStringLiteral("One.png"))))
        << texts[1].toStdString();
    EXPECT_TRUE(QFileInfo(FormPath(QStringLiteral("One.png"))).isDir());
    EXPECT_EQ(PngsInCountry(), QStringList{QStringLiteral("Old.png")});
    // No temporary file either.
    EXPECT_EQ(NewFiles(), (QStringList{QStringLiteral("Old.png"), QStringLiteral("One.pdf")}));
    ExpectOldFormKept();
}

// Long work shows its progress; Cancel stops it and nothing is written.
TEST_F(ImportPdfTest, CancelInTheProgressDialogWritesNothing) {
    const auto doc = PdfDocument::OpenBytes(MakePdf(LetterPoints, 12, PaintTestPage));
    std::vector<PdfPageJob> jobs;
    for (int p = 1; p <= 12; ++p)
        jobs.push_back({p, FormPath(QStringLiteral("Long-p%1.png").arg(p))});
    bool progressShown = false;
    WhenShown<QProgressDialog>([&](QProgressDialog* d) {
        progressShown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Import PDF"));
        auto* cancel = d->findChild<QPushButton*>();
        ASSERT_TRUE(cancel);
        cancel->click();
    });
    EXPECT_THROW(RunPdfImport(M, *doc, jobs, 600, PdfColours::Greyscale), PdfCancelled);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(PngsInCountry().isEmpty());
    EXPECT_TRUE(NewFiles().isEmpty()) << NewFiles().join(u' ').toStdString();
}

} // namespace
