// init: writes an empty rkg.s, making DIR and data/ when missing; with
// --force it replaces an rkg.s, as an edit does.
#include "app/history.h"
#include "app/journals.h"
#include "app/run_lock.h"
#include "platform/directories.h"
#include "textfiles/ranking_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/words.h"

namespace {

constexpr const char* kDataFolder = "data";
constexpr const char* kBy = "ranking-tool init";
constexpr const char* kCreatedDetail = "rkg.s: created, both tables empty";

struct InitOptions {
    std::string dir;
    bool force = false;
    bool dry_run = false;
    bool history = false;
};

std::string already_there(Language language, const std::string& where) {
    return say(language,
               "rkg.s: already exists in {1}; init replaces it only with --force (the old one "
               "is then kept as rkg.s.bak)",
               {where}) +
           "\n";
}

// Makes the folder the game writes its result into when it is missing (with
// dry_run, only says it would). False when something else has its name or it
// cannot be made; `output` says so.
bool ensure_data_folder(const GameDirectory& dir, bool dry_run, ToolOutput& output) {
    std::string path = join_path(dir.path, kDataFolder);
    if (is_directory(path)) return true;
    const std::string& where = dir.name.shown;
    Language language = output.language;
    if (path_exists(path)) {
        output.err += say(language, "data: not a directory (in {1})", {where}) + "\n";
        return false;
    }
    if (dry_run) {
        output.out +=
            say(language, "dry run, nothing written: data would be created in {1}", {where}) + "\n";
        return true;
    }
    std::string reason;
    if (!make_directory(path, reason)) {
        output.err += say(language, "data: cannot be created in {1}: {2}", {where, reason}) + "\n";
        return false;
    }
    output.out += say(language, "data: created in {1}", {where}) + "\n";
    return true;
}

enum class InitOutcome {
    Created,
    AlreadyThere,  // something is at the path: nothing was written
    WriteFailed,   // save_ranking failed: nothing is at the path
    LockFailed,    // the ranking's lock could not be had: nothing was written
};

// What the history got of a new rkg.s.
enum class InitHistory {
    Off,       // not kept, and not asked for
    Told,      // kept already: it got the "init" line
    Started,   // asked for: made, with the "init" line first
    NotAFile,  // asked for, but something else is at its name
    NotMade,   // asked for, but it could not be made
    NotTold,   // kept, but the line could not be written
};

HistoryRecord init_record() {
    std::string detail = std::string(kCreatedDetail) + "\n";
    return history_record_of(history_note(HistoryChange::Init, kBy, &detail));
}

// Once the empty rkg.s at `path` is saved, under its lock: its line, in the
// history that is kept or, when `start`, in one made for it.
InitHistory tell_history(FileLock& lock, const std::string& path, const HistoryKeeping& keeping,
                         bool start) {
    const SystemCalls& calls = *lock.calls;
    HistoryRecord record = init_record();
    if (keeping.on) {
        unsigned char image[64];
        std::size_t size = format_ranking(*new_ranking_state(), image, sizeof image);
        HistoryAppend appended =
            history_after_change(calls, path.c_str(), keeping, record, image, size);
        return appended.outcome == HistoryOutcome::Appended ? InitHistory::Told
                                                            : InitHistory::NotTold;
    }
    if (!start) return InitHistory::Off;
    if (!fnv1a64_of_file(path.c_str(), record.fnv1a64, record.size)) return InitHistory::NotMade;
    switch (start_history(calls, path.c_str(), record)) {
        case HistoryStart::Started:
            return InitHistory::Started;
        case HistoryStart::AlreadyOn:  // made since the look before the save
            return InitHistory::Told;
        case HistoryStart::NotAFile:
            return InitHistory::NotAFile;
        case HistoryStart::Failed:
            break;
    }
    return InitHistory::NotMade;
}

// Under the lock that runs take, so that the test for an rkg.s and the save
// are one step for every other writer of this ranking; even a dangling link
// at `path` is something there.
InitOutcome save_empty_ranking(const std::string& path, bool start_history, InitHistory& history) {
    history = InitHistory::Off;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_lock_for_new_file(lock, path.c_str(), steady_wait_clock(), failure, kBy))
        return InitOutcome::LockFailed;
    InitOutcome outcome = InitOutcome::AlreadyThere;
    if (!path_exists(path)) {
        HistoryKeeping keeping = history_before_change(*lock.calls, path.c_str(), nullptr, 0);
        auto state = new_ranking_state();
        outcome = save_ranking(path.c_str(), *state, lock) ? InitOutcome::Created
                                                           : InitOutcome::WriteFailed;
        if (outcome == InitOutcome::Created)
            history = tell_history(lock, path, keeping, start_history);
    }
    file_lock_close(lock);
    return outcome;
}

std::string history_text(Language language, InitHistory history, const GameDirectory& game) {
    const std::string& where = game.name.shown;
    switch (history) {
        case InitHistory::Off:
        case InitHistory::Told:
            break;
        case InitHistory::Started:
            return say(language,
                       "rkg.s.history: started in {1}; every change to rkg.s gets a line in it "
                       "from now on",
                       {where}) +
                   "\n";
        case InitHistory::NotAFile: {
            std::string path = beside_ranking(game, kHistorySuffix);
            SideFile found = path.empty() ? SideFile::Failed : look_at_side_file(path.c_str());
            return say(language, "{1}; the history is not kept",
                       {side_file_problem(language, "rkg.s.history", found, game)}) +
                   "\n";
        }
        case InitHistory::NotMade:
            return say(language, "rkg.s.history: cannot be made in {1}; the history is not kept",
                       {where}) +
                   "\n";
        case InitHistory::NotTold:
            return say(language,
                       "rkg.s.history: the line of this init could not be written in {1}; check "
                       "will say that lines are missing",
                       {where}) +
                   "\n";
    }
    return "";
}

// Writes an empty rkg.s where there is none, and makes data/ when missing;
// starts its history when `start_history`.
int create_ranking(const GameDirectory& game, bool start_history, ToolOutput& output) {
    const std::string& where = game.name.shown;
    Language language = output.language;
    if (!game.name.exists) {
        output.err += no_directory_text(language, where);
        return kExitRefused;
    }
    std::string path = game_file_path(game, GameFile::Ranking);
    if (path_exists(path)) {
        output.err += already_there(language, where);
        return kExitRefused;
    }
    if (!ensure_data_folder(game, false, output)) return kExitRefused;
    InitHistory history = InitHistory::Off;
    switch (save_empty_ranking(path, start_history, history)) {
        case InitOutcome::Created: {
            output.out += say(language, "rkg.s: created in {1}, both tables empty", {where}) + "\n";
            std::string told = history_text(language, history, game);
            bool failed = history == InitHistory::NotAFile || history == InitHistory::NotMade;
            (failed ? output.err : output.out) += told;
            return failed ? kExitRefused : kExitSuccess;
        }
        case InitOutcome::AlreadyThere:
            output.err += already_there(language, where);
            return kExitRefused;
        case InitOutcome::LockFailed:
            output.err += lock_not_had_text(language, where);
            return kExitRefused;
        case InitOutcome::WriteFailed:
            break;
    }
    output.err += say(language, "rkg.s: cannot be written in {1}", {where}) + "\n";
    return kExitRefused;
}

struct Emptying {
    std::string where;
    EditLog log;
};

bool empty_tables(RankingState& state, bool loaded, void* context) {
    auto& r = *static_cast<Emptying*>(context);
    log_line(r.log, [&](Language l) {
        return say(l, "rkg.s: replaced in {1} by an empty ranking (it held: {2})",
                   {r.where, held_ranking_text(l, state, loaded)});
    });
    state.standard.category_count = 0;
    state.non_standard.category_count = 0;
    return true;
}

// For --force --history, before the replacing: a history begun with the
// rkg.s about to be replaced, so that the "init" line of the edit follows it.
int start_before_replacing(const GameDirectory& game, const std::string& path, ToolOutput& output) {
    Language language = output.language;
    std::string history = beside_ranking(game, kHistorySuffix);
    if (!history.empty() && look_at_side_file(history.c_str()) == SideFile::Regular)
        return kExitSuccess;
    FileLock lock;
    OpenFailure failure = OpenFailure::None;
    if (!take_run_lock(lock, path.c_str(), steady_wait_clock(), failure, kLockWaitMilliseconds,
                       kBy)) {
        output.err += lock_not_had_text(language, game.name.shown);
        return kExitRefused;
    }
    HistoryRecord first = history_record_now(HistoryChange::Start, kBy, wall_seconds);
    first.has_before = fnv1a64_of_file(path.c_str(), first.before_fnv1a64, first.before_size);
    first.fnv1a64 = first.before_fnv1a64;
    first.size = first.before_size;
    HistoryStart started = start_history(*lock.calls, path.c_str(), first);
    file_lock_close(lock);
    switch (started) {
        case HistoryStart::Started:
            output.changed_files = true;
            output.out += history_text(language, InitHistory::Started, game);
            return kExitSuccess;
        case HistoryStart::AlreadyOn:  // made since the look before the lock
            return kExitSuccess;
        case HistoryStart::NotAFile:
            output.err += say(language, "{1}; nothing changed",
                              {side_file_problem(language, "rkg.s.history",
                                                 look_at_side_file(history.c_str()), game)}) +
                          "\n";
            return kExitRefused;
        case HistoryStart::Failed:
            break;
    }
    output.err +=
        say(language, "rkg.s.history: cannot be made in {1}; nothing changed", {game.name.shown}) +
        "\n";
    return kExitRefused;
}

std::string dry_run_history_text(Language language, bool history, const GameDirectory& game) {
    if (!history) return "";
    std::string path = beside_ranking(game, kHistorySuffix);
    if (!path.empty() && look_at_side_file(path.c_str()) != SideFile::Missing) return "";
    return say(language, "dry run, nothing written: rkg.s.history would be started in {1}",
               {game.name.shown}) +
           "\n";
}

}  // namespace

// DIR is made when it is missing, not its parents.
int run_init(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const InitOptions&>(options);
    Language language = output.language;
    if (!o.dir.empty() && !path_exists(o.dir)) {
        std::string reason;
        if (o.dry_run) {
            const char* words = o.history
                                    ? to_translate(
                                          "dry run, nothing written: {1} would be made, with "
                                          "data/ and an empty rkg.s in it, and its history started")
                                    : to_translate(
                                          "dry run, nothing written: {1} would be made, with "
                                          "data/ and an empty rkg.s in it");
            output.out += say(language, words, {o.dir}) + "\n";
            return kExitSuccess;
        }
        if (!make_directory(o.dir, reason)) {
            output.err +=
                say(language, "ranking-tool: there is no directory {1}, and it cannot be made: {2}",
                    {o.dir, reason}) +
                "\n";
            return kExitRefused;
        }
        output.out += say(language, "{1}: created", {game_directory(o.dir).name.shown}) + "\n";
    }
    GameDirectory game = game_directory(o.dir);
    std::string path = game_file_path(game, GameFile::Ranking);
    bool replaces = o.force && game.name.exists && path_exists(path) && !is_directory(path);
    if (!replaces) {
        // create_ranking refuses these without writing anything.
        if (!o.dry_run || path_exists(path) || !game.name.exists)
            return create_ranking(game, o.history && !o.dry_run, output);
        output.out += say(language,
                          "dry run, nothing written: rkg.s would be created in {1}, both tables "
                          "empty, and data/ where it is missing",
                          {game.name.shown}) +
                      "\n" + dry_run_history_text(language, o.history, game);
        return kExitSuccess;
    }
    if (!ensure_data_folder(game, o.dry_run, output)) return kExitRefused;
    if (o.history && !o.dry_run && start_before_replacing(game, path, output) != kExitSuccess)
        return kExitRefused;
    Emptying emptying = {game.name.shown, {}};
    emptying.log.language = language;
    HistoryNote note = history_note(HistoryChange::Init, kBy, &emptying.log.english);
    int status =
        run_edit(o.dir, o.dry_run, empty_tables, emptying.log, &emptying, note, output, true);
    if (o.dry_run && status == kExitSuccess)
        output.out += dry_run_history_text(language, o.history, game);
    return status;
}

void add_init_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<InitOptions>();
    add_game_directory(command, o.dir, language);
    command.add_flag(
        "--force", o.force,
        translated(language, "Replace an existing rkg.s by an empty one (kept as rkg.s.bak)"));
    command.add_flag(
        "--history", o.history,
        translated(language, "Start keeping the history of rkg.s too (see history --start)"));
    add_edit_dry_run(command, o.dry_run, language);
    command.description(translated(
        language,
        "Write an empty rkg.s (and make DIR and data/ when missing); replaces an rkg.s only "
        "with --force"));
}
