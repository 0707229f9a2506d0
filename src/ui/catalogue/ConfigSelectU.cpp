/*
 * Lets the user attach the form image named by FAliasFilename to a catalogue key. On a
 * non-spontaneous show, FormShow checks that the aliases file exists, loads the custom aliases,
 * lists every catalogue record as a tickable "key=file" line, and proposes a custom key. Ticking a
 * line makes it the only ticked, current line and switches the dialog from New to Save.
 * SaveBtnClick saves under the ticked line's key and NewBtnClick under the typed or proposed key.
 * Both may ask ConfirmOverwrite and finish in SaveAssignment. FFilling stays set while the code
 * changes tick states itself, so the itemChanged handler ignores those changes.
 */
#include "ui/catalogue/ConfigSelectU.h"

#include "core/catalogue/Session.h"
#include "core/localisation/Translate.h"
#include "core/localisation/TranslatedLines.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"
#include "core/support/GeneralError.h"
#include "core/support/Termination.h"
#include "ui/catalogue/CountryU.h"
#include "ui/support/InfoBox2U.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

TConfigSelectForm* ConfigSelectForm = nullptr;

namespace {

// arg fills %1 with the file name and %2 with the key, in that order.
void ShowSavedNotice(const QString& fileName, const QString& keyName) {
    ShowNotice(QStringLiteral(N_("Form saved as \"%1\" under key \"%2\"")).arg(fileName, keyName),
               3000, 0, 0, clBlue);
}

} // namespace

TConfigSelectForm::TConfigSelectForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Tool), FSession(session) {
    setObjectName(QStringLiteral("ConfigSelectForm"));
    setWindowTitle(QStringLiteral(N_("Select Config")));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setUniformItemSizes(true);
    Label1 = new QLabel(QStringLiteral(N_("Key name:")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    KeyEdit = new QLineEdit(this);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    NewBtn = new QPushButton(QStringLiteral(N_("&New Config")), this);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));
    // With auto-default off on both buttons, Enter in the key box does not press whichever button
    // last had focus.
    NewBtn->setAutoDefault(false);
    SaveBtn = new QPushButton(QStringLiteral(N_("&Save")), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setAutoDefault(false);
    Label1->move(8, 328);
    KeyEdit->setGeometry(68, 325, 159, 21);
    NewBtn->setGeometry(233, 323, 99, 25);
    SaveBtn->setGeometry(338, 323, 75, 25);
    setTabOrder(SaveBtn, CheckListBox1);
    setTabOrder(CheckListBox1, KeyEdit);
    setTabOrder(KeyEdit, NewBtn);
    resize(421, 360);

    // itemChanged fires for every check-state change, including the ones FormShow and
    // CheckListBox1ClickCheck make themselves; those run with FFilling set, so the handler returns
    // at once.
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            Guarded([this](QListWidgetItem* item) { CheckListBox1ClickCheck(item); }));
    connect(SaveBtn, &QPushButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
    connect(NewBtn, &QPushButton::clicked, this, Guarded([this](bool) { NewBtnClick(); }));
}

void TConfigSelectForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    CheckListBox1->setGeometry(0, 0, width(), 311); // stays on top, follows the width
}

void TConfigSelectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows that come from show() or exec() refill the dialog, so the window system
    // re-showing it (for example after un-minimising) keeps the user's choices.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); })();
}

void TConfigSelectForm::FormShow() {
    // Without the aliases file nothing can be listed: the user is told, termination is requested,
    // and reject is queued with a zero timer instead of called here, because the dialog is still
    // inside its show event.
    if (!QFile::exists(FSession.FormsFolder + QStringLiteral("KestrovaFormAliases.ini"))) {
        CurrentPlatform().Beep(BeepStop);
        ErrorBox(_("The Kestrova Forms package is not installed on this PC.") +
                 QStringLiteral("\r\n") +
                 _("Please download and install from %1.").arg(QString::fromLatin1(DownloadPage)));
        RequestTermination();
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    NewBtn->setToolTip(
        TranslatedLines({N_("Make a Customized Configuration for this Form"),
                         N_("You will then be able to Print the Form from Kestrova,"),
                         N_("but you can NOT print it _directly_ from any of the"),
                         N_("pre-programmed existing Forms (like \"Missing Person Summary\"")}));
    SaveBtn->setEnabled(false);
    SaveBtn->setToolTip(_("Save the Form under one of the above existing Keys"));

    // The loader is handed the country dialog so that it can ask for a country while loading.
    FSession.LoadCustomAliasInifile(ShowCountryDialog);

    // FFilling is set while filling, so the itemChanged signals that setCheckState raises are
    // ignored.
    FFilling = true;
    CheckListBox1->clear();
    for (int i = 0; i < FSession.FormCatalogue.Count(); ++i) {
        const TDralForm* r = FSession.FormCatalogue.GetRecord(i);
        // Each line is "key=file", which CheckListBox1ClickCheck and SaveBtnClick split at the
        // first '='.
        auto* item = new QListWidgetItem(r->KeyName + u'=' + r->FileName, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // No current row and no selection: Save stays disabled until a line is ticked.
    CheckListBox1->setCurrentRow(-1);
    CheckListBox1->clearSelection();
    FFilling = false;

    // Proposal fills the box and NoPrefixedKey empties it. DecodingFailed has already been
    // reported by ProposeKey and leaves the box as it was.
    const CustomKeyProposal p = ProposeKey();
    if (p.Result == CustomKeyProposal::Proposal)
        KeyEdit->setText(p.Key);
    else if (p.Result == CustomKeyProposal::NoPrefixedKey)
        KeyEdit->clear();
    KeyEdit->setEnabled(true);
    NewBtn->setEnabled(true);
}

CustomKeyProposal TConfigSelectForm::ProposeKey() {
    const CustomKeyProposal p = FSession.ProposeCustomKey();
    // Only the failure is reported here; each caller decides what to do with the other results.
    if (p.Result == CustomKeyProposal::DecodingFailed) {
        CurrentPlatform().Beep(BeepStop);
        ErrorBox(_("An ERROR occured saving the Custom Form.") + QStringLiteral("\r\n") +
                 _("Please contact Kestrova Limited with a copy of the Debug file.."));
    }
    return p;
}

void TConfigSelectForm::CheckListBox1ClickCheck(QListWidgetItem* toggled) {
    if (FFilling || !toggled)
        return;
    // The toggled item is the selected one; at most one item stays checked.
    FFilling = true;
    // Making the item current also selects it in the single-selection list, which SaveBtnClick
    // requires before it saves.
    CheckListBox1->setCurrentItem(toggled);
    // These unticks run with FFilling still set, so they do not re-enter this handler.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i) != toggled)
            CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    FFilling = false;
    const QString text = toggled->text();
    // The key is the text before the first '='; "Form-A=scan01" gives "Form-A", and a line with no
    // '=' is taken whole.
    KeyEdit->setText(text.left(text.indexOf(u'=') < 0 ? text.size() : text.indexOf(u'=')));
    // Switches to save mode: the key box is locked to the picked key and New is off until FormShow
    // resets the buttons on the next show.
    SaveBtn->setEnabled(true);
    NewBtn->setEnabled(false);
    KeyEdit->setEnabled(false);
}

bool TConfigSelectForm::ConfirmOverwrite() {
    DebugLog(QStringLiteral("ConfigSelectForm.Save: Filename already exists... Overwrite?"), 0);
    CurrentPlatform().Beep(BeepQuestion);
    // Returns true only when the user confirms in the box.
    return ConfirmBox(
        TranslatedLines({N_("This Key has already a Form associated with it!"),
                         N_("Are you sure you want to overwrite it with this new Form?")}),
        BtnNo);
}

void TConfigSelectForm::SaveAssignment(const QString& key) {
    // The catalogue gets the assignment before the file write, so it holds the assignment whatever
    // the write does.
    FSession.FormCatalogue.Add(key, FAliasFilename);
    // A refused or failed write is logged; the catalogue keeps the assignment
    // and the dialog completes.
    FSession.SaveCustomAssignment(key, FAliasFilename);
    // Accepting before the notice closes the dialog first, so the notice is not shown over it.
    accept();
    ShowSavedNotice(FAliasFilename, key);
}

void TConfigSelectForm::SaveBtnClick() {
    QListWidgetItem* selected = CheckListBox1->currentItem();
    // With no current item that is also selected, Save closes the dialog as accepted without
    // saving anything.
    if (!selected || !selected->isSelected()) {
        accept();
        return;
    }
    const QString text = selected->text();
    const qsizetype eq = text.indexOf(u'=');
    const QString key = eq < 0 ? text : text.left(eq);
    // The file name is the part between the first and second '='; "K=scan01=x" gives key "K" and
    // file "scan01".
    QString rest = eq < 0 ? QString() : text.mid(eq + 1);
    const QString fileName = rest.left(rest.indexOf(u'=') < 0 ? rest.size() : rest.indexOf(u'='));
    KeyEdit->setText(key);
    // A non-empty file name means the key already has a form, so the user is asked; a refusal
    // leaves the dialog open.
    if (!fileName.isEmpty() && !ConfirmOverwrite())
        return;
    DebugLog(QStringLiteral("ConfigSelectForm.Save: Saving from selected entry: ") + key, 3);
    SaveAssignment(key);
}

void TConfigSelectForm::NewBtnClick() {
    // An image already in the catalogue cannot be added again: the dialog is rejected after the
    // error box.
    if (FSession.FormCatalogue.GetForm(FAliasFilename)) {
        DebugLog(QStringLiteral("ConfigSelectForm.NewBtnClick: File already in list"), 0);
        CurrentPlatform().Beep(BeepStop);
        ErrorBox(_("This File name already exists in the Configuration file."));
        reject();
        return;
    }
    // On an empty key box, the first press only fills in the proposed key and returns; the next
    // press saves under it. A decoding failure stops here. NoPrefixedKey falls through to the
    // "CustomForm-0" default.
    if (KeyEdit->text().isEmpty()) {
        const CustomKeyProposal p = ProposeKey();
        if (p.Result == CustomKeyProposal::Proposal) {
            KeyEdit->setText(p.Key); // a second press saves under it
            return;
        }
        if (p.Result == CustomKeyProposal::DecodingFailed)
            return;
    }
    if (KeyEdit->text().isEmpty())
        KeyEdit->setText(QStringLiteral("CustomForm-0"));
    const QString key = KeyEdit->text();
    // A key that cannot stand in the catalogue file would corrupt it or read
    // back as another key.
    if (!IsValidCatalogueKey(key)) {
        CurrentPlatform().Beep(BeepStop);
        ErrorBox(_("This key name cannot be used in the Configuration file."));
        return;
    }
    // A key that already holds a custom assignment needs confirmation; a refusal keeps the dialog
    // open.
    if (FSession.HasCustomAssignment(key) && !ConfirmOverwrite())
        return;
    SaveAssignment(key);
}
