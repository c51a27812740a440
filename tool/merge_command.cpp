// merge: the entries of another ranking, entered as runs enter results.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/score_insertion.h"
#include "textfiles/name_text.h"
#include "textfiles/ranking_file.h"
#include "textfiles/refusal_report.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/game_files.h"
#include "tool/words.h"

namespace {

struct MergeOptions {
    std::string other_dir;
    std::string dir;
    bool dry_run = false;
    bool keep_duplicates = false;
};

// What became of one entry of the other ranking, said once the merge is
// done, when its final rank is known.
enum class Fate {
    Entered,
    BelowTen,
    TableFull,
};

struct Line {
    Fate fate;
    TableKind kind;
    int slot;              // its category's, for Entered
    std::string category;  // as the other ranking names it, for TableFull
    RankEntry entry;
    int rank;  // from 1, as the entries entered after it move it; 0 once they push it out
    bool new_category;
    bool drops;         // an entry rkg.s held dropped out of the ten for it
    RankEntry dropped;  // that entry
};

using CategoryIndex = std::unordered_map<std::string, int>;

struct Merge {
    const RankingState& other;
    bool keep_duplicates;
    std::string other_name;
    std::vector<Line> lines;
    // the lines of the entries each category holds now: [table][slot]
    std::vector<std::vector<int>> members[2];
    CategoryIndex index[2];  // each category's first slot, as find_category finds it
    int shared;
    EditLog log;
};

int table_number(TableKind kind) {
    return kind == TableKind::NonStandard ? 1 : 0;
}

bool same_entry(const RankEntry& a, const RankEntry& b) {
    return a.score == b.score && std::strcmp(a.player, b.player) == 0;
}

void index_table(Merge& m, TableKind kind, const RankTable& table) {
    int t = table_number(kind);
    m.index[t].reserve(static_cast<std::size_t>(kMaxCategories));
    m.members[t].resize(static_cast<std::size_t>(kMaxCategories));
    for (int i = 0; i < table.category_count; ++i)
        m.index[t].emplace(name_match_key(table.categories[i].name), i);
}

int find_indexed(const Merge& m, TableKind kind, const char* name) {
    const CategoryIndex& index = m.index[table_number(kind)];
    auto found = index.find(name_match_key(name));
    return found == index.end() ? -1 : found->second;
}

// insert_score where `plan` says: the entries from its rank move down one.
void insert_at(RankTable& table, const InsertionPlan& plan, const char* category_name,
               const RankEntry& entry) {
    Category& category = table.categories[plan.category];
    RankEntry kept = {};
    copy_name(kept.player, kPlayerNameSize, entry.player);
    kept.score = entry.score;
    if (plan.outcome == InsertionOutcome::NewCategory) {
        copy_name(category.name, kCategoryNameSize, category_name);
        category.entry_count = 1;
        category.entries[0] = kept;
        ++table.category_count;
        return;
    }
    int place = plan.rank - 1;
    int last = plan.drops ? kMaxEntries - 1 : category.entry_count;
    for (int i = last; i > place; --i)
        category.entries[i] = category.entries[i - 1];
    category.entries[place] = kept;
    category.entry_count = last + 1;
}

// The merged entries below `rank` of the category move down one; one
// pushed past the ten leaves it. True when the entry leaving was a merged one.
bool move_down(Merge& m, std::vector<int>& members, int rank) {
    bool merged_left = false;
    std::size_t kept = 0;
    for (int line : members) {
        Line& l = m.lines[static_cast<std::size_t>(line)];
        if (l.rank >= rank) ++l.rank;
        if (l.rank > kMaxEntries) {
            l.rank = 0;
            merged_left = true;
            continue;
        }
        members[kept++] = line;
    }
    members.resize(kept);
    return merged_left;
}

// Enters one entry as a run enters a result, keeping its line.
void enter_entry(RankingState& state, TableKind kind, const char* category_name,
                 const RankEntry& entry, Merge& m) {
    RankTable& table = table_of(state, kind);
    int t = table_number(kind);
    InsertionPlan plan =
        plan_insertion_at(table, kind, find_indexed(m, kind, category_name), entry.score);
    Line line = {Fate::Entered,
                 kind,
                 plan.category,
                 category_name,
                 entry,
                 plan.rank,
                 plan.outcome == InsertionOutcome::NewCategory,
                 false,
                 {}};
    if (plan.outcome == InsertionOutcome::TableFull || plan.outcome == InsertionOutcome::BelowTen) {
        line.fate = plan.outcome == InsertionOutcome::TableFull ? Fate::TableFull : Fate::BelowTen;
        m.lines.push_back(line);
        return;
    }
    insert_at(table, plan, category_name, entry);
    if (line.new_category)
        m.index[t].emplace(name_match_key(table.categories[plan.category].name), plan.category);
    std::vector<int>& members = m.members[t][static_cast<std::size_t>(plan.category)];
    bool merged_left = move_down(m, members, plan.rank);
    line.drops = plan.drops && !merged_left;
    line.dropped = plan.dropped;
    members.push_back(static_cast<int>(m.lines.size()));
    m.lines.push_back(line);
}

// The entries of `from` that the target's category holds too, each matched
// once: the history both copies share.
std::vector<bool> shared_entries(const Merge& m, TableKind kind, const Category& from,
                                 const RankTable& target) {
    std::vector<bool> shared(static_cast<std::size_t>(from.entry_count), false);
    int slot = find_indexed(m, kind, from.name);
    if (slot < 0) return shared;
    const Category& held = target.categories[slot];
    bool used[kMaxEntries] = {};
    for (int j = 0; j < from.entry_count; ++j) {
        for (int k = 0; k < held.entry_count; ++k) {
            if (used[k] || !same_entry(from.entries[j], held.entries[k])) continue;
            used[k] = true;
            shared[static_cast<std::size_t>(j)] = true;
            break;
        }
    }
    return shared;
}

// A line as the merge's end sees it; a category the ranking holds is named
// as it holds it.
std::string line_text(Language l, const RankingState& state, const Line& line) {
    std::string shown = entry_text(line.entry);
    std::string table = the_table(l, line.kind);
    if (line.fate == Fate::TableFull)
        return say(l, "not entered: {1} of {2}: {3} is full",
                   {shown, name_for_line(line.category.c_str(), kCategoryNameSize), table});
    std::string name =
        name_for_line(table_of(state, line.kind).categories[line.slot].name, kCategoryNameSize);
    if (line.fate == Fate::BelowTen)
        return say(l, "not entered: {1} is below the ten of {2} in {3}", {shown, name, table});
    if (line.rank == 0)
        return say(l,
                   "not kept: {1} entered {2} in {3}, then the entries merged after it pushed "
                   "it out of the ten",
                   {shown, name, table});
    std::string rank = std::to_string(line.rank);
    std::string text =
        line.new_category
            ? say(l, "entered {1} at rank {2} of {3}, a new category at the end of {4}",
                  {shown, rank, name, table})
            : say(l, "entered {1} at rank {2} of {3} in {4}", {shown, rank, name, table});
    if (line.drops) text += say(l, "; {1} drops out", {entry_text(line.dropped)});
    return text;
}

void log_merge(Merge& m, const RankingState& state) {
    int counts[4] = {0, 0, 0, 0};  // entered and kept, below the ten, no room, pushed out
    for (const Line& line : m.lines) {
        log_line(m.log, [&](Language l) { return line_text(l, state, line); });
        int kind = line.fate == Fate::BelowTen ? 1 : line.fate == Fate::TableFull ? 2 : 0;
        if (kind == 0 && line.rank == 0) kind = 3;
        ++counts[kind];
    }
    log_line(m.log, [&](Language l) {
        return say(
            l,
            "merged {1}: entries entered: {2}, pushed out again: {3}, below the ten: {4}, "
            "without room: {5}, held by both and left as they were: {6}",
            {m.other_name, std::to_string(counts[0] + counts[3]), std::to_string(counts[3]),
             std::to_string(counts[1]), std::to_string(counts[2]), std::to_string(m.shared)});
    });
}

bool merge_rankings(RankingState& state, bool, void* context) {
    auto& m = *static_cast<Merge*>(context);
    m.lines.clear();
    m.shared = 0;
    for (int t = 0; t < 2; ++t) {
        m.index[t].clear();
        m.members[t].clear();
    }
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        index_table(m, kind, table_of(state, kind));
        const RankTable& from = table_of(m.other, kind);
        for (int i = 0; i < from.category_count; ++i) {
            const Category& category = from.categories[i];
            std::vector<bool> shared =
                m.keep_duplicates ? std::vector<bool>(kMaxEntries, false)
                                  : shared_entries(m, kind, category, table_of(state, kind));
            // Last to first: each goes in above the equal ones entered before
            // it, so the other ranking's order is kept.
            for (int j = category.entry_count - 1; j >= 0; --j) {
                if (shared[static_cast<std::size_t>(j)]) {
                    ++m.shared;
                    continue;
                }
                enter_entry(state, kind, category.name, category.entries[j], m);
            }
        }
    }
    log_merge(m, state);
    return true;
}

}  // namespace

int run_merge(const std::any& options, ToolOutput& output) {
    const auto& o = std::any_cast<const MergeOptions&>(options);
    Language language = output.language;
    GameDirectory other_game = game_directory(o.other_dir);
    std::string refused =
        say(language, "merge: the other ranking ({1}) is refused:", {other_game.name.shown}) + "\n";
    // Past the largest file the program writes there is no more ranking,
    // only more to read: such a file is refused before it is read.
    long long size = stored_size(game_file_path(other_game, GameFile::Ranking));
    if (size > static_cast<long long>(kMaxRankingFileSize)) {
        output.err += refused +
                      say(language,
                          "rkg.s: {1} bytes, more than the {2} of the largest ranking the program "
                          "writes; nothing changed",
                          {std::to_string(size), std::to_string(kMaxRankingFileSize)}) +
                      "\n";
        return kExitRefused;
    }
    auto other = new_ranking_state();
    std::string report;
    if (!load_ranking_file(language, other_game, *other, report)) {
        output.err += refused + report;
        return kExitRefused;
    }
    Merge merge = {*other, o.keep_duplicates, other_game.name.shown, {}, {}, {}, 0, {}};
    merge.log.language = language;
    HistoryNote note = history_note(HistoryChange::Merge, "ranking-tool merge", &merge.log.english);
    return run_edit(o.dir, o.dry_run, merge_rankings, merge.log, &merge, note, output);
}

void add_merge_options(CLI::App& command, std::any& options, Language language) {
    auto& o = options.emplace<MergeOptions>();
    command.description(translated(
        language,
        "Enter every entry of OTHER_DIR's rkg.s into DIR's, as runs enter results; entries both "
        "hold (same player and score) once"));
    add_directory(command, "OTHER_DIR", o.other_dir,
                  translated(language, "The other game directory, whose rkg.s is read only"))
        ->required();
    add_edit_arguments(command, o.dir, o.dry_run, language);
    command.add_flag("--keep-duplicates", o.keep_duplicates,
                     translated(language, "Enter the entries that both rankings hold too"));
}
