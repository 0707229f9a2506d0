#pragma once

#include "core/catalogue/CustomKeys.h"
#include "core/catalogue/DralForm.h"
#include "core/catalogue/IniDocument.h"
#include "core/support/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Shows the country dialog modally; it sets CurrentCountry or leaves it.
using AskCountryFn = std::function<void()>;

// One run of the designer: its folders, the companion's settings, the two
// catalogue INI documents and the current country's catalogue. main() makes
// one and hands it to the windows; tests make one each. The operations log
// what they meet and report what happened; the windows show the boxes.
// The user catalogue could not be written at the end of the start-up merge:
// the catalogue in memory is whole, only the file is behind.
class CatalogueWriteError : public Exception {
public:
    using Exception::Exception;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Folders; each ends with "/" once set and stays empty when its lookup fails.
    QString FormsFolder;    // {Documents}/Kestrova/Forms/
    QString HelpFolder;     // {Documents}/Kestrova/Forms/Help/
    QString HostDataFolder; // {config}/Kestrova/ : the companion's settings

    int FormFontSize = 0;   // points used to write keys on the picture
    QString CurrentCountry; // country folder and INI section; empty: none
    QString CurrentLanguage;
    QStringList CountryList; // section names of the catalogue read last

    QString HostIniPath;          // HostDataFolder + "Kestrova.ini"
    QString KestrovaAliasIniPath; // FormsFolder + "KestrovaFormAliases.ini"
    QString CustomAliasIniPath;   // FormsFolder + "CustomFormAliases.ini"
    std::unique_ptr<TIniDocument> HostIniFile;
    std::unique_ptr<TIniDocument> KestrovaAliasIni; // the companion's copy
    std::unique_ptr<TIniDocument> CustomAliasIni;   // the user's copy
    TDralFormList FormCatalogue;                    // current country's records

    // Resolves the three folders through the platform. False when the
    // documents lookup failed: start-up cannot go on.
    bool GetDocDirectories();
    // FormsFolder + CurrentCountry + "/".
    QString CountryFolder() const;

    // Start-up: sets both catalogue paths and creates the two documents on
    // their files unless they exist already. A document that cannot be read
    // is logged ("Init: KestrovaAliasIniFile: ..." / "Init: CustomAliasIniFile:
    // ...") and left out.
    void OpenCatalogueFiles();
    // Reads FormFontSize, CurrentCountry and CurrentLanguage from the
    // companion's settings file; every failure is logged, none escapes.
    void LoadKestrovaInifile();
    // Start-up, after the settings and the language: loads the user's copy and
    // merges the companion's entries into it, or on a first start copies the
    // companion's file as the user's copy and loads that. False when the
    // first-start copy or load failed (logged "Init: CopyFile: ...",
    // termination requested). Errors of the later-start load and merge (the
    // final write of the user's copy) escape as Exception.
    bool LoadCatalogues(const AskCountryFn& askCountry);
    // Rebuilds FormCatalogue and CountryList from the user's copy; asks for a
    // country when none is chosen and requests termination when still none.
    void LoadCustomAliasInifile(const AskCountryFn& askCountry);
    // Merges the companion's new entries for the current country into the
    // user's copy and the catalogue, then writes the user's copy. Raises
    // Exception when that final write fails.
    void LoadKestrovaAliasInifile(const AskCountryFn& askCountry);
    // Writes CurrentCountry into the companion's copy. Raises Exception when
    // the file cannot be written.
    void SaveCountry();
    // Logs a failure ("SaveAliasInifile: ...") and goes no further.
    void SaveCustomAliasInifile();
    // Records Key = FileName in the current country's section of the user's
    // copy and writes it; a value the INI document refuses (a line break,
    // which Linux allows in a file name) is a failed save like any other:
    // logged, no more.
    void SaveCustomAssignment(const QString& key, const QString& fileName);
    // Whether the user's copy assigns a form to key in the current country.
    bool HasCustomAssignment(const QString& key) const;
    // The next "CustomForm-{n}" key for the current catalogue.
    CustomKeyProposal ProposeCustomKey() const;

    // A new country, after the name has been checked: CountryList gains it
    // and, when it had no section yet, the user's copy gets the template
    // country's keys without forms and is written. Raises Exception when the
    // user's copy is missing or cannot be written.
    void AddCountry(const QString& name);
    // FormsFolder + name, made with its parents. Raises Exception when it
    // cannot be made.
    void CreateCountryFolder(const QString& name) const;
    bool HasCountryFolder(const QString& name) const;
    // Copies the template country's example form into the new country's
    // folder; logged either way.
    enum class ExampleCopy { Copied, NoExample, Failed };
    ExampleCopy CopyExampleForm(const QString& name) const;

private:
    TIniDocument& Document(const std::unique_ptr<TIniDocument>& doc, const QString& path) const;
    bool HaveCountry(const AskCountryFn& askCountry);
};

// A country name is a folder below the forms folder and a section name: it
// must not be empty, "." or "..", hold "/", "\", "[", "]" or a control
// character, or begin or end with a blank.
bool IsValidCountryName(const QString& name);
