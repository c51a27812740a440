/*
 * Turns a ranking into an aligned text table, JSON or CSV, and can first cut it down to a filter.
 * filtered_ranking copies the entries it keeps into a new state and records their dates and former
 * ranks under the same slot and entry indexes, so the three belong together when passed to a view.
 * The views take the standard table, then the non-standard one, and fetch dates through date_of.
 * The text and CSV views ask rank_in for ranks, so they need not know whether the state was
 * filtered.
 */
#include "tool/ranking_view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"
#include "tool/ranking_json_import.h"

namespace {

constexpr std::size_t kColumns = 6;  // the last, "date", only with dates
using Row = std::array<std::string, kColumns>;

// Rank and score are numbers: aligned to the right.
constexpr bool kRightAligned[kColumns] = {false, false, true, false, true, false};

// The first index into the ranks and dates that filter_table fills. rank_in picks 0 or 1 by the
// same rule; the two must agree, or a filtered view shows the other table's ranks.
int table_index(TableKind kind) {
    return kind == TableKind::NonStandard ? 1 : 0;
}

// "1=" for a rank shared with an equal score.
std::string shared_rank_text(const SharedRank& shared) {
    return std::to_string(shared.rank) + (shared.tied ? "=" : "");
}

// Cells follow the order of the column heads. The date cell is filled even without dates, with "",
// and ranking_table_text then leaves that column out.
void add_rows(std::vector<Row>& rows, TableKind kind, const RankTable& table,
              const EntryDates* dates, const ShownRanks* ranks) {
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        std::string name = name_for_line(category.name, sizeof category.name);
        for (int j = 0; j < category.entry_count; ++j) {
            const RankEntry& entry = category.entries[j];
            rows.push_back(
                {table_name(kind), name, shared_rank_text(rank_in(table, kind, i, j, ranks).shared),
                 name_for_line(entry.player, sizeof entry.player), std::to_string(entry.score),
                 readable_date(date_of(dates, kind, i, j))});
        }
    }
}

// The subtraction is unsigned, so `width` must be at least the cell's text_width or it wraps to a
// huge count. ranking_table_text sees to that by taking the widest cell of each column, header
// included.
std::string padding(std::size_t width, const std::string& cell) {
    return std::string(width - text_width(cell), ' ');
}

// The last column carries no trailing blanks, nor an empty date.
std::string format_row(const Row& row, const std::array<std::size_t, kColumns>& widths,
                       std::size_t columns) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) line += "  ";
        if (kRightAligned[c]) line += padding(widths[c], row[c]);
        line += row[c];
        if (!kRightAligned[c] && c + 1 < columns) line += padding(widths[c], row[c]);
    }
    // With an unknown date the line ends in the score and the two blanks of the gap, which go
    // here. If a line were all blanks, npos + 1 is 0 and everything is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

// A name that is not UTF-8 is shown as Windows-1252, which a valid UTF-8
// name can read as too: its bytes go beside it, so that import gets them back.
void add_name(nlohmann::ordered_json& object, const char* key, const char* name,
              std::size_t field_size) {
    object[key] = name_to_utf8(name, field_size);
    if (!name_is_utf8(name)) object[std::string(key) + kBytesKeySuffix] = name_bytes_hex(name);
}

// The entries are collected first but added after the name, because ordered_json writes keys in
// the order they were added. An unknown date leaves its key out.
nlohmann::ordered_json category_json(const Category& category, TableKind kind, int slot,
                                     const EntryDates* dates) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (int j = 0; j < category.entry_count; ++j) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        add_name(entry, "player", category.entries[j].player, kPlayerNameSize);
        entry["score"] = category.entries[j].score;
        const char* date = date_of(dates, kind, slot, j);
        if (date[0] != '\0') entry["date"] = date;
        entries.push_back(entry);
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    add_name(object, "name", category.name, kCategoryNameSize);
    object["entries"] = entries;
    return object;
}

// One category a line: the largest ranking stays quick to write and to read.
void append_table(std::string& out, TableKind kind, const RankTable& table,
                  const EntryDates* dates) {
    // No comma follows the non-standard table, so it must be appended after the standard one.
    bool last = kind == TableKind::NonStandard;
    out += last ? "  \"non_standard\": [" : "  \"standard\": [";
    for (int i = 0; i < table.category_count; ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        // dump() without an indent writes one line. It throws on strings that are not UTF-8, so
        // names must have gone through name_to_utf8 in add_name.
        out += category_json(table.categories[i], kind, i, dates).dump();
    }
    out += table.category_count > 0 ? "\n  ]" : "]";
    out += last ? "\n" : ",\n";
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A text cell that a spreadsheet would run as a formula gets a "'" in front,
// and so does one that already reads as such a cell with its "'"s, so that
// taking one "'" off any cell matching ^'+[=+\-@\t\r] gives the text back.
std::string csv_text(const std::string& text) {
    // Empty text, or text of "'"s alone, gives npos and stays as it is. Otherwise the first other
    // character decides: =1 becomes '=1, '=1 becomes ''=1, and 'abc is left alone. The guard is
    // added before csv_field, so it lands inside the quotes.
    std::size_t start = text.find_first_not_of('\'');
    bool guarded = start != std::string::npos && csv_formula_start(text[start]);
    return csv_field(guarded ? "'" + text : text);
}

// A name as the other outputs show it: control characters as \u00XX.
std::string csv_name(const char* name, std::size_t field_size) {
    return csv_text(name_for_line(name, field_size));
}

void csv_rows(std::string& out, TableKind kind, const RankTable& table, const EntryDates* dates,
              const ShownRanks* ranks) {
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        std::string name = csv_name(category.name, kCategoryNameSize);
        for (int j = 0; j < category.entry_count; ++j) {
            const RankEntry& entry = category.entries[j];
            std::string place = std::to_string(rank_in(table, kind, i, j, ranks).place);
            // The score skips csv_text: a negative one starts with "-" and would otherwise get a
            // "'" and stop being a number.
            out += csv_text(table_name(kind)) + "," + name + "," + place + "," +
                   csv_name(entry.player, kPlayerNameSize) + "," + std::to_string(entry.score);
            if (dates != nullptr) out += std::string(",") + date_of(dates, kind, i, j);
            out += "\r\n";
        }
    }
}

// The first `top` entries of each category are kept; a category left with
// none goes, so that every view (and the JSON schema) sees a ranking.
void filter_table(const RankTable& table, TableKind kind, const EntryDates* dates,
                  const RankingFilter& filter, FilteredRanking& out) {
    int t = table_index(kind);
    RankTable& kept = table_of(*out.state, kind);
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        if (!filter.category.empty() && !names_equal(category.name, filter.category.c_str()))
            continue;
        // The slot is taken only by the increment at the end of the loop. A category that keeps no
        // entry leaves it to the next one, which overwrites the name and counts from 0 again.
        Category& into = kept.categories[kept.category_count];
        std::memcpy(into.name, category.name, sizeof into.name);
        into.entry_count = 0;
        for (int j = 0; j < category.entry_count; ++j) {
            // `top` counts places in the whole category, not matches: with top 3 and a player at
            // places 2 and 5, only the entry at place 2 is kept.
            if (filter.top > 0 && j >= filter.top) break;
            if (!filter.player.empty() &&
                !names_equal(category.entries[j].player, filter.player.c_str()))
                continue;
            int e = into.entry_count++;
            into.entries[e] = category.entries[j];
            // `j` indexes the source and `e` the copy, so that entry at place 2 becomes entry 0
            // with place 2. shared_rank is given the source category, so a tie with an entry
            // filtered out still counts.
            out.ranks->at[t][kept.category_count][e] = {j + 1, shared_rank(category, j)};
            // filtered_ranking sets out.dates exactly when `dates` is not null, so this test also
            // covers *dates.
            if (out.dates != nullptr)
                std::memcpy(out.dates->time[t][kept.category_count][e],
                            entry_date(*dates, kind, i, j + 1), kUtcTimeSize);
        }
        if (into.entry_count > 0) ++kept.category_count;
    }
}

}  // namespace

bool filters_anything(const RankingFilter& filter) {
    return !filter.table.empty() || !filter.category.empty() || !filter.player.empty() ||
           filter.top > 0;
}

FilteredRanking filtered_ranking(const RankingState& state, const EntryDates* dates,
                                 const RankingFilter& filter) {
    FilteredRanking out;
    out.state = std::make_unique<RankingState>();
    // filter_table appends at category_count, so the new state must be reset first. A table the
    // filter leaves out stays as reset_state made it.
    reset_state(*out.state);
    out.ranks = std::make_unique<ShownRanks>();
    if (dates != nullptr) out.dates = std::make_unique<EntryDates>();
    for (TableKind kind : {TableKind::Standard, TableKind::NonStandard}) {
        if (!filter.table.empty() && filter.table != table_name(kind)) continue;
        filter_table(table_of(state, kind), kind, dates, filter, out);
    }
    return out;
}
std::string ranking_table_text(Language language, const RankingState& state,
                               const EntryDates* dates, const ShownRanks* ranks) {
    std::vector<Row> rows;
    rows.reserve(1 + static_cast<std::size_t>(kMaxEntries) *
                         static_cast<std::size_t>(state.standard.category_count +
                                                  state.non_standard.category_count));
    // The column heads of show's table, each one word a person reads.
    rows.push_back({translated(language, "table"), translated(language, "category"),
                    translated(language, "rank"), translated(language, "player"),
                    translated(language, "score"), translated(language, "date")});
    add_rows(rows, TableKind::Standard, state.standard, dates, ranks);
    add_rows(rows, TableKind::NonStandard, state.non_standard, dates, ranks);
    std::size_t columns = dates != nullptr ? kColumns : kColumns - 1;
    std::array<std::size_t, kColumns> widths = {};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], text_width(row[c]));
    }
    std::string text;
    for (const Row& row : rows)
        text += format_row(row, widths, columns);
    return text;
}

// Takes no ranks: a filtered state is written as a ranking of its own, without its entries' former
// places.
std::string ranking_json(const RankingState& state, const EntryDates* dates) {
    std::string out = "{\n";
    append_table(out, TableKind::Standard, state.standard, dates);
    append_table(out, TableKind::NonStandard, state.non_standard, dates);
    return out + "}\n";
}

std::string ranking_csv(const RankingState& state, const EntryDates* dates,
                        const ShownRanks* ranks) {
    // These column names are fixed, unlike the translated heads of ranking_table_text, so the
    // header is the same in every language.
    std::string out = "table,category,rank,player,score";
    out += dates != nullptr ? ",date\r\n" : "\r\n";
    csv_rows(out, TableKind::Standard, state.standard, dates, ranks);
    csv_rows(out, TableKind::NonStandard, state.non_standard, dates, ranks);
    return out;
}

const char* date_of(const EntryDates* dates, TableKind kind, int slot, int entry) {
    return dates == nullptr ? "" : entry_date(*dates, kind, slot, entry + 1);
}

std::string readable_date(const char* date) {
    std::string text = date;
    // Only a full-length time is changed: index 10 is the "T", the last character the "Z". Other
    // text, such as "" for an unknown date, comes back as it is, which also keeps text[10] in
    // range.
    if (text.size() != kUtcTimeSize - 1) return text;
    text[10] = ' ';
    text.pop_back();
    return text;
}

ShownRank rank_in(const RankTable& table, TableKind kind, int slot, int entry,
                  const ShownRanks* ranks) {
    // `slot` and `entry` must be those of the filtered state that came with `ranks`; `table` is
    // not read then.
    if (ranks != nullptr) return ranks->at[kind == TableKind::NonStandard ? 1 : 0][slot][entry];
    // For scores 90, 80, 80 the third entry has place 3 but shares rank 2.
    return {entry + 1, shared_rank(table.categories[slot], entry)};
}

bool csv_formula_start(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
