// Window texts translated in place: the walk over a component, its ignore
// settings, markers, retranslation and the tracking of destroyed elements.
#include "WalkTestObjects.h"
#include "common/LocalisationTestSupport.h"

#include "common/FakePlatform.h"
#include "core/localisation/FileLocator.h"
#include "core/localisation/GnuGettextErrors.h"
#include "core/localisation/GnuGettextInstance.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace GnuGettext;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The German for "Long" is 3000 x's and then " Ende"; checking the last word shows that no part of
// a long text was dropped.
const QString LongGerman = QString(3000, QLatin1Char('x')) + QStringLiteral(" Ende");

// "Alpha" becomes "Alfa" and "Alfa" becomes "Alfa zweimal", so a text translated twice gives
// itself away. "Two\nlines" gains a third line, and "Untranslated in German" has no entry.
QString GermanWindowPo() {
    return PoHeader() +
           QStringLiteral("msgid \"Caption\"\nmsgstr \"Beschriftung\"\n\n"
                          "msgid \"Alpha\"\nmsgstr \"Alfa\"\n\n"
                          "msgid \"Alfa\"\nmsgstr \"Alfa zweimal\"\n\n"
                          "msgid \"Beta\"\nmsgstr \"Beta-de\"\n\n"
                          "msgid \"Hint\"\nmsgstr \"Hinweis\"\n\n"
                          "msgid \"Two\\nlines\"\nmsgstr \"Zwei\\nZeilen\\nund mehr\"\n\n"
                          "msgid \"Long\"\nmsgstr \"%1\"\n")
               .arg(LongGerman);
}

// Uses another plural rule and adds "Untranslated in German", which shows whether a text with no
// German entry was still remembered for retranslation.
QString FrenchWindowPo() {
    return PoHeader(QStringLiteral("UTF-8"), QStringLiteral("nplurals=2; plural=(n > 1);")) +
           QStringLiteral("msgid \"Caption\"\nmsgstr \"Légende\"\n\n"
                          "msgid \"Alpha\"\nmsgstr \"Alpha-fr\"\n\n"
                          "msgid \"Untranslated in German\"\nmsgstr \"Traduit\"\n");
}

// A translator over a program folder of its own, with the registries of the
// runtime when it is not running.
class WalkTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ScopedFakePlatform Platform;
    LogCapture Log;
    std::unique_ptr<TFileLocator> Locator;
    std::unique_ptr<TGnuGettextInstance> T;
    // True when SetUp made the two registries because none existed; only then does TearDown delete
    // them.
    bool OwnRegistries = false;

    void SetUp() override {
        if (!RetranslatorRegistry) {
            OwnRegistries = true;
            RetranslatorRegistry = new std::vector<TTP_Retranslator*>;
            HookedObjectRegistry = new THookedObjects;
        }
        // Both catalogues are in place before the locator analyzes the folder of "designer" under
        // Root, and each test starts in German.
        Put(QStringLiteral("de"), CompileCatalogue(GermanWindowPo()));
        Put(QStringLiteral("fr"), CompileCatalogue(FrenchWindowPo()));
        Locator = std::make_unique<TFileLocator>(Root() + QStringLiteral("designer"));
        Locator->Analyze();
        T = std::make_unique<TGnuGettextInstance>(*Locator);
        T->UseLanguage(QStringLiteral("de"));
    }
    void TearDown() override {
        // The instance is destroyed while the registries still exist; they are deleted after it.
        T.reset();
        if (OwnRegistries) {
            delete HookedObjectRegistry;
            HookedObjectRegistry = nullptr;
            delete RetranslatorRegistry;
            RetranslatorRegistry = nullptr;
        }
    }
    // Ends with a slash, so relative parts are appended directly.
    QString Root() const { return QDir(Dir.path()).absolutePath() + QLatin1Char('/'); }
    void Put(const QString& code, const QByteArray& mo) {
        // A failed ASSERT in a void helper returns from the helper only; here it keeps an empty
        // catalogue from being written.
        ASSERT_FALSE(mo.isEmpty());
        WriteFile(Root() + QStringLiteral("locale/") + code +
                      QStringLiteral("/LC_MESSAGES/default.mo"),
                  mo);
    }
    QStringList Errors() const { return Log.Lines.filter(QRegularExpression("^ERROR: ")); }
};

// A small window with one element of each kind the walk knows.
struct SampleWindow {
    // Each element below is created with a parent inside Root, so Qt deletes them along with Root;
    // the pointers own nothing.
    QWidget Root;
    QPushButton* Button1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QComboBox* Combo1;
    QListWidget* List1;
    QTextBrowser* Browser1;
    QTreeWidget* Tree1;
    QAction* Action1;
    QToolButton* ToolButton1;
    QLabel* Inner1;

    SampleWindow() {
        Root.setWindowTitle(QStringLiteral("Caption"));
        Button1 = new QPushButton(QStringLiteral("Alpha"), &Root);
        Button1->setObjectName(QStringLiteral("Button1"));
        Button1->setToolTip(QStringLiteral("Hint"));
        // Parented to the button, not to Root, to check that the walk goes down through owned
        // components.
        Inner1 = new QLabel(QStringLiteral("Beta"), Button1);
        Label1 = new QLabel(QStringLiteral("Two\nlines"), &Root);
        Label2 = new QLabel(QStringLiteral("Untranslated in German"), &Root);
        Edit1 = new QLineEdit(QStringLiteral("Alpha"), &Root);
        Edit1->setPlaceholderText(QStringLiteral("Hint"));
        Combo1 = new QComboBox(&Root);
        // Item data 7 and 8 and the current index 1 must survive the translation.
        Combo1->addItem(QStringLiteral("Alpha"), 7);
        Combo1->addItem(QStringLiteral("Beta"), 8);
        Combo1->setCurrentIndex(1);
        List1 = new QListWidget(&Root);
        // The empty middle item checks that an empty text stays empty; each item gets a check
        // state and user data "<text>-data" to compare afterwards.
        for (const char* t : {"Alpha", "", "Beta"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(t), List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            item->setData(Qt::UserRole, QString::fromLatin1(t) + QStringLiteral("-data"));
        }
        Browser1 = new QTextBrowser(&Root);
        // Rich text holding a catalogue word, which the tests expect to be left alone.
        Browser1->setHtml(QStringLiteral("<p>Alpha</p>"));
        Tree1 = new QTreeWidget(&Root);
        new QTreeWidgetItem(Tree1, QStringList{QStringLiteral("Alpha")});
        Action1 = new QAction(QStringLiteral("Alpha"), &Root);
        Action1->setToolTip(QStringLiteral("Hint"));
        ToolButton1 = new QToolButton(&Root);
        // The button shows its action's texts; the walk leaves the button itself alone.
        ToolButton1->setDefaultAction(Action1);
    }

    // Every text a person could see, in a fixed order.
    QStringList Texts() const {
        // The fixed order lets a whole snapshot taken before translation be compared after a
        // switch back.
        QStringList t{
            Root.windowTitle(),     Button1->text(),          Button1->toolTip(),
            Inner1->text(),         Label1->text(),           Label2->text(),
            Edit1->text(),          Edit1->placeholderText(), Combo1->itemText(0),
            Combo1->itemText(1),    List1->item(0)->text(),   List1->item(1)->text(),
            List1->item(2)->text(), Browser1->toPlainText(),  Tree1->topLevelItem(0)->text(0),
            Action1->text(),        Action1->toolTip(),       ToolButton1->text()};
        return t;
    }
};

} // namespace

TEST_F(WalkTest, TranslatesEveryKindOfTextAndRestoresTheOriginalsAfterASwitchBack) {
    SampleWindow w;
    // Taken before any walk, and compared with the texts after the switch back to English.
    const QStringList english = w.Texts();
    T->TranslateComponent(&w.Root, QString());

    EXPECT_EQ(w.Root.windowTitle(), QStringLiteral("Beschriftung"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(w.Button1->toolTip(), QStringLiteral("Hinweis"));
    EXPECT_EQ(w.Inner1->text(), QStringLiteral("Beta-de")); // owned by an owned component
    // Window texts keep LF line breaks; nothing is cut off.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Zwei\nZeilen\nund mehr"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Untranslated in German"));
    // What the user typed stays; the hint beside it is translated.
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(w.Edit1->placeholderText(), QStringLiteral("Hinweis"));
    // Item texts change; item data, check states and the current item stay.
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("Alfa"));
    EXPECT_EQ(w.Combo1->itemText(1), QStringLiteral("Beta-de"));
    EXPECT_EQ(w.Combo1->itemData(0).toInt(), 7);
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    EXPECT_EQ(w.List1->item(0)->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(w.List1->item(1)->text(), QString());
    EXPECT_EQ(w.List1->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(w.List1->item(2)->data(Qt::UserRole).toString(), QStringLiteral("Beta-data"));
    // Document content and tree nodes are not window texts.
    EXPECT_EQ(w.Browser1->toPlainText(), QStringLiteral("Alpha"));
    EXPECT_EQ(w.Tree1->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
    // The action is translated where it is owned; the button shows it.
    EXPECT_EQ(w.Action1->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(w.Action1->toolTip(), QStringLiteral("Hinweis"));
    EXPECT_EQ(w.ToolButton1->text(), QStringLiteral("Alfa"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();

    // The walk leaves a marker on the root that records the language of its last walk.
    TGnuGettextComponentMarker* marker = FindMarker(&w.Root);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->LastLanguage, QStringLiteral("de"));

    // Into French: "Untranslated in German" had no German text but was remembered.
    T->UseLanguage(QStringLiteral("fr"));
    // Retranslation, not a second TranslateComponent, is how the language changes; the refusal
    // test shows what happens otherwise.
    T->RetranslateComponent(&w.Root, QString());
    EXPECT_EQ(w.Root.windowTitle(), QStringLiteral("Légende"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Alpha-fr"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Traduit"));
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("Alpha-fr"));
    EXPECT_EQ(marker->LastLanguage, QStringLiteral("fr"));

    // Back to a language without a catalogue: every original text returns.
    T->UseLanguage(QStringLiteral("en"));
    T->RetranslateComponent(&w.Root, QString());
    EXPECT_EQ(w.Texts(), english);
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    EXPECT_EQ(w.List1->item(0)->checkState(), Qt::Checked);
}

TEST_F(WalkTest, EnglishRunWritesNothingAndASecondTranslationInAnotherLanguageIsRefused) {
    // With English and no en catalogue, the walk writes no property, but it still attaches its
    // marker.
    T->UseLanguage(QStringLiteral("en"));
    TTextHolder root;
    root.setObjectName(QStringLiteral("Root"));
    root.SetCaption(QStringLiteral("Caption"));
    auto* child = new TTextHolder(&root);
    child->SetCaption(QStringLiteral("Alpha"));
    // The SetCaption calls above were recorded too; clearing them leaves only the walk's writes to
    // count.
    root.Writes.clear();
    child->Writes.clear();
    T->TranslateComponent(&root, QString());
    EXPECT_TRUE(root.Writes.isEmpty());
    EXPECT_TRUE(child->Writes.isEmpty());
    ASSERT_NE(FindMarker(&root), nullptr);

    // The same component again in another language: the "Error" box, nothing translated.
    T->UseLanguage(QStringLiteral("de"));
    // The marker already holds en, so this call shows the "Error" box through the fake platform
    // and changes no text, though the marker reads de afterwards.
    T->TranslateComponent(&root, QString());
    ASSERT_EQ(Platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(Platform.Fake.Boxes[0].Caption, QStringLiteral("Error"));
    EXPECT_THAT(Platform.Fake.Boxes[0].Text.toStdString(),
                HasSubstr("replace a call to TranslateComponent with a call to "
                          "RetranslateComponent()"));
    EXPECT_EQ(root.Caption(), QStringLiteral("Caption"));
    EXPECT_EQ(FindMarker(&root)->LastLanguage, QStringLiteral("de"));
    // Same language once more: nothing happens at all.
    T->TranslateComponent(&root, QString());
    EXPECT_EQ(Platform.Fake.Boxes.size(), 1u);
    EXPECT_TRUE(root.Writes.isEmpty());
}

// Each setting is applied to a fresh window before one walk, and the row of expected texts at the
// same index belongs to it.
TEST_F(WalkTest, IgnoreSettingsApplyToTheNextWalkOnly) {
    const std::vector<std::pair<const char*, std::function<void(TGnuGettextInstance&, QObject*)>>>
        settings{
            {"component Button1",
             [](TGnuGettextInstance& t, QObject* root) {
                 // Ignored by component name, the button and the label it owns are skipped; the
                 // title is still translated.
                 t.TP_Ignore(root, QStringLiteral("Button1"));
             }},
            {"root property .windowTitle",
             [](TGnuGettextInstance& t, QObject* root) {
                 // A leading dot names a property of the root itself.
                 t.TP_Ignore(root, QStringLiteral(".windowTitle"));
             }},
            {"class QPushButton",
             [](TGnuGettextInstance& t, QObject*) {
                 t.TP_IgnoreClass(&QPushButton::staticMetaObject);
             }},
            {"class property QAbstractButton.toolTip",
             [](TGnuGettextInstance& t, QObject*) {
                 // Given in upper case on an ancestor class: the push button keeps its hint, but
                 // its text and its owned label are translated.
                 t.TP_IgnoreClassProperty(&QAbstractButton::staticMetaObject,
                                          QStringLiteral("TOOLTIP"));
             }},
        };
    // Title, button text, button hint, the label the button owns.
    const std::vector<QStringList> expected{
        {"Beschriftung", "Alpha", "Hint", "Beta"},
        {"Caption", "Alfa", "Hinweis", "Beta-de"},
        {"Beschriftung", "Alpha", "Hint", "Beta"},
        {"Beschriftung", "Alfa", "Hint", "Beta-de"},
    };
    for (size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE(settings[i].first);
        SampleWindow w;
        settings[i].second(*T, &w.Root);
        T->TranslateComponent(&w.Root, QString());
        EXPECT_EQ((QStringList{w.Root.windowTitle(), w.Button1->text(), w.Button1->toolTip(),
                               w.Inner1->text()}),
                  expected[i]);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("Zwei\nZeilen\nund mehr"));
        // Both per-walk lists are empty once the walk has run.
        EXPECT_TRUE(T->TP_IgnoreListKeys().isEmpty());
        EXPECT_TRUE(T->TP_ClassHandlingList().empty());
        // The settings are gone: the next window is translated whole.
        SampleWindow next;
        T->TranslateComponent(&next.Root, QString());
        EXPECT_EQ((QStringList{next.Root.windowTitle(), next.Button1->text(),
                               next.Button1->toolTip(), next.Inner1->text()}),
                  (QStringList{"Beschriftung", "Alfa", "Hinweis", "Beta-de"}));
    }
    // The log names the root's class and the property in upper case, whatever case the call used.
    EXPECT_THAT(Log.Lines, ::testing::Contains(QStringLiteral(
                               "DEBUG4: On object with class name QWidget, ignore is set on "
                               ".WINDOWTITLE")));
}

TEST_F(WalkTest, AnObjectReachedTwiceIsTranslatedOnce) {
    TTextHolder root;
    auto* shared = new TTextHolder(&root);
    shared->SetCaption(QStringLiteral("Alpha"));
    // Reached through two properties and as an owned component: "Alpha" becomes
    // "Alfa"; a second pass would make it "Alfa zweimal".
    root.SetFirst(shared);
    root.SetSecond(shared);
    // Clears the setup write, so the one expected write is the walk's own.
    shared->Writes.clear();
    T->TranslateComponent(&root, QString());
    EXPECT_EQ(shared->Caption(), QStringLiteral("Alfa"));
    // Exactly one write, though three paths lead to the object.
    EXPECT_THAT(shared->Writes, ElementsAre(QStringLiteral("Alfa")));
}

TEST_F(WalkTest, DestroyedElementLeavesEveryRetranslator) {
    SampleWindow w;
    T->TranslateComponent(&w.Root, QString());
    // The retranslator belongs to the root's marker and lists translated objects by pointer.
    TTP_Retranslator* r = FindMarker(&w.Root)->Retranslator.get();
    auto refersTo = [r](const QObject* o) {
        return std::any_of(r->list.begin(), r->list.end(),
                           [o](const TTP_RetranslatorItem& i) { return i.obj == o; });
    };
    ASSERT_TRUE(refersTo(w.Label1));
    ASSERT_TRUE(HookedObjectRegistry->Contains(w.Label1));
    // Kept only as an address to compare after the delete; it is never dereferenced.
    const QObject* gone = w.Label1;
    // Deleting the label must take it out of both the retranslator list and the hooked-object
    // registry.
    delete w.Label1;
    EXPECT_FALSE(refersTo(gone));
    EXPECT_FALSE(HookedObjectRegistry->Contains(gone));
    // Retranslating the rest still works (and touches no freed memory).
    T->UseLanguage(QStringLiteral("fr"));
    T->RetranslateComponent(&w.Root, QString());
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Alpha-fr"));
    // The window's own end takes its marker and retranslator along.
    const qsizetype before = qsizetype(RetranslatorRegistry->size());
    {
        SampleWindow other;
        T->TranslateComponent(&other.Root, QString());
        EXPECT_EQ(qsizetype(RetranslatorRegistry->size()), before + 1);
    }
    EXPECT_EQ(qsizetype(RetranslatorRegistry->size()), before);
}

TEST_F(WalkTest, PropertyThatCannotBeWrittenEndsTheWalkWithOneLoggedError) {
    TTextHolder root;
    root.SetCaption(QStringLiteral("Caption"));
    // Placed between the root and laterHolder, so the walk translates the root, fails here and
    // never reaches laterHolder.
    auto* refusing = new TRefusingHolder(&root);
    refusing->setObjectName(QStringLiteral("Refusing1"));
    auto* laterHolder = new TTextHolder(&root);
    laterHolder->SetCaption(QStringLiteral("Alpha"));
    T->TranslateComponent(&root, QString());
    EXPECT_THAT(Errors(),
                ElementsAre(QStringLiteral(
                    "ERROR: GnuGettextInstance.TranslateComponent.TranslateProperties: Property "
                    "cannot be translated.\r\nAdd TP_GlobalIgnoreClassProperty(TRefusingHolder,"
                    "'Caption') to your source code or use\r\nTP_Ignore (self,'.Caption') to "
                    "prevent this message.\r\nReason: refused")));
    EXPECT_EQ(root.Caption(), QStringLiteral("Beschriftung"));  // before the failure
    EXPECT_EQ(laterHolder->Caption(), QStringLiteral("Alpha")); // after it: left as it was
    // The marker stays even though the walk ended early.
    EXPECT_NE(FindMarker(&root), nullptr);

    // Ignored for the run, the same window translates completely.
    T->TP_GlobalIgnoreClassProperty(&TRefusingHolder::staticMetaObject, QStringLiteral("caption"));
    TTextHolder again;
    new TRefusingHolder(&again);
    auto* afterIt = new TTextHolder(&again);
    afterIt->SetCaption(QStringLiteral("Alpha"));
    // Cleared so the errors checked are this walk's alone.
    Log.Lines.clear();
    T->TranslateComponent(&again, QString());
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(afterIt->Caption(), QStringLiteral("Alfa"));
}

TEST_F(WalkTest, SettingsMisuseRaisesTheProgrammingErrorsAndKeepsDerivedClassesFirst) {
    // Returns the programming error's message, or a marker text when nothing was raised, so a
    // missing exception fails the comparison rather than the run; other exception types pass
    // through.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EGGProgrammingError& e) {
            return ExceptionMessage(e);
        }
        return QStringLiteral("(nothing raised)");
    };
    const QMetaObject* label = &QLabel::staticMetaObject;
    const QMetaObject* frame = &QFrame::staticMetaObject;
    // The Try form answers false for a duplicate, while the plain form raises instead.
    EXPECT_TRUE(T->TP_TryGlobalIgnoreClass(frame));
    EXPECT_FALSE(T->TP_TryGlobalIgnoreClass(frame));
    EXPECT_EQ(message([&] { T->TP_GlobalIgnoreClass(frame); }),
              QStringLiteral("You cannot add a class to the ignore list that is already on that "
                             "list: QFrame. You should keep all TP_Global functions in one place "
                             "in your source code."));
    // A descendant goes before its ancestor, whatever the order of the calls.
    T->TP_GlobalHandleClass(label, [](QObject*) {});
    const auto& global = T->TP_GlobalClassHandling();
    // Gives a class's index in the global list, or the list's size when the class is missing.
    const auto pos = [&](const QMetaObject* c) {
        return std::find_if(global.begin(), global.end(),
                            [c](const TClassMode& m) { return m.HClass == c; }) -
               global.begin();
    };
    EXPECT_LT(pos(label), pos(frame));
    // QWidget and QObject must already be in the list; two missing classes would share the end
    // index and fail the last check.
    EXPECT_LT(pos(frame), pos(&QWidget::staticMetaObject));
    EXPECT_LT(pos(&QWidget::staticMetaObject), pos(&QObject::staticMetaObject));
    // QLabel now has a handler, so a property ignore on it is refused; QFrame is already ignored,
    // so it cannot get a handler.
    EXPECT_EQ(
        message([&] { T->TP_GlobalIgnoreClassProperty(label, QStringLiteral("text")); }),
        QStringLiteral("You cannot ignore a class property for a class that has a handler set."));
    EXPECT_EQ(message([&] { T->TP_GlobalHandleClass(frame, [](QObject*) {}); }),
              QStringLiteral("You cannot set a handler for a class that has already been assigned "
                             "otherwise."));
    // Turning a whole-class entry into a property entry.
    T->TP_GlobalIgnoreClassProperty(frame, QStringLiteral("toolTip"));
    // The property name is stored upper-cased.
    EXPECT_EQ(global[size_t(pos(frame))].PropertiesToIgnore, QStringList{"TOOLTIP"});

    // The per-walk list keeps its own duplicate check, and its message lacks the advice about
    // TP_Global calls.
    T->TP_IgnoreClass(label);
    EXPECT_EQ(
        message([&] { T->TP_IgnoreClass(label); }),
        QStringLiteral("You cannot add a class to the ignore list that is already on that list: "
                       "QLabel."));
    T->TP_IgnoreClassProperty(frame, QStringLiteral("text"));
    // "text" and "Text" differ only in case, and the list counts them as one.
    EXPECT_EQ(message([&] { T->TP_IgnoreClassProperty(frame, QStringLiteral("Text")); }),
              QStringLiteral("String list does not allow duplicates"));
    // QLabel stays at the front, ahead of the QFrame property entry.
    EXPECT_EQ(T->TP_ClassHandlingList().front().HClass, label);

    // TP_Remember needs a walk in progress; outside one it raises.
    EXPECT_EQ(message([&] { T->TP_Remember(nullptr, QStringLiteral("x"), QStringLiteral("y")); }),
              QStringLiteral("You can only call TP_Remember when doing the initial translation "
                             "(TP_Retranslator is not set)."));
    QWidget never;
    // A widget that carries no marker cannot be retranslated.
    EXPECT_EQ(message([&] { T->RetranslateComponent(&never, QString()); }),
              QStringLiteral("Retranslate was called on an object that has not been translated "
                             "before. Please use TranslateComponent() before "
                             "RetranslateComponent()."));
}

TEST_F(WalkTest, HandlerTakesItsClassAndTP_RememberMakesItsTextsRetranslatable) {
    QStringList handled;
    // The handler takes the place of the walk for TRefusingHolder, so its refusing Caption is
    // never written and no error is logged; TP_Remember inside it records Note with the text
    // Alpha.
    T->TP_GlobalHandleClass(&TRefusingHolder::staticMetaObject, [&](QObject* o) {
        handled << o->objectName();
        T->TP_Remember(o, QStringLiteral("Note"), QStringLiteral("Alpha"));
    });
    TTextHolder root;
    auto* special = new TRefusingHolder(&root);
    special->setObjectName(QStringLiteral("Special1"));
    T->TranslateComponent(&root, QString());
    EXPECT_EQ(handled, QStringList{"Special1"});
    EXPECT_TRUE(Errors().isEmpty());
    const auto& items = FindMarker(&root)->Retranslator->list;
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [special](const TTP_RetranslatorItem& i) {
        return i.obj == special && i.Propname == QLatin1String("Note");
    }));
    T->UseLanguage(QStringLiteral("fr"));
    // Retranslating into French looks up the remembered Alpha and writes Alpha-fr into Note.
    T->RetranslateComponent(&root, QString());
    EXPECT_EQ(special->Note(), QStringLiteral("Alpha-fr"));
}

TEST_F(WalkTest, LongTextsLineBreaksAndEmptyValuesAreHandledWhole) {
    TTextHolder root;
    root.SetCaption(QStringLiteral("Long"));
    auto* empty = new TTextHolder(&root);
    // A writable property that holds an empty string, which the walk must skip.
    empty->SetCaption(QString());
    // Cleared so the setup write does not count.
    empty->Writes.clear();
    T->TranslateComponent(&root, QString());
    // All 3005 characters come back.
    EXPECT_EQ(root.Caption(), LongGerman);
    // A writable empty text is neither remembered nor written.
    EXPECT_TRUE(empty->Writes.isEmpty());
    const auto& items = FindMarker(&root)->Retranslator->list;
    EXPECT_TRUE(std::none_of(items.begin(), items.end(),
                             [empty](const TTP_RetranslatorItem& i) { return i.obj == empty; }));
}

// A catalogue that translates a text into the empty string, built by hand
// (msgfmt leaves such entries out).
TEST_F(WalkTest, EmptyTranslationIsNoTranslation) {
    // The empty id carries the header; Alpha maps to an empty string and Caption to Titel.
    Put(QStringLiteral("xx"), BuildMo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                       {"Alpha", ""},
                                       {"Caption", "Titel"}}));
    T->UseLanguage(QStringLiteral("xx"));
    // An empty translation gives back the source text.
    EXPECT_EQ(T->gettext(QStringLiteral("Alpha")), QStringLiteral("Alpha"));
    TTextHolder root;
    root.SetCaption(QStringLiteral("Caption"));
    auto* child = new TTextHolder(&root);
    child->SetCaption(QStringLiteral("Alpha"));
    child->Writes.clear();
    T->TranslateComponent(&root, QString());
    EXPECT_EQ(root.Caption(), QStringLiteral("Titel"));
    EXPECT_EQ(child->Caption(), QStringLiteral("Alpha"));
    // The child's caption is not even written with its unchanged text.
    EXPECT_TRUE(child->Writes.isEmpty());
}

TEST_F(WalkTest, LabelsPlacedByHandShowTheirWholeTranslation) {
    QWidget dialog;
    // No layout places these labels, and the fixed size leaves the second label no room to grow
    // wider.
    dialog.setFixedSize(297, 159);
    auto* fits = new QLabel(QStringLiteral("Caption"), &dialog);
    fits->move(17, 8);
    // Sized to fit Caption; after translation it must be at least as wide as Beschriftung needs,
    // without wrapping.
    fits->adjustSize();
    // As wide as its window: it cannot grow, so it wraps.
    auto* strip = new QLabel(QStringLiteral("Long"), &dialog);
    strip->setGeometry(0, 120, 297, 33);
    T->TranslateComponent(&dialog, QString());
    EXPECT_EQ(fits->text(), QStringLiteral("Beschriftung"));
    EXPECT_GE(fits->width(), fits->sizeHint().width());
    EXPECT_FALSE(fits->wordWrap());
    EXPECT_EQ(strip->text(), LongGerman);
    // The long text wraps, and the width stays 297 instead of growing past the window.
    EXPECT_TRUE(strip->wordWrap());
    EXPECT_EQ(strip->width(), 297);
}
