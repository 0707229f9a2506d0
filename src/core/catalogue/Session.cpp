/*
 * Holds one run's state: the companion's settings document, the companion's alias document, the
 * user's custom alias document, the chosen country and the in-memory form catalogue. The paths are
 * built from FormsFolder and HostDataFolder, so the folders are resolved first. LoadCatalogues
 * loads the custom file and merges the companion's into it, or copies the companion's file over
 * first. Documents live in unique_ptr members and are reached through Document, which raises when
 * opening failed.
 */
#include "core/catalogue/Session.h"

#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"
#include "core/support/Termination.h"
#include "core/support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString DralSection = QStringLiteral("Dral");
// A new country's catalogue section and example form come from this one.
const QString TemplateCountry = QStringLiteral("New Zealand");
const QString ExampleImage = QStringLiteral("Example Form.png");

// A country name read from a file becomes a folder below the forms folder:
// an invalid one is logged and counts as no country chosen.
QString CheckedCountry(const QString& name) {
    if (name.isEmpty() || IsValidCountryName(name))
        return name;
    DebugLog(QStringLiteral("Country name invalid: ") + name, 0);
    return QString();
}

// The section names that can be countries; every other one is logged and left out.
QStringList CountrySections(const TIniDocument& doc) {
    QStringList out;
    for (const QString& name : doc.ReadSections())
        if (!CheckedCountry(name).isEmpty())
            out << name;
    return out;
}

QString WithTrailingDelimiter(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

// A document that start-up could not create is reported where it is used.
TIniDocument& Session::Document(const std::unique_ptr<TIniDocument>& doc,
                                const QString& path) const {
    if (!doc)
        throw Exception(QStringLiteral("The file \"%1\" is not open.").arg(path));
    return *doc;
}

// Logs the chosen country, or asks for one (no "Country=" line then). False,
// with the end of the program requested, when none is chosen.
bool Session::HaveCountry(const AskCountryFn& askCountry) {
    if (!CurrentCountry.isEmpty()) {
        DebugLog(QStringLiteral("Country=") + CurrentCountry, 3);
        return true;
    }
    // askCountry is expected to set CurrentCountry, and the result is read back from it. Without a
    // callback, or when none is picked, the end of the program is requested.
    if (askCountry)
        askCountry();
    if (!CurrentCountry.isEmpty())
        return true;
    RequestTermination();
    return false;
}

// A missing settings file still opens as an empty document, so the reads below return their
// defaults: font size 12, no country and language 'en'.
void Session::LoadKestrovaInifile() {
    HostIniPath = HostDataFolder + QStringLiteral("Kestrova.ini");
    DebugLog(QStringLiteral("LoadKestrovaInifile: ") + HostIniPath, 3);
    // Resetting first means that, when the constructor raises, HostIniFile stays null instead of
    // keeping the previous document.
    HostIniFile.reset();
    try {
        HostIniFile = std::make_unique<TIniDocument>(HostIniPath);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ERROR: LoadIniFiles: ") + ExceptionMessage(e), 3);
        return;
    }
    if (!QFileInfo(HostIniPath).isFile())
        DebugLog(QStringLiteral("ERROR: File not found: ") + HostIniPath, 3);
    try {
        FormFontSize = HostIniFile->ReadInteger(DralSection, QStringLiteral("FormFontSize"), 12);
        CurrentCountry = CheckedCountry(
            HostIniFile->ReadString(DralSection, QStringLiteral("CountrySelect"), {}));
        CurrentLanguage = HostIniFile->ReadString(QStringLiteral("General"),
                                                  QStringLiteral("Language"), QStringLiteral("en"));
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ERROR: LoadKestrovaInifile: ") + ExceptionMessage(e), 3);
    }
}

// Rebuilds CountryList and FormCatalogue from the custom document. Each entry of the chosen
// country's key list becomes a record, with its value as the file name, empty values included.
// Both are cleared first, so a failure leaves them empty or partly filled and is only logged.
void Session::LoadCustomAliasInifile(const AskCountryFn& askCountry) {
    CountryList.clear();
    FormCatalogue.Clear();
    try {
        const TIniDocument& custom = Document(CustomAliasIni, CustomAliasIniPath);
        CountryList = CountrySections(custom);
        if (HaveCountry(askCountry)) {
            // The dialog may have replaced the document; look it up again.
            const TIniDocument& doc = Document(CustomAliasIni, CustomAliasIniPath);
            const QStringList keys = doc.ReadSection(CurrentCountry);
            DebugLog(QStringLiteral("LoadAliasInifile: Entries found: %1").arg(keys.size()), 3);
            for (const QString& key : keys)
                FormCatalogue.Add(key, doc.ReadString(CurrentCountry, key, QString()));
        }
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ERROR: LoadAliasInifile: ") + ExceptionMessage(e), 3);
    }
    DebugLog(QStringLiteral("LoadAliasInifile: Loaded %1 Forms.").arg(FormCatalogue.Count()), 3);
}

// Merges the companion's alias file into the custom one. The country choice is read and saved
// back, then each non-empty companion assignment for that country is copied into the custom
// document and the catalogue, unless the user already has a non-empty value. FormCatalogue is not
// cleared, so this extends what LoadCustomAliasInifile loaded.
void Session::LoadKestrovaAliasInifile(const AskCountryFn& askCountry) {
    CountryList.clear();
    DebugLog(QStringLiteral("LoadKestrovaAliasInifile..."), 3);
    try {
        const TIniDocument& kestrova = Document(KestrovaAliasIni, KestrovaAliasIniPath);
        CountryList = CountrySections(kestrova);
        FormFontSize = kestrova.ReadInteger(DralSection, QStringLiteral("FormFontSize"), 12);
        CurrentCountry = CheckedCountry(
            kestrova.ReadString(DralSection, QStringLiteral("CountrySelect"), CurrentCountry));
        for (const QString& name : CountryList)
            DebugLog(QStringLiteral("LoadKestrovaAliasInifile: Countries: ") + name, 3);
        if (HaveCountry(askCountry)) {
            // SaveCountry writes the companion's file and may raise. The error then lands in the
            // catch below, and the copying is skipped.
            SaveCountry();
            const TIniDocument& kest = Document(KestrovaAliasIni, KestrovaAliasIniPath);
            TIniDocument& custom = Document(CustomAliasIni, CustomAliasIniPath);
            const QStringList keys = kest.ReadSection(CurrentCountry);
            DebugLog(QStringLiteral("LoadKestrovaAliasInifile: Entries found: %1").arg(keys.size()),
                     3);
            for (const QString& key : keys) {
                const QString file = kest.ReadString(CurrentCountry, key, QString());
                if (file.isEmpty())
                    continue;
                if (!custom.ReadString(CurrentCountry, key, QString()).isEmpty())
                    continue; // the user's assignment stands
                DebugLog(QStringLiteral("Copying entry from Kestrova list to Custom list: "
                                        "Key=%1  Filename=%2")
                             .arg(key, file),
                         3);
                custom.WriteString(CurrentCountry, key, file);
                // An existing record is updated in place so the key is not listed twice.
                if (TDralForm* rec = FormCatalogue.GetFormByKey(key))
                    rec->FileName = file;
                else
                    FormCatalogue.Add(key, file);
            }
        }
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ERROR: LoadKestrovaAliasInifile: ") + ExceptionMessage(e), 3);
    }
    // The custom file is written even after a failure above. A write failure is raised as
    // CatalogueWriteError for the caller, whereas load errors are only logged.
    try {
        Document(CustomAliasIni, CustomAliasIniPath).UpdateFile();
    } catch (const std::exception& e) {
        throw CatalogueWriteError(ExceptionMessage(e));
    }
}

void Session::SaveCountry() {
    DebugLog(QStringLiteral("SaveKestrovaInifile: Country=") + CurrentCountry, 3);
    TIniDocument& kestrova = Document(KestrovaAliasIni, KestrovaAliasIniPath);
    kestrova.WriteString(DralSection, QStringLiteral("CountrySelect"), CurrentCountry);
    kestrova.UpdateFile();
}

void Session::SaveCustomAliasInifile() {
    try {
        Document(CustomAliasIni, CustomAliasIniPath).UpdateFile();
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("SaveAliasInifile: ") + ExceptionMessage(e), 0);
    }
}

// A write the document refuses is logged, and then the file is not rewritten.
void Session::SaveCustomAssignment(const QString& key, const QString& fileName) {
    try {
        if (CustomAliasIni)
            CustomAliasIni->WriteString(CurrentCountry, key, fileName);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("SaveAliasInifile: ") + ExceptionMessage(e), 0);
        return;
    }
    SaveCustomAliasInifile();
}

// An already open document is kept, so calling again rereads nothing. A document that fails to
// open stays null and is reported later by Document.
void Session::OpenCatalogueFiles() {
    const auto open = [](std::unique_ptr<TIniDocument>& doc, const QString& path,
                         const QString& logName) {
        if (doc)
            return;
        try {
            doc = std::make_unique<TIniDocument>(path);
        } catch (const std::exception& e) {
            DebugLog(
                QStringLiteral("Init: ") + logName + QStringLiteral(": ") + ExceptionMessage(e), 0);
        }
    };
    KestrovaAliasIniPath = FormsFolder + QStringLiteral("KestrovaFormAliases.ini");
    open(KestrovaAliasIni, KestrovaAliasIniPath, QStringLiteral("KestrovaAliasIniFile"));
    CustomAliasIniPath = FormsFolder + QStringLiteral("CustomFormAliases.ini");
    open(CustomAliasIni, CustomAliasIniPath, QStringLiteral("CustomAliasIniFile"));
}

// With a custom file present, both loads run, custom first, so the companion's entries are merged
// over it. Otherwise the companion's file is copied to become the custom file, and only the custom
// load runs.
bool Session::LoadCatalogues(const AskCountryFn& askCountry) {
    if (QFileInfo(CustomAliasIniPath).isFile()) {
        DebugLog(QStringLiteral("Init: CustomAliasInifile exists, loading..."), 3);
        LoadCustomAliasInifile(askCountry);
        LoadKestrovaAliasInifile(askCountry);
        return true;
    }
    DebugLog(QStringLiteral("Init: CustomAliasInifile does NOT exist, copying Kestrova version..."),
             3);
    try {
        // Never overwrites; whether a copy was made shows in what is read next.
        QFile::copy(KestrovaAliasIniPath, CustomAliasIniPath);
        // The custom document opened earlier found no file, so it is reopened to pick up the copy.
        // If no copy was made, it opens empty.
        CustomAliasIni.reset();
        CustomAliasIni = std::make_unique<TIniDocument>(CustomAliasIniPath);
        LoadCustomAliasInifile(askCountry);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Init: CopyFile: ") + ExceptionMessage(e), 0);
        RequestTermination();
        return false;
    }
    return true;
}

// Does the same lookup as the free GetDocDirectories, except that a documents failure only returns
// false, with no box or termination request.
bool Session::GetDocDirectories() {
    FormsFolder.clear();
    HostDataFolder.clear();
    try {
        const QString docs = CurrentPlatform().DocumentsFolder();
        if (!docs.isEmpty()) {
            const QString d = WithTrailingDelimiter(docs);
            FormsFolder = d + QStringLiteral("Kestrova/Forms/");
            HelpFolder = d + QStringLiteral("Kestrova/Forms/Help/");
        }
    } catch (...) {
        return false;
    }
    try {
        const QString appData = CurrentPlatform().AppDataFolder();
        if (!appData.isEmpty())
            HostDataFolder = WithTrailingDelimiter(appData) + QStringLiteral("Kestrova/");
    } catch (...) {
        // The companion's folder is optional; its settings then read as defaults.
    }
    return true;
}

QString Session::CountryFolder() const {
    // With FormsFolder '.../Forms/' and country 'France', this gives '.../Forms/France/'.
    return FormsFolder + CurrentCountry + u'/';
}

bool Session::HasCustomAssignment(const QString& key) const {
    // An empty value counts as unassigned, the same rule that lets the merge fill it from the
    // companion's file.
    return CustomAliasIni && !CustomAliasIni->ReadString(CurrentCountry, key, QString()).isEmpty();
}

CustomKeyProposal Session::ProposeCustomKey() const {
    return ::ProposeCustomKey(FormCatalogue);
}

// The new section gets every key of the template country's section with an empty value, in the
// custom document only, and the file is saved. The test for an already listed country folds case
// fully.
void Session::AddCountry(const QString& name) {
    if (CountryList.contains(name, Qt::CaseInsensitive))
        return;
    DebugLog(QStringLiteral("Country \"%1\" not found in AliasInifile, generating default "
                            "Inifile entries")
                 .arg(name),
             3);
    CountryList.append(name);
    TIniDocument& custom = Document(CustomAliasIni, CustomAliasIniPath);
    const QStringList keys = custom.ReadSection(TemplateCountry);
    DebugLog(QStringLiteral("LoadAliasInifile: New Zealand entries found: %1").arg(keys.size()), 3);
    for (const QString& key : keys)
        custom.WriteString(name, key, QString());
    custom.UpdateFile();
}

bool Session::HasCountryFolder(const QString& name) const {
    return QFileInfo(FormsFolder + name).isDir();
}

void Session::CreateCountryFolder(const QString& name) const {
    const QString folder = FormsFolder + name;
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
}

Session::ExampleCopy Session::CopyExampleForm(const QString& name) const {
    const QString example = FormsFolder + TemplateCountry + u'/' + ExampleImage;
    if (!QFileInfo(example).isFile()) {
        DebugLog(QStringLiteral("File not found: ") + example, 0);
        return ExampleCopy::NoExample;
    }
    const QString target = FormsFolder + name + u'/' + ExampleImage;
    DebugLog(QStringLiteral("Copying Example file to ") + target, 3);
    // QFile::copy does not overwrite, so an example image already in the target folder gives
    // Failed.
    if (!QFile::copy(example, target)) {
        DebugLog(QStringLiteral("ERROR Copying Example file"), 3);
        return ExampleCopy::Failed;
    }
    return ExampleCopy::Copied;
}

// Rejects names that cannot serve as a folder below the forms folder or as a '[name]' section
// line: '.' and '..', slashes, square brackets, control characters, and blanks at either end.
bool IsValidCountryName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // isSpace catches Unicode spaces above U+0020, while the IniTrim test catches every character
    // up to U+0020, such as a trailing tab.
    if (name.front().isSpace() || name.back().isSpace() || IniTrim(name) != name)
        return false;
    // An unpaired surrogate has no file-name form, as it has no UTF-8 one.
    if (!CanEncode(name, TextEncoding::Utf8))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u'[' || c == u']' ||
               c.category() == QChar::Other_Control;
    });
}
