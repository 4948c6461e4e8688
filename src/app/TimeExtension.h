// TimeExtension.h: conversions between epoch milliseconds and calendar dates.
//
// All times are milliseconds since 1970-01-01 00:00 UTC ("epoch milliseconds"). A DateTime is a
// calendar date and time of day, in universal or in the device's local time. The local time zone
// is the process's (TZ), so a test can fix it.
// Thread rule: any thread.
#pragma once

#include <cstdint>

namespace Quillmoth {

struct DateTime {
    enum class Kind { Utc, Local };
    int year = 1970, month = 1, day = 1;   // calendar date
    int hour = 0, minute = 0, second = 0;  // time of day
    int millisecond = 0;                   // 0 to 999
    Kind kind = Kind::Utc;                 // which clock the fields are read on
    bool operator==(const DateTime&) const = default;
};

class TimeExtension {
public:
    // The date converted to universal time, minus the epoch, in whole milliseconds.
    static int64_t ParseToEpoch(const DateTime& date);
    // The date converted to local time, minus the epoch (UTC): a local epoch value, shifted by the
    // device's offset from UTC.
    static int64_t ParseToLocalEpoch(const DateTime& date);
    static DateTime ParseToGMTTime(int64_t ms);
    static DateTime ParseToLocalTime(int64_t ms);
};

}  // namespace Quillmoth
