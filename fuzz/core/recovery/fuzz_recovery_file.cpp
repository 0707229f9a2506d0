// Any bytes as a recovery file: the reader either refuses them or gives a
// record that names the file it was read from and writes back to the very
// same lines.
#include "core/recovery/RecoveryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The name the seeds were made for, so that good files get past the name check.
    const QString name = RecoveryFileName(QStringLiteral("/forms/New Zealand/Scan.cfg"));
    QString why;
    const std::optional<RecoveryRecord> r = ParseRecoveryFile(bytes, name, &why);
    if (!r) {
        if (why.isEmpty())
            std::abort();
        return 0;
    }
    if (RecoveryFileName(r->LayoutPath) != name)
        std::abort();
    // Written again it reads back the same (lines with a lone surrogate, which
    // no UTF-8 holds, aside).
    const auto again = ParseRecoveryFile(FormatRecoveryFile(*r, TextEncoding::Utf8), name);
    if (!again || again->LayoutPath != r->LayoutPath || again->ImagePath != r->ImagePath ||
        !(again->Loaded == r->Loaded))
        std::abort();
    if (CanEncode(JoinLinesCrLf(r->Lines), TextEncoding::Utf8) && again->Lines != r->Lines)
        std::abort();
    (void)CountChangedLines(r->Lines, {QStringLiteral("K,1,2")});
    return 0;
}
