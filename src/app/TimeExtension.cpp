/*
 * Converts between epoch milliseconds and calendar fields. Universal fields go through pure
 * integer arithmetic, local ones through mktime, which knows the zone's rules; the way back uses
 * gmtime_r or localtime_r. A ParseToLocalEpoch result is already shifted, so passing it to
 * ParseToLocalTime would apply the offset twice.
 */
#include "app/TimeExtension.h"

#include <ctime>

namespace Quillmoth {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t FieldsToMs(const DateTime& d) {
    const int64_t days = DaysFromCivil(d.year, static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
    return ((days * 24 + d.hour) * 60 + d.minute) * 60000LL + d.second * 1000LL + d.millisecond;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Plain division truncates toward zero. Rounding down makes -1 ms second -1 with 999 ms left
    // over, which keeps the millisecond field within 0 to 999 before 1970.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

DateTime FromTm(const std::tm& t, int ms, DateTime::Kind kind) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, kind};
}

// The local offset from UTC at a moment, in milliseconds.
int64_t LocalOffsetMs(int64_t utcMs) {
    const std::time_t s = static_cast<std::time_t>(FloorDiv(utcMs, 1000));
    std::tm local{};
    localtime_r(&s, &local);
    return static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

int64_t TimeExtension::ParseToEpoch(const DateTime& date) {
    const int64_t fields = FieldsToMs(date);
    if (date.kind == DateTime::Kind::Utc) return fields;
    // Local fields: find the UTC moment whose local reading they are.
    std::tm t{};
    t.tm_year = date.year - 1900;
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    t.tm_hour = date.hour;
    t.tm_min = date.minute;
    t.tm_sec = date.second;
    // -1 lets mktime work out whether daylight saving applies on that date; 0 would read summer
    // times as standard time.
    t.tm_isdst = -1;
    const std::time_t s = mktime(&t);
    return static_cast<int64_t>(s) * 1000 + date.millisecond;
}

int64_t TimeExtension::ParseToLocalEpoch(const DateTime& date) {
    const int64_t utc = ParseToEpoch(date);
    // The offset is the one in force at that moment: at UTC+9, epoch 0 gives 32400000.
    return utc + LocalOffsetMs(utc);
}

DateTime TimeExtension::ParseToGMTTime(int64_t ms) {
    const std::time_t s = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm t{};
    gmtime_r(&s, &t);
    return FromTm(t, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000), DateTime::Kind::Utc);
}

DateTime TimeExtension::ParseToLocalTime(int64_t ms) {
    const std::time_t s = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm t{};
    localtime_r(&s, &t);
    return FromTm(t, static_cast<int>(ms - FloorDiv(ms, 1000) * 1000), DateTime::Kind::Local);
}

}  // namespace Quillmoth
