#include "app/entry_dates.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// An entry as the lines tell of it.
struct DatedEntry {
    char player[kPlayerNameSize];
    std::int32_t score;
    char time[kUtcTimeSize];
};

struct DatedCategory {
    char name[kCategoryNameSize];
    std::vector<DatedEntry> entries;  // in rank order
};

// The tables as the lines make them, ten entries a category at most.
struct Model {
    std::vector<DatedCategory> tables[2];
};

// The model, and what rkg.s.bak held when the last edit kept it, so that
// undo (which swaps the two files) swaps them here too.
struct Replay {
    Model model;
    Model backup;
    HistoryFingerprint backup_at;  // the rkg.s that edit started from
};

int table_index(TableKind kind) {
    return kind == TableKind::NonStandard ? 1 : 0;
}

bool in_scope(HistoryTables tables, int index) {
    switch (tables) {
        case HistoryTables::Both:
            return true;
        case HistoryTables::Standard:
            return index == 0;
        case HistoryTables::NonStandard:
            return index == 1;
        case HistoryTables::None:
            break;
    }
    return false;
}

DatedCategory* find_dated(std::vector<DatedCategory>& table, const char* name) {
    for (DatedCategory& category : table) {
        if (names_equal(category.name, name)) return &category;
    }
    return nullptr;
}

bool same_entry(const DatedEntry& entry, const char* player, std::int32_t score) {
    return entry.score == score && std::strcmp(entry.player, player) == 0;
}

// A new entry goes above equal scores: the one that fell out of a full ten
// is the oldest of its equals, the last.
void drop_entry(std::vector<DatedEntry>& entries, const RankEntry& dropped) {
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (same_entry(entries[i], dropped.player, dropped.score)) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void enter_result(Model& model, const HistoryRecord& line) {
    const HistoryResult& r = line.result;
    if (r.rank <= 0) return;
    std::vector<DatedCategory>& table = model.tables[table_index(r.table)];
    DatedCategory* category = find_dated(table, r.category);
    if (category == nullptr) {
        table.emplace_back();
        category = &table.back();
        copy_name(category->name, kCategoryNameSize, r.category);
    }
    DatedEntry entry = {};
    copy_name(entry.player, kPlayerNameSize, r.winner);
    entry.score = r.score;
    std::memcpy(entry.time, line.time, sizeof entry.time);
    std::vector<DatedEntry>& entries = category->entries;
    std::size_t at = std::min(static_cast<std::size_t>(r.rank - 1), entries.size());
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    if (r.drops) drop_entry(entries, r.dropped);
    // No category holds more than ten: past them, an entry out of step with
    // rkg.s (changed without a line) is the one that fell out.
    if (entries.size() > static_cast<std::size_t>(kMaxEntries))
        entries.resize(static_cast<std::size_t>(kMaxEntries));
}

void remove_player(Model& model, const HistoryEdit& edit) {
    for (int t = 0; t < 2; ++t) {
        if (!in_scope(edit.tables, t)) continue;
        for (DatedCategory& category : model.tables[t]) {
            if (edit.category[0] != '\0' && !names_equal(category.name, edit.category)) continue;
            std::vector<DatedEntry>& entries = category.entries;
            std::size_t kept = 0;
            for (const DatedEntry& entry : entries) {
                if (std::strcmp(entry.player, edit.player) != 0) entries[kept++] = entry;
            }
            entries.resize(kept);
        }
    }
}

void remove_at_rank(Model& model, const HistoryEdit& edit) {
    for (int t = 0; t < 2; ++t) {
        if (!in_scope(edit.tables, t)) continue;
        DatedCategory* category = find_dated(model.tables[t], edit.category);
        if (category == nullptr) continue;
        std::vector<DatedEntry>& entries = category->entries;
        if (static_cast<std::size_t>(edit.rank) <= entries.size())
            entries.erase(entries.begin() + (edit.rank - 1));
    }
}

// A player renamed keeps the dates of its entries: they are the same games.
void rename_player_dated(Model& model, const HistoryEdit& edit) {
    for (int t = 0; t < 2; ++t) {
        if (!in_scope(edit.tables, t)) continue;
        for (DatedCategory& category : model.tables[t]) {
            if (edit.category[0] != '\0' && !names_equal(category.name, edit.category)) continue;
            for (DatedEntry& entry : category.entries) {
                if (std::strcmp(entry.player, edit.player) == 0)
                    copy_name(entry.player, kPlayerNameSize, edit.player_renamed_to);
            }
        }
    }
}

void rename_dated(Model& model, const HistoryEdit& edit) {
    if (edit.player_renamed_to[0] != '\0') {
        rename_player_dated(model, edit);
        return;
    }
    for (int t = 0; t < 2; ++t) {
        if (!in_scope(edit.tables, t)) continue;
        std::vector<DatedCategory>& table = model.tables[t];
        DatedCategory* category = find_dated(table, edit.category);
        if (category == nullptr) continue;
        copy_name(category->name, kCategoryNameSize, edit.renamed_to);
        // rkg.s had no other category of the new name, or the rename would
        // have been refused: one in the model is left from a change by hand.
        for (std::size_t i = table.size(); i-- > 0;) {
            if (&table[i] != category && names_equal(table[i].name, edit.renamed_to))
                table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void reset_dated(Model& model, const HistoryEdit& edit) {
    for (int t = 0; t < 2; ++t) {
        if (!in_scope(edit.tables, t)) continue;
        std::vector<DatedCategory>& table = model.tables[t];
        if (edit.category[0] == '\0') {
            table.clear();
            continue;
        }
        DatedCategory* category = find_dated(table, edit.category);
        if (category != nullptr) table.erase(table.begin() + (category - table.data()));
    }
}

void clear_model(Model& model) {
    for (std::vector<DatedCategory>& table : model.tables)
        table.clear();
}

HistoryFingerprint before_of(const HistoryRecord& line) {
    return {line.has_before, line.before_fnv1a64, line.before_size};
}

// rkg.s and rkg.s.bak swap: only where rkg.s.bak was the one the model's
// backup stands for does the swap give the tables back; else nothing is known.
void undo_dated(Replay& replay, const HistoryRecord& line) {
    const HistoryFingerprint& at = replay.backup_at;
    bool known = at.known && at.fnv1a64 == line.fnv1a64 && at.size == line.size;
    std::swap(replay.model, replay.backup);
    if (!known) clear_model(replay.model);
    replay.backup_at = before_of(line);
}

void apply_edit(Model& model, const HistoryRecord& line) {
    switch (line.change) {
        case HistoryChange::Remove:
            if (line.edit.player[0] != '\0')
                remove_player(model, line.edit);
            else if (line.edit.rank > 0)
                remove_at_rank(model, line.edit);
            break;
        case HistoryChange::Rename:
            rename_dated(model, line.edit);
            break;
        case HistoryChange::Reset:
            reset_dated(model, line.edit);
            break;
        case HistoryChange::Init:
        case HistoryChange::Import:
            clear_model(model);
            break;
        case HistoryChange::Result:
        case HistoryChange::Merge:
        case HistoryChange::Undo:
        case HistoryChange::Repair:
        case HistoryChange::Start:
        case HistoryChange::Stop:
            break;
    }
}

// Every edit of rkg.s (the tool's and the library's, through edit_ranking,
// repair and init) keeps the old file as rkg.s.bak; results and the
// history's own start and stop do not.
bool keeps_backup(HistoryChange change) {
    return change != HistoryChange::Result && change != HistoryChange::Undo &&
           change != HistoryChange::Start && change != HistoryChange::Stop;
}

void replay_line(Replay& replay, const HistoryRecord& line) {
    if (line.change == HistoryChange::Result) {
        enter_result(replay.model, line);
        return;
    }
    if (line.change == HistoryChange::Undo) {
        undo_dated(replay, line);
        return;
    }
    if (keeps_backup(line.change)) {
        replay.backup = replay.model;
        replay.backup_at = before_of(line);
    }
    apply_edit(replay.model, line);
}

// Each entry takes the first model entry of its player and score that no
// entry above it took: of equal entries, the newest is the one ranked higher.
void date_table(const RankTable& table, std::vector<DatedCategory>& dated,
                char (&times)[kMaxCategories][kMaxEntries][kUtcTimeSize]) {
    std::vector<bool> used;
    for (int slot = 0; slot < table.category_count; ++slot) {
        const Category& category = table.categories[slot];
        const DatedCategory* model = find_dated(dated, category.name);
        if (model == nullptr) continue;
        used.assign(model->entries.size(), false);
        for (int j = 0; j < category.entry_count && j < kMaxEntries; ++j) {
            const RankEntry& entry = category.entries[j];
            for (std::size_t i = 0; i < model->entries.size(); ++i) {
                if (used[i] || !same_entry(model->entries[i], entry.player, entry.score)) continue;
                used[i] = true;
                std::memcpy(times[slot][j], model->entries[i].time, kUtcTimeSize);
                break;
            }
        }
    }
}

}  // namespace

bool history_kept(const HistoryFiles& files) {
    return files.current.found == SideFile::Regular;
}

void date_entries(const HistoryFiles& files, const RankingState& state, EntryDates& dates) {
    std::memset(&dates, 0, sizeof dates);
    auto replay = std::make_unique<Replay>();
    replay->backup_at = {false, 0, 0};
    auto record = std::make_unique<HistoryRecord>();
    for_each_history_line(
        files, *record, [&](HistoryStep step, const HistoryRecord& line, const HistoryLinePlace&) {
            if (step == HistoryStep::Line) replay_line(*replay, line);
        });
    date_table(state.standard, replay->model.tables[0], dates.time[0]);
    date_table(state.non_standard, replay->model.tables[1], dates.time[1]);
}

void read_entry_dates(const SystemCalls& calls, const char* ranking_path, const RankingState& state,
                      EntryDates& dates) {
    auto files = std::make_unique<HistoryFiles>();
    if (!read_history_files(calls, ranking_path, *files) || !history_kept(*files)) {
        std::memset(&dates, 0, sizeof dates);
        return;
    }
    date_entries(*files, state, dates);
}

const char* entry_date(const EntryDates& dates, TableKind kind, int slot, int rank) {
    if (slot < 0 || slot >= kMaxCategories || rank < 1 || rank > kMaxEntries) return "";
    return dates.time[table_index(kind)][slot][rank - 1];
}
