#pragma once

// A file's time stamp as the file system keeps it: whole seconds since the
// Unix epoch (negative before 1970) and the nanoseconds within that second.
// Seconds and nanoseconds stay apart because their product in 64 bits only
// reaches the years 1677 to 2262, while ext4 already stores dates up to 2446
// and other file systems go much further.

#include <QtGlobal>

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

struct FileTime
{
    qint64 seconds = 0;
    std::int32_t nanoseconds = 0; // 0 to 999999999

    // The widest span of seconds whose moment a date-time in milliseconds can
    // hold in any time zone: two days are kept free at both ends so that a
    // local offset never carries it outside. Anything beyond (a corrupt or
    // synthetic stamp) has no date that could be shown or sorted truthfully.
    static constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000 - 2 * 86400;
    static constexpr qint64 kMinSeconds = -kMaxSeconds;

    // A time stamp from the system's parts, or nothing when it lies outside
    // the span above. Nanoseconds outside one second are carried over.
    static constexpr std::optional<FileTime> from(qint64 seconds, qint64 nanoseconds)
    {
        constexpr qint64 perSecond = 1000000000;
        if (nanoseconds < 0 || nanoseconds >= perSecond) {
            qint64 carry = nanoseconds / perSecond;
            nanoseconds %= perSecond;
            if (nanoseconds < 0) {
                nanoseconds += perSecond;
                --carry;
            }
            if ((carry > 0 && seconds > kMaxSeconds - carry) || (carry < 0 && seconds < kMinSeconds - carry))
                return std::nullopt;
            seconds += carry;
        }
        if (seconds < kMinSeconds || seconds > kMaxSeconds)
            return std::nullopt;
        return FileTime{seconds, std::int32_t(nanoseconds)};
    }

    // The time stamp of a moment in milliseconds since the epoch.
    static constexpr std::optional<FileTime> fromMSecs(qint64 msSinceEpoch)
    {
        qint64 seconds = msSinceEpoch / 1000;
        qint64 ms = msSinceEpoch % 1000;
        if (ms < 0) {
            ms += 1000;
            --seconds;
        }
        return from(seconds, ms * 1000000);
    }

    // Milliseconds since the epoch, rounded down; never overflows for a
    // value made by from().
    constexpr qint64 toMSecs() const { return seconds * 1000 + nanoseconds / 1000000; }

    friend constexpr auto operator<=>(const FileTime &, const FileTime &) = default;
};
