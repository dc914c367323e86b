/*
 * Reads a time of day from text into the millisecond of the UTC day, and prints such a millisecond
 * back. Text without a colon is taken as a plain count of milliseconds; text with one is cut into
 * fields from left to right. In both forms the shape is checked before a number is worked out,
 * because the conversion expects digits only, and the range is checked last, so each kind of
 * mistake gets its own message.
 */
#include "time_of_day.h"

#include <cstdio>

namespace tolmi::odds {
namespace {

bool allDigits(std::string_view text)
{
    // The loop would accept an empty text, so it is refused here; that is what turns down "", "-"
    // and the missing seconds of "12:30".
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Digits only, so no sign and no spaces; more digits than any field can hold count as too big.
std::uint64_t valueOf(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Stopping here keeps the value from wrapping: it can reach at most 10^13 + 9, well inside
        // 64 bits and still above every limit it is compared with.
        if (value > 1'000'000'000'000ull)
            break;
    }
    return value;
}

ParsedTime failure(std::string_view text, std::string_view why)
{
    return {std::nullopt, "'" + std::string(text) + "' " + std::string(why)};
}

constexpr std::string_view kMalformed = "is not a time of day: give HH:MM:SS, HH:MM:SS.mmm or the millisecond of the "
                                        "day (0 to 86399999)";

} // namespace

ParsedTime parseTimeOfDay(std::string_view text)
{
    if (text.find(':') == std::string_view::npos) {
        // The sign is set aside so that "-5" is reported as out of range, while "-" and "--5" are
        // malformed.
        const bool negative = text.starts_with('-');
        if (!allDigits(negative ? text.substr(1) : text))
            return failure(text, kMalformed);
        const std::uint64_t value = valueOf(negative ? text.substr(1) : text);
        if (negative || value >= kMillisecondsPerDay)
            return failure(text, "is out of range: the millisecond of the day runs from 0 to 86399999");
        return {static_cast<std::uint32_t>(value), {}};
    }

    std::string_view rest = text;
    // Each call takes the text up to the separator and moves `rest` past it, so the calls must
    // follow the order of the fields. A separator that is not found yields all that is left and
    // empties `rest`.
    const auto field = [&rest](char end) {
        const std::size_t at = end == '\0' ? rest.size() : rest.find(end);
        const std::string_view part = rest.substr(0, at);
        rest = at == std::string_view::npos || at == rest.size() ? std::string_view() : rest.substr(at + 1);
        return part;
    };
    const std::string_view hours = field(':');
    const std::string_view minutes = field(':');
    // By now `rest` starts at the seconds. A further colon, as in "1:02:03:04", stays in the
    // seconds and fails the digit check.
    const bool hasFraction = rest.find('.') != std::string_view::npos;
    const std::string_view seconds = field(hasFraction ? '.' : '\0');
    const std::string_view fraction = hasFraction ? rest : std::string_view();
    const bool wellFormed = allDigits(hours) && hours.size() <= 2 && allDigits(minutes) && minutes.size() == 2 &&
                            allDigits(seconds) && seconds.size() == 2 &&
                            (!hasFraction || (allDigits(fraction) && fraction.size() <= 3));
    if (!wellFormed)
        return failure(text, kMalformed);

    const std::uint64_t h = valueOf(hours);
    const std::uint64_t m = valueOf(minutes);
    const std::uint64_t s = valueOf(seconds);
    std::uint64_t ms = hasFraction ? valueOf(fraction) : 0;
    for (std::size_t digits = fraction.size(); hasFraction && digits < 3; ++digits)
        ms *= 10; // ".25" is 250 ms
    if (h > 23 || m > 59 || s > 59)
        return failure(text, "is out of range: a UTC time of day runs from 00:00:00.000 to 23:59:59.999");
    // 01:02:03.004 gives (62 * 60 + 3) * 1000 + 4 = 3723004.
    return {static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 1000 + ms), {}};
}

std::string formatTimeOfDay(std::uint32_t millisecond)
{
    char text[16];
    // The remainder by 100 holds the hours to two digits, so any value fills 12 characters and the
    // terminator, within the 16. A full day prints as 24:00:00.000.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", millisecond / 3'600'000 % 100, millisecond / 60'000 % 60,
                  millisecond / 1000 % 60, millisecond % 1000);
    return text;
}

} // namespace tolmi::odds
