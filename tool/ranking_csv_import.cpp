/*
 * Reads CSV text into a ranking in one pass. ranking_from_csv clears the state, takes records one
 * by one from read_row, checks the first non-blank one as the header and hands the rest to
 * read_entry. Sheet carries the last row's category and rank along, because whether a row is
 * accepted depends on the row before it. Problems are collected and reading goes on, except after
 * a broken record or a wrong header. Accepted rows are stored at once, so after a false return the
 * state may hold part of a ranking.
 */
#include "tool/ranking_csv_import.h"

#include <cstdint>
#include <cstring>

#include "core/ranking_edits.h"
#include "textfiles/name_text.h"
#include "tool/ranking_json_import.h"
#include "tool/ranking_view.h"
#include "tool/words.h"

namespace {

// Problems past this number are just counted, and one closing line tells how many, so the list
// never exceeds 101 lines.
constexpr std::size_t kMostProblems = 100;
// A cell quoted in a message is cut here: a name is at most 39 bytes.
constexpr std::size_t kLongestQuoted = 60;

struct Row {
    std::size_t line;  // of its first byte, from 1
    std::vector<std::string> fields;
};

// The cursor that read_row moves: `at` is the next unread byte, `line` the number used in
// messages. It refers to the text without copying it, so the text must outlive it.
struct CsvReader {
    const std::string& text;
    char separator;
    std::size_t at;
    std::size_t line;
};

// The end of the text counts as a line end, so a last row without a newline is still complete. A
// CR with no LF after it is ordinary field text.
bool at_line_end(const CsvReader& r) {
    return r.at >= r.text.size() || r.text[r.at] == '\n' ||
           (r.text[r.at] == '\r' && r.at + 1 < r.text.size() && r.text[r.at + 1] == '\n');
}

// Call this where at_line_end holds; elsewhere it would swallow a lone CR that belongs to a field.
void skip_line_end(CsvReader& r) {
    if (r.at < r.text.size() && r.text[r.at] == '\r') ++r.at;
    if (r.at < r.text.size() && r.text[r.at] == '\n') ++r.at;
    ++r.line;
}

// A quoted field, from its opening quote to just past the closing one.
bool read_quoted(CsvReader& r, std::string& field) {
    ++r.at;
    for (;;) {
        if (r.at >= r.text.size()) return false;
        char c = r.text[r.at++];
        if (c == '"') {
            // A doubled quote stands for one quote and the field goes on: "a""b" in quotes gives
            // a"b. Any other quote closes the field.
            if (r.at < r.text.size() && r.text[r.at] == '"') {
                field += '"';
                ++r.at;
                continue;
            }
            return true;
        }
        // A line break inside quotes belongs to the field, but it must be counted or later
        // messages would name the wrong line.
        if (c == '\n') ++r.line;
        field += c;
    }
}

// The next record, or why it does not read; `row.line` is where it starts.
bool read_row(Language language, CsvReader& r, Row& row, std::string& problem) {
    // Kept apart from r.line, which moves on when a quoted field spans several lines.
    row.line = r.line;
    row.fields.clear();
    for (;;) {
        std::string field;
        if (r.at < r.text.size() && r.text[r.at] == '"') {
            if (!read_quoted(r, field)) {
                problem = say(language, "line {1}: a quoted field is not closed: a \" is missing",
                              {std::to_string(row.line)});
                return false;
            }
            // After a closing quote only a separator or the end of the row may come. The message
            // uses r.line, the line where the quote closed, which may be below the start of the
            // row.
            if (!at_line_end(r) && r.text[r.at] != r.separator) {
                problem = say(language,
                              "line {1}: text after the closing \" of field {2}; a \" inside "
                              "quotes is written twice",
                              {std::to_string(r.line), std::to_string(row.fields.size() + 1)});
                return false;
            }
        } else {
            // A quote that does not open the field is plain text here, so a"b is read as it
            // stands.
            while (!at_line_end(r) && r.text[r.at] != r.separator)
                field += r.text[r.at++];
        }
        row.fields.push_back(field);
        if (at_line_end(r)) {
            skip_line_end(r);
            return true;
        }
        // The loop then reads one more field even when nothing follows, so a row ending in a
        // separator has an empty last field: "a," gives two fields.
        ++r.at;  // the separator
    }
}

// A cell's text for a message: control characters as \u00XX, a long one cut.
std::string quoted_cell(const std::string& cell) {
    // name_for_line takes a C string, so the text ends at the first NUL here, before its length is
    // measured.
    std::string shown = cell.substr(0, cell.find('\0'));
    if (shown.size() > kLongestQuoted) {
        std::size_t cut = kLongestQuoted;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where
        // that character starts. If byte 60 is the second half of a two-byte character, the cut
        // falls at 59 and the whole character is left out.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown = shown.substr(0, cut) + "...";
    }
    return name_for_line(shown.c_str(), 0);
}

// show puts one "'" in front of a text cell matching ^'*[=+\-@\t\r].
std::string unguarded(const std::string& cell) {
    // Looks past the leading quotes at the first other character. "'=a" becomes "=a" and "''=a"
    // becomes "'=a", while "'abc" keeps its quote because "a" starts no formula. A cell of nothing
    // but quotes has no such character and stays whole.
    std::size_t start = cell.find_first_not_of('\'');
    if (start == 0 || start == std::string::npos || !csv_formula_start(cell[start])) return cell;
    return cell.substr(1);
}

// The name whose text show wrote: each \u00XX of a control character
// (U+0000 to U+001F, U+007F to U+009F), as name_for_line writes it, is that
// character in UTF-8 again.
std::string name_of_text(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Six characters are needed, hence i + 5. A wrong digit leaves low at -1, and the test on
        // low then keeps the meaningless code from being used.
        int high = i + 5 < text.size() && text.compare(i, 4, "\\u00") == 0
                       ? hex_digit_value(text[i + 4])
                       : -1;
        int low = high >= 0 ? hex_digit_value(text[i + 5]) : -1;
        int code = high * 16 + low;
        bool control = low >= 0 && (code < 0x20 || (code >= 0x7F && code <= 0x9F));
        if (!control) {
            name += text[i];
            continue;
        }
        if (code >= 0x80) name += static_cast<char>(0xC2);
        name += static_cast<char>(code);
        // Five here and one from the loop step over the six characters of the escape.
        i += 5;
    }
    return name;
}

bool all_digits(const std::string& text, std::size_t from) {
    // With no digit at all the answer is false, which makes "" and a lone "-" no numbers.
    if (from >= text.size()) return false;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Digits with an optional "-" in front; `value` saturates past the 64-bit
// range, which is far past what any cell may hold.
bool whole_number(const std::string& text, std::int64_t& value) {
    bool negative = !text.empty() && text[0] == '-';
    if (!all_digits(text, negative ? 1 : 0)) return false;
    value = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        // Below this limit the step cannot overflow: 922337203685477579 * 10 + 9 still fits. Once
        // the limit is reached the remaining digits are dropped, and the value stays far outside
        // 32 bits, so the callers' range checks refuse it.
        if (value < INT64_MAX / 10) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    return true;
}

// What one import remembers from row to row. The state and the problem list belong to the caller
// and are written through these references.
struct Sheet {
    Language language;
    RankingState& state;
    std::vector<std::string>& problems;
    std::size_t left_out = 0;
    std::size_t columns = 5;
    // the category of the last row, its slot -1 when it was refused
    TableKind kind = TableKind::Standard;
    // Also -1 before the first row. While it is -1, the further ranks of the remembered category
    // are dropped without a message.
    int slot = -1;
    std::string category;  // its name as the rows give it
    int last_rank = 0;     // of the last row
    // One flag for each table, standard first, so that a table with too many categories is
    // reported once and not for every category past the limit.
    bool overfull[2] = {false, false};
};

void problem(Sheet& s, const std::string& line) {
    if (s.problems.size() < kMostProblems) {
        s.problems.push_back(line);
    } else {
        ++s.left_out;
    }
}

bool read_header(Sheet& s, const Row& row) {
    static const char* const kNames[] = {"table", "category", "rank", "player", "score", "date"};
    bool fits = row.fields.size() == 5 || row.fields.size() == 6;
    // The count is tested before the names, so a longer row never reads past kNames. Names must
    // match exactly, in this order and in lower case.
    for (std::size_t i = 0; fits && i < row.fields.size(); ++i)
        fits = row.fields[i] == kNames[i];
    if (!fits) {
        problem(s, say(s.language,
                       "line {1}: not the header of show --csv: table,category,rank,player,score "
                       "(and date)",
                       {std::to_string(row.line)}));
        return false;
    }
    // Later rows must have as many fields as the header, so a date column is either in every row
    // or in none.
    s.columns = row.fields.size();
    return true;
}

// A name, a player's when `player`, else a category's, into `field`; false, with a problem,
// when rkg.s would not keep it as it is.
bool read_name(Sheet& s, std::size_t line, const std::string& cell, bool player, char* field) {
    std::string name = name_of_text(unguarded(cell));
    NameCheck check = player ? check_player_name(name.data(), name.size())
                             : check_category_name(name.data(), name.size());
    if (check.fault == NameFault::None) {
        // Copies the terminating NUL too and has no bound of its own: it relies on the check above
        // to refuse a name longer than the field.
        std::memcpy(field, name.c_str(), name.size() + 1);
        return true;
    }
    const char* words = player ? to_translate("line {1}: the player \"{2}\": {3}")
                               : to_translate("line {1}: the category \"{2}\": {3}");
    problem(s, say(s.language, words,
                   {std::to_string(line), quoted_cell(name),
                    name_fault_text(s.language, check, player)}));
    return false;
}

bool read_score(Sheet& s, std::size_t line, const std::string& cell, std::int32_t& score) {
    std::int64_t value = 0;
    if (!whole_number(cell, value)) {
        problem(s, say(s.language, "line {1}: the score \"{2}\" is not a number",
                       {std::to_string(line), quoted_cell(cell)}));
        return false;
    }
    // A number with too many digits arrives saturated and is reported here, as out of range, not
    // as something that is no number.
    if (value < INT32_MIN || value > INT32_MAX) {
        problem(s, say(s.language,
                       "line {1}: the score {2} is out of the 32-bit range (-2147483648 to "
                       "2147483647)",
                       {std::to_string(line), quoted_cell(cell)}));
        return false;
    }
    score = static_cast<std::int32_t>(value);
    return true;
}

bool read_rank(Sheet& s, std::size_t line, const std::string& cell, int& rank) {
    std::int64_t value = 0;
    // all_digits comes first to refuse a minus sign, which whole_number would accept. On failure
    // `rank` keeps the caller's 0, which read_entry takes as "no rank".
    if (!all_digits(cell, 0) || !whole_number(cell, value) || value < 1) {
        problem(s, say(s.language, "line {1}: the rank \"{2}\" is not a number from 1",
                       {std::to_string(line), quoted_cell(cell)}));
        return false;
    }
    if (value > kMaxEntries) {
        problem(s, say(s.language, "line {1}: rank {2}, but a category holds at most {3} entries",
                       {std::to_string(line), cell, std::to_string(kMaxEntries)}));
        return false;
    }
    rank = static_cast<int>(value);
    return true;
}

bool read_table(Sheet& s, std::size_t line, const std::string& cell, TableKind& kind) {
    std::string name = unguarded(cell);
    if (name == "standard" || name == "non-standard") {
        kind = name == "standard" ? TableKind::Standard : TableKind::NonStandard;
        return true;
    }
    problem(s, say(s.language, "line {1}: the table \"{2}\" is neither standard nor non-standard",
                   {std::to_string(line), quoted_cell(name)}));
    return false;
}

// Rank 1 opens a category at the end of its table.
bool open_category(Sheet& s, std::size_t line, TableKind kind, const char* name) {
    RankTable& table = table_of(s.state, kind);
    bool& overfull = s.overfull[kind == TableKind::NonStandard ? 1 : 0];
    if (table.category_count == kMaxCategories) {
        if (!overfull)
            problem(s, say(s.language, "line {1}: more than {2} categories in {3}",
                           {std::to_string(line), std::to_string(kMaxCategories),
                            the_table(s.language, kind)}));
        overfull = true;
        // The rows for ranks 2, 3 and so on of this category now find no slot, so they are neither
        // stored nor reported.
        s.slot = -1;
        return false;
    }
    // No search for the name is made: rank 1 always takes a new slot, even if the table already
    // has a category of that name.
    s.slot = table.category_count++;
    Category& category = table.categories[s.slot];
    category = {};
    std::memcpy(category.name, name, std::strlen(name) + 1);
    return true;
}

// The row after rank N of a category is rank N + 1 of it, or rank 1 of the
// next one. The rows of a category already refused say nothing more.
bool follows(Sheet& s, std::size_t line, TableKind kind, const std::string& name, int rank,
             bool& quiet) {
    quiet = false;
    // Rank 1 may come after any row, since it starts a category.
    if (rank == 1) return true;
    // The next rank of the same category is accepted while that category has a slot. If its rank 2
    // was refused, its rank 3 ends here without another message.
    if (kind == s.kind && name == s.category && rank == s.last_rank + 1) {
        quiet = s.slot < 0;
        return s.slot >= 0;
    }
    problem(s, say(s.language,
                   "line {1}: rank {2} of \"{3}\" is not on the row after its rank {4}: the "
                   "ranks of a category go 1, 2, 3, ... on rows one after another",
                   {std::to_string(line), std::to_string(rank), quoted_cell(name),
                    std::to_string(rank - 1)}));
    return false;
}

void read_entry(Sheet& s, const Row& row) {
    const std::vector<std::string>& f = row.fields;
    std::size_t line = row.line;
    // Such a row is passed over before anything is remembered, so the next one is still compared
    // with the row above it.
    if (f.size() != s.columns) {
        problem(s,
                say(s.language, "line {1}: {2} fields where the header has {3}",
                    {std::to_string(line), std::to_string(f.size()), std::to_string(s.columns)}));
        return;
    }
    TableKind kind = TableKind::Standard;
    char category[kCategoryNameSize] = {};
    RankEntry entry = {};
    int rank = 0;
    bool good = read_table(s, line, f[0], kind);
    // Each check stands before "&& good" so that it runs even after an earlier one failed: one row
    // can report several bad cells.
    good = read_name(s, line, f[1], false, category) && good;
    good = read_rank(s, line, f[2], rank) && good;
    good = read_name(s, line, f[3], true, entry.player) && good;
    good = read_score(s, line, f[4], entry.score) && good;
    // Decoded again because `category` stays empty when the name was refused, and follows still
    // has to recognise the rows below by it.
    std::string name = name_of_text(unguarded(f[1]));
    bool quiet = false;
    // The order is checked even if another cell was bad, but not without a valid rank to compare.
    good = rank > 0 && follows(s, line, kind, name, rank, quiet) && good;
    // Remembered for refused rows as well; otherwise each row below a bad one would be reported as
    // out of order.
    s.kind = kind;
    s.category = name;
    s.last_rank = rank;
    if (rank == 1 && good) good = open_category(s, line, kind, category);
    if (!good || s.slot < 0) {
        // One bad row closes its category. This also forgets the slot of the previous category,
        // which s.slot still holds when a rank 1 row fails.
        s.slot = -1;
        return;
    }
    Category& held = table_of(s.state, kind).categories[s.slot];
    // Equal scores are allowed. An entry that breaks the order is stored all the same, so the next
    // row is compared with it, but the recorded problem makes the import fail.
    if (rank > 1 && entry.score > held.entries[rank - 2].score)
        problem(s, say(s.language,
                       "line {1}: the score {2} is above the {3} of rank {4}: entries go best "
                       "first",
                       {std::to_string(line), std::to_string(entry.score),
                        std::to_string(held.entries[rank - 2].score), std::to_string(rank - 1)}));
    held.entries[rank - 1] = entry;
    // The ranks of an open category have come without a gap, so the last rank is also the count.
    held.entry_count = rank;
}

// An empty line reads as one empty field; such rows are skipped before the header as well as
// between entries.
bool blank(const Row& row) {
    return row.fields.size() == 1 && row.fields[0].empty();
}

// Spreadsheets set to a language that writes "1,5" save their CSV with ";".
char separator_of(const std::string& text, std::size_t start) {
    // Decided once from the start of the header and then used for the whole text.
    return text.compare(start, 6, "table;") == 0 ? ';' : ',';
}

}  // namespace

bool ranking_from_csv(Language language, const std::string& text, RankingState& state,
                      std::vector<std::string>& problems) {
    problems.clear();
    reset_state(state);
    // The byte order mark is stepped over, since it would otherwise become part of the first
    // header name.
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    CsvReader reader = {text, separator_of(text, start), start, 1};
    // With last_rank 0 and no slot, the first entry can continue nothing and has to be rank 1.
    Sheet sheet = {language, state, problems, 0, 5, TableKind::Standard, -1, "", 0, {false, false}};
    bool header = false;
    Row row;
    while (reader.at < text.size()) {
        std::string broken;
        if (!read_row(language, reader, row, broken)) {
            problem(sheet, broken);
            // Where the next record would start is unknown after an unclosed or garbled quote, so
            // reading ends here.
            break;
        }
        if (blank(row)) continue;
        if (!header) {
            if (!read_header(sheet, row)) break;
            header = true;
            continue;
        }
        read_entry(sheet, row);
    }
    // Reached with an empty text or one of blank lines. A wrong header or broken record has
    // already left its own problem.
    if (!header && problems.empty())
        problem(sheet, translated(language,
                                  "the document is empty: not even the header of show "
                                  "--csv (table,category,rank,player,score)"));
    // Pushed directly, because problem() would count this line too instead of adding it to a full
    // list.
    if (sheet.left_out > 0)
        problems.push_back(
            say(language, "and {1} more problems", {std::to_string(sheet.left_out)}));
    return problems.empty();
}
