/*
 * Sets up and tears down the process-wide localisation state and offers free lookup functions that
 * forward to DefaultTranslator. StartRuntime builds the catalogue locator, the domain lists, the
 * translator and the registries; StopRuntime deletes them, and RuntimeStarted reports whether
 * DefaultTranslator exists. Each forwarding function checks DefaultTranslator first. Calls made
 * before start or after stop return the message text itself, and plural choice then follows the
 * English rule.
 */
#include "core/localisation/GNUGetTextU.h"

#include "core/localisation/FileLocator.h"
#include "core/localisation/GnuGettextInstance.h"
#include "core/localisation/ResourceStrings.h"

#include <QFileInfo>

namespace GnuGettext {

namespace {
// Reads the symbolic link that Linux keeps for the running executable under /proc; where that is
// not a link, symLinkTarget yields an empty string.
QString RunningProgramPath() {
    // Readable before any application object exists.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return target;
}
} // namespace

void StartRuntime(const QString& programFile) {
    // DefaultTranslator doubles as the started flag: it is set near the end here and is cleared
    // first in StopRuntime.
    if (DefaultTranslator)
        return;
    ProgramFilePath =
        programFile.isEmpty() ? RunningProgramPath() : QFileInfo(programFile).absoluteFilePath();
    // The locator is created and analysed before the translator, whose constructor takes it and
    // reads its base directory to bind the default domain.
    CatalogueLocator = new TFileLocator(ProgramFilePath);
    CatalogueLocator->Analyze();
    ResourceDomainsLock = new std::shared_mutex;
    ResourceDomains = new QStringList{QStringLiteral("default")};
    ComponentDomainsLock = new std::shared_mutex;
    ComponentDomains = new QStringList{QStringLiteral("default")};
    DefaultTranslator = new TGnuGettextInstance(*CatalogueLocator);
    HookedObjectRegistry = new THookedObjects;
    ResetResourceTextFailure();
    RetranslatorRegistry = new std::vector<TTP_Retranslator*>;
    // Qt's own texts are routed once the application object exists
    // (TResourceStringRouting).
}

void StopRuntime() {
    if (!DefaultTranslator)
        return;
    // The translator goes before RetranslatorRegistry, because its destructor walks that registry
    // to detach retranslators that still point at it.
    delete DefaultTranslator;
    DefaultTranslator = nullptr;
    delete ResourceDomainsLock;
    ResourceDomainsLock = nullptr;
    delete ResourceDomains;
    ResourceDomains = nullptr;
    delete ComponentDomainsLock;
    ComponentDomainsLock = nullptr;
    delete ComponentDomains;
    ComponentDomains = nullptr;
    delete CatalogueLocator;
    CatalogueLocator = nullptr;
    delete HookedObjectRegistry;
    HookedObjectRegistry = nullptr;
    delete RetranslatorRegistry;
    RetranslatorRegistry = nullptr;
    ProgramFilePath.clear();
}

bool RuntimeStarted() {
    return DefaultTranslator != nullptr;
}

QString gettext(const QString& msgId) {
    return DefaultTranslator ? DefaultTranslator->gettext(msgId) : msgId;
}

QString dgettext(const QString& domain, const QString& msgId) {
    return DefaultTranslator ? DefaultTranslator->dgettext(domain, msgId) : msgId;
}

QString ngettext(const QString& singular, const QString& plural, qint32 number) {
    if (DefaultTranslator)
        return DefaultTranslator->ngettext(singular, plural, number);
    // With no translator, 1 and -1 pick the singular; 0 or 5 pick the plural.
    return GetPluralForm2EN(number) == 0 ? singular : plural;
}

QString dngettext(const QString& domain, const QString& singular, const QString& plural,
                  qint32 number) {
    if (DefaultTranslator)
        return DefaultTranslator->dngettext(domain, singular, plural, number);
    return GetPluralForm2EN(number) == 0 ? singular : plural;
}

void UseLanguage(const QString& languageCode) {
    if (DefaultTranslator)
        DefaultTranslator->UseLanguage(languageCode);
}

QString GetCurrentLanguage() {
    return DefaultTranslator ? DefaultTranslator->GetCurrentLanguage() : QString();
}

void TP_GlobalIgnoreClassProperty(const QMetaObject* ignClass, const QString& propertyName) {
    if (DefaultTranslator)
        DefaultTranslator->TP_GlobalIgnoreClassProperty(ignClass, propertyName);
}

} // namespace GnuGettext
