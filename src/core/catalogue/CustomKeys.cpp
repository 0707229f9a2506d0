/*
 * Proposes the next custom form key by reading the number of the last "customform-" key in the
 * catalogue, and checks that a key can stand as an INI key.
 */
#include "core/catalogue/CustomKeys.h"

#include "core/support/DebugLog.h"
#include "core/support/StrictNumber.h"

#include <limits>

namespace {
const QString Prefix = QStringLiteral("customform-");
}

CustomKeyProposal ProposeCustomKey(const TDralFormList& catalogue) {
    CustomKeyProposal out;
    // Walks from the last record back; the first key with the prefix, in any ASCII case, decides
    // the result alone.
    for (int i = catalogue.Count() - 1; i >= 0; --i) {
        const QString& key = catalogue.GetRecord(i)->KeyName;
        if (LowerAsciiOnly(key.left(Prefix.size())) != Prefix)
            continue;
        DebugLog(QStringLiteral("CustormForm found: ") + key, 3);
        int n = 0;
        // Only three characters after the prefix are read: "CustomForm-12" gives "CustomForm-13",
        // and "customform-1234" reads "123" and gives "CustomForm-124".
        if (StrToIntStrict(key.mid(Prefix.size(), 3), n) && n < std::numeric_limits<int>::max()) {
            out.Result = CustomKeyProposal::Proposal;
            out.Key = QStringLiteral("CustomForm-") + QString::number(n + 1);
        } else {
            out.Result = CustomKeyProposal::DecodingFailed;
            DebugLog(QStringLiteral("ConfigSelectForm.NewBtnClick: Failed decoding Custom number"),
                     0);
        }
        return out;
    }
    return out;
}

bool IsValidCatalogueKey(const QString& key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || trimmed != key)
        return false;
    // In an INI line, '=' would split the key, and a leading ';' or '[' would read as a comment or
    // a section.
    if (key.contains(u'=') || key.startsWith(u';') || key.startsWith(u'['))
        return false;
    for (QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}
