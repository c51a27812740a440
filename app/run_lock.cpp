/*
 * Takes the lock on a ranking with a bounded wait, leaves a one-line note in it about the holder,
 * and turns such a note back into words for someone who finds the lock held. Taking runs from
 * opening, through repeated tries, to writing the note, which happens only once the lock is had.
 * Describing goes the other way: a single try shows whether the lock is busy, and only then is the
 * note read and parsed. lock_note_text and parse_lock_note must agree on the four tab-separated
 * fields and the closing newline.
 */
#include "app/run_lock.h"

#include "platform/target_path.h"

#include "platform/side_file.h"

#include <cstring>
#include <vector>

namespace {

// With both names at their limits the note has 184 bytes of names, three tabs and a newline: 188
// bytes before its two numbers are counted.
constexpr std::size_t kHolderLimit = 120;
constexpr std::size_t kHostLimit = 64;

// Tries until the lock is taken, the system refuses, or the time is up.
LockTry wait_for_lock(FileLock& lock, WaitClock clock, std::int64_t wait_milliseconds) {
    LockTry attempt = file_lock_try(lock);
    if (attempt != LockTry::Busy) return attempt;
    Backoff wait = start_backoff(clock, wait_milliseconds, kLockFirstPauseMilliseconds,
                                 kLockLongestPauseMilliseconds);
    // A refusal by the system ends the loop as surely as success does. Busy is returned only when
    // backoff_pause says that the time is up.
    while (attempt == LockTry::Busy && backoff_pause(wait))
        attempt = file_lock_try(lock);
    return attempt;
}

// The holder's name as its note gives it.
std::string holder_name(const char* holder, const ProcessFacts& facts) {
    // The library is recognised by the text of `holder`, not by its address. Where the program's
    // name is unknown it is noted as plain "library".
    if (holder == nullptr) return facts.program[0] != '\0' ? facts.program : "ranking";
    if (std::strcmp(holder, kLibraryHolder) != 0 || facts.program[0] == '\0') return holder;
    return std::string(kLibraryHolder) + " in " + facts.program;
}

// `text` with no tab, newline or other control character, cut to `limit`.
std::string field(const std::string& text, std::size_t limit) {
    // The limit counts bytes, not characters.
    std::string out = text.substr(0, limit);
    for (char& c : out) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass for a control
        // character, so letters outside ASCII would become '?'.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return out;
}

// Call this only with the lock held, or it would write over the note of the real holder. The lock
// counts as taken whatever becomes of the note.
void note_holder(FileLock& lock, const char* holder) {
    std::string note = lock_note_text(holder, this_process_facts(), wall_seconds());
    file_lock_write_note(lock, note.data(), note.size());
}

bool take_or_close(FileLock& lock, WaitClock clock, std::int64_t wait_milliseconds,
                   const char* holder) {
    if (wait_for_lock(lock, clock, wait_milliseconds) == LockTry::Taken) {
        note_holder(lock, holder);
        return true;
    }
    file_lock_close(lock);
    return false;
}

// A count of decimal digits alone, that fits.
bool parse_count(const std::string& text, std::int64_t& value) {
    // Eighteen digits are at most 999999999999999999, which is below the 64-bit limit of about 9.2
    // * 10^18, so the sum below cannot overflow. Signs and blanks are refused as non-digits;
    // `value` may be half built when the answer is false.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The fields of `line` between its tabs.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        // Empty fields are kept: "a\t\tb" gives "a", "" and "b", and an empty line gives one empty
        // field. parse_lock_note relies on this to count fields and to accept an empty host.
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

bool take_run_lock(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                   std::int64_t wait_milliseconds, const char* holder) {
    return take_run_lock(system_calls(), lock, path, clock, failure, wait_milliseconds, holder);
}

bool take_run_lock(const SystemCalls& calls, FileLock& lock, const char* path, WaitClock clock,
                   OpenFailure& failure, std::int64_t wait_milliseconds, const char* holder) {
    if (!file_lock_open(calls, lock, path, failure)) return false;
    return take_or_close(lock, clock, wait_milliseconds, holder);
}

bool take_lock_for_new_file(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                            const char* holder) {
    if (!file_lock_open_for_new(lock, path, failure)) return false;
    return take_or_close(lock, clock, kLockWaitMilliseconds, holder);
}

std::string lock_note_text(const char* holder, const ProcessFacts& facts, std::int64_t since) {
    std::string note = field(holder_name(holder, facts), kHolderLimit) + '\t' +
                       std::to_string(facts.process_id) + '\t' + field(facts.host, kHostLimit) +
                       '\t' + std::to_string(since) + '\n';
    // A line that is too long becomes an empty note rather than a cut one, which would lack its
    // newline and be refused on reading.
    return note.size() <= kLockNoteCapacity ? note : std::string();
}

bool parse_lock_note(const std::string& text, LockNote& note) {
    // A note without its newline may be half written and is refused. Bytes after the first newline
    // are ignored.
    std::size_t end = text.find('\n');
    if (end == std::string::npos) return false;
    std::vector<std::string> fields = split_fields(text.substr(0, end));
    // The host may be empty, the holder may not. `note` is filled field by field, so its content
    // counts only when the result is true.
    if (fields.size() != 4 || fields[0].empty()) return false;
    note.holder = fields[0];
    note.host = fields[2];
    return parse_count(fields[1], note.process_id) && parse_count(fields[3], note.since);
}

std::string lock_holder_words(Language language, const LockNote& note, std::int64_t now) {
    // Another host's clock may run ahead of this one.
    std::int64_t held = now > note.since ? now - note.since : 0;
    // The order here is that of the placeholders, which count from 1: {3} is the seconds and {4}
    // the host, though the host comes earlier in the sentence.
    std::vector<std::string> values = {note.holder, std::to_string(note.process_id),
                                       std::to_string(held), note.host};
    if (note.host.empty())
        return say(language, "{1} (pid {2}) for {3} s", {values[0], values[1], values[2]});
    return say(language, "{1} (pid {2} on {4}) for {3} s",
               {values[0], values[1], values[2], values[3]});
}

bool describe_lock_holder(Language language, const char* ranking_path, std::string& text) {
    return describe_lock_holder(language, system_calls(), ranking_path, wall_seconds, text);
}

bool describe_lock_holder(Language language, const SystemCalls& calls, const char* ranking_path,
                          WallClock clock, std::string& text) {
    text.clear();
    // No lock file, no holder: every holder made it first. A reader must
    // not make it either.
    char lock_path[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, kLockSuffix, lock_path) ||
        look_at_side_file(calls, lock_path) == SideFile::Missing)
        return false;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!file_lock_open(calls, lock, ranking_path, failure)) return false;
    // Only Busy means that someone holds it. A refusal by the system counts as not held, and a
    // lock that this try takes is let go by the close below.
    bool held = file_lock_try(lock) == LockTry::Busy;
    if (held) {
        char bytes[kLockNoteCapacity];
        // The buffer gets no terminator here, so the string below is built from the count that was
        // read.
        std::size_t got = file_lock_read_note(lock, bytes, sizeof bytes);
        LockNote note;
        text = parse_lock_note(std::string(bytes, got), note)
                   ? lock_holder_words(language, note, clock())
                   : std::string(translated(language, "another process"));
    }
    file_lock_close(lock);
    return held;
}
