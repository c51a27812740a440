#include "tool/ranking_view.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "textfiles/name_text.h"
#include "textfiles/refusal_text.h"
#include "tool/ranking_json_import.h"

namespace {

constexpr std::size_t kColumns = 5;
using Row = std::array<std::string, kColumns>;

// Rank and score are numbers: aligned to the right.
constexpr bool kRightAligned[kColumns] = {false, false, true, false, true};

void add_rows(std::vector<Row>& rows, TableKind kind, const RankTable& table) {
    for (int i = 0; i < table.category_count; ++i) {
        const Category& category = table.categories[i];
        std::string name = name_for_line(category.name, sizeof category.name);
        for (int j = 0; j < category.entry_count; ++j) {
            const RankEntry& entry = category.entries[j];
            rows.push_back({table_name(kind), name, std::to_string(j + 1),
                            name_for_line(entry.player, sizeof entry.player),
                            std::to_string(entry.score)});
        }
    }
}

std::string padding(std::size_t width, const std::string& cell) {
    return std::string(width - text_width(cell), ' ');
}

// The last column carries no trailing blanks.
std::string format_row(const Row& row, const std::array<std::size_t, kColumns>& widths) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (c > 0) line += "  ";
        if (kRightAligned[c]) line += padding(widths[c], row[c]);
        line += row[c];
        if (!kRightAligned[c] && c + 1 < kColumns) line += padding(widths[c], row[c]);
    }
    return line + "\n";
}

// A name that is not UTF-8 is shown as Windows-1252, which a valid UTF-8
// name can read as too: its bytes go beside it, so that import gets them back.
void add_name(nlohmann::ordered_json& object, const char* key, const char* name,
              std::size_t field_size) {
    object[key] = name_to_utf8(name, field_size);
    if (!name_is_utf8(name)) object[std::string(key) + kBytesKeySuffix] = name_bytes_hex(name);
}

nlohmann::ordered_json category_json(const Category& category) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (int j = 0; j < category.entry_count; ++j) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        add_name(entry, "player", category.entries[j].player, kPlayerNameSize);
        entry["score"] = category.entries[j].score;
        entries.push_back(entry);
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    add_name(object, "name", category.name, kCategoryNameSize);
    object["entries"] = entries;
    return object;
}

// One category a line: the largest ranking stays quick to write and to read.
void append_table(std::string& out, const char* key, const RankTable& table, bool last) {
    out += std::string("  \"") + key + "\": [";
    for (int i = 0; i < table.category_count; ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += category_json(table.categories[i]).dump();
    }
    out += table.category_count > 0 ? "\n  ]" : "]";
    out += last ? "\n" : ",\n";
}

}  // namespace

std::string ranking_table_text(const RankingState& state) {
    std::vector<Row> rows;
    rows.reserve(1 + static_cast<std::size_t>(kMaxEntries) *
                         static_cast<std::size_t>(state.standard.category_count +
                                                  state.non_standard.category_count));
    rows.push_back({"table", "category", "rank", "player", "score"});
    add_rows(rows, TableKind::Standard, state.standard);
    add_rows(rows, TableKind::NonStandard, state.non_standard);
    std::array<std::size_t, kColumns> widths = {};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], text_width(row[c]));
    }
    std::string text;
    for (const Row& row : rows)
        text += format_row(row, widths);
    return text;
}

std::string ranking_json(const RankingState& state) {
    std::string out = "{\n";
    append_table(out, "standard", state.standard, false);
    append_table(out, "non_standard", state.non_standard, true);
    return out + "}\n";
}
