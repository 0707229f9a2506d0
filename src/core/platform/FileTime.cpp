/*
 * Converts local date-times to fractional day counts from 30 December 1899, and compares file
 * times by UTC milliseconds when both are known, otherwise by day counts rounded to whole
 * milliseconds.
 */
#include "core/platform/FileTime.h"

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
} // namespace

double ToDayCount(const QDateTime& localTime) {
    const QDateTime t = localTime.toLocalTime();
    const qint64 days = Epoch.daysTo(t.date());
    const qint64 ms = t.time().msecsSinceStartOfDay();
    // Noon on 31 December 1899 gives 1 + 43200000 / 86400000 = 1.5.
    return double(days) + double(ms) / MsPerDay;
}

std::int64_t DayCountMilliseconds(double dayCount) {
    if (!std::isfinite(dayCount))
        return 0;
    return std::llround(dayCount * MsPerDay);
}

bool LaterToTheMillisecond(double a, double b) {
    return DayCountMilliseconds(a) > DayCountMilliseconds(b);
}

bool FileTimeLater(double a, std::int64_t aUtcMs, double b, std::int64_t bUtcMs) {
    if (aUtcMs >= 0 && bUtcMs >= 0)
        return aUtcMs > bUtcMs;
    return LaterToTheMillisecond(a, b);
}
