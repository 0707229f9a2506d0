// Qt's own texts through the catalogues: the translator on the application,
// its exclusions, and a catalogue that cannot be read.
#include "common/LocalisationTestSupport.h"

#include "common/FakePlatform.h"
#include "core/localisation/GNUGetTextU.h"
#include "core/localisation/GnuGettextErrors.h"
#include "core/localisation/GnuGettextInstance.h"
#include "core/localisation/ResourceStrings.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace GnuGettext;

namespace {

// The runtime over a program folder of its own whose German catalogue
// translates two of Qt's box buttons and a context-menu entry.
class QtTextsTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ScopedFakePlatform Platform;
    LogCapture Log;

    // Program names a file "designer" inside Dir, and Catalogue builds
    // locale/<code>/LC_MESSAGES/default.mo in that same folder, which is where these tests expect
    // the runtime to look for a program at that path.
    QString Program() const {
        return QDir(Dir.path()).absolutePath() + QStringLiteral("/designer");
    }
    QString Catalogue(const QString& code) const {
        return QDir(Dir.path()).absolutePath() + QStringLiteral("/locale/") + code +
               QStringLiteral("/LC_MESSAGES/default.mo");
    }
    // The catalogue is written first, then the runtime is started over Program and switched to
    // German; TearDown stops it again, even after a test has already called StopRuntime itself.
    void Start(const QByteArray& mo) {
        WriteFile(Catalogue(QStringLiteral("de")), mo);
        StartRuntime(Program());
        UseLanguage(QStringLiteral("de"));
    }
    void TearDown() override { StopRuntime(); }

    // Three entries are texts Qt shows itself: two box buttons and one context-menu entry. The
    // fourth has \n escapes in the po text, which a catalogue reads as real line feeds, for the LF
    // check.
    static QByteArray German() {
        return CompileCatalogue(PoHeader() +
                                QStringLiteral("msgid \"&Yes\"\nmsgstr \"&Ja\"\n\n"
                                               "msgid \"&No\"\nmsgstr \"&Nein\"\n\n"
                                               "msgid \"&Copy\"\nmsgstr \"&Kopieren\"\n\n"
                                               "msgid \"Two\\nlines\"\n"
                                               "msgstr \"Zwei\\nZeilen\"\n"));
    }
    // Sorted so the comparison does not depend on the order in which the box hands back its
    // buttons.
    static QStringList ButtonTexts(QMessageBox& box) {
        QStringList t;
        for (QAbstractButton* b : box.buttons())
            t << b->text();
        t.sort();
        return t;
    }
};

} // namespace

TEST(ShouldRouteResourceStrings, DevelopmentEnvironmentsByNameInAnyCase) {
    const std::pair<const char*, bool> cases[] = {
        {"/opt/x/bds.exe", false},         {"/opt/x/BDS.EXE", false},
        {"/opt/x/Delphi32.exe", false},    {"/opt/x/bcb.exe", false},
        {"/opt/x/DralFormDesigner", true}, {"/opt/bds.exe/DralFormDesigner", true},
        {"/opt/x/bds.exe.bak", true},      {"/opt/x/bds", true},
    };
    for (const auto& [path, routed] : cases)
        EXPECT_EQ(ShouldRouteResourceStrings(QString::fromUtf8(path)), routed) << path;
}

TEST_F(QtTextsTest, QuestionBoxButtonsComeFromTheCatalogueWhileTheTranslatorIsInstalled) {
    Start(German());
    TResourceStringTranslator t;
    EXPECT_FALSE(t.isEmpty());
    EXPECT_EQ(t.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    // No translation: a null string, so Qt keeps its own text.
    EXPECT_TRUE(t.translate("QPlatformTheme", "Cancel").isNull());
    // An empty or null source is no lookup, and it also gives a null string.
    EXPECT_TRUE(t.translate("QPlatformTheme", "").isNull());
    EXPECT_TRUE(t.translate("QPlatformTheme", nullptr).isNull());
    // Qt's texts keep LF line breaks.
    EXPECT_EQ(t.translate("X", "Two\nlines"), QStringLiteral("Zwei\nZeilen"));
    EXPECT_TRUE(t.translate("X", "Not\nknown").isNull());
    {
        // The routing puts the translator on the application for this block, so a box built inside
        // it asks the catalogue; Cancel has no entry and keeps Qt's text.
        TResourceStringRouting routing(*QCoreApplication::instance());
        ASSERT_TRUE(routing.Installed());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(ButtonTexts(box), (QStringList{"&Ja", "&Nein", "Cancel"}));
        QLineEdit edit(QStringLiteral("x"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text().section(QLatin1Char('\t'), 0, 0);
        EXPECT_THAT(entries, ::testing::Contains(QStringLiteral("&Kopieren")));
    }
    // Removed with the routing: Qt's own texts again.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ButtonTexts(box), (QStringList{"&No", "&Yes"}));
}

TEST_F(QtTextsTest, TruncatedOrForeignCatalogueLeavesQtItsOwnTextsAndIsLoggedOnce) {
    const QByteArray good = German();
    // Two unreadable catalogues: the first half of a valid one, and bytes that are no catalogue at
    // all.
    for (const QByteArray& bad :
         {good.left(good.size() / 2), QByteArray("not a catalogue at all")}) {
        // Cleared on each pass, so the one logged line is counted for this catalogue alone.
        Log.Lines.clear();
        Start(bad);
        // The runtime's own callers meet the described error...
        EXPECT_THROW(GnuGettext::gettext(QStringLiteral("&Yes")), EGnuGettext);
        // ...Qt never does.
        TResourceStringRouting routing(*QCoreApplication::instance());
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(ButtonTexts(box), (QStringList{"&No", "&Yes"}));
        TResourceStringTranslator t;
        EXPECT_TRUE(t.translate("QPlatformTheme", "&Yes").isNull());
        // The box's buttons and t.translate both ask for texts, yet exactly one
        // TranslateResourceText line must be logged.
        EXPECT_THAT(Log.Lines.filter(QStringLiteral("TranslateResourceText")),
                    ::testing::ElementsAre(::testing::Truly([](const QString& l) {
                        return l.startsWith(QLatin1String("ERROR: TranslateResourceText: "));
                    })))
            << Log.Lines.join(u'\n').toStdString();
        // Stopped here so the next pass starts a new runtime over the rewritten file.
        StopRuntime();
    }
}

TEST_F(QtTextsTest, AfterShutDownTextsComeBackUnchanged) {
    Start(German());
    EXPECT_EQ(TranslateResourceText(QStringLiteral("&Yes")), QStringLiteral("&Ja"));
    StopRuntime();
    // Once the runtime is stopped, the function hands back its input and a new translator answers
    // null.
    EXPECT_EQ(TranslateResourceText(QStringLiteral("&Yes")), QStringLiteral("&Yes"));
    EXPECT_TRUE(TResourceStringTranslator().translate("QPlatformTheme", "&Yes").isNull());
}
