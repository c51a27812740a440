/*
 * Loads the two generations of the history beside the ranking into memory and walks their lines as
 * one sequence, oldest first. Loading comes first; the walk and the lookup of a single line then
 * work on those bytes alone, so a place found by the walk fits only the same loaded files. During
 * the walk each line's starting fingerprint is compared with the one the line before it left,
 * which is how a change by hand or a lost line shows up. Date parsing stands apart and turns UTC
 * text into seconds.
 */
#include "app/history_read.h"

#include <cstring>
#include <memory>

#include "app/history.h"
#include "platform/target_path.h"

namespace {

constexpr int kDayLength = 10;     // "YYYY-MM-DD"
constexpr int kSecondLength = 19;  // "YYYY-MM-DDTHH:MM:SS"

// The number of `count` decimal digits at `text`, or -1.
int digits_at(const char* text, int count) {
    // A sign or a space gives -1, and so does an early NUL, so the scan stops at the end of a
    // short string.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, because it indexes the table unchecked.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given day of the Gregorian calendar, counted
// in eras of 400 years, each of which has the same number of days.
std::int64_t days_since_epoch(int year, int month, int day) {
    // Years are counted from March, so a leap day is the last day of its year. 1970-01-01 becomes
    // year 1969, month 10: era 4, year of era 369, day of year 306, day of era 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    std::int64_t y = month <= 2 ? year - 1 : year;
    // Division truncates toward zero, so a negative year is shifted first: January of year 0 has y
    // = -1, which gives era -1 and year of era 399.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t year_of_era = y - era * 400;
    std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;
    // The fraction yields the days before each month counted from March: 0 for March, 31 for
    // April, 61 for May.
    std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

bool same_fingerprint(const HistoryFingerprint& a, std::uint64_t fnv, std::uint64_t size) {
    return a.fnv1a64 == fnv && a.size == size;
}

void count_skipped(HistoryStep step, const HistoryLinePlace& place, HistorySkipped& skipped) {
    switch (step) {
        case HistoryStep::NotOurs:
            ++skipped.not_ours;
            break;
        case HistoryStep::TooLong:
            ++skipped.too_long;
            break;
        case HistoryStep::Torn:
            skipped.torn = true;
            skipped.torn_length = place.length;
            break;
        case HistoryStep::Line:
        case HistoryStep::End:
            break;
    }
}

// False means only that the path could not be made; a file that is absent or could not be read
// still gives true, with the reason in `found`.
bool read_one(const SystemCalls& calls, const char* ranking_path, const char* suffix,
              HistoryFile& file) {
    char path[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, suffix, path)) return false;
    file.found = read_side_file(calls, path, kLargestHistoryRead, file.bytes);
    // Emptied so that a walk over the lines meets no bytes of a file that was not fully read.
    if (file.found != SideFile::Regular) file.bytes.clear();
    return true;
}

}  // namespace

bool read_history_files(const SystemCalls& calls, const char* ranking_path, HistoryFiles& files) {
    // Set before the first return, so these three are defined even when a name cannot be made.
    files.missed = false;
    files.missed_found = SideFile::Missing;
    files.next_found = SideFile::Missing;
    if (!read_one(calls, ranking_path, kHistoryOldSuffix, files.older) ||
        !read_one(calls, ranking_path, kHistorySuffix, files.current))
        return false;
    char missed[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, kHistoryMissedSuffix, missed)) return false;
    files.missed_found = look_at_side_file(calls, missed);
    files.missed = files.missed_found == SideFile::Regular;
    char next[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, kHistoryNextSuffix, next)) return false;
    files.next_found = look_at_side_file(calls, next);
    return true;
}

HistoryStep history_line_at(const HistoryFiles& files, const HistoryLinePlace& place,
                            HistoryRecord& record) {
    const HistoryFile& file = place.older ? files.older : files.current;
    // A place from other files may reach past the end: offset 90 and length 20 in 100 bytes is
    // NotOurs.
    if (place.offset + place.length > file.bytes.size()) return HistoryStep::NotOurs;
    return read_history_line(reinterpret_cast<const char*>(file.bytes.data() + place.offset),
                             place.length, record);
}

bool parse_utc_date(const char* text, UtcDate& date) {
    std::size_t length = std::strlen(text);
    bool zoned = length == kSecondLength + 1 && text[kSecondLength] == 'Z';
    // The length is settled before any fixed position is read, so each index below lies inside the
    // string.
    if (length != kDayLength && length != kSecondLength && !zoned) return false;
    if (text[4] != '-' || text[7] != '-') return false;
    int year = digits_at(text, 4);
    int month = digits_at(text + 5, 2);
    int day = digits_at(text + 8, 2);
    // The month is tested before days_in_month uses it, and the -1 of a failed digits_at falls out
    // here too.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return false;
    std::int64_t seconds = days_since_epoch(year, month, day) * kSecondsPerDay;
    if (length == kDayLength) {
        date = {seconds, true};
        return true;
    }
    if (text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
    int hour = digits_at(text + 11, 2);
    int minute = digits_at(text + 14, 2);
    int second = digits_at(text + 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // "1970-01-02T01:00:05" gives 86400 + 3600 + 5 = 90005.
    date = {seconds + hour * 3600 + minute * 60 + second, false};
    return true;
}

HistoryGap history_gap(const HistoryFingerprint& previous, const HistoryRecord& record) {
    if (record.change == HistoryChange::Start) return HistoryGap::None;
    // Tested before the fingerprints, since a lost line would make them differ as well and pass
    // for a change by hand.
    if (record.lines_missing) return HistoryGap::LinesMissing;
    if (!previous.known) return HistoryGap::None;
    // A change that found no rkg.s, after a line that left one: it was removed.
    if (!record.has_before ||
        !same_fingerprint(previous, record.before_fnv1a64, record.before_size))
        return HistoryGap::ByHand;
    return HistoryGap::None;
}

HistoryGap history_gap_to_now(const HistoryFingerprint& newest, bool missed,
                              const HistoryFingerprint& now) {
    if (missed) return HistoryGap::LinesMissing;
    if (!newest.known || !now.known) return HistoryGap::None;
    return same_fingerprint(newest, now.fnv1a64, now.size) ? HistoryGap::None : HistoryGap::ByHand;
}

HistoryChain read_history_chain(const HistoryFiles& files, std::vector<HistoryLineSeen>* seen) {
    HistoryChain chain;
    // Zeroing makes the counts 0, the newest time "" and `newest.known` false, so the first line
    // has nothing to be compared with.
    std::memset(&chain, 0, sizeof chain);
    auto record = std::make_unique<HistoryRecord>();
    for_each_history_line(
        files, *record,
        [&](HistoryStep step, const HistoryRecord& line, const HistoryLinePlace& place) {
            // A skipped line leaves `newest` alone, so the next line of ours is compared with the
            // last one of ours, even across the two files.
            if (step != HistoryStep::Line) {
                count_skipped(step, place, place.older ? chain.older : chain.current);
                return;
            }
            // Must come before `newest` is overwritten below, or the line would be compared with
            // itself.
            HistoryGap gap = history_gap(chain.newest, line);
            if (seen != nullptr) seen->push_back({place, gap});
            ++chain.lines;
            chain.newest = {true, line.fnv1a64, line.size};
            std::memcpy(chain.newest_time, line.time, sizeof line.time);
        });
    return chain;
}
