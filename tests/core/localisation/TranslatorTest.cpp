/*
 * Tests the gettext translator against a throwaway program folder whose compiled catalogues lie at
 * locale/<code>/LC_MESSAGES/<domain>.mo. The fixture writes catalogues with Put, then Start builds
 * a TFileLocator over the program file "designer" in that folder and a TGnuGettextInstance that
 * works through the locator. The tests switch languages and bindings, look texts up with gettext,
 * ngettext and their domain forms, and check the answers. They also check the exact log lines
 * captured by LogCapture, the message boxes recorded by the fake platform, and how many catalogues
 * the locator still holds open. Start must run before any lookup, because Translator is empty
 * until then.
 */
#include "common/LocalisationTestSupport.h"

#include "common/FakePlatform.h"
#include "core/localisation/FileLocator.h"
#include "core/localisation/GnuGettextErrors.h"
#include "core/localisation/GnuGettextInstance.h"
#include "core/localisation/MoFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace GnuGettext;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// A program folder with catalogues below locale/, a locator over it and its translator.
class TranslatorTest : public ::testing::Test {
protected:
    // Program root for the catalogues of one test; it is removed when the fixture is destroyed.
    QTemporaryDir Dir;
    // Records message boxes in Platform.Fake.Boxes, so that tests can count them and compare
    // caption, text and buttons.
    ScopedFakePlatform Platform;
    // Log lines are compared as whole strings, level prefix included, so any change in their
    // wording breaks these tests.
    LogCapture Log;
    // The translator keeps using the locator, so Locator is declared before Translator and is
    // therefore destroyed after it.
    std::unique_ptr<TFileLocator> Locator;
    std::unique_ptr<TGnuGettextInstance> Translator;

    // Absolute and ending in a slash, so that callers can append relative paths straight to it.
    QString Root() const { return QDir(Dir.path()).absolutePath() + QLatin1Char('/'); }
    // For code "de" and the default domain this gives Root() + "locale/de/LC_MESSAGES/default.mo",
    // the same string the translator writes into its log lines.
    QString CataloguePath(const QString& code,
                          const QString& domain = QStringLiteral("default")) const {
        return Root() + QStringLiteral("locale/") + code + QStringLiteral("/LC_MESSAGES/") +
               domain + QStringLiteral(".mo");
    }
    void Put(const QString& code, const QByteArray& mo,
             const QString& domain = QStringLiteral("default")) {
        // An empty result from CompileCatalogue fails here instead of leaving an empty file for
        // the translator.
        ASSERT_FALSE(mo.isEmpty());
        WriteFile(CataloguePath(code, domain), mo);
    }
    // Rebuilds locator and translator, so that a translator cut off by an earlier refusal starts
    // afresh. The old translator goes first because it still refers to the old locator. The log is
    // cleared last, so tests see only lines caused by their own lookups.
    void Start(const QString& language) {
        Translator.reset();
        // The program file path; the locator looks for locale/ beside it and for catalogues
        // embedded in the file itself.
        Locator = std::make_unique<TFileLocator>(Root() + QStringLiteral("designer"));
        Locator->Analyze();
        Translator = std::make_unique<TGnuGettextInstance>(*Locator);
        Translator->UseLanguage(language);
        Log.Lines.clear();
    }
    // Once the translator is gone, every catalogue it opened through the locator must have been
    // released.
    void TearDown() override {
        Translator.reset();
        if (Locator) {
            EXPECT_EQ(Locator->OpenCatalogues(), 0);
        }
    }
    // Lookup in the default domain; needs Start to have run.
    QString T(const QString& msgId) { return Translator->gettext(msgId); }
};

// Appends "name:code" to a list shared between listeners, so that one list shows the order of
// calls across all of them. The list must outlive the listener.
struct RecordingListener : IGnuGettextInstanceWhenNewLanguageListener {
    RecordingListener(QStringList& calls, QString name) : Calls(calls), Name(std::move(name)) {}
    void LanguageChanged(const QString& code) override { Calls << Name + QLatin1Char(':') + code; }
    QStringList& Calls;
    QString Name;
};

} // namespace

// No de_AT catalogue exists, so the search falls back to the two-letter code; the three log lines
// show the failed try, the fallback and the open.
TEST_F(TranslatorTest, RegionalCodeFallsBackToTheLanguageWithBothLogLines) {
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    Start(QStringLiteral("de_AT"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
    EXPECT_THAT(
        Log.Lines,
        ElementsAre(QStringLiteral("DEBUG3: Domain default: File does not exist, neither "
                                   "embedded or in file system: ") +
                        CataloguePath(QStringLiteral("de_AT")),
                    QStringLiteral("DEBUG3: Domain default will attempt to use this file: ") +
                        CataloguePath(QStringLiteral("de")),
                    QStringLiteral("DEBUG3: Domain default now accesses the file.")));
    // Once open, lookups log nothing more.
    Log.Lines.clear();
    // The catalogue stays open between lookups, so a second text needs no search.
    EXPECT_EQ(T(QStringLiteral("Open file")), QStringLiteral("Datei öffnen"));
    EXPECT_TRUE(Log.Lines.isEmpty());

    // With a catalogue of the whole code, that one is used and there is no fallback.
    Put(QStringLiteral("de_AT"),
        CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Aufmachen\"\n"));
    // Choosing the same language again starts a new search, and the de_AT file written after Start
    // is found directly.
    Translator->UseLanguage(QStringLiteral("de_AT"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Aufmachen"));
    EXPECT_THAT(Log.Lines,
                ElementsAre(QStringLiteral("DEBUG3: Domain default will attempt to use this file "
                                           "that was found on the file system: ") +
                                CataloguePath(QStringLiteral("de_AT")),
                            QStringLiteral("DEBUG3: Domain default now accesses the file.")));
}

// Files exist for de, pt and fr_CA. A code is cut at its encoding and falls back to its first two
// letters, so fr_FR and fr find nothing: fr_CA is used only when asked for whole.
TEST_F(TranslatorTest, CatalogueSearchByLanguageCode) {
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    Put(QStringLiteral("pt"), CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Abrir\"\n"));
    Put(QStringLiteral("fr_CA"),
        CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Ouvrir\"\n"));
    struct Case {
        const char* Language;
        const char* Expected;
        // Tried holds a code only where a catalogue is found; an empty string means the lookup
        // must fail and return the text unchanged.
        const char* Tried; // the code whose file is used; empty: none found
    };
    const Case cases[] = {
        {"de", "Öffnen", "de"},
        {"de_DE", "Öffnen", "de"},
        {"de_CH.UTF-8", "Öffnen", "de"},
        {"pt_BR.UTF-8", "Abrir", "pt"},
        {"fr_CA", "Ouvrir", "fr_CA"},
        {"fr_FR", "Open", ""},
        {"fr", "Open", ""},
        {"C", "Open", ""},
    };
    // No en catalogue is written, so this language only gives the loop a starting point.
    Start(QStringLiteral("en"));
    for (const auto& c : cases) {
        Translator->UseLanguage(QString::fromUtf8(c.Language));
        // Cleared after UseLanguage, so the checks below see only what the lookup logged.
        Log.Lines.clear();
        EXPECT_EQ(T(QStringLiteral("Open")), QString::fromUtf8(c.Expected)) << c.Language;
        const QString tried = QString::fromUtf8(c.Tried);
        if (!tried.isEmpty()) {
            EXPECT_EQ(Log.Lines.last(),
                      QStringLiteral("DEBUG3: Domain default now accesses the file."));
            // Exactly one log line names the chosen file; for de_DE that is the de path, reached
            // after the de_DE try.
            EXPECT_EQ(Log.Lines.filter(CataloguePath(tried)).size(), 1) << c.Language;
        } else {
            // A failed search ends on the two-letter path: fr_FR gives locale/fr/..., and "C",
            // shorter than two letters, gives locale/C/....
            const QString fallback = CataloguePath(QString::fromUtf8(c.Language).left(2));
            EXPECT_EQ(Log.Lines.last(),
                      QStringLiteral("ERROR: Domain default failed to locate the file: ") +
                          fallback)
                << c.Language;
            // The failed search is not repeated for the same binding and language...
            Log.Lines.clear();
            // After one failure the domain is marked, so further lookups neither search nor log
            // until the binding or language changes.
            EXPECT_EQ(T(QStringLiteral("Open file")), QStringLiteral("Open file"));
            EXPECT_TRUE(Log.Lines.isEmpty()) << c.Language;
            EXPECT_TRUE(Translator->FindDomain(QStringLiteral("default"))->OpenHasFailedBefore());
        }
    }
    // ...but a new binding searches again.
    Translator->bindtextdomain(QStringLiteral("default"), Root() + QStringLiteral("locale"));
    // Cleared after rebinding, so any line here comes from the fresh search the new binding
    // causes.
    Log.Lines.clear();
    T(QStringLiteral("Open"));
    EXPECT_FALSE(Log.Lines.isEmpty());

    // A domain bound to one file says so.
    const QString file = CataloguePath(QStringLiteral("de"));
    // The current language is still "C" from the last case, yet a domain bound to one file uses
    // that German file regardless.
    Translator->bindtextdomainToFile(QStringLiteral("single"), file);
    Log.Lines.clear();
    EXPECT_EQ(Translator->dgettext(QStringLiteral("single"), QStringLiteral("Open")),
              QStringLiteral("Öffnen"));
    EXPECT_THAT(
        Log.Lines,
        ElementsAre(QStringLiteral("DEBUG3: Domain single is bound to specific file ") + file,
                    QStringLiteral("DEBUG3: Domain single now accesses the file.")));
}

// One Polish source compiled in both byte orders, into the default domain and into "big", must
// give the same forms for every count, negative and large ones included.
TEST_F(TranslatorTest, BigEndianCatalogueTranslatesLikeItsTwinAndIsLogged) {
    Put(QStringLiteral("pl"), CompileCatalogue(PolishPo(), Endian::Little));
    Put(QStringLiteral("pl"), CompileCatalogue(PolishPo(), Endian::Big), QStringLiteral("big"));
    Start(QStringLiteral("pl"));
    for (qint32 n : {0, 1, 2, 5, 12, 22, -22, 1000001}) {
        EXPECT_EQ(Translator->dngettext(QStringLiteral("big"), QStringLiteral("file"),
                                        QStringLiteral("files"), n),
                  Translator->ngettext(QStringLiteral("file"), QStringLiteral("files"), n))
            << n;
    }
    EXPECT_EQ(Translator->dgettext(QStringLiteral("big"), QStringLiteral("Open")),
              T(QStringLiteral("Open")));
    // Across all these lookups, the byte-swapped catalogue is reported in exactly one log line.
    EXPECT_EQ(Log.Lines.filter(QStringLiteral("swapped")),
              QStringList{QStringLiteral(
                  "ERROR: .mo file is swapped (comes from another CPU architecture)")});
}

// A catalogue header must declare UTF-8: latin-1 and a catalogue without a header are refused,
// while lower-case utf-8 passes, so the charset is compared without regard to case.
TEST_F(TranslatorTest, CatalogueWithoutUtf8CharsetTurnsTheDomainOff) {
    struct Case {
        const char* What;
        QString Po;
        bool Refused;
    };
    const Case cases[] = {
        {"latin-1", PoHeader(QStringLiteral("ISO-8859-1")) + "msgid \"Open\"\nmsgstr \"Ouvrir\"\n",
         true},
        {"no header", QStringLiteral("msgid \"Open\"\nmsgstr \"Ouvrir\"\n"), true},
        {"lower case utf-8",
         PoHeader(QStringLiteral("utf-8")) + "msgid \"Open\"\nmsgstr \"Ouvrir\"\n", false},
    };
    // Each case needs a new translator from Start, because a refusal lasts as long as the
    // translator does; the boxes are cleared so that each case counts its own.
    for (const auto& c : cases) {
        Platform.Fake.Boxes.clear();
        Put(QStringLiteral("fr"), CompileCatalogue(c.Po));
        Put(QStringLiteral("pl"), CompileCatalogue(PolishPo()));
        Start(QStringLiteral("fr"));
        // The text of both the box and the ERROR log line; %1 becomes the refused file's path.
        const QString text =
            QStringLiteral("The translation for the language code fr (in %1) does not "
                           "have charset=utf-8 in its Content-Type. Translations are "
                           "turned off.")
                .arg(CataloguePath(QStringLiteral("fr")));
        if (!c.Refused) {
            EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Ouvrir")) << c.What;
            EXPECT_TRUE(Platform.Fake.Boxes.empty()) << c.What;
            continue;
        }
        EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Open")) << c.What;
        // Exactly one box, with caption "Localization problem" and only an OK button.
        ASSERT_EQ(Platform.Fake.Boxes.size(), 1u) << c.What;
        EXPECT_EQ(Platform.Fake.Boxes[0].Caption, QStringLiteral("Localization problem"));
        EXPECT_EQ(Platform.Fake.Boxes[0].Text, text);
        EXPECT_EQ(Platform.Fake.Boxes[0].Buttons, int(BtnOk));
        EXPECT_TRUE(Log.Lines.contains(QStringLiteral("ERROR: ") + text)) << c.What;
        // The refused catalogue is closed at once, not kept until the translator ends.
        EXPECT_EQ(Locator->OpenCatalogues(), 0) << "the refused catalogue is released";

        // Off for the rest of the run: texts come back unchanged (line breaks
        // still normalised), no second box, not even after a language change.
        EXPECT_EQ(T(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
        // pl has a valid catalogue, but after a refusal no language change turns the domain on
        // again, and header properties read as null.
        Translator->UseLanguage(QStringLiteral("pl"));
        EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Open")) << c.What;
        EXPECT_EQ(Translator->GetTranslationProperty(QStringLiteral("Content-Type")), QString());
        EXPECT_EQ(Platform.Fake.Boxes.size(), 1u);
        // Another domain is not affected.
        Translator->bindtextdomainToFile(QStringLiteral("other"),
                                         CataloguePath(QStringLiteral("pl")));
        // The refusal covers the domain that met the bad catalogue; a domain bound afterwards to
        // the pl file still translates.
        EXPECT_EQ(Translator->dgettext(QStringLiteral("other"), QStringLiteral("Open")),
                  QStringLiteral("Otwórz"));
    }
}

// The expected forms follow the usual Polish rule on |n|: form 0 for 1; form 1 when n mod 10 is 2
// to 4 and n mod 100 is not 12 to 14; form 2 otherwise. So 22 and 1024 give pliki, while 12, 112
// and 111 give plików, and -1 gives plik.
TEST_F(TranslatorTest, PolishCatalogueChoosesAmongThreeForms) {
    Put(QStringLiteral("pl"), CompileCatalogue(PolishPo()));
    // The same language with a catalogue that gives only two forms.
    Put(QStringLiteral("pl"),
        CompileCatalogue(
            PoHeader() +
            "msgid \"dog\"\nmsgid_plural \"dogs\"\nmsgstr[0] \"pies\"\nmsgstr[1] \"psy\"\n"),
        QStringLiteral("short"));
    // pl_PL has no catalogue of its own and falls back to pl; its plural rule is also Polish.
    Start(QStringLiteral("pl_PL"));
    struct Case {
        qint32 N;
        const char* Form;
    };
    const Case cases[] = {{1, "plik"},    {2, "pliki"},    {4, "pliki"},    {5, "plików"},
                          {12, "plików"}, {22, "pliki"},   {-22, "pliki"},  {0, "plików"},
                          {-1, "plik"},   {112, "plików"}, {1024, "pliki"}, {111, "plików"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Translator->ngettext(QStringLiteral("file"), QStringLiteral("files"), c.N),
                  QString::fromUtf8(c.Form))
            << c.N;
        // "DEFAULT" reaches the default domain, so domain names are matched without regard to
        // case.
        EXPECT_EQ(Translator->dngettext(QStringLiteral("DEFAULT"), QStringLiteral("file"),
                                        QStringLiteral("files"), c.N),
                  QString::fromUtf8(c.Form))
            << c.N;
    }
    // The whole entry, forms separated by NUL, is what the catalogue holds.
    EXPECT_EQ(T(QStringLiteral("file") + QChar(0) + QStringLiteral("files")),
              QStringLiteral("plik") + QChar(0) + QStringLiteral("pliki") + QChar(0) +
                  QStringLiteral("plików"));
    // Fewer forms than the rule's index: the last form.
    const QString sh = QStringLiteral("short");
    // The short catalogue has two forms, but for n = 5 the Polish rule asks for form 2; the last
    // form, psy, is returned.
    EXPECT_EQ(Translator->dngettext(sh, QStringLiteral("dog"), QStringLiteral("dogs"), 1),
              QStringLiteral("pies"));
    EXPECT_EQ(Translator->dngettext(sh, QStringLiteral("dog"), QStringLiteral("dogs"), 3),
              QStringLiteral("psy"));
    EXPECT_EQ(Translator->dngettext(sh, QStringLiteral("dog"), QStringLiteral("dogs"), 5),
              QStringLiteral("psy"));
    // Untranslated pairs follow the first rule, whatever the language, with |n|.
    EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), 5),
              QStringLiteral("cats"));
    // Untranslated pairs use singular for |n| = 1 and plural otherwise, so -1 gives cat and -2
    // gives cats.
    EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), 1),
              QStringLiteral("cat"));
    EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), -1),
              QStringLiteral("cat"));
    EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), -2),
              QStringLiteral("cats"));

    // An untranslated pair with a line break never equals its normalised
    // result, so the language's rule picks the form: French takes 0 for n = 0.
    Translator->UseLanguage(QStringLiteral("fr"));
    // The key "one\nfile" comes back as "one\r\nfile", unequal to the input, so the French rule
    // applies: n = 0 picks index 0, the singular.
    EXPECT_EQ(Translator->ngettext(QStringLiteral("one\nfile"), QStringLiteral("some\nfiles"), 0),
              QStringLiteral("one\r\nfile"));
    // This pair has no line break, so its result equals the input and the first rule applies: 0 is
    // not 1, so the plural.
    EXPECT_EQ(Translator->ngettext(QStringLiteral("file"), QStringLiteral("files"), 0),
              QStringLiteral("files"));
}

// The catalogue's keys use \n. A lookup turns \r\n into \n and drops a lone \r before searching,
// then writes every \n in the answer as \r\n.
TEST_F(TranslatorTest, LookupsNormaliseLineBreaks) {
    Put(QStringLiteral("de"),
        CompileCatalogue(GermanPo() +
                         QStringLiteral("\nmsgid \"Smile 😀 ä\"\nmsgstr \"Lächeln 😀\"\n\n"
                                        "msgid \"%1\\n\"\nmsgstr \"lang\\n\"\n")
                             .arg(QString(300, QChar(0xe4)))));
    Start(QStringLiteral("de"));
    struct Case {
        QString In;
        QString Out;
    };
    const Case cases[] = {
        {QStringLiteral("Line one\nLine two"), QStringLiteral("Zeile eins\r\nZeile zwei")},
        {QStringLiteral("Line one\r\nLine two"), QStringLiteral("Zeile eins\r\nZeile zwei")},
        {QStringLiteral("Line one\rLine two"), QStringLiteral("Line oneLine two")},
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("\nx\n"), QStringLiteral("\r\nx\r\n")},
        {QStringLiteral("a\n\n\r\nb"), QStringLiteral("a\r\n\r\n\r\nb")},
        {QStringLiteral("a\r"), QStringLiteral("a")},
        {QStringLiteral("Smile 😀 ä"), QStringLiteral("Lächeln 😀")},
        {QString(300, QChar(0xe4)) + QStringLiteral("\r\n"), QStringLiteral("lang\r\n")},
        {QString(300, QChar(0xe4)) + QChar(0xe4), QString(301, QChar(0xe4))},
    };
    // For example "Line one\rLine two" becomes "Line oneLine two", which the catalogue lacks, so
    // that is returned; 301 copies of ä are likewise unknown and come back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(T(c.In), c.Out) << c.In.toStdString();

    // The empty text is the header, with CRLF line breaks.
    const QString header = T(QString());
    // The empty message is the catalogue header, returned with CRLF line ends like any other
    // answer.
    EXPECT_TRUE(header.contains(QStringLiteral("Content-Type: text/plain; charset=UTF-8\r\n")));
    // Every \n in the header is part of a \r\n pair.
    EXPECT_EQ(header.count(QLatin1Char('\n')), header.count(QStringLiteral("\r\n")));
    // Taken from the German catalogue's header.
    EXPECT_EQ(Translator->GetTranslatorNameAndEmail(),
              QStringLiteral("Anna Berger <anna@example.org>"));
    // Property names are matched without regard to case; an unknown one gives a null string.
    EXPECT_EQ(Translator->GetTranslationProperty(QStringLiteral("content-TYPE")),
              QStringLiteral("text/plain; charset=UTF-8"));
    EXPECT_EQ(Translator->GetTranslationProperty(QStringLiteral("X-Nothing")), QString());

    // Without a catalogue the empty text stays empty, others only get their line breaks.
    Translator->UseLanguage(QStringLiteral("sv"));
    // With no sv catalogue there is no header, so the empty text stays empty; other texts still
    // have their line breaks normalised.
    EXPECT_EQ(T(QString()), QString());
    EXPECT_EQ(T(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Translator->GetTranslatorNameAndEmail(), QString());

    // Switched off, the translator hands texts back untouched.
    Translator->UseLanguage(QStringLiteral("de"));
    // With Enabled false, lookups skip normalisation and open no catalogue.
    Translator->Enabled = false;
    EXPECT_EQ(T(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Open"));
    EXPECT_EQ(Locator->OpenCatalogues(), 0) << "no catalogue is touched while off";
}

// An empty code makes UseLanguage read LANG and cut it at the first '.' or '@': pt_BR.UTF-8 gives
// pt_BR, and de_DE.ISO-8859-15@euro gives de_DE.
TEST_F(TranslatorTest, UseLanguageTakesLangCutAtTheEncodingOrTheSystemCode) {
    Put(QStringLiteral("pt"), CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Abrir\"\n"));
    const QByteArray ptBr("pt_BR.UTF-8");
    {
        EnvGuard lang("LANG", &ptBr);
        Start(QString());
        EXPECT_EQ(Translator->GetCurrentLanguage(), QStringLiteral("pt_BR"));
        // The plural rule for pt_BR sends 0 to index 0; the code pt_BR.UTF-8 does not match that
        // whole code and gets the pt rule, which sends 0 to index 1.
        EXPECT_EQ(Translator->CurrentPluralRule()(0), 0) << "pt_BR takes the French rule";
        EXPECT_EQ(Translator->FindDomain(QStringLiteral("default"))->curlang,
                  QStringLiteral("pt_BR"));
        EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Abrir"));

        // A code from the caller is taken whole.
        Translator->UseLanguage(QStringLiteral("pt_BR.UTF-8"));
        EXPECT_EQ(Translator->GetCurrentLanguage(), QStringLiteral("pt_BR.UTF-8"));
        EXPECT_EQ(Translator->CurrentPluralRule()(0), 1) << "only the whole pt_BR is French";
        EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Abrir"));
        // A code given by the caller is tried whole as a file name, then the search falls back to
        // pt.
        EXPECT_TRUE(Log.Lines.contains(
            QStringLiteral(
                "DEBUG3: Domain default: File does not exist, neither embedded or in file "
                "system: ") +
            CataloguePath(QStringLiteral("pt_BR.UTF-8"))));
    }
    const QByteArray withModifier("de_DE.ISO-8859-15@euro");
    {
        EnvGuard lang("LANG", &withModifier);
        Translator->UseLanguage(QString());
        EXPECT_EQ(Translator->GetCurrentLanguage(), QStringLiteral("de_DE"));
    }
    const QByteArray empty;
    // Both a null pointer and an empty value leave no usable LANG, so the system's code is taken
    // instead, itself without an encoding part.
    for (const QByteArray* value : {static_cast<const QByteArray*>(nullptr), &empty}) {
        EnvGuard lang("LANG", value);
        Translator->UseLanguage(QString());
        EXPECT_EQ(Translator->GetCurrentLanguage(), SystemLanguageCode());
        EXPECT_FALSE(Translator->GetCurrentLanguage().isEmpty());
        EXPECT_FALSE(Translator->GetCurrentLanguage().contains(QLatin1Char('.')));
    }
}

// Listeners are called once per language change, in the order they were registered; an
// unregistered listener is no longer called.
TEST_F(TranslatorTest, LanguageChangeReachesEveryDomainAndListenerInOrder) {
    Start(QStringLiteral("en"));
    QStringList calls;
    auto first = std::make_shared<RecordingListener>(calls, QStringLiteral("first"));
    auto second = std::make_shared<RecordingListener>(calls, QStringLiteral("second"));
    Translator->RegisterWhenNewLanguageListener(first);
    Translator->RegisterWhenNewLanguageListener(second);
    Translator->bindtextdomain(QStringLiteral("help"), Root() + QStringLiteral("help"));
    Translator->UseLanguage(QStringLiteral("cs"));
    Translator->UseLanguage(QStringLiteral("sl"));
    Translator->UnregisterWhenNewLanguageListener(first);
    Translator->UseLanguage(QStringLiteral("lt"));
    EXPECT_THAT(calls, ElementsAre(QStringLiteral("first:cs"), QStringLiteral("second:cs"),
                                   QStringLiteral("first:sl"), QStringLiteral("second:sl"),
                                   QStringLiteral("second:lt")));
    // A domain bound before the change follows the new language too, and its folder has gained a
    // trailing slash.
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("help"))->curlang, QStringLiteral("lt"));
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("help"))->vDirectory,
              Root() + QStringLiteral("help/"));
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("Default"))->curlang, QStringLiteral("lt"));
    // A domain made on demand starts in the current language below the default folder.
    Translator->dgettext(QStringLiteral("fresh"), QStringLiteral("x"));
    // A domain first named in a lookup is created in the current language and below the default
    // locale folder.
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("fresh"))->curlang, QStringLiteral("lt"));
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("fresh"))->vDirectory,
              Root() + QStringLiteral("locale/"));

    // The rule of each language, by its first two letters.
    struct Rule {
        const char* Code;
        qint32 N;
        int Index;
    };
    // Sample index for each rule. Examples: lt gives 0 for 21, 1 for 22 and 2 for 12; sl gives 0
    // for 101, 1 for 202, 2 for 3 and 3 for 5; an unknown code such as xx acts like English; PT_br
    // matches pt_BR whole, whatever its case.
    const Rule rules[] = {
        {"en", 1, 0},   {"de_CH", 0, 1}, {"xx", 2, 1},   {"hu", 1, 0},   {"ja", 7, 0},
        {"fr", 1, 0},   {"FR_be", 2, 1}, {"fa", 0, 0},   {"pt", 0, 1},   {"PT_br", 0, 0},
        {"lv", 21, 0},  {"lv", 11, 1},   {"lv", 0, 2},   {"ga", 2, 1},   {"ga", 3, 2},
        {"lt", 21, 0},  {"lt", 22, 1},   {"lt", 12, 2},  {"lt", 10, 2},  {"ru", 101, 0},
        {"uk", 24, 1},  {"hr", 14, 2},   {"cs", 4, 1},   {"sk", 5, 2},   {"pl", 1, 0},
        {"pl", 23, 1},  {"pl", 13, 2},   {"sl", 101, 0}, {"sl", 202, 1}, {"sl", 3, 2},
        {"sl", 104, 2}, {"sl", 5, 3},    {"ru", -21, 0},
    };
    for (const auto& r : rules) {
        Translator->UseLanguage(QString::fromLatin1(r.Code));
        // Read after each UseLanguage, because the rule is replaced with the language.
        EXPECT_EQ(Translator->CurrentPluralRule()(r.N), r.Index) << r.Code << " " << r.N;
    }
}

// A file that is not a valid catalogue makes the lookup throw EGGIOError, naming the path.
TEST_F(TranslatorTest, CorruptCatalogueRaisesAndTheNextLookupTriesAgain) {
    Put(QStringLiteral("de"), QByteArray("\xde\x12\x04\x95 but nothing else follows"));
    Start(QStringLiteral("de"));
    try {
        T(QStringLiteral("Open"));
        ADD_FAILURE() << "a corrupt catalogue was used";
    } catch (const EGGIOError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This file is not a valid GNU gettext mo file: ") +
                                   CataloguePath(QStringLiteral("de")));
    }
    TDomain* domain = Translator->FindDomain(QStringLiteral("default"));
    // The failed open leaves no catalogue attached and none open, and it does not mark the domain
    // as failed, so the next lookup reads the file again and throws again.
    EXPECT_EQ(domain->Catalogue(), nullptr);
    EXPECT_FALSE(domain->OpenHasFailedBefore());
    EXPECT_EQ(Locator->OpenCatalogues(), 0);
    EXPECT_THROW(T(QStringLiteral("Open")), EGGIOError);

    // Once valid bytes replace the file, that retry succeeds.
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
}

// Files exist for de and DE_at and for sv in domain "other"; the fr folder has no .mo file; the
// program file embeds pl, pt_br, sv and a help/ catalogue.
TEST_F(TranslatorTest, LanguagesWithCatalogues) {
    const QByteArray de = CompileCatalogue(GermanPo());
    Put(QStringLiteral("de"), de);
    Put(QStringLiteral("DE_at"), de);
    Put(QStringLiteral("sv"), de, QStringLiteral("other"));
    QDir().mkpath(Root() + QStringLiteral("locale/fr/LC_MESSAGES"));
    WriteFile(Root() + QStringLiteral("designer"),
              BuildEmbedded(QByteArray(300, 'p'), {{"locale/pl/LC_MESSAGES/default.mo", de},
                                                   {"locale/pt_br/LC_MESSAGES/default.mo", de},
                                                   {"locale/sv/LC_MESSAGES/other.mo", de},
                                                   {"help/nl/LC_MESSAGES/default.mo", de}}));
    Start(QStringLiteral("de"));
    // The list starts non-empty to show that GetListOfLanguages replaces its contents instead of
    // appending.
    QStringList list{QStringLiteral("stale")};
    Translator->GetListOfLanguages(QStringLiteral("default"), list);
    // Codes are listed as de_at and pt_BR; fr, with no catalogue, is left out, and so is nl, which
    // lies below help/ and not locale/.
    EXPECT_THAT(list, UnorderedElementsAre(QStringLiteral("de"), QStringLiteral("de_at"),
                                           QStringLiteral("pl"), QStringLiteral("pt_BR")));
    Translator->GetListOfLanguages(QStringLiteral("other"), list);
    // sv exists both on disk and embedded for "other" but is listed once.
    EXPECT_THAT(list, ElementsAre(QStringLiteral("sv")));

    // The embedded Polish catalogue is used like a file beside the program.
    Translator->UseLanguage(QStringLiteral("pl"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
    // An embedded catalogue reports the program file as its file name.
    EXPECT_EQ(Translator->FindDomain(QStringLiteral("default"))->Catalogue()->FileName(),
              Root() + QStringLiteral("designer"));
}

// The translator remembers each domain's decoded texts while its catalogue is
// open; none of these may outlive the catalogue they came from.
TEST_F(TranslatorTest, RememberedTextsFollowTheLanguageAndTheBinding) {
    // Three German sources: de below locale/, one below other/ and a single loose file, each
    // giving its own answer for Open.
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    Put(QStringLiteral("pl"), CompileCatalogue(PolishPo()));
    const QString other = Root() + QStringLiteral("other/");
    WriteFile(other + QStringLiteral("de/LC_MESSAGES/default.mo"),
              CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Aufmachen\"\n"));
    const QString single = Root() + QStringLiteral("single.mo");
    WriteFile(single, CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Auf\"\n"));
    Start(QStringLiteral("de"));
    const QString open = QStringLiteral("Open");
    TDomain* domain = Translator->FindDomain(QStringLiteral("default"));
    ASSERT_NE(domain, nullptr);

    // Asked twice, the second answer comes from what the domain remembers.
    EXPECT_EQ(T(open), QStringLiteral("Öffnen"));
    // One lookup leaves exactly one remembered text in the domain.
    EXPECT_EQ(domain->RememberedCount(), 1);
    EXPECT_EQ(T(open), QStringLiteral("Öffnen"));

    struct Step {
        const char* What;
        std::function<void()> Change;
        QString Expected;
    };
    // Each change must drop what the domain remembers: if a text from the previous catalogue
    // survived, the following lookups would return the old answer.
    const Step steps[] = {
        {"another language", [&] { Translator->UseLanguage(QStringLiteral("pl")); },
         QStringLiteral("Otwórz")},
        {"a language without a catalogue", [&] { Translator->UseLanguage(QStringLiteral("sv")); },
         open},
        {"the first language again", [&] { Translator->UseLanguage(QStringLiteral("de")); },
         QStringLiteral("Öffnen")},
        {"another folder", [&] { Translator->bindtextdomain(QStringLiteral("default"), other); },
         QStringLiteral("Aufmachen")},
        {"one file", [&] { Translator->bindtextdomainToFile(QStringLiteral("default"), single); },
         QStringLiteral("Auf")},
        {"the first folder again",
         [&] { Translator->bindtextdomain(QStringLiteral("default"), Root() + "locale"); },
         QStringLiteral("Öffnen")},
    };
    for (const auto& s : steps) {
        s.Change();
        // Another message first, so that the catalogue is open again when Open is asked.
        EXPECT_EQ(T(QStringLiteral("Nowhere")), QStringLiteral("Nowhere")) << s.What;
        // The first ask reads the catalogue, the second must give the same answer from what is
        // remembered.
        EXPECT_EQ(T(open), s.Expected) << s.What;
        EXPECT_EQ(T(open), s.Expected) << s.What << ", asked again";
    }

    // Switched off, the translator hands back even a remembered text untouched.
    Translator->Enabled = false;
    // Turning the translator off bypasses remembered texts as well.
    EXPECT_EQ(T(open), open);
    Translator->Enabled = true;
    // Switched on again, translations resume without a new language or binding.
    EXPECT_EQ(T(open), QStringLiteral("Öffnen"));
}

TEST_F(TranslatorTest, ACatalogueChangedOnDiskIsReadWhenItIsOpenedAgain) {
    const QString path = CataloguePath(QStringLiteral("de"));
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    Start(QStringLiteral("de"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));

    // Replaced (a new file under the same name) while open: the open catalogue
    // keeps answering, remembered and searched texts alike, from its own bytes.
    const QString fresh = path + QStringLiteral(".new");
    // Written under another name and renamed over the open file, so that the open catalogue's
    // bytes stay as they were.
    WriteFile(fresh, CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Auf\"\n\n"
                                                   "msgid \"Open file\"\nmsgstr \"Datei auf\"\n"));
    ASSERT_EQ(
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    // Both the remembered Open and the not yet remembered Open file are still answered from the
    // old bytes.
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
    EXPECT_EQ(T(QStringLiteral("Open file")), QStringLiteral("Datei öffnen"));

    // Opened again, the new catalogue answers, not a text remembered from the old one.
    Translator->UseLanguage(QStringLiteral("de"));
    // Open file is asked first so the new catalogue is open when Open is asked; Open must then not
    // come from the old remembered text.
    EXPECT_EQ(T(QStringLiteral("Open file")), QStringLiteral("Datei auf"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Auf"));

    // Rewritten in place while no catalogue is open: read when it is next needed.
    Translator->UseLanguage(QStringLiteral("sv"));
    // With sv no catalogue is open, so the file can be rewritten in place.
    EXPECT_EQ(Locator->OpenCatalogues(), 0);
    Put(QStringLiteral("de"), CompileCatalogue(PoHeader() + "msgid \"Open\"\nmsgstr \"Offen\"\n"));
    Translator->UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Offen"));
    // The rewritten catalogue lacks Open file, so that text now comes back unchanged.
    EXPECT_EQ(T(QStringLiteral("Open file")), QStringLiteral("Open file"));
}

TEST_F(TranslatorTest, RememberedTextsKeepPluralFormsAndLineBreaks) {
    Put(QStringLiteral("pl"),
        CompileCatalogue(PolishPo() + "\nmsgid \"a\\nb\"\nmsgstr \"x\\ny\"\n"));
    Start(QStringLiteral("pl"));
    const QString file = QStringLiteral("file"), files = QStringLiteral("files");
    // Each count picks its own form from the one remembered entry.
    for (int round = 0; round < 2; ++round) {
        // Round one reads the catalogue and round two is answered from what is remembered; each
        // count must still pick its own form, e.g. 3 gives pliki and 5 plików.
        EXPECT_EQ(Translator->ngettext(file, files, 1), QStringLiteral("plik")) << round;
        EXPECT_EQ(Translator->ngettext(file, files, 3), QStringLiteral("pliki")) << round;
        EXPECT_EQ(Translator->ngettext(file, files, 5), QStringLiteral("plików")) << round;
        // Untranslated pairs keep the first rule, whatever is remembered.
        EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), 5),
                  QStringLiteral("cats"))
            << round;
        EXPECT_EQ(Translator->ngettext(QStringLiteral("cat"), QStringLiteral("cats"), 1),
                  QStringLiteral("cat"))
            << round;
        // Line breaks are restored in what is remembered, for each way of writing the key.
        EXPECT_EQ(T(QStringLiteral("a\nb")), QStringLiteral("x\r\ny")) << round;
        // The key written with \r\n finds the same remembered entry as the one written with \n.
        EXPECT_EQ(T(QStringLiteral("a\r\nb")), QStringLiteral("x\r\ny")) << round;
        EXPECT_EQ(T(QStringLiteral("q\nr")), QStringLiteral("q\r\nr")) << round;
        // An unknown key with a lone \r loses it, just as in a first lookup.
        EXPECT_EQ(T(QStringLiteral("q\rr")), QStringLiteral("qr")) << round;
    }
    // The language's rule changes with the language, and so does the remembered entry.
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    // The German catalogue and rule replace the Polish ones: 5 gives Dateien, 1 Datei.
    Translator->UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Translator->ngettext(file, files, 5), QStringLiteral("Dateien"));
    EXPECT_EQ(Translator->ngettext(file, files, 1), QStringLiteral("Datei"));
}

TEST_F(TranslatorTest, TextsMadeAtRunTimeStayBoundedWithoutChangingAnswers) {
    Put(QStringLiteral("de"), CompileCatalogue(GermanPo()));
    Start(QStringLiteral("de"));
    TDomain* domain = Translator->FindDomain(QStringLiteral("default"));
    ASSERT_NE(domain, nullptr);
    // Well past the bound, translated messages asked between the made ones.
    const qsizetype total = TDomain::MaxRemembered * 2 + 100;
    qsizetype wrong = 0, mostRemembered = 0;
    for (qsizetype i = 0; i < total; ++i) {
        const QString made = QStringLiteral("Record %1\nof the run").arg(i);
        // Each made text must come back with only its line break changed, however full the store
        // is.
        if (T(made) != QStringLiteral("Record %1\r\nof the run").arg(i))
            ++wrong;
        // Every 997th round also asks a real translation, so texts dropped to keep the bound must
        // not include wrong answers.
        if (i % 997 == 0 && T(QStringLiteral("Open file")) != QStringLiteral("Datei öffnen"))
            ++wrong;
        mostRemembered = std::max(mostRemembered, domain->RememberedCount());
    }
    EXPECT_EQ(wrong, 0);
    // The store reaches exactly MaxRemembered and ends below it, so at the bound it is cut back
    // instead of merely refusing more entries.
    EXPECT_EQ(mostRemembered, TDomain::MaxRemembered);
    EXPECT_LT(domain->RememberedCount(), TDomain::MaxRemembered);
    EXPECT_EQ(T(QStringLiteral("Open")), QStringLiteral("Öffnen"));
    // A made text asked early and likely dropped since is still answered correctly.
    EXPECT_EQ(T(QStringLiteral("Record 5\nof the run")), QStringLiteral("Record 5\r\nof the run"));
}
