#include "core/support/StrictNumber.h"

#include <algorithm>

bool StrToIntStrict(const QString& text, int& value) {
    QStringView v(text);
    while (!v.isEmpty() && v.front() == u' ')
        v = v.mid(1);
    // Qt's parser also takes other blanks and trailing ones: only an optional
    // sign and decimal digits are let through to it.
    const QStringView digits =
        !v.isEmpty() && (v.front() == u'+' || v.front() == u'-') ? v.mid(1) : v;
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const int parsed = v.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}
