// ServerClock.h: the two clocks derived from the server time, and local calendar days.
//
// GetCurrentTime() is the server time now in UTC epoch milliseconds: the DT of the last server
// record plus the application tick (seconds since that record was fetched, including the time spent
// in the background) times 1000, rounded to whole milliseconds. GetLocalCurrentTime() is the same
// instant as local wall-clock epoch milliseconds (plus the UTC offset at that instant).
//
// The tick comes from an installed TickSource: the game installs one that reads the application
// tick; tests and the server install their own (ManualTick). Without one the tick is 0. The UTC
// offset is the process's time zone (TZ) unless a fixed offset is set: the server sets the
// player's pinned offset, so every "same local day" rule reads the player's calendar.
//
// Local-day rules (attendance, daily purchase limits) kept here are for display; the server
// decides them with its own clock.
// Thread rule: one object per owner; not shared between threads.
#pragma once

#include <cstdint>
#include <optional>

namespace Quillmoth {

// Seconds of application time since the server record was fetched.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual double TickSeconds() const = 0;
};

// A tick set by hand (tests, the server, tools).
class ManualTick final : public TickSource {
public:
    double TickSeconds() const override { return m_Seconds; }
    void Set(double seconds) { m_Seconds = seconds; }
    void Advance(double seconds) { m_Seconds += seconds; }

private:
    double m_Seconds = 0.0;  // the tick, seconds
};

class ServerClock {
public:
    static constexpr int64_t kDAY_MS = 86400000;

    // The server time of the last server record.
    void SetServerDT(int64_t dt) { m_ServerDT = dt; }
    int64_t GetServerDT() const { return m_ServerDT; }
    // The tick source (not owned; it must outlive its use here); null for none.
    void SetTickSource(const TickSource* source) { m_Tick = source; }
    const TickSource* GetTickSource() const { return m_Tick; }
    // A fixed offset from UTC in milliseconds instead of the process's time zone; none to go back.
    void SetFixedUtcOffset(std::optional<int64_t> offsetMs) { m_FixedOffset = offsetMs; }

    int64_t GetCurrentTime() const;
    int64_t GetLocalCurrentTime() const { return ToLocal(GetCurrentTime()); }

    // The offset of local wall-clock time from UTC at an instant, in milliseconds.
    int64_t UtcOffsetAt(int64_t utcMs) const;
    int64_t ToLocal(int64_t utcMs) const { return utcMs + UtcOffsetAt(utcMs); }
    // The local calendar day of an instant (days since 1970-01-01 in local time).
    int64_t LocalDay(int64_t utcMs) const;
    // Whether two instants fall on the same local calendar day (year, month and day alike).
    bool IsSameLocalDay(int64_t utcA, int64_t utcB) const { return LocalDay(utcA) == LocalDay(utcB); }

private:
    int64_t m_ServerDT = 0;                // DT of the last server record
    const TickSource* m_Tick = nullptr;    // seconds since it was fetched
    std::optional<int64_t> m_FixedOffset;  // fixed UTC offset, ms, when set
};

}  // namespace Quillmoth
