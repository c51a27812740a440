/*
 * Reads a ranking from JSON, and logs what differs between two rankings. ranking_from_json goes
 * over the text twice: ShapeWalk refuses a malformed or oversized document without building it,
 * then nlohmann builds it and read_table, read_entries and read_name check and copy its parts,
 * collecting problems as they go. The state is written along the way, so a false return may leave
 * it partly filled. log_ranking_changes pairs the categories of two states by name and their
 * entries through match_entries, then logs and counts what was added, moved and removed.
 */
#include "tool/ranking_json_import.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/ranking_edits.h"
#include "textfiles/name_text.h"
#include "tool/words.h"

namespace {

using Json = nlohmann::json;

// Further problems are counted in Reader::left_out and summed up in one last line.
constexpr std::size_t kMostProblems = 100;

// Values and keys, each counted once, in the document of the largest ranking:
// the root object, its two keys and lists; a category's object, three keys and
// their values; an entry's the same.
constexpr std::size_t kLargestDocumentValues =
    5 + 2 * static_cast<std::size_t>(kMaxCategories) * (7 + 7 * kMaxEntries);
// A document past these is refused before it is built in memory, where each
// value takes some 100 bytes: no ranking's document has more values, nests
// deeper than 5 or holds a string longer than 117 bytes (a name of 39 bytes,
// each shown as up to 3).
constexpr std::size_t kMostValues = kLargestDocumentValues;
// Well above the 5 levels of a ranking, so a document that is merely wrong in shape gets past the
// walk and has its faults named one by one.
constexpr std::size_t kDeepest = 32;
// Also generous on purpose of the messages: a name of 200 bytes passes here and is judged by the
// name check, which reports the fault of the name itself.
constexpr std::size_t kLongestString = 4096;

// What the read_ functions share. `problems` is the caller's list, and left_out counts what did
// not fit into it.
struct Reader {
    Language language;
    std::vector<std::string>& problems;
    std::size_t left_out;
};

// A message's text as every other message shows it: control characters as
// \u00XX (name_for_line), and a NUL, which would end it, too.
std::string line_text(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nul = text.find('\0', start);
        out += name_for_line(text.substr(start, nul - start).c_str(), 0);
        if (nul == std::string::npos) return out;
        out += "\\u0000";
        start = nul + 1;
    }
}

// The JSON pointer of the root is the empty string, which would leave a message without a place.
std::string place_text(Language language, const std::string& place) {
    return place.empty() ? std::string(translated(language, "the document")) : place;
}

void problem(Reader& r, const std::string& place, const std::string& what) {
    if (r.problems.size() < kMostProblems) {
        // The whole line goes through line_text, because both the place and the reason may quote
        // keys or names from the document.
        r.problems.push_back(line_text(place_text(r.language, place) + ": " + what));
    } else {
        ++r.left_out;
    }
}

// A key as a JSON pointer writes it.
std::string pointer_token(const std::string& key) {
    std::string token;
    for (char c : key) {
        // These two characters have a meaning in a pointer, so the key "a/b" is shown as "a~1b"
        // and cannot be taken for two levels.
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

// nlohmann's message without its "[json.exception...] " tag.
std::string parse_message(const char* what) {
    // The exception text starts like "[json.exception.parse_error.101] "; a text without such a
    // tag is returned whole.
    const char* end_of_tag = std::strchr(what, ']');
    return end_of_tag != nullptr && end_of_tag[1] == ' ' ? end_of_tag + 2 : what;
}

std::string out_of_range(Language language, const std::string& number) {
    return say(language, "{1} is out of the 32-bit range (-2147483648 to 2147483647)", {number});
}

// A first walk over the document that keeps nothing but where it is, so that
// one nested or filled far past any ranking is refused before nlohmann builds
// it in memory. It also names the place of a number too large for a double,
// which nlohmann reports only as a parse error.
struct ShapeWalk final : nlohmann::json_sax<Json> {
    // One open list or object. Only the field that suits its kind is used: index for a list, key
    // for an object.
    struct Level {
        bool list;
        std::size_t index;  // of the value being read, in a list
        std::string key;    // of the value being read, in an object
    };
    Language language;
    std::vector<Level> levels;
    std::size_t values = 0;
    std::string fault;  // a problem line; empty while the document fits

    // The place of the value being read, or of an enclosing one: `depth`
    // levels down.
    std::string place(std::size_t depth) const {
        std::string at;
        // The levels are joined from the root down. For the score of the first entry in the second
        // standard category this gives "/standard/1/entries/0/score".
        for (std::size_t i = 0; i < depth; ++i) {
            const Level& level = levels[i];
            at += "/" + (level.list ? std::to_string(level.index) : pointer_token(level.key));
        }
        return at;
    }
    // Records the fault and returns false, which each callback passes on to nlohmann to end the
    // parse.
    bool stop(const std::string& what, std::size_t depth) {
        fault = line_text(place_text(language, place(depth)) + ": " + what);
        return false;
    }
    bool stop(const std::string& what) { return stop(what, levels.size()); }
    bool counted() {
        // Keys are counted along with values, in the same way as kLargestDocumentValues was worked
        // out.
        if (++values <= kMostValues) return true;
        return stop(say(language,
                        "more than {1} values and keys by here, more than the largest ranking has",
                        {std::to_string(kMostValues)}));
    }
    // `depth` says how many levels the message names, so that the place itself need not contain
    // the overlong text.
    bool fits(const string_t& text, const char* what, std::size_t depth) {
        if (text.size() <= kLongestString) return true;
        return stop(say(language, what, {std::to_string(text.size())}), depth);
    }
    // A value was read whole: a list's next one has the next index.
    bool done() {
        if (!levels.empty() && levels.back().list) ++levels.back().index;
        return true;
    }
    // Counting comes before done(), so a fault names this value's own index and not the next one.
    bool scalar() { return counted() && done(); }
    bool open(bool list) {
        if (!counted()) return false;
        // Tested before the push: 32 levels may be open at once, and the one that would be the
        // 33rd is refused. The enclosing list keeps its index until close(), so places inside the
        // new level stay right.
        if (levels.size() == kDeepest)
            return stop(say(language, "nested more than {1} deep; a ranking is nested 5 deep",
                            {std::to_string(kDeepest)}));
        levels.push_back({list, 0, ""});
        return true;
    }
    bool close() {
        // The finished level must go first, because done() then advances the list that contained
        // it.
        levels.pop_back();
        return done();
    }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& text) override {
        return fits(text, to_translate("a string of {1} bytes, far longer than any of a ranking"),
                    levels.size()) &&
               scalar();
    }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        // A key too long is named by the object that holds it.
        if (!counted() ||
            !fits(name, to_translate("a key of {1} bytes, far longer than any of a ranking"),
                  levels.size() - 1))
            return false;
        // Remembered until the next key of the same object, so that faults in the value that
        // follows are placed under it.
        levels.back().key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string& last_token,
                     const nlohmann::detail::exception& error) override {
        // nlohmann's id for a number that does not fit a double. It arrives as a parse error, but
        // the text is valid JSON, so it gets the same range message as any other score.
        constexpr int kNumberOverflow = 406;
        if (error.id == kNumberOverflow) return stop(out_of_range(language, last_token));
        fault = line_text(" " + say(language, "not JSON: {1}", {parse_message(error.what())}));
        return false;
    }
};

// Every key of `object` must be one of `known`.
void check_keys(Reader& r, const Json& object, const std::string& place,
                std::initializer_list<const char*> known, const char* known_text) {
    // An unknown key is reported and the known ones are still read, so one misspelt key does not
    // hide the other problems.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* key : known)
            found = found || it.key() == key;
        if (!found)
            problem(r, place + "/" + pointer_token(it.key()),
                    say(r.language, "not a key here; the keys are {1}", {known_text}));
    }
}

bool bytes_from_hex(const std::string& hex, std::string& bytes) {
    // Two digits make a byte, in either case: "4A6f" gives "Jo". An empty string gives no bytes
    // and is accepted here, leaving the judgement to the name check.
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_digit_value(hex[i]);
        int low = hex_digit_value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// A name, from `key` and maybe `key`_bytes of `object`, into `field`, a
// player's name field when `player`, else a category's.
void read_name(Reader& r, const Json& object, const std::string& place, const char* key,
               bool player, char* field) {
    std::string bytes_key = std::string(key) + kBytesKeySuffix;
    std::string at = place + "/" + key;
    auto text = object.find(key);
    if (text == object.end()) {
        problem(r, at, translated(r.language, "missing"));
        return;
    }
    if (!text->is_string()) {
        problem(r, at, translated(r.language, "not a string"));
        return;
    }
    // The text is read even when bytes are given, since the two are compared below.
    std::string name = text->get<std::string>();
    auto bytes = object.find(bytes_key);
    if (bytes != object.end()) {
        std::string raw;
        if (!bytes->is_string() || !bytes_from_hex(bytes->get<std::string>(), raw)) {
            problem(r, place + "/" + bytes_key,
                    translated(r.language, "not a string of hex digits, two a byte"));
            return;
        }
        // The text must be what the bytes read as, so a change made to just one of the two is
        // noticed. Bytes with a NUL skip the comparison, because c_str() would end there; the name
        // check gets them at full length.
        if (raw.find('\0') == std::string::npos &&
            name_to_utf8(raw.c_str(), player ? kPlayerNameSize : kCategoryNameSize) != name) {
            problem(r, at,
                    say(r.language, "is not the text of {1}, which reads \"{2}\"",
                        {bytes_key,
                         name_to_utf8(raw.c_str(), player ? kPlayerNameSize : kCategoryNameSize)}));
            return;
        }
        // Once they agree, the bytes are what is stored: the text is a converted form and may
        // differ from the bytes of the name.
        name = raw;
    }
    NameCheck check = player ? check_player_name(name.data(), name.size())
                             : check_category_name(name.data(), name.size());
    if (check.fault != NameFault::None) {
        problem(r, at, name_fault_text(r.language, check, player));
        return;
    }
    // Copies the closing NUL as well and relies on the check above for the length. On the earlier
    // returns the field is left as the caller set it, which is all zeros for both callers.
    std::memcpy(field, name.c_str(), name.size() + 1);
}

// A score: a whole number in the signed 32-bit range.
bool read_score(Reader& r, const Json& entry, const std::string& place, std::int32_t& score) {
    std::string at = place + "/score";
    auto value = entry.find("score");
    if (value == entry.end()) {
        problem(r, at, translated(r.language, "missing"));
        return false;
    }
    // Asked first because nlohmann's is_number_integer is also true for unsigned values, and
    // reading a very large one as int64_t would turn it negative.
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)) {
            score = static_cast<std::int32_t>(value->get<std::uint64_t>());
            return true;
        }
    } else if (value->is_number_integer()) {
        // Parsed numbers that come here carry a minus sign; nlohmann keeps the others as unsigned.
        std::int64_t n = value->get<std::int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) {
            score = static_cast<std::int32_t>(n);
            return true;
        }
    } else if (value->is_number_float()) {
        // Finite: the first walk refused any number too large for a double.
        double n = value->get<double>();
        // No float is accepted, even a whole one. 150.0 is told to drop its point, 1.5 is called
        // not whole, and 1e10 is out of range.
        if (n >= INT32_MIN && n <= INT32_MAX)
            problem(
                r, at,
                std::trunc(n) == n
                    ? say(r.language, "{1} is not written as a whole number: no \".\", no exponent",
                          {value->dump()})
                    : std::string(translated(r.language, "not a whole number")));
        else
            problem(r, at, out_of_range(r.language, value->dump()));
        return false;
    } else {
        problem(r, at, translated(r.language, "not a number"));
        return false;
    }
    // Integers outside the range end up here from either branch, such as 3000000000.
    problem(r, at, out_of_range(r.language, value->dump()));
    return false;
}

void read_entries(Reader& r, const Json& entries, const std::string& place, Category& category) {
    if (!entries.is_array()) {
        problem(r, place, translated(r.language, "not a list"));
        return;
    }
    // Reported without returning: the loop below has nothing to do and the category ends with a
    // count of 0.
    if (entries.empty())
        problem(r, place, translated(r.language, "no entries: a category holds at least one"));
    // The entries past the limit are still checked for their own problems, but not stored.
    if (entries.size() > static_cast<std::size_t>(kMaxEntries))
        problem(r, place,
                say(r.language, "{1} entries, more than {2}",
                    {std::to_string(entries.size()), std::to_string(kMaxEntries)}));
    std::size_t count = 0;
    bool have_previous = false;
    std::int32_t previous = 0;
    for (const Json& entry : entries) {
        std::string at = place + "/" + std::to_string(count);
        // An entry that fails still takes its slot, empty or partly filled, so that the slots keep
        // the numbers shown in the messages.
        RankEntry kept = {};
        if (!entry.is_object()) {
            problem(r, at, translated(r.language, "not an object"));
        } else {
            // "date" is what show --json says of the history: rkg.s keeps none.
            check_keys(r, entry, at, {"player", "player_bytes", "score", "date"},
                       translated(r.language, "player, player_bytes, score and date"));
            read_name(r, entry, at, "player", true, kept.player);
            std::int32_t score = 0;
            // An entry without a usable score takes no part in the order: the next one is compared
            // with the last good score.
            if (read_score(r, entry, at, score)) {
                if (have_previous && score > previous)
                    problem(r, at + "/score",
                            say(r.language, "{1} above the {2} before it: entries go best first",
                                {std::to_string(score), std::to_string(previous)}));
                // Moves on even after a fault, so one wrong score is reported once: in 100, 200,
                // 150 the 200 is named and the 150 is not.
                previous = score;
                have_previous = true;
                kept.score = score;
            }
        }
        if (count < static_cast<std::size_t>(kMaxEntries)) category.entries[count] = kept;
        ++count;
    }
    // Clamped to what was stored, as count also includes the entries past the limit.
    category.entry_count = static_cast<std::int32_t>(std::min<std::size_t>(count, kMaxEntries));
}

void read_table(Reader& r, const Json& root, const char* key, RankTable& table) {
    std::string place = std::string("/") + key;
    // A table that is missing or no list is reported, and its part of the state is left untouched.
    auto list = root.find(key);
    if (list == root.end()) {
        problem(r, place, translated(r.language, "missing"));
        return;
    }
    if (!list->is_array()) {
        problem(r, place, translated(r.language, "not a list"));
        return;
    }
    if (list->size() > static_cast<std::size_t>(kMaxCategories))
        problem(r, place,
                say(r.language, "{1} categories, more than {2}",
                    {std::to_string(list->size()), std::to_string(kMaxCategories)}));
    std::size_t count = 0;
    for (const Json& category : *list) {
        std::string at = place + "/" + std::to_string(count);
        // Categories past the limit are read into this throwaway, so their problems are found
        // without writing beyond the array.
        Category scratch = {};
        Category& kept =
            count < static_cast<std::size_t>(kMaxCategories) ? table.categories[count] : scratch;
        // Clears what the caller's state held in this slot, so a missing name or list cannot leave
        // old data behind.
        kept = {};
        ++count;
        if (!category.is_object()) {
            problem(r, at, translated(r.language, "not an object"));
            continue;
        }
        check_keys(r, category, at, {"name", "name_bytes", "entries"},
                   translated(r.language, "name, name_bytes and entries"));
        read_name(r, category, at, "name", false, kept.name);
        auto entries = category.find("entries");
        if (entries == category.end()) {
            problem(r, at + "/entries", translated(r.language, "missing"));
            continue;
        }
        read_entries(r, *entries, at + "/entries", kept);
    }
    // Counts the categories that had problems too; the import as a whole fails in that case.
    table.category_count = static_cast<std::int32_t>(std::min<std::size_t>(count, kMaxCategories));
}

}  // namespace

bool ranking_from_json(Language language, const std::string& text, RankingState& state,
                       std::vector<std::string>& problems) {
    problems.clear();
    ShapeWalk walk;
    walk.language = language;
    // A document refused here yields a single line, since the walk stops at its first fault.
    if (!Json::sax_parse(text, &walk)) {
        problems.push_back(walk.fault);
        return false;
    }
    Json root;
    // The tool layer may catch; the walk above has met every fault that
    // nlohmann would throw for.
    try {
        // Builds the document in memory, now that the walk has bounded its values, depth and
        // string lengths.
        root = Json::parse(text);
    } catch (const Json::exception& error) {
        problems.push_back(
            line_text(" " + say(language, "not JSON: {1}", {parse_message(error.what())})));
        return false;
    }
    Reader r = {language, problems, 0};
    if (!root.is_object()) {
        problem(r, "",
                translated(language, "not an object with the keys standard and non_standard"));
        // With no keys to look up there is nothing more to check, so this is the one problem
        // reported.
        return false;
    }
    check_keys(r, root, "", {"standard", "non_standard"},
               translated(language, "standard and non_standard"));
    read_table(r, root, "standard", state.standard);
    read_table(r, root, "non_standard", state.non_standard);
    // Added past the limit on purpose of the count: problem() would only raise left_out again.
    if (r.left_out > 0)
        problems.push_back(" " +
                           say(language, "and {1} more problems", {std::to_string(r.left_out)}));
    return problems.empty();
}

namespace {

// The first slot of each name, as find_category finds it.
std::unordered_map<std::string, int> category_index(const RankTable& table) {
    std::unordered_map<std::string, int> index;
    index.reserve(static_cast<std::size_t>(table.category_count));
    // emplace keeps the first slot when a name repeats, so the lowest index wins.
    for (int i = 0; i < table.category_count; ++i)
        index.emplace(name_match_key(table.categories[i].name), i);
    return index;
}

// Where a log line belongs. `counts` refers to the totals of log_ranking_changes, so the logging
// functions add to them directly.
struct Place {
    TableKind kind;
    std::string category;  // as a line shows it
    RankingChanges& counts;
};

void log_removed(EditLog& log, const Place& at, const RankEntry& entry, int rank) {
    ++at.counts.removed;
    // The line is handed over as a function of the language that log_line supplies. It captures
    // locals by reference, so it has to be called before this function returns.
    log_line(log, [&](Language l) {
        return say(l, "removed {1}, rank {2} of {3} in {4}",
                   {entry_text(entry), std::to_string(rank), at.category, the_table(l, at.kind)});
    });
}

// The lines of `now`, a category of the new ranking, against `old`, the one
// of its name in the old (null when none).
void log_category(EditLog& log, const Place& at, const Category& now, const Category* old) {
    int matched[kMaxEntries];
    // Must set matched[j] for each entry of `now`, as the array starts uninitialised: an index
    // into `old`, or a negative number when the entry is new.
    match_entries(now, old, matched);
    bool taken[kMaxEntries] = {};
    for (int j = 0; j < now.entry_count; ++j) {
        const RankEntry& entry = now.entries[j];
        int was = matched[j];
        // Marks the old entry as still present; those left unmarked are the ones logged as removed
        // at the end.
        if (was >= 0) taken[was] = true;
        // Same entry at the same rank, so there is nothing to say.
        if (was == j) continue;
        std::string rank = std::to_string(j + 1);
        if (was < 0) {
            ++at.counts.added;
            log_line(log, [&](Language l) {
                return say(l, "added {1} at rank {2} of {3} in {4}",
                           {entry_text(entry), rank, at.category, the_table(l, at.kind)});
            });
            continue;
        }
        // An entry pushed down by a new one above it counts as moved too: was 0 and j 1 give "from
        // rank 1 to rank 2".
        ++at.counts.moved;
        log_line(log, [&](Language l) {
            return say(l, "{1} moves from rank {2} to rank {3} of {4} in {5}",
                       {entry_text(entry), std::to_string(was + 1), rank, at.category,
                        the_table(l, at.kind)});
        });
    }
    // A new category has no old one, and the null test then ends the loop before it starts.
    for (int k = 0; old != nullptr && k < old->entry_count; ++k) {
        if (!taken[k]) log_removed(log, at, old->entries[k], k + 1);
    }
}

// Two passes: first the categories of `after`, against the old one of the same name, then those of
// `before` that the first pass did not compare. A renamed category therefore shows as entries
// removed and added, and one that just changes its slot gives no line.
void log_table(EditLog& log, TableKind kind, const RankTable& before, const RankTable& after,
               RankingChanges& counts) {
    std::unordered_map<std::string, int> old_index = category_index(before);
    std::unordered_map<std::string, int> new_index = category_index(after);
    for (int i = 0; i < after.category_count; ++i) {
        const Category& now = after.categories[i];
        auto old = old_index.find(name_match_key(now.name));
        // When a name occurs twice in the new table, the first one alone is compared with the old
        // category. The second gets null, so its entries are logged as added and none is matched
        // twice.
        bool first = new_index[name_match_key(now.name)] == i;
        const Category* was =
            first && old != old_index.end() ? &before.categories[old->second] : nullptr;
        log_category(log, {kind, name_for_line(now.name, kCategoryNameSize), counts}, now, was);
    }
    for (int i = 0; i < before.category_count; ++i) {
        const Category& old = before.categories[i];
        std::string key = name_match_key(old.name);
        // Already compared in the first pass: the name still exists and this is its first old
        // slot. A later old category of the same name was not, so its entries are logged as
        // removed.
        if (new_index.count(key) != 0 && old_index[key] == i) continue;
        Place at = {kind, name_for_line(old.name, kCategoryNameSize), counts};
        for (int k = 0; k < old.entry_count; ++k)
            log_removed(log, at, old.entries[k], k + 1);
    }
}

}  // namespace

RankingChanges log_ranking_changes(EditLog& log, const RankingState& before, bool loaded,
                                   const RankingState& after) {
    RankingChanges counts = {0, 0, 0};
    // Stands in for the old ranking when none was loaded, so every entry of `after` is logged as
    // added. It has to live until both tables are done, because `old` may refer to it.
    auto empty = new_ranking_state();
    const RankingState& old = loaded ? before : *empty;
    log_table(log, TableKind::Standard, old.standard, after.standard, counts);
    log_table(log, TableKind::NonStandard, old.non_standard, after.non_standard, counts);
    return counts;
}

// Takes both letter cases and returns -1 for anything else, which callers must test before
// combining two digits into a byte.
int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
