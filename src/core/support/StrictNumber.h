#pragma once

#include <QString>

// Optional leading spaces, an optional sign, digits and nothing else, within
// a signed 32-bit integer: the numbers of layout lines and custom keys.
bool StrToIntStrict(const QString& text, int& value);
