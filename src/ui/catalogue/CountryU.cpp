/*
 * Country dialog: picks the session's CurrentCountry or makes a new country. Each show refits the
 * button widths to the current translation, centres the dialog on the primary screen and refills
 * the combo box from CountryList, without case-insensitive duplicates. OK stores the picked or
 * typed name and saves it. New adds the name to the session, creates its folder if it is missing,
 * saves, and copies the example form. ShowCountryDialog runs the one instance modally if it
 * exists.
 */
#include "ui/catalogue/CountryU.h"

#include "core/catalogue/Session.h"
#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"
#include "core/support/GeneralError.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TCountryForm* CountryForm = nullptr;

void ShowCountryDialog() {
    // Does nothing while CountryForm is still null.
    if (CountryForm)
        CountryForm->exec();
}

TCountryForm::TCountryForm(Session& session, QWidget* parent) : QDialog(parent), FSession(session) {
    setObjectName(QStringLiteral("CountryForm"));
    setWindowTitle(QStringLiteral(N_("Country")));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    Label1 = new QLabel(QStringLiteral(N_("Please select your Counry")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(17, 8);

    CountryComboBox = new QComboBox(this);
    CountryComboBox->setObjectName(QStringLiteral("CountryComboBox"));
    CountryComboBox->setEditable(true);
    // The combo box is editable but inserts nothing, so a typed name is not added to the list;
    // OKBtnClick reads the current text, so a typed name is still used.
    CountryComboBox->setInsertPolicy(QComboBox::NoInsert);
    CountryComboBox->setGeometry(17, 32, 179, 21);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    NewBtn = new QPushButton(QStringLiteral(N_("Add New Country")), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    NewBtn->setAutoDefault(false);

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                            QStringLiteral(N_("OK")), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button, so Enter presses it; the other buttons have auto-default off so
    // they never take that role.
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral(N_("Cancel")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    setTabOrder(CountryComboBox, NewBtn);
    setTabOrder(NewBtn, Edit1);
    setTabOrder(Edit1, CancelBtn);
    setTabOrder(CancelBtn, OKBtn);

    connect(OKBtn, &QPushButton::clicked, this, &TCountryForm::OKBtnClick);
    connect(NewBtn, &QPushButton::clicked, this, &TCountryForm::NewBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Fitting here as well gives the dialog its geometry before the first show.
    FitTexts();
}

// The designed geometry (297 by 159, buttons right-aligned at 285) holds the
// English and German texts. A translation that needs more room widens its
// button; the buttons stay right-aligned in their rows, the new-name box takes
// what is left of its row, and the dialog grows to hold both rows and the
// label. Fitted anew on every show, so that a switch back to shorter texts
// gives the designed geometry again.
void TCountryForm::FitTexts() {
    // The designed width, or more by what the icon and text lack inside it.
    // Not the size hint: the style's minimum button width is wider than the
    // designed 75 pixels, whatever the text.
    const auto needed = [](const QPushButton* button, int designed, int height) {
        // The style is asked how much content room a button of the designed size leaves, once its
        // frame and margins are taken off.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(0, 0, designed, height);
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int label = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        if (!button->icon().isNull())
            label += button->iconSize().width() + 4; // the style's gap after the icon
        // For example, with a designed width of 75, room of 63 and a label of 70, the button gets
        // 75 + 7 = 82; a label that fits keeps 75.
        return designed + std::max(0, label - room.width());
    };
    const int newWidth = needed(NewBtn, 100, 21);
    const int okWidth = needed(OKBtn, 75, 25);
    const int cancelWidth = needed(CancelBtn, 75, 25);
    Label1->adjustSize();
    // At designed widths every term gives 285: 185 + 100, and 129 + 75 + 6 + 75. The largest term
    // wins, so one long text moves all right-aligned controls together.
    const int right = std::max(
        {285, 185 + newWidth, 129 + okWidth + 6 + cancelWidth, Label1->geometry().right() + 1});
    NewBtn->setGeometry(right - newWidth, 75, newWidth, 21);
    // The new-name box runs from x 17 to 10 pixels left of the button: at right 285 that is 185 −
    // 10 − 17 = 158 pixels wide.
    Edit1->setGeometry(17, 75, NewBtn->x() - 10 - 17, 21);
    CancelBtn->setGeometry(right - cancelWidth, 120, cancelWidth, 25);
    OKBtn->setGeometry(CancelBtn->x() - 6 - okWidth, 120, okWidth, 25);
    // 12 pixels of margin after the right edge give the designed width of 297; the height stays
    // fixed at 159.
    setFixedSize(right + 12, 159);
}

void TCountryForm::showEvent(QShowEvent* event) {
    FitTexts();
    // Centring uses the frame geometry after FitTexts, so it sees the final size including the
    // window frame.
    const QSize screen = CurrentPlatform().PrimaryScreenSize();
    move((screen.width() - frameGeometry().width()) / 2,
         (screen.height() - frameGeometry().height()) / 2);
    FormShow();
    QDialog::showEvent(event);
}

void TCountryForm::FormShow() {
    CountryComboBox->clear();
    CountryComboBox->clearEditText();
    // MatchFixedString compares without case, so of "France" and "FRANCE" only the first is
    // listed.
    for (const QString& name : FSession.CountryList)
        if (CountryComboBox->findText(name, Qt::MatchFixedString) < 0)
            CountryComboBox->addItem(name);
    const int current = CountryComboBox->findText(FSession.CurrentCountry, Qt::MatchFixedString);
    CountryComboBox->setCurrentIndex(current);
    // A current country missing from the list leaves no row chosen and an empty text, so OK then
    // only beeps.
    if (current < 0)
        CountryComboBox->clearEditText();
    Edit1->clear();
}

void TCountryForm::RefuseName(const QString& name) {
    DebugLog(QStringLiteral("Country name invalid: ") + name, 0);
    CurrentPlatform().Beep(BeepStop);
    ErrorBox(QStringLiteral(N_("This name cannot be used for a country folder.")));
}

void TCountryForm::OKBtnClick() {
    // The handler is wrapped by Guarded and then called at once.
    Guarded([this] {
        const QString name = CountryComboBox->currentText();
        // An empty name only beeps; the dialog stays open.
        if (name.isEmpty()) {
            CurrentPlatform().Beep(BeepExclamation);
            return;
        }
        // Picked or typed alike: the name becomes a folder path and a section.
        if (!IsValidCountryName(name)) {
            RefuseName(name);
            return;
        }
        // The session is updated and saved before the dialog closes.
        FSession.CurrentCountry = name;
        FSession.SaveCountry();
        accept();
    })();
}

void TCountryForm::NewBtnClick() {
    Guarded([this] { MakeNewCountry(); })(); // what it lets out: the general error box
}

void TCountryForm::MakeNewCountry() {
    const QString name = Edit1->text();
    // An empty name, or one already listed (compared without case), only beeps.
    if (name.isEmpty() || CountryComboBox->findText(name, Qt::MatchFixedString) >= 0) {
        DebugLog(QStringLiteral("Country exists or empty"), 0);
        CurrentPlatform().Beep(BeepStop);
        return;
    }
    if (!IsValidCountryName(name)) {
        RefuseName(name);
        return;
    }
    if (!ConfirmBox(
            QStringLiteral(N_("This will generate a new Country, Folder, and initial database.")) +
                QStringLiteral("\r\n") + QStringLiteral(N_("Are you sure you want to continue?")),
            BtnNo))
        return;

    // The session and combo box take the name before the folder step, so a failed folder still
    // leaves the country added and, below, saved.
    FSession.CurrentCountry = name;
    CountryComboBox->addItem(name);
    CountryComboBox->setCurrentIndex(CountryComboBox->count() - 1);
    FSession.AddCountry(name);

    // The folder is made only when it is missing; a failure is logged and reported, and the steps
    // after it still run.
    if (!FSession.HasCountryFolder(name)) {
        const QString folder = FSession.FormsFolder + name;
        try {
            FSession.CreateCountryFolder(name);
            if (ConfirmBox(QStringLiteral(N_("The Country folder has been generated as  ")) +
                               folder + QStringLiteral("\r\n") +
                               QStringLiteral(N_("Do you want to open the folder?")),
                           BtnYes))
                CurrentPlatform().ShellOpen(folder);
        } catch (const std::exception& e) {
            DebugLog(QStringLiteral("CountryForm: ForceDirectory: ") + folder +
                         QStringLiteral(": ") + ExceptionMessage(e),
                     0);
            CurrentPlatform().Beep(BeepStop);
            ErrorBox(QStringLiteral(N_("Failed to generate the new Folder!")));
        }
    }

    FSession.SaveCountry();

    // A failed example copy keeps the dialog open; any other result closes it as accepted.
    if (FSession.CopyExampleForm(name) == Session::ExampleCopy::Failed)
        return;
    accept();
}
