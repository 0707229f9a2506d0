/*
 * Fills the three folder paths from the platform's documents and application-data locations, each
 * ending in '/'.
 */
#include "core/catalogue/Folders.h"

#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/support/Termination.h"

QString FormsFolder;
QString HelpFolder;
QString HostDataFolder;

QString WithTrailingDelimiter(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool GetDocDirectories() {
    // Clearing first makes a failed or empty lookup leave the folder empty rather than holding a
    // stale earlier path.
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
        // A documents lookup that raises ends the program, after the box is shown. An app-data
        // lookup that raises only leaves HostDataFolder empty.
        ErrorBox(QStringLiteral(N_("ERROR IN GET-DOC-DIRECTORY! PROGRAM WILL TERMINATE")));
        RequestTermination();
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
