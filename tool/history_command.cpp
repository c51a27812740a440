// history: the lines of the history beside rkg.s, newest first, in the words
// of check or as the JSON Lines they are stored as; with --start or --stop,
// begins or ends the keeping.
#include <cstring>
#include <memory>
#include <vector>

#include "app/edit_words.h"
#include "app/history.h"
#include "app/history_read.h"
#include "app/journals.h"
#include "app/run_lock.h"
#include "platform/directories.h"
#include "textfiles/name_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/warnings.h"
#include "tool/words.h"

namespace {

constexpr const char* kBy = "ranking-tool history";
constexpr const char* kHistoryName = "rkg.s.history";

struct HistoryOptions {
    std::string dir;
    bool start = false;
    bool stop = false;
    std::string table;     // empty when not given
    std::string category;  // empty when not given
    std::string player;    // exact bytes; empty when not given
    std::string since;     // empty when not given
    std::string until;     // empty when not given
    bool json = false;
};

// Which lines are shown.
struct LineFilter {
    // A reference, so the options have to outlive the filter. The since and until dates mean
    // something only while has_since and has_until are true.
    const HistoryOptions& options;
    bool has_since;
    UtcDate since;
    bool has_until;
    UtcDate until;
};

std::string usage_error(Language language, const std::string& what) {
    return what + "\n" + translated(language, "Run with --help for more information.") + "\n";
}

// ---- starting and stopping ----

// rkg.s as it is now, for a line that changes nothing.
void set_unchanged_ranking(HistoryRecord& record, const std::string& ranking) {
    // The hash and size before are copied to those after, so the line says that rkg.s stayed the
    // same. has_before is false when the file could not be hashed. Call this with the run's lock
    // held, or another run could change rkg.s between the hash and the line that records it.
    record.has_before = fnv1a64_of_file(ranking.c_str(), record.before_fnv1a64, record.before_size);
    record.fnv1a64 = record.before_fnv1a64;
    record.size = record.before_size;
}

// Why the lock on rkg.s was not had: the loader's words where rkg.s does not
// open, else lock_not_had_text.
std::string lock_failure_text(Language language, OpenFailure failure, const GameDirectory& game) {
    std::string not_had = lock_not_had_text(language, game.name.shown);
    // OpenFailure::None means that rkg.s opened and only the lock was not had, which needs no word
    // from the loader.
    return failure == OpenFailure::None ? not_had : ranking_refusal_text(language, game, not_had);
}

std::string not_a_file_text(Language language, const GameDirectory& game) {
    std::string path = beside_ranking(game, kHistorySuffix);
    // Looks at the file again to name what stands in its place. A path that does not fit is told
    // as Failed.
    SideFile found = path.empty() ? SideFile::Failed : look_at_side_file(path.c_str());
    return say(language, "{1}; nothing changed",
               {side_file_problem(language, kHistoryName, found, game)}) +
           "\n";
}

// Works in a fixed order: see that rkg.s exists, take the lock, hash rkg.s, write the Start line,
// release the lock, then report. Hash and line fall under one lock, so the first line describes
// the ranking from which the history goes on.
int start_keeping(const GameDirectory& game, ToolOutput& output) {
    const std::string& where = game.name.shown;
    Language language = output.language;
    std::string ranking = game_file_path(game, GameFile::Ranking);
    // Tested before the lock is tried, so that a missing rkg.s leads to the hint about init
    // --history and not to a message about the lock.
    if (!path_exists(ranking)) {
        output.err += say(language,
                          "rkg.s: not there in {1}; ranking-tool init --history makes it and "
                          "starts its history",
                          {where}) +
                      "\n";
        return kExitRefused;
    }
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, ranking.c_str(), steady_wait_clock(), failure, kLockWaitMilliseconds,
                       kBy)) {
        output.err += lock_failure_text(language, failure, game);
        return kExitRefused;
    }
    HistoryRecord first = history_record_now(HistoryChange::Start, kBy, wall_seconds);
    set_unchanged_ranking(first, ranking);
    HistoryStart started = start_history(*lock.calls, ranking.c_str(), first);
    // Released before the outcome is looked at, so that each return below leaves the lock free. It
    // cannot come earlier, because start_history works through lock.calls.
    file_lock_close(lock);
    switch (started) {
        case HistoryStart::Started:
            output.changed_files = true;
            output.out += say(language,
                              "rkg.s.history: started in {1}; every change to rkg.s gets a line "
                              "in it from now on",
                              {where}) +
                          "\n";
            return kExitSuccess;
        // Asking again for a history that is already kept counts as success, but changed_files
        // stays as it was.
        case HistoryStart::AlreadyOn:
            output.out +=
                say(language, "rkg.s.history: already kept in {1}; nothing changed", {where}) +
                "\n";
            return kExitSuccess;
        case HistoryStart::NotAFile:
            output.err += not_a_file_text(language, game);
            return kExitRefused;
        case HistoryStart::Failed:
            break;
    }
    output.err +=
        say(language, "rkg.s.history: cannot be made in {1}; nothing changed", {where}) + "\n";
    return kExitRefused;
}

// The last part of `path`.
std::string file_name_of(const char* path) {
    // Both kinds of slash separate, so "a/b\c" gives "c". A path without a slash comes back whole,
    // and one that ends in a slash gives an empty name.
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

// Mirrors start_keeping, with the Stop line written under the lock, but goes on when rkg.s is
// missing.
int stop_keeping(const GameDirectory& game, ToolOutput& output) {
    const std::string& where = game.name.shown;
    Language language = output.language;
    std::string ranking = game_file_path(game, GameFile::Ranking);
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    // Without an rkg.s the history can still be stopped; its lock file is
    // what every writer takes then.
    bool locked = path_exists(ranking) ? take_run_lock(lock, ranking.c_str(), steady_wait_clock(),
                                                       failure, kLockWaitMilliseconds, kBy)
                                       : take_lock_for_new_file(lock, ranking.c_str(),
                                                                steady_wait_clock(), failure, kBy);
    if (!locked) {
        output.err += lock_failure_text(language, failure, game);
        return kExitRefused;
    }
    HistoryRecord last = history_record_now(HistoryChange::Stop, kBy, wall_seconds);
    // Where rkg.s is missing there is nothing to hash, and the Stop line goes in with has_before
    // false.
    set_unchanged_ranking(last, ranking);
    // stop_history puts the path of the kept file here; it is read only in the Stopped case.
    char kept[kPathCapacity];
    HistoryStop stopped = stop_history(*lock.calls, ranking.c_str(), last, kept);
    file_lock_close(lock);
    switch (stopped) {
        case HistoryStop::Stopped:
            output.changed_files = true;
            output.out += say(language, "rkg.s.history: stopped in {1}; its lines are kept as {2}",
                              {where, file_name_of(kept)}) +
                          "\n";
            return kExitSuccess;
        case HistoryStop::AlreadyOff:
            output.out +=
                say(language, "rkg.s.history: not kept in {1}; nothing changed", {where}) + "\n";
            return kExitSuccess;
        case HistoryStop::NotAFile:
            output.err += not_a_file_text(language, game);
            return kExitRefused;
        case HistoryStop::Failed:
            break;
    }
    output.err +=
        say(language, "rkg.s.history: cannot be stopped in {1}; it is still kept", {where}) + "\n";
    return kExitRefused;
}

// ---- which lines ----

bool names_table(const HistoryRecord& record, TableKind kind) {
    // A Result line names its table in result, every other change in edit, so change has to be
    // tested before either part is read.
    if (record.change == HistoryChange::Result) return record.result.table == kind;
    switch (record.edit.tables) {
        // A line that concerns no table is hidden as soon as --table is given, whichever table was
        // asked for.
        case HistoryTables::None:
            return false;
        case HistoryTables::Both:
            return true;
        case HistoryTables::Standard:
            return kind == TableKind::Standard;
        case HistoryTables::NonStandard:
            return kind == TableKind::NonStandard;
    }
    // Reached only if tables holds a value outside the enumerators; such a line matches no table.
    return false;
}

bool names_category(const HistoryRecord& record, const std::string& category) {
    if (record.change == HistoryChange::Result)
        return names_equal(record.result.category, category.c_str());
    // An empty field means that the edit named no category there. A rename is found by either
    // name: one from "Easy" to "Hard" is listed for --category Easy and for --category Hard.
    const HistoryEdit& edit = record.edit;
    return (edit.category[0] != '\0' && names_equal(edit.category, category.c_str())) ||
           (edit.renamed_to[0] != '\0' && names_equal(edit.renamed_to, category.c_str()));
}

bool names_player(const HistoryRecord& record, const std::string& player) {
    // Players are compared byte for byte, unlike categories, which go through names_equal: "zoe"
    // does not find "Zoe".
    if (record.change != HistoryChange::Result)
        return record.edit.player[0] != '\0' && player == record.edit.player;
    // A result is listed for its winner and also for the player it pushed out. The dropped entry
    // is looked at only when the winner has a rank and drops is set.
    const HistoryResult& result = record.result;
    return player == result.winner ||
           (result.rank > 0 && result.drops && player == result.dropped.player);
}

// Whether a line made at `time` is within --since and --until.
bool within_times(const LineFilter& filter, const char* time) {
    // Without --since and --until the time is not parsed, so a line with an unreadable time is
    // still listed. With either of them such a line is left out, as it cannot be placed.
    if (!filter.has_since && !filter.has_until) return true;
    UtcDate date = {0, false};
    if (!parse_utc_date(time, date)) return false;
    if (filter.has_since && date.seconds < filter.since.seconds) return false;
    if (!filter.has_until) return true;
    // A whole day is stored as its first second, so the rest of the day is added: --until
    // 2026-12-21 lets through 23:59:59 of that day but not 00:00:00 of the next. With a time of
    // day the limit is that very second. Both ends are inclusive.
    std::int64_t last = filter.until.seconds + (filter.until.whole_day ? kSecondsPerDay - 1 : 0);
    return date.seconds <= last;
}

bool shown(const LineFilter& filter, const HistoryRecord& record) {
    // The filters add up: a line has to pass each one given, and an empty option lets everything
    // through. The emptiness tests also keep table_kind from reading a table that was not given as
    // the standard one.
    const HistoryOptions& o = filter.options;
    if (!o.table.empty() && !names_table(record, table_kind(o.table))) return false;
    if (!o.category.empty() && !names_category(record, o.category)) return false;
    if (!o.player.empty() && !names_player(record, o.player)) return false;
    return within_times(filter, record.time);
}

// ---- the words of a line ----

std::string result_text(Language language, const HistoryResult& result) {
    // The winner is put into a RankEntry so that entry_text words it just like the dropped entry,
    // as in "Zoe 150".
    RankEntry winner = {};
    copy_name(winner.player, kPlayerNameSize, result.winner);
    winner.score = result.score;
    std::string who = entry_text(winner);
    std::string category = name_for_line(result.category, kCategoryNameSize);
    std::string table = the_table(language, result.table);
    std::string rank = std::to_string(result.rank);
    switch (result.outcome) {
        case InsertionOutcome::Enters:
            if (result.drops)
                return say(language, "{1} entered at rank {2} of {3} in {4}; {5} dropped out",
                           {who, rank, category, table, entry_text(result.dropped)});
            return say(language, "{1} entered at rank {2} of {3} in {4}",
                       {who, rank, category, table});
        case InsertionOutcome::NewCategory:
            return say(language, "{1} entered at rank {2} of {3}, a new category at the end of {4}",
                       {who, rank, category, table});
        case InsertionOutcome::BelowTen:
            return say(language, "{1} not entered: below the ten of {2} in {3}",
                       {who, category, table});
        case InsertionOutcome::TableFull:
            // Leaves the switch for the last return, which also catches a value outside the
            // enumerators.
            break;
    }
    return say(language, "{1} not entered: no room for a new category {2} in {3}",
               {who, category, table});
}

// What a line without detail lines did.
std::string plain_change_text(Language language, HistoryChange change) {
    switch (change) {
        case HistoryChange::Start:
            return translated(language, "the history was started");
        case HistoryChange::Stop:
            return translated(language, "the history was stopped");
        case HistoryChange::Init:
            return translated(language, "rkg.s was made, both tables empty");
        // Other changes have no sentence of their own and show the stored word, untranslated.
        default:
            break;
    }
    // The word the line holds, as --json shows it.
    return history_change_word(change);
}

// Text of a line (UTF-8), its control characters written as \u00XX.
std::string line_text(const char* text, std::size_t capacity) {
    return name_for_line(text, capacity);
}

// "2026-12-21 10:15:00 ranking: ...", and an edit's detail lines below it:
// those are kept in English, as they were said when the change was made.
std::string record_text(Language language, const HistoryRecord& record) {
    std::string text =
        history_time_text(record.time) + " " + line_text(record.by, sizeof record.by) + ":";
    if (record.change == HistoryChange::Result)
        return text + " " + result_text(language, record.result) + "\n";
    // Without this branch a change that carries no details would print only its time and maker,
    // with nothing after the colon.
    if (record.detail_count <= 0)
        return text + " " + plain_change_text(language, record.change) + "\n";
    text += "\n";
    // Bounded by the array's size as well as by the record's own count, so a count that is too
    // large cannot read past the last detail line.
    for (int i = 0; i < record.detail_count && i < kHistoryDetailLines; ++i)
        text += "  " + line_text(record.detail[i], kHistoryDetailCapacity) + "\n";
    return text;
}

std::string gap_text(Language language, HistoryGap gap) {
    switch (gap) {
        // No gap gives an empty string, which lets list_lines append the result without a test.
        case HistoryGap::None:
            break;
        case HistoryGap::ByHand:
            return std::string(translated(language,
                                          "rkg.s was changed by hand here; the history does not "
                                          "know what changed")) +
                   "\n";
        case HistoryGap::LinesMissing:
            return std::string(translated(
                       language, "lines are missing here: the history could not be written")) +
                   "\n";
    }
    return "";
}

// ---- the listing ----

std::string no_date_text(Language language, const char* option, const std::string& value) {
    return usage_error(language, say(language,
                                     "{1}: \"{2}\" is no date; give a UTC day or second: "
                                     "2026-12-21, 2026-12-21T10:15:00 or 2026-12-21T10:15:00Z",
                                     {option, name_for_line(value.c_str(), 0)}));
}

// Fills both dates of the filter and stops at the first bad one, --since before --until. The order
// of the two dates is not checked: a start later than the end is accepted and then matches no
// line.
bool read_dates(const HistoryOptions& o, LineFilter& filter, ToolOutput& output) {
    filter.has_since = !o.since.empty();
    filter.has_until = !o.until.empty();
    if (filter.has_since && !parse_utc_date(o.since.c_str(), filter.since)) {
        output.err += no_date_text(output.language, "--since", o.since);
        return false;
    }
    if (filter.has_until && !parse_utc_date(o.until.c_str(), filter.until)) {
        output.err += no_date_text(output.language, "--until", o.until);
        return false;
    }
    return true;
}

// Where the history cannot be listed: what to say, or "" when it can.
std::string unlisted_text(Language language, const HistoryFiles& files, const GameDirectory& game) {
    const std::string& where = game.name.shown;
    // Only a regular file can be listed. The caller takes an empty string as leave to go on, so
    // every other case has to return some text.
    switch (files.current.found) {
        case SideFile::Regular:
            return "";
        case SideFile::Missing:
            return say(language,
                       "rkg.s.history: not kept in {1}; ranking-tool history --start starts it",
                       {where}) +
                   "\n";
        case SideFile::Failed:
        case SideFile::TooLarge:
            return say(language, "rkg.s.history: {1} in {2}",
                       {side_file_words(language, files.current.found), where}) +
                   "\n";
        case SideFile::Link:
        case SideFile::NotRegular:
        case SideFile::HardLinked:
            break;
    }
    return side_file_problem(language, kHistoryName, files.current.found, game) + "\n";
}

// Ties the lines to the files they were found in. Each entry of seen holds a place in the bytes of
// files, so the files must stay loaded and unchanged while the listing is in use; files and filter
// belong to list_history.
struct Listing {
    const HistoryFiles& files;
    const LineFilter& filter;
    std::vector<HistoryLineSeen> seen;
    HistoryChain chain;
};

void list_lines(Listing& l, bool json, ToolOutput& output) {
    // One record on the heap, filled anew for each line. The listing keeps only places and gaps,
    // so each line is parsed again here before it is filtered.
    auto record = std::make_unique<HistoryRecord>();
    int count = 0;
    // The index is unsigned, so it is tested before it is lowered: three lines give 2, 1, 0, and
    // an empty list ends at once. Going backwards puts the newest line first.
    for (std::size_t i = l.seen.size(); i-- > 0;) {
        const HistoryLineSeen& line = l.seen[i];
        if (history_line_at(l.files, line.place, *record) != HistoryStep::Line) continue;
        // A line that is filtered out takes its gap message with it.
        if (!shown(l.filter, *record)) continue;
        ++count;
        if (!json) {
            // The gap lies before the line: below it, newest first.
            output.out +=
                record_text(output.language, *record) + gap_text(output.language, line.gap);
            continue;
        }
        // A place's offset counts from the start of its own file, so the older and the current
        // file must not be mixed up. The stored bytes are copied as they are, not rebuilt from the
        // record, and the newline is added because length leaves it out.
        const HistoryFile& file = line.place.older ? l.files.older : l.files.current;
        const auto* start = reinterpret_cast<const char*>(file.bytes.data() + line.place.offset);
        output.out.append(start, line.place.length);
        output.out += "\n";
    }
    // With --json an empty result prints nothing, since this sentence would not be a JSON line.
    if (!json && count == 0)
        output.out += std::string(translated(output.language, "no line to show")) + "\n";
}

int list_history(const HistoryOptions& o, ToolOutput& output) {
    Language language = output.language;
    LineFilter filter = {o, false, {0, false}, false, {0, false}};
    // Dates are checked before the disk is touched, so a mistyped date is a usage error even when
    // the directory is missing too.
    if (!read_dates(o, filter, output)) return kExitUsage;
    GameDirectory game = game_directory(o.dir);
    if (!game.name.exists) {
        output.err += no_directory_text(output.language, game.name.shown);
        return kExitRefused;
    }
    std::string ranking = game_file_path(game, GameFile::Ranking);
    auto files = std::make_unique<HistoryFiles>();
    if (!read_history_files(system_calls(), ranking.c_str(), *files)) {
        output.err +=
            say(language, "rkg.s.history: its name does not fit in {1}", {game.name.shown}) + "\n";
        return kExitRefused;
    }
    std::string unlisted = unlisted_text(language, *files, game);
    if (!unlisted.empty()) {
        output.err += unlisted;
        return kExitRefused;
    }
    Listing listing = {*files, filter, {}, {}};
    // Has to run before anything below reads the listing: it fills seen with the lines to show and
    // returns the chain, whose newest state and time the comparison with rkg.s needs.
    listing.chain = read_history_chain(*files, &listing.seen);
    if (o.json) {
        // JSON output consists of stored lines alone, so the heading and the message on the state
        // of rkg.s now are left out.
        output.out_is_bytes = true;
    } else {
        output.out +=
            std::string(translated(language, "rkg.s.history, newest first, times in UTC:")) + "\n";
        HistoryFingerprint now = {false, 0, 0};
        // known is false when rkg.s cannot be hashed, for instance because it is gone;
        // history_gap_to_now is told so and does not have to trust the zeros.
        now.known = fnv1a64_of_file(ranking.c_str(), now.fnv1a64, now.size);
        HistoryGap gap = history_gap_to_now(listing.chain.newest, files->missed, now);
        // Compares the newest line with rkg.s as it is now. With --until the listing stops at a
        // chosen time, so a change after the newest line is not mentioned.
        if (!filter.has_until && gap != HistoryGap::None)
            output.out += history_now_text(language, gap, listing.chain.newest_time) + "\n";
    }
    list_lines(listing, o.json, output);
    // No older file is an ordinary state. If something else stands there the current lines are
    // still listed and the exit code is success; the warning goes to standard error, where it
    // cannot mix with JSON lines.
    if (files->older.found != SideFile::Regular && files->older.found != SideFile::Missing)
        output.err +=
            "warning: " +
            say(language, "{1}; its lines are not shown",
                {side_file_problem(language, "rkg.s.history.1", files->older.found, game)}) +
            "\n";
    output.err += history_skipped_text(language, listing.chain, "warning: ");
    return kExitSuccess;
}

// --json counts here too, although it picks no lines, because it makes no sense while starting or
// stopping.
bool filters_given(const HistoryOptions& o) {
    return !o.table.empty() || !o.category.empty() || !o.player.empty() || !o.since.empty() ||
           !o.until.empty() || o.json;
}

}  // namespace

int run_history(const std::any& options, ToolOutput& output) {
    // The cast throws std::bad_any_cast unless add_history_options has put a HistoryOptions into
    // this same object.
    const auto& o = std::any_cast<const HistoryOptions&>(options);
    if ((o.start || o.stop) && filters_given(o)) {
        output.err += usage_error(
            output.language,
            translated(output.language, "history --start and --stop take no other option but DIR"));
        return kExitUsage;
    }
    if (!o.start && !o.stop) return list_history(o, output);
    // list_history looks for the directory itself, after its dates; starting and stopping need the
    // check here, before they try for a lock.
    GameDirectory game = game_directory(o.dir);
    if (!game.name.exists) {
        output.err += no_directory_text(output.language, game.name.shown);
        return kExitRefused;
    }
    return o.start ? start_keeping(game, output) : stop_keeping(game, output);
}

void add_history_options(CLI::App& command, std::any& options, Language language) {
    // The options are built inside the std::any first, because CLI11 keeps references to the
    // fields and writes to them when it parses. The object must not be replaced or destroyed
    // before parsing is over.
    auto& o = options.emplace<HistoryOptions>();
    add_game_directory(command, o.dir, language);
    auto* start =
        command.add_flag("--start", o.start,
                         translated(language,
                                    "Start keeping the history: make rkg.s.history, with rkg.s's "
                                    "permissions and group"));
    auto* stop = command.add_flag(
        "--stop", o.stop,
        translated(language,
                   "Stop keeping it: its last line says so, and the file is kept under "
                   "another name"));
    // CLI11 refuses a command line with both flags, so run_history does not have to choose between
    // them.
    start->excludes(stop);
    // add_table is shared with other commands, so its description is replaced by one that speaks
    // of lines.
    add_table(command, o.table, language)
        ->description(translated(language, "Only lines of this table (standard or non-standard)"));
    add_category(command, o.category, language)
        ->description(
            translated(language, "Only lines of this category, matched as a run matches it"));
    command.add_option("--player", o.player,
                       translated(language, "Only lines of this player, exact bytes"));
    command.add_option("--since", o.since,
                       translated(language,
                                  "Only lines from this time on: 2026-12-21 (from the start of "
                                  "that day), 2026-12-21T10:15:00 or 2026-12-21T10:15:00Z, UTC"));
    command.add_option("--until", o.until,
                       translated(language,
                                  "Only lines up to this time: a day (to its end) or a "
                                  "second, as --since"));
    command.add_flag(
        "--json", o.json,
        translated(language, "The lines as they are stored, newest first (JSON Lines)"));
    command.description(translated(
        language,
        "Print the history of rkg.s, newest first, times in UTC: every change, what made it "
        "and what it changed; with --start or --stop, start or stop keeping it"));
}
