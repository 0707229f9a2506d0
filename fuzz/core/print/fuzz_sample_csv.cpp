// Any bytes as sample data: a table or an Exception, never a crash; a table
// always has a named header and rows exactly as long as it. The same bytes
// as a PNG's resolution chunk: always a usable resolution.
#include "core/print/PageResolution.h"
#include "core/print/SampleCsv.h"
#include "core/support/Exception.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const SampleTable t = ReadSampleCsv(bytes);
        if (t.Header.isEmpty() || t.Rows.isEmpty())
            std::abort();
        for (const QStringList& row : t.Rows)
            if (row.size() != t.Header.size())
                std::abort();
        if (t.Separator != u',' && t.Separator != u';')
            std::abort();
    } catch (const Exception& e) {
        if (e.Message().isEmpty())
            std::abort();
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += bytes;
    for (const QByteArray& b : {bytes, png}) {
        const PageResolution r = ReadPngResolutionBytes(b);
        if (!(r.DpiX >= MinPlausibleDpi && r.DpiX <= MaxPlausibleDpi && r.DpiY >= MinPlausibleDpi &&
              r.DpiY <= MaxPlausibleDpi))
            std::abort();
    }
    return 0;
}
