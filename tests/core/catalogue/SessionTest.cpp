/*
 * Tests how Session handles form catalogues. It reads the settings file, loads the user's alias
 * file for the current country into FormCatalogue, and at start either copies the companion
 * Kestrova alias file whole (first start) or merges its new entries into the user's copy. Start
 * runs OpenCatalogueFiles, LoadKestrovaInifile and LoadCatalogues in that order, which is the
 * order the merge depends on. The tests check the log lines of each step, termination when no
 * country is chosen, the rule for country names that become folder and section names, new-country
 * operations and custom key proposals. Failures are logged or raised, never shown in message
 * boxes.
 */
#include "common/CatalogueTestSupport.h"

#include "core/support/Exception.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using RecordList = std::vector<std::pair<QString, QString>>;

class CatalogueOps : public CatalogueProfile {
protected:
    // A later start's files: settings, the companion's copy and the user's.
    void WriteFiles(const QByteArray& settings, const QByteArray& kestrova,
                    const QByteArray& custom) const {
        // A null QByteArray leaves that file absent, while an empty non-null one writes an empty
        // file.
        if (!settings.isNull())
            P.Write(SettingsPath(), settings);
        if (!kestrova.isNull())
            P.Write(KestrovaPath(), kestrova);
        if (!custom.isNull())
            P.Write(CustomPath(), custom);
    }
    // Init's catalogue steps, the language steps left out.
    bool Start(const AskCountryFn& ask = {}) {
        // The documents must be open before LoadCatalogues reads them, and LoadKestrovaInifile
        // supplies the CurrentCountry the merge starts from.
        S->OpenCatalogueFiles();
        S->LoadKestrovaInifile();
        // The result is false when the start cannot go on, as when the first-start copy fails.
        return S->LoadCatalogues(ask);
    }
    // Forget the run, as a new process would.
    void NewRun() { NewSession(); }
};

TEST_F(CatalogueOps, MissingSettingsGiveDefaults) {
    S->LoadKestrovaInifile();
    // With no settings file, font size 12, no country and language "en" are the defaults.
    EXPECT_EQ(S->FormFontSize, 12);
    EXPECT_EQ(S->CurrentCountry, "");
    EXPECT_EQ(S->CurrentLanguage, "en");
    EXPECT_EQ(Log(), (QStringList{"DEBUG3: LoadKestrovaInifile: " + SettingsPath(),
                                  "DEBUG3: ERROR: File not found: " + SettingsPath()}));
}

TEST_F(CatalogueOps, SettingsValues) {
    struct Case {
        const char* fontSize;
        int expected;
    } cases[] = {{"0x10", 16}, {"$10", 16}, {"abc", 12}, {"", 12}, {"9", 9}};
    // FormFontSize is parsed like ReadInteger: 0x10 and $10 both give 16, and bad or empty text
    // falls back to 12. Section and key names match in any case, and the country value is trimmed.
    for (const auto& c : cases) {
        P.Write(SettingsPath(), QByteArray("[dral]\r\nformfontsize=") + c.fontSize +
                                    "\r\nCountrySelect= New Zealand \r\n"
                                    "[General]\r\nLanguage=de\r\n");
        S->LoadKestrovaInifile();
        EXPECT_EQ(S->FormFontSize, c.expected) << c.fontSize;
        EXPECT_EQ(S->CurrentCountry, "New Zealand");
        EXPECT_EQ(S->CurrentLanguage, "de");
    }
    EXPECT_TRUE(Starting(Log(), "DEBUG3: ERROR").isEmpty());
}

TEST_F(CatalogueOps, UnreadableSettingsKeepTheValues) {
    // A folder in place of the settings file makes reading fail; the error is logged and the
    // previous values stay.
    QDir().mkpath(SettingsPath()); // a folder where the file should be
    S->FormFontSize = 33;
    S->CurrentCountry = "Fiji";
    S->CurrentLanguage = "mi";
    S->LoadKestrovaInifile();
    EXPECT_EQ(S->FormFontSize, 33);
    EXPECT_EQ(S->CurrentCountry, "Fiji");
    EXPECT_EQ(S->CurrentLanguage, "mi");
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(1).startsWith("DEBUG3: ERROR: LoadIniFiles: ")) << log.at(1).toStdString();
    // The failure is only logged; no message box is shown.
    EXPECT_TRUE(Fake.Boxes.empty());
}

TEST_F(CatalogueOps, UsersCopyLoadsTheCountrysRecords) {
    P.Write(CustomPath(), "[Fiji]\r\nF=f\r\n[NZ]\r\nA=img1\r\nB=\r\nloose line\r\n");
    S->OpenCatalogueFiles();
    // The country "nz" matches the section [NZ] without regard to case.
    S->CurrentCountry = "nz";
    // Two loads give the same records, so each load replaces FormCatalogue instead of adding to
    // it.
    for (int run = 0; run < 2; ++run) { // again, as each opening of the selection dialog
        ClearLog();
        S->LoadCustomAliasInifile({});
        EXPECT_EQ(S->CountryList, (QStringList{"Fiji", "NZ"}));
        // The key-less "loose line" becomes a record with an empty key and no form, and counts
        // among the 3 entries.
        EXPECT_EQ(Records(), (RecordList{{"A", "img1"}, {"B", ""}, {"", ""}}));
        EXPECT_EQ(Log(),
                  (QStringList{"DEBUG3: Country=nz", "DEBUG3: LoadAliasInifile: Entries found: 3",
                               "DEBUG3: LoadAliasInifile: Loaded 3 Forms."}));
    }
}

TEST_F(CatalogueOps, MissingOrEmptyCountrySectionGivesNoRecords) {
    for (const char* country : {"Samoa", "Empty"}) {
        P.Write(CustomPath(), "[NZ]\r\nA=1\r\n[Empty]\r\n");
        // Dropping the open document makes OpenCatalogueFiles read the file written in this round.
        S->CustomAliasIni.reset();
        S->OpenCatalogueFiles();
        ClearLog();
        S->CurrentCountry = country;
        S->LoadCustomAliasInifile({});
        EXPECT_EQ(S->FormCatalogue.Count(), 0);
        EXPECT_TRUE(InOrder(Log(), {"DEBUG3: LoadAliasInifile: Entries found: 0",
                                    "DEBUG3: LoadAliasInifile: Loaded 0 Forms."}));
    }
}

// With no country, the ask callback runs once; if the country is still empty after it, termination
// is requested and nothing loads.
TEST_F(CatalogueOps, NoCountryAsksAndEndsTheProgramWhenStillNone) {
    P.Write(CustomPath(), "[NZ]\r\nA=1\r\n");
    S->OpenCatalogueFiles();
    int asked = 0;
    S->LoadCustomAliasInifile([&] { ++asked; });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(S->FormCatalogue.Count(), 0);
    EXPECT_EQ(Log(), QStringList{"DEBUG3: LoadAliasInifile: Loaded 0 Forms."});

    ResetTerminationRequest();
    ClearLog();
    // Once the callback sets a country, loading goes on, and this path logs no "Country=" line.
    S->LoadCustomAliasInifile([&] { S->CurrentCountry = "NZ"; });
    EXPECT_FALSE(TerminationRequested());
    EXPECT_EQ(Records(), (RecordList{{"A", "1"}}));
    EXPECT_TRUE(Starting(Log(), "DEBUG3: Country=").isEmpty());
}

TEST_F(CatalogueOps, MissingUsersDocumentIsLoggedNotRaised) {
    S->CurrentCountry = "NZ";
    S->LoadCustomAliasInifile({});
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(0).startsWith("DEBUG3: ERROR: LoadAliasInifile: "));
    EXPECT_EQ(log.at(1), "DEBUG3: LoadAliasInifile: Loaded 0 Forms.");
}

// The merge works only on the current country's section. A key the user's copy lacks (D) is
// appended to the section and the catalogue, and an empty user value the companion fills (A) is
// filled in place. Keys holding a user value keep it (B, and E, which matches e in any case), an
// empty companion value copies nothing (C), and other sections stay as the user had them. The
// user's comment is lost in the rewrite.
TEST_F(CatalogueOps, MergeBringsInOnlyTheCompanionsNewEntries) {
    WriteFiles("[Dral]\r\nFormFontSize=20\r\nCountrySelect=NZ\r\n",
               "[Dral]\r\nFormFontSize=14\r\n"
               "[NZ]\r\nA=img1\r\nB=img1\r\nC=\r\ne=imgE\r\nD=imgD\r\n"
               "[Other]\r\nZ=z\r\n",
               "; the user's own\r\n"
               "[NZ]\r\nA=\r\nB=mine\r\nC=\r\nE=userE\r\nX=x\r\n"
               "[Other]\r\nQ=q\r\n");
    ASSERT_TRUE(Start());
    // A filled in place, D appended to the section and the catalogue; B and E
    // keep the user's values, C has nothing to copy.
    EXPECT_EQ(P.Read(CustomPath()),
              QByteArray("[NZ]\r\nA=img1\r\nB=mine\r\nC=\r\nE=userE\r\nX=x\r\n"
                         "D=imgD\r\n\r\n[Other]\r\nQ=q\r\n\r\n"));
    EXPECT_EQ(
        Records(),
        (RecordList{
            {"A", "img1"}, {"B", "mine"}, {"C", ""}, {"E", "userE"}, {"X", "x"}, {"D", "imgD"}}));
    // The companion's [Dral] FormFontSize replaces the settings' 20.
    EXPECT_EQ(S->FormFontSize, 14);
    EXPECT_EQ(S->CountryList, (QStringList{"Dral", "NZ", "Other"}));
    // SaveCountry records the chosen country in the companion's file.
    EXPECT_EQ(TIniDocument(KestrovaPath()).ReadString("Dral", "CountrySelect", ""), "NZ");
    const QStringList log = Log();
    EXPECT_TRUE(InOrder(log, {"DEBUG3: Init: CustomAliasInifile exists, loading...",
                              "DEBUG3: LoadAliasInifile: Loaded 5 Forms.",
                              "DEBUG3: LoadKestrovaAliasInifile...",
                              "DEBUG3: LoadKestrovaAliasInifile: Countries: Dral",
                              "DEBUG3: LoadKestrovaAliasInifile: Countries: NZ",
                              "DEBUG3: LoadKestrovaAliasInifile: Countries: Other",
                              "DEBUG3: Country=NZ", "DEBUG3: SaveKestrovaInifile: Country=NZ",
                              "DEBUG3: LoadKestrovaAliasInifile: Entries found: 5"}));
    // Only A and D are copied, each logged once with its key and file name.
    EXPECT_EQ(
        Starting(log, "DEBUG3: Copying entry"),
        (QStringList{
            "DEBUG3: Copying entry from Kestrova list to Custom list: Key=A  Filename=img1",
            "DEBUG3: Copying entry from Kestrova list to Custom list: Key=D  Filename=imgD"}));
    EXPECT_TRUE(Starting(log, "ERROR").isEmpty());
    EXPECT_TRUE(Starting(log, "DEBUG3: ERROR").isEmpty());
}

TEST_F(CatalogueOps, MergeAppendsACountryTheUsersCopyLacks) {
    WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n",
               "[Dral]\r\nCountrySelect=Fiji\r\n[Fiji]\r\nA=a\r\n", "[NZ]\r\nK=k\r\n");
    // The companion's CountrySelect overrides the settings' NZ, so the merge targets Fiji and
    // appends the whole [Fiji] section the user's copy lacks.
    ASSERT_TRUE(Start());
    EXPECT_EQ(S->CurrentCountry, "Fiji"); // the companion's choice wins
    EXPECT_EQ(P.Read(CustomPath()), QByteArray("[NZ]\r\nK=k\r\n\r\n[Fiji]\r\nA=a\r\n\r\n"));
    // The catalogue was loaded for the settings' country, then merged for the
    // companion's; it follows the new one fully at the selection dialog.
    EXPECT_EQ(Records(), (RecordList{{"K", "k"}, {"A", "a"}}));
}

TEST_F(CatalogueOps, FontSizeComesFromTheCompanionsCopyOnLaterStarts) {
    struct Case {
        QByteArray dral;
        int expected;
    } cases[] = {{"[Dral]\r\nFormFontSize=$0A\r\n", 10}, {"[Dral]\r\n", 12}, {"", 12}};
    for (const auto& c : cases) {
        NewRun();
        // The settings say 20, but after the merge the size comes only from the companion's
        // [Dral]; a missing key or section gives 12.
        WriteFiles("[Dral]\r\nFormFontSize=20\r\nCountrySelect=NZ\r\n", c.dral + "[NZ]\r\n",
                   "[NZ]\r\n");
        ASSERT_TRUE(Start());
        EXPECT_EQ(S->FormFontSize, c.expected);
    }
}

TEST_F(CatalogueOps, ChosenCountryIsListedFromTheNextStartOn) {
    WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n", "[NZ]\r\nA=a\r\n", "[NZ]\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(S->CountryList, QStringList{"NZ"});
    // SaveCountry appends [Dral] after the companion's sections, so Dral only appears in
    // CountryList on the next start, when the file is read again.
    EXPECT_EQ(P.Read(KestrovaPath()),
              QByteArray("[NZ]\r\nA=a\r\n\r\n[Dral]\r\nCountrySelect=NZ\r\n\r\n"));

    NewRun();
    ClearLog();
    ASSERT_TRUE(Start());
    EXPECT_EQ(S->CountryList, (QStringList{"NZ", "Dral"}));
    EXPECT_TRUE(Log().contains("DEBUG3: LoadKestrovaAliasInifile: Countries: Dral"));
    EXPECT_EQ(Records(), (RecordList{{"A", "a"}}));
}

TEST_F(CatalogueOps, MergeWithoutCountryEndsTheProgramButStillWritesTheUsersCopy) {
    const QByteArray kestrova = "; companion\r\n[NZ]\r\nA=a\r\n";
    WriteFiles(QByteArray(), kestrova, "; user\r\n[NZ]\r\n");
    int asked = 0;
    // With no country from the settings or the companion, the callback runs in the user-copy
    // loader and again in the merge.
    ASSERT_TRUE(Start([&] { ++asked; }));
    EXPECT_EQ(asked, 2); // once for each loader
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(P.Read(KestrovaPath()), kestrova); // no SaveCountry
    // The user's copy is still rewritten, losing its comment, although the program is set to end.
    EXPECT_EQ(P.Read(CustomPath()), QByteArray("[NZ]\r\n\r\n"));
    EXPECT_TRUE(Starting(Log(), "DEBUG3: Country=").isEmpty());
}

// A country name from a file names a folder below the forms folder: an
// invalid one is logged once and counts as no country chosen, so the country
// prompt follows; invalid section names never reach the country list.
TEST_F(CatalogueOps, CountryNamesFromFilesFollowTheCountryNameRule) {
    const char* hostile[] = {"../../../x", "..", "/etc", "NZ/../..", "a\\b", "[NZ]", "."};
    // Each name would leave the forms folder, is absolute, holds a backslash, looks like a section
    // header or is ".".
    for (const char* bad : hostile) {
        const QString name = QString::fromLatin1(bad);
        SCOPED_TRACE(bad);
        const QString invalid = "ERROR: Country name invalid: " + name;
        // From the companion's settings; the user then picks NZ.
        NewRun();
        ClearLog();
        // First round: the bad name comes from the settings file; it is logged once and treated as
        // no country, so the prompt sees an empty CurrentCountry.
        WriteFiles("[Dral]\r\nCountrySelect=" + QByteArray(bad) + "\r\n", "[NZ]\r\nA=a\r\n",
                   "[NZ]\r\n");
        int asked = 0;
        ASSERT_TRUE(Start([&] {
            ++asked;
            EXPECT_EQ(S->CurrentCountry, "");
            S->CurrentCountry = "NZ";
        }));
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(TerminationRequested());
        EXPECT_EQ(S->CurrentCountry, "NZ");
        EXPECT_EQ(Log().filter(invalid).size(), 1) << Log().join("\n").toStdString();
        EXPECT_EQ(Starting(Log(), "DEBUG3: Country=" + name), QStringList{});
        EXPECT_EQ(Records(), (RecordList{{"A", "a"}}));

        // From the companion's catalogue, whose value wins over the settings.
        NewRun();
        ClearLog();
        // Second round: the bad name sits in the companion's [Dral]; after the prompt picks NZ,
        // SaveCountry overwrites the bad value.
        WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n",
                   "[NZ]\r\nA=a\r\n[Dral]\r\nCountrySelect=" + QByteArray(bad) + "\r\n",
                   "[NZ]\r\n");
        asked = 0;
        ASSERT_TRUE(Start([&] {
            ++asked;
            S->CurrentCountry = "NZ";
        }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Log().filter(invalid).size(), 1);
        EXPECT_EQ(TIniDocument(KestrovaPath()).ReadString("Dral", "CountrySelect", ""), "NZ");

        // Still none chosen at the prompt: the program ends, as with no country at all.
        NewRun();
        WriteFiles("[Dral]\r\nCountrySelect=" + QByteArray(bad) + "\r\n", "[NZ]\r\n", "[NZ]\r\n");
        ASSERT_TRUE(Start([] {}));
        EXPECT_TRUE(TerminationRequested());
        EXPECT_EQ(S->CurrentCountry, "");
    }

    // Section names: those that cannot be countries are logged and left out.
    NewRun();
    ClearLog();
    // Invalid section names from either file are logged and left out of CountryList.
    WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n", "[NZ]\r\n[../../x]\r\nA=a\r\n[Fiji]\r\n",
               "[/tmp]\r\n[NZ]\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(S->CountryList, (QStringList{"NZ", "Fiji"}));
    EXPECT_EQ(Log().filter("ERROR: Country name invalid: ../../x").size(), 1);
    EXPECT_EQ(Log().filter("ERROR: Country name invalid: /tmp").size(), 1);
    EXPECT_TRUE(Log().filter("Countries: ../../x").isEmpty());
    // Reloading the user's copy rebuilds CountryList from that file alone and logs its invalid
    // section a second time.
    S->LoadCustomAliasInifile({});
    EXPECT_EQ(S->CountryList, QStringList{"NZ"});
    EXPECT_EQ(Log().filter("ERROR: Country name invalid: /tmp").size(), 2);
}

TEST_F(CatalogueOps, KeysMatchWithoutRegardToCase) {
    // "nz" finds both [NZ] and [nz], and "key" matches "KEY", so the user's value stays and
    // nothing is copied.
    WriteFiles("[Dral]\r\nCountrySelect=nz\r\n", "[NZ]\r\nkey=theirs\r\n", "[nz]\r\nKEY=mine\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(P.Read(CustomPath()), QByteArray("[nz]\r\nKEY=mine\r\n\r\n"));
    EXPECT_EQ(Records(), (RecordList{{"KEY", "mine"}}));
}

TEST_F(CatalogueOps, Utf16CatalogueStaysUtf16AfterTheMerge) {
    const QString custom = QString::fromUtf8("; kommentar\r\n[Niue]\r\nA=\r\nMāori=x\r\n");
    WriteFiles("[Dral]\r\nCountrySelect=Niue\r\n", "[Niue]\r\nA=img\r\n",
               EncodeText(custom, TextEncoding::Utf16BE));
    ASSERT_TRUE(Start());
    TextEncoding found;
    EXPECT_EQ(DecodeText(P.Read(CustomPath()), &found),
              QString::fromUtf8("[Niue]\r\nA=img\r\nMāori=x\r\n\r\n"));
    EXPECT_EQ(found, TextEncoding::Utf16BE);
}

TEST_F(CatalogueOps, FirstStartCopiesTheCompanionsFileByteForByte) {
    const QByteArray kestrova =
        EncodeText(QString::fromUtf8("; comment\r\n[NZ]\r\nA=img1\r\nB=\r\n[Tonga]\r\nT=t\r\n"),
                   TextEncoding::Utf16LE);
    // No user's copy exists, so this is a first start: the companion's file is copied unparsed,
    // with its comment and UTF-16 kept.
    WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n", kestrova, QByteArray());
    ASSERT_TRUE(Start());
    EXPECT_EQ(P.Read(CustomPath()), kestrova);
    EXPECT_EQ(P.Read(KestrovaPath()), kestrova); // no merge, no SaveCountry
    // Records come from the copy's [NZ] section, and CountryList lists both of its sections.
    EXPECT_EQ(Records(), (RecordList{{"A", "img1"}, {"B", ""}}));
    EXPECT_EQ(S->CountryList, (QStringList{"NZ", "Tonga"}));
    const QStringList log = Log();
    EXPECT_TRUE(InOrder(
        log, {"DEBUG3: Init: CustomAliasInifile does NOT exist, copying Kestrova version...",
              "DEBUG3: Country=NZ", "DEBUG3: LoadAliasInifile: Loaded 2 Forms."}));
    EXPECT_FALSE(log.contains("DEBUG3: LoadKestrovaAliasInifile..."));

    // The next start merges.
    NewRun();
    ClearLog();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Log().contains("DEBUG3: LoadKestrovaAliasInifile..."));
}

TEST_F(CatalogueOps, FirstStartWithoutAnyCatalogue) {
    // With no files at all, the prompt sets NZ, no file is created and the start goes on with an
    // empty catalogue.
    ASSERT_TRUE(Start([this] { S->CurrentCountry = "NZ"; }));
    EXPECT_FALSE(QFile::exists(CustomPath()));
    EXPECT_EQ(S->FormCatalogue.Count(), 0);
    EXPECT_FALSE(TerminationRequested());
}

TEST_F(CatalogueOps, FirstStartThatCannotReadTheCopyEndsTheStart) {
    P.Write(KestrovaPath(), "[NZ]\r\nA=a\r\n");
    S->OpenCatalogueFiles();
    // A folder at the copy's path makes the copy fail, so LoadCatalogues returns false and
    // requests termination.
    QDir().mkpath(CustomPath()); // the copy cannot be made nor read
    EXPECT_FALSE(S->LoadCatalogues({}));
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(Starting(Log(), "ERROR: Init: CopyFile: ").size(), 1);
}

TEST_F(CatalogueOps, UnreadableCatalogueIsLoggedAndLeftOut) {
    // A folder at the companion's path leaves KestrovaAliasIni null while the user's document
    // still opens.
    QDir().mkpath(KestrovaPath());
    S->OpenCatalogueFiles();
    EXPECT_EQ(S->KestrovaAliasIni, nullptr);
    EXPECT_NE(S->CustomAliasIni, nullptr);
    EXPECT_EQ(Starting(Log(), "ERROR: Init: KestrovaAliasIniFile: ").size(), 1);
    S->CurrentCountry = "NZ";
    // SaveCountry throws when the companion's document is missing.
    EXPECT_THROW(S->SaveCountry(), Exception);
}

TEST_F(CatalogueOps, SaveCustomAliasInifileFailureIsOnlyLogged) {
    P.Write(P.Forms() + "plain", "x");
    // The path runs through a regular file, so the save below must fail.
    S->CustomAliasIniPath = P.Forms() + "plain/CustomFormAliases.ini";
    S->CustomAliasIni = std::make_unique<TIniDocument>(S->CustomAliasIniPath);
    S->CustomAliasIni->WriteString("NZ", "A", "a");
    // The failure is logged rather than raised, and the document keeps its value in memory.
    S->SaveCustomAliasInifile();
    EXPECT_EQ(Starting(Log(), "ERROR: SaveAliasInifile: ").size(), 1);
    EXPECT_EQ(S->CustomAliasIni->ReadString("NZ", "A", ""), "a");
    EXPECT_TRUE(Fake.Boxes.empty());
}

// Takes write access to the forms folder away (as an unprivileged user when
// the tests run as root, since root ignores permission bits).
class WritesRefused {
public:
    explicit WritesRefused(const TempProfile& p) : FForms(p.Forms()) {
        // Making the parent folders traversable for all lets the switched user still reach the
        // forms folder.
        for (const QString& dir : {p.Home(), p.Documents(), p.Documents() + "/Kestrova"})
            chmod(QFile::encodeName(dir).constData(), 0755);
        chmod(QFile::encodeName(FForms).constData(), 0555);
        // FDropped records whether the switch worked, so the destructor switches back only when it
        // did.
        if (geteuid() == 0)
            FDropped = seteuid(65534) == 0;
    }
    ~WritesRefused() {
        // Root must be restored before other tests run, so a failed switch back aborts the whole
        // process.
        if (FDropped && seteuid(0) != 0)
            std::abort();
        // The mode is restored after root is back, because the switched user does not own the
        // folder and could not change it.
        chmod(QFile::encodeName(FForms).constData(), 0755);
    }

private:
    QString FForms;
    bool FDropped = false;
};

TEST_F(CatalogueOps, FailedFinalWriteOfTheMergeReachesTheCaller) {
    WriteFiles("[Dral]\r\nCountrySelect=NZ\r\n", "[NZ]\r\nA=a\r\n", "[NZ]\r\n");
    P.Write(LogPath(), "");
    // A log file writable by anyone keeps logging working while the switched user runs the merge.
    chmod(QFile::encodeName(LogPath()).constData(), 0666);
    S->OpenCatalogueFiles();
    S->LoadKestrovaInifile();
    {
        WritesRefused refused(P);
        // The final write of the user's copy fails while writes are refused, and its exception
        // reaches the caller.
        EXPECT_THROW(S->LoadCatalogues({}), Exception);
    }
    EXPECT_EQ(P.Read(CustomPath()), QByteArray("[NZ]\r\n"));
    // SaveCountry failed first and ended the merge.
    EXPECT_EQ(Starting(Log(), "DEBUG3: ERROR: LoadKestrovaAliasInifile: ").size(), 1);
    EXPECT_TRUE(Starting(Log(), "DEBUG3: Copying entry").isEmpty());
}

// Country names become folder names and section names. The cases reject the empty name, "." and
// "..", any slash or backslash, blanks at either end (the no-break space included), control
// characters, a leading '[', a trailing ']' and a lone surrogate. "..." and non-ASCII letters
// remain valid.
TEST(CountryName, FolderAndSectionSafety) {
    struct Case {
        QString name;
        bool valid;
    } cases[] = {
        {"New Zealand", true},
        {QString::fromUtf8("Côte d'Ivoire"), true},
        {"Dral", true},
        {"St. Lucia", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../Evil", false},
        {"a/b", false},
        {"a\\b", false},
        {" Lead", false},
        {"Trail ", false},
        {"\tTab", false},
        {QString::fromUtf8("Nbsp\u00A0"), false},
        {"Bell\x07", false},
        {QString("Nul") + QChar(0) + "x", false},
        {"Line\nBreak", false},
        {"[Section", false},
        {"Section]", false},
        {QString(QChar(0xD800)) + "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidCountryName(c.name), c.valid) << c.name.toStdString();
}

// A new country without a window: its section from the template country, its
// folder and its example form, each reported back rather than shown.
TEST_F(CatalogueOps, NewCountryOperationsReportWhatHappened) {
    // New Zealand, the one listed country, serves as the template for new ones.
    P.Write(CustomPath(), "[New Zealand]\r\nA=nz_a\r\nB=\r\n");
    S->OpenCatalogueFiles();
    S->CountryList = {"New Zealand"};

    // Samoa gets the template's keys with empty values, and the user's file is written.
    S->AddCountry("Samoa");
    EXPECT_EQ(S->CountryList, (QStringList{"New Zealand", "Samoa"}));
    const TIniDocument written(CustomPath());
    EXPECT_EQ(written.ReadSection("Samoa"), (QStringList{"A", "B"}));
    EXPECT_EQ(written.ReadString("Samoa", "A", "?"), "");
    S->AddCountry("samoa"); // known already, in any case: nothing is written again
    EXPECT_EQ(S->CountryList.size(), 2);

    EXPECT_FALSE(S->HasCountryFolder("Samoa"));
    // NoExample comes both before the country folder exists and while the template folder has no
    // "Example Form.png".
    EXPECT_EQ(S->CopyExampleForm("Samoa"), Session::ExampleCopy::NoExample);
    S->CreateCountryFolder("Samoa");
    EXPECT_TRUE(S->HasCountryFolder("Samoa"));
    EXPECT_EQ(S->CopyExampleForm("Samoa"), Session::ExampleCopy::NoExample);
    P.Write(P.Forms() + "New Zealand/Example Form.png", "png");
    EXPECT_EQ(S->CopyExampleForm("Samoa"), Session::ExampleCopy::Copied);
    EXPECT_EQ(P.Read(P.Forms() + "Samoa/Example Form.png"), "png");
    // A second copy reports Failed because the target file already exists.
    EXPECT_EQ(S->CopyExampleForm("Samoa"), Session::ExampleCopy::Failed); // never overwrites

    P.Write(P.Forms() + "Blocked", "a file where the folder would go");
    // A regular file blocking the path makes CreateCountryFolder throw.
    EXPECT_THROW(S->CreateCountryFolder("Blocked/Inner"), Exception);

    S->CustomAliasIni.reset(); // the user's copy could not be opened
    EXPECT_THROW(S->AddCountry("Tonga"), Exception);
    EXPECT_TRUE(Fake.Boxes.empty());
}

TEST_F(CatalogueOps, CustomKeyProposalAndAssignmentsFollowTheCurrentCountry) {
    P.Write(CustomPath(), "[NZ]\r\nCustomForm-4=scan\r\nPassport=\r\n[Fiji]\r\nCustomForm-x=f\r\n");
    S->OpenCatalogueFiles();
    S->CurrentCountry = "NZ";
    S->LoadCustomAliasInifile({});
    // The proposal takes the number after "CustomForm-" and adds one: CustomForm-4 gives
    // CustomForm-5.
    EXPECT_EQ(S->ProposeCustomKey().Key, "CustomForm-5");
    EXPECT_TRUE(S->HasCustomAssignment("CustomForm-4"));
    EXPECT_FALSE(S->HasCustomAssignment("Passport"));

    S->CurrentCountry = "Fiji";
    S->LoadCustomAliasInifile({});
    // The number after "CustomForm-" in Fiji's key is not a number, so the proposal reports
    // DecodingFailed.
    EXPECT_EQ(S->ProposeCustomKey().Result, CustomKeyProposal::DecodingFailed);
    // After Fiji is loaded, NZ's key is no longer found, so assignments follow only the loaded
    // country.
    EXPECT_FALSE(S->HasCustomAssignment("CustomForm-4"));
    // Logged here; the selection dialog tells the user.
    EXPECT_TRUE(
        Log().contains("ERROR: ConfigSelectForm.NewBtnClick: Failed decoding Custom number"));
    EXPECT_TRUE(Fake.Boxes.empty());
    EXPECT_TRUE(Fake.Beeps.empty());
}

} // namespace
