/*
 * Tests the country dialog with a session S, files written through P, and a fake platform (Fake)
 * that records beeps, message boxes and folder openings and replays scripted answers. Each test
 * seeds the catalogue files, opens the dialog without a nested loop, acts through its widgets,
 * then checks the result. The checks cover the session's current country, the CountrySelect value
 * in the main catalogue file, the user's catalogue file and the forms folder. The fixture builds
 * the form after the base set-up and destroys it before the base tear-down, because the form is
 * built from *S.
 */
#include "common/CatalogueTestSupport.h"

#include "ui/catalogue/CountryU.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The two spaces before %1 are part of the expected text, and box texts are compared whole, so
// this string must match the dialog's character for character.
const QString FolderQuestion = "The Country folder has been generated as  %1\r\nDo you want to "
                               "open the folder?";
const QString NewCountryQuestion = "This will generate a new Country, Folder, and initial "
                                   "database.\r\nAre you sure you want to continue?";

class CountryDialog : public CatalogueProfile {
protected:
    std::unique_ptr<TCountryForm> Form;
    // Sixteen bytes that only start like a PNG: the copied example is compared byte for byte, so
    // the content never has to decode as an image.
    const QByteArray Png = QByteArray("\x89PNG\r\n\x1A\n example", 16);

    void SetUp() override {
        CatalogueProfile::SetUp();
        // Built here rather than at construction because S exists only once the base SetUp has
        // run.
        Form = std::make_unique<TCountryForm>(*S);
    }
    void TearDown() override {
        // Reset first so the form is gone before the base tears down the session it was built
        // from.
        Form.reset();
        CatalogueProfile::TearDown();
    }

    // A later start's state: both catalogues on disk and open, the user's copy
    // listing the countries, the template country with keys A and B.
    void Seed(const QByteArray& custom = "[New Zealand]\r\nA=nz_a\r\nB=nz_b\r\n[Fiji]\r\nF=f\r\n",
              bool example = true) {
        // Every seeded test starts with Fiji saved, so SavedCountry() returns "Fiji" unless the
        // action under test writes a new choice.
        P.Write(KestrovaPath(), "[Dral]\r\nCountrySelect=Fiji\r\n");
        P.Write(CustomPath(), custom);
        // The template country's example, which the new-country action copies into each new
        // country's folder.
        if (example)
            P.Write(P.Forms() + "New Zealand/Example Form.png", Png);
        S->OpenCatalogueFiles();
        // With the default text this gives {"New Zealand", "Fiji"}, the list several tests compare
        // against after a refused action.
        S->CountryList = S->CustomAliasIni->ReadSections();
        S->CurrentCountry = "Fiji";
    }
    // Opens the dialog as the program does (without a nested loop) and clears
    // the log, so each test sees only what its action writes.
    void Open() {
        // show() returns at once, so a click runs its handler and comes back to the test, which
        // then reads isVisible() and result() to see whether the dialog accepted, rejected or
        // stayed open.
        Form->show();
        ClearLog();
    }
    void AddNew(const QString& name) {
        Form->Edit1->setText(name);
        Form->NewBtn->click();
    }
    QString SavedCountry() const {
        return TIniDocument(KestrovaPath()).ReadString("Dral", "CountrySelect", "<none>");
    }
    void ExpectDesignedGeometry() const {
        EXPECT_EQ(Form->size(), QSize(297, 159));
        struct Case {
            QWidget* w;
            const char* name;
            QRect geometry;
        } cases[] = {
            {Form->CountryComboBox, "CountryComboBox", {17, 32, 179, 21}},
            {Form->Edit1, "Edit1", {17, 75, 158, 21}},
            {Form->NewBtn, "NewBtn", {185, 75, 100, 21}},
            {Form->OKBtn, "OKBtn", {129, 120, 75, 25}},
            {Form->CancelBtn, "CancelBtn", {210, 120, 75, 25}},
        };
        // The object name is checked as well as the geometry, so a case pointing at the wrong
        // widget fails instead of passing by accident.
        for (const auto& c : cases) {
            EXPECT_EQ(c.w->objectName(), c.name);
            EXPECT_EQ(c.w->geometry(), c.geometry) << c.name;
        }
    }
    QStringList FormsEntries() const {
        QStringList out = QDir(P.Forms()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // This one file is dropped from the listing so before-and-after comparisons see only what
        // the dialog itself creates.
        out.removeAll("FormDesigner-debug.txt");
        return out;
    }
};

TEST_F(CountryDialog, Layout) {
    EXPECT_EQ(Form->windowTitle(), "Country");
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    EXPECT_EQ(Form->font().family(), "Tahoma");
    EXPECT_EQ(Form->font().pointSize(), 8);
    EXPECT_EQ(Form->Label1->text(), "Please select your Counry");
    EXPECT_EQ(Form->NewBtn->text(), "Add New Country");
    EXPECT_EQ(Form->OKBtn->text(), "OK");
    EXPECT_EQ(Form->CancelBtn->text(), "Cancel");
    EXPECT_TRUE(Form->OKBtn->isDefault());
    EXPECT_TRUE(Form->CountryComboBox->isEditable());
    ExpectDesignedGeometry();
    EXPECT_EQ(Form->Label1->objectName(), "Label1");
    EXPECT_EQ(Form->Label1->pos(), QPoint(17, 8));
    // Tab order: combo box, Add New Country, new name, Cancel, OK (the combo
    // box's own line edit sits in the chain too).
    const QList<QWidget*> ours = {Form->CountryComboBox, Form->NewBtn, Form->Edit1, Form->CancelBtn,
                                  Form->OKBtn};
    // Walks the focus chain from the combo box and keeps only the five widgets of interest, in the
    // order they are reached. The walk stops on returning to the start, or after ten collected, so
    // a chain that never comes back cannot loop forever.
    QList<QWidget*> chain;
    QWidget* w = Form->CountryComboBox;
    do {
        if (ours.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != Form->CountryComboBox && chain.size() < 10);
    EXPECT_EQ(chain, ours);
}

// Texts as a translation may make them: each shows whole, nothing overlaps,
// and shorter texts bring the designed geometry back.
TEST_F(CountryDialog, LongerTextsWidenTheirButtonsAndTheDialog) {
    Form->show();
    ExpectDesignedGeometry(); // the English texts fit as designed

    // Label, Add New Country, OK, Cancel, then shown again.
    const auto showWith = [this](const QStringList& texts) {
        // Texts are changed while hidden and the dialog is shown again, so the checks see whatever
        // sizing the dialog applies when it is shown.
        Form->hide();
        Form->Label1->setText(texts[0]);
        Form->NewBtn->setText(texts[1]);
        Form->OKBtn->setText(texts[2]);
        Form->CancelBtn->setText(texts[3]);
        Form->show();
    };
    showWith({"Veuillez choisir votre pays dans la liste ci-dessous, s'il vous plaît",
              "Ajouter un nouveau pays à la liste", "Appliquer le choix", "Abbrechen und zurück"});
    const QRect inside = Form->rect();
    for (QPushButton* b : {Form->NewBtn, Form->OKBtn, Form->CancelBtn}) {
        // The room a label needs is its text's advance plus the icon width when there is one; the
        // button must be strictly wider.
        const int label = b->fontMetrics().horizontalAdvance(b->text()) +
                          (b->icon().isNull() ? 0 : b->iconSize().width());
        EXPECT_GT(b->width(), label) << b->text().toStdString();
        EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString();
    }
    EXPECT_GE(Form->Label1->width(), Form->Label1->sizeHint().width());
    EXPECT_TRUE(inside.contains(Form->Label1->geometry()));
    EXPECT_LT(Form->Edit1->geometry().right(), Form->NewBtn->x());
    EXPECT_LT(Form->OKBtn->geometry().right(), Form->CancelBtn->x());
    // The right column stays aligned: Add New Country and Cancel end on the same x.
    EXPECT_EQ(Form->NewBtn->geometry().right(), Form->CancelBtn->geometry().right());
    // Widening may grow the name box but never shrink it below its designed 158.
    EXPECT_GE(Form->Edit1->width(), 158);
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());

    // Going back to the English texts must restore the designed layout exactly, so widening is not
    // sticky.
    showWith({"Please select your Counry", "Add New Country", "OK", "Cancel"});
    ExpectDesignedGeometry();
}

TEST_F(CountryDialog, ShowListsEachCountryOnceAndSelectsTheCurrentOne) {
    // "NZ" and "nz" differ only in case, so the combo keeps the first spelling and shows three
    // items. Selection also ignores case: "fiji" selects index 2 and shows the listed "Fiji".
    S->CountryList = {"NZ", "Dral", "nz", "Fiji"};
    struct Case {
        QString current;
        int index;
        QString text;
    } cases[] = {{"fiji", 2, "Fiji"}, {"Atlantis", -1, ""}, {"", -1, ""}};
    for (const auto& c : cases) {
        S->CurrentCountry = c.current;
        // Leftover texts set before each show prove that showing clears both the new-name box and
        // the combo's typed text.
        Form->Edit1->setText("left over");
        Form->CountryComboBox->setEditText("typed");
        Form->show();
        ASSERT_EQ(Form->CountryComboBox->count(), 3);
        EXPECT_EQ(Form->CountryComboBox->itemText(0), "NZ");
        EXPECT_EQ(Form->CountryComboBox->itemText(1), "Dral");
        EXPECT_EQ(Form->CountryComboBox->itemText(2), "Fiji");
        EXPECT_EQ(Form->CountryComboBox->currentIndex(), c.index);
        EXPECT_EQ(Form->CountryComboBox->currentText(), c.text);
        EXPECT_EQ(Form->Edit1->text(), "");
        Form->hide();
    }
}

TEST_F(CountryDialog, OkWithEmptyTextBeepsAndStaysOpen) {
    Seed();
    S->CurrentCountry = "Atlantis"; // not listed, so nothing is selected
    Open();
    Form->OKBtn->click();
    // An empty selection on OK gives an exclamation beep only: no box, no save, and the dialog
    // stays open.
    EXPECT_EQ(Fake.Beeps, std::vector<BeepSound>{BeepExclamation});
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(S->CurrentCountry, "Atlantis");
    EXPECT_EQ(SavedCountry(), "Fiji");
}

TEST_F(CountryDialog, OkTakesAPickedOrTypedNameWithoutMakingAFolder) {
    // One listed and one unlisted name: OK accepts either alike.
    for (const QString name : {"New Zealand", "Atlantis"}) {
        Seed();
        Open();
        const QStringList before = FormsEntries();
        Form->CountryComboBox->setEditText(name);
        Form->OKBtn->click();
        EXPECT_FALSE(Form->isVisible());
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        EXPECT_EQ(S->CurrentCountry, name);
        EXPECT_EQ(SavedCountry(), name);
        // OK never creates a folder, even for a name not yet in the list.
        EXPECT_EQ(FormsEntries(), before);
        EXPECT_TRUE(Fake.Boxes.empty());
        // Both catalogue documents are dropped so the next iteration's Seed opens them afresh from
        // the files it rewrites.
        S->KestrovaAliasIni.reset();
        S->CustomAliasIni.reset();
    }
}

TEST_F(CountryDialog, CancelChangesNothing) {
    Seed();
    Open();
    Form->CountryComboBox->setEditText("Atlantis");
    Form->CancelBtn->click();
    EXPECT_EQ(Form->result(), QDialog::Rejected);
    EXPECT_EQ(S->CurrentCountry, "Fiji");
    EXPECT_EQ(SavedCountry(), "Fiji");
}

TEST_F(CountryDialog, NamesThatCannotBeFoldersAreRefused) {
    // The names cover path separators, dot names, leading or trailing spaces, section brackets and
    // a control character. Each is tried through OK and through Add New, and both routes must
    // refuse it the same way.
    const QString names[] = {"../Escape", "a/b",    "a\\b", ".",   "..",
                             " Lead",     "Trail ", "[Br",  "Br]", "Bell\x07"};
    Seed();
    const QByteArray custom = P.Read(CustomPath());
    const QByteArray kestrova = P.Read(KestrovaPath());
    const QStringList entries = FormsEntries();
    for (const QString& name : names) {
        for (bool viaNew : {false, true}) {
            Open();
            Fake.Boxes.clear();
            Fake.Beeps.clear();
            if (viaNew) {
                AddNew(name);
            } else {
                Form->CountryComboBox->setEditText(name);
                Form->OKBtn->click();
            }
            EXPECT_EQ(Log(), QStringList{"ERROR: Country name invalid: " + name});
            EXPECT_EQ(Fake.Beeps, std::vector<BeepSound>{BeepStop});
            ASSERT_EQ(Fake.Boxes.size(), 1u);
            EXPECT_EQ(Fake.Boxes[0].Kind, BoxKind::Error);
            EXPECT_EQ(Fake.Boxes[0].Text, "This name cannot be used for a country folder.");
            EXPECT_TRUE(Form->isVisible());
            EXPECT_EQ(S->CurrentCountry, "Fiji");
            EXPECT_EQ(S->CountryList, (QStringList{"New Zealand", "Fiji"}));
            Form->hide();
        }
    }
    EXPECT_EQ(P.Read(CustomPath()), custom);
    EXPECT_EQ(P.Read(KestrovaPath()), kestrova);
    EXPECT_EQ(FormsEntries(), entries);
    // Checks that "../Escape" did not create a folder outside the forms folder either.
    EXPECT_FALSE(QFileInfo::exists(P.Documents() + "/Kestrova/Escape"));
}

TEST_F(CountryDialog, NewCountryThatExistsOrIsEmptyIsRefused) {
    Seed();
    // Empty names and case variants of listed countries are refused with a log line and a stop
    // beep, but no message box, unlike the invalid names above.
    for (const QString name : {"", "fiji", "NEW ZEALAND"}) {
        Open();
        Fake.Beeps.clear();
        AddNew(name);
        EXPECT_EQ(Log(), QStringList{"ERROR: Country exists or empty"});
        EXPECT_EQ(Fake.Beeps, std::vector<BeepSound>{BeepStop});
        EXPECT_TRUE(Fake.Boxes.empty());
        EXPECT_TRUE(Form->isVisible());
        Form->hide();
    }
    EXPECT_EQ(S->CurrentCountry, "Fiji");
}

TEST_F(CountryDialog, DecliningTheQuestionChangesNothing) {
    Seed();
    const QByteArray custom = P.Read(CustomPath());
    Open();
    AddNew("Samoa"); // the question defaults to No
    ASSERT_EQ(Fake.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Boxes[0].Kind, BoxKind::Confirmation);
    EXPECT_EQ(Fake.Boxes[0].Text, NewCountryQuestion);
    EXPECT_EQ(Fake.Boxes[0].Buttons, BtnYes | BtnNo);
    EXPECT_EQ(Fake.Boxes[0].Default, BtnNo);
    EXPECT_EQ(S->CurrentCountry, "Fiji");
    // Declining leaves the combo with the two seeded countries.
    EXPECT_EQ(Form->CountryComboBox->count(), 2);
    EXPECT_FALSE(QFileInfo::exists(P.Forms() + "Samoa"));
    EXPECT_EQ(P.Read(CustomPath()), custom);
    EXPECT_TRUE(Form->isVisible());
}

TEST_F(CountryDialog, NewCountryGetsTheTemplateKeysItsFolderAndTheExample) {
    Seed();
    // Gives the catalogue a record to check afterwards that adding a country leaves it untouched.
    S->FormCatalogue.Add("F", "f");
    Open();
    // Yes to creating the country, then Yes to opening its new folder.
    Fake.Answers = {BtnYes, BtnYes};
    AddNew("Samoa");
    const QString folder = P.Forms() + "Samoa";
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(S->CurrentCountry, "Samoa");
    EXPECT_EQ(SavedCountry(), "Samoa");
    EXPECT_EQ(S->CountryList, (QStringList{"New Zealand", "Fiji", "Samoa"}));
    EXPECT_EQ(Form->CountryComboBox->currentText(), "Samoa");
    // The template's keys, without its values.
    EXPECT_EQ(P.Read(CustomPath()),
              QByteArray("[New Zealand]\r\nA=nz_a\r\nB=nz_b\r\n\r\n[Fiji]\r\nF=f\r\n\r\n"
                         "[Samoa]\r\nA=\r\nB=\r\n\r\n"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(Fake.Boxes.size(), 2u);
    EXPECT_EQ(Fake.Boxes[1].Kind, BoxKind::Confirmation);
    EXPECT_EQ(Fake.Boxes[1].Text, FolderQuestion.arg(folder));
    EXPECT_EQ(Fake.Boxes[1].Default, BtnYes);
    EXPECT_EQ(Fake.ShellOpened, QStringList{folder});
    EXPECT_EQ(P.Read(folder + "/Example Form.png"), Png);
    EXPECT_TRUE(Fake.Beeps.empty());
    // The catalogue keeps the previous country's records until it is reloaded.
    EXPECT_EQ(Records(), (std::vector<std::pair<QString, QString>>{{"F", "f"}}));
    // The order is: the missing country is noticed, the template keys are read (2 of them), the
    // choice is saved, and the example is copied.
    EXPECT_EQ(Log(), (QStringList{
                         "DEBUG3: Country \"Samoa\" not found in AliasInifile, generating default "
                         "Inifile entries",
                         "DEBUG3: LoadAliasInifile: New Zealand entries found: 2",
                         "DEBUG3: SaveKestrovaInifile: Country=Samoa",
                         "DEBUG3: Copying Example file to " + P.Forms() + "Samoa/Example Form.png",
                     }));
}

TEST_F(CountryDialog, NoToOpeningLeavesTheFolderUnopened) {
    Seed();
    Open();
    // Yes to creating the country, No to opening the folder: the folder still exists and the
    // dialog still accepts.
    Fake.Answers = {BtnYes, BtnNo};
    AddNew("Tonga");
    EXPECT_TRUE(QFileInfo(P.Forms() + "Tonga").isDir());
    EXPECT_TRUE(Fake.ShellOpened.isEmpty());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(CountryDialog, WithoutTemplateSectionNoSectionIsMade) {
    // No New Zealand section and no example file. Zero template keys means no Samoa section is
    // written, and the missing example is only logged.
    Seed("; no template\r\n[Fiji]\r\nF=f\r\n", false);
    Open();
    Fake.Answers = {BtnYes, BtnNo};
    AddNew("Tonga");
    EXPECT_TRUE(Log().contains("DEBUG3: LoadAliasInifile: New Zealand entries found: 0"));
    EXPECT_EQ(P.Read(CustomPath()), QByteArray("[Fiji]\r\nF=f\r\n\r\n"));
    EXPECT_TRUE(
        Log().contains("ERROR: File not found: " + P.Forms() + "New Zealand/Example Form.png"));
    EXPECT_EQ(Form->result(), QDialog::Accepted); // a missing example is no reason to stay
}

TEST_F(CountryDialog, ExistingFolderWithExampleKeepsTheDialogOpen) {
    Seed();
    // An example already in the target folder is not overwritten. The copy error keeps the dialog
    // open and skips the folder question, but the choice is still saved.
    P.Write(P.Forms() + "Samoa/Example Form.png", "mine");
    Open();
    Fake.Answers = {BtnYes};
    AddNew("Samoa");
    EXPECT_EQ(Fake.Boxes.size(), 1u); // no folder message
    EXPECT_EQ(P.Read(P.Forms() + "Samoa/Example Form.png"), QByteArray("mine"));
    EXPECT_EQ(Log().back(), "DEBUG3: ERROR Copying Example file");
    EXPECT_TRUE(Form->isVisible());
    // The country is chosen and saved all the same.
    EXPECT_EQ(S->CurrentCountry, "Samoa");
    EXPECT_EQ(SavedCountry(), "Samoa");
}

TEST_F(CountryDialog, FolderThatCannotBeMadeIsReportedAndTheActionGoesOn) {
    Seed("[New Zealand]\r\nA=a\r\n", false);
    // A plain file named Samoa stands where the folder would go. The failure gets one log line, a
    // stop beep and an error box, yet the section and the choice are saved and the dialog accepts,
    // unlike the copy failure above.
    P.Write(P.Forms() + "Samoa", "a file in the way");
    Open();
    Fake.Answers = {BtnYes};
    AddNew("Samoa");
    const QStringList errors =
        Starting(Log(), "ERROR: CountryForm: ForceDirectory: " + P.Forms() + "Samoa: ");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Fake.Beeps, std::vector<BeepSound>{BeepStop});
    ASSERT_EQ(Fake.Boxes.size(), 2u);
    EXPECT_EQ(Fake.Boxes[1].Kind, BoxKind::Error);
    EXPECT_EQ(Fake.Boxes[1].Text, "Failed to generate the new Folder!");
    EXPECT_EQ(SavedCountry(), "Samoa");
    EXPECT_TRUE(TIniDocument(CustomPath()).SectionExists("Samoa"));
    EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(CountryDialog, FailedWritesGoToTheGeneralErrorBoxAndTheDialogStaysOpen) {
    Seed();
    // "plain" is a file, so no path beneath it can be written; the main catalogue document is
    // pointed at such a path.
    P.Write(P.Forms() + "plain", "x");
    const QString blocked = P.Forms() + "plain/KestrovaFormAliases.ini";
    S->KestrovaAliasIni = std::make_unique<TIniDocument>(blocked);
    Open();
    Form->CountryComboBox->setEditText("Atlantis");
    Form->OKBtn->click();
    // The failed save shows one error box with only an OK button, naming the path, and the dialog
    // stays open.
    ASSERT_EQ(Fake.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Boxes[0].Kind, BoxKind::Error);
    EXPECT_EQ(Fake.Boxes[0].Buttons, BtnOk);
    EXPECT_TRUE(Fake.Boxes[0].Text.contains(blocked));
    EXPECT_TRUE(Form->isVisible());

    // The user's copy cannot be written: the new-country action ends there.
    S->CustomAliasIni = std::make_unique<TIniDocument>(P.Forms() + "plain/CustomFormAliases.ini");
    Fake.Boxes.clear();
    Fake.Answers = {BtnYes};
    AddNew("Samoa");
    // The first box is the confirmation answered Yes and the second is the write error; the folder
    // is never made because the action stops at the failed write.
    ASSERT_EQ(Fake.Boxes.size(), 2u);
    EXPECT_EQ(Fake.Boxes[1].Kind, BoxKind::Error);
    EXPECT_TRUE(Fake.Boxes[1].Text.contains("plain/CustomFormAliases.ini"));
    EXPECT_FALSE(QFileInfo::exists(P.Forms() + "Samoa"));
    EXPECT_TRUE(Form->isVisible());
}

} // namespace
