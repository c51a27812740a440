#include "tool/ranking_json_import.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "core/ranking_edits.h"
#include "textfiles/name_text.h"
#include "tool/edit_run.h"

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMostProblems = 100;

struct Reader {
    std::vector<std::string>& problems;
    std::size_t left_out;
};

void problem(Reader& r, const std::string& place, const std::string& what) {
    if (r.problems.size() < kMostProblems) {
        r.problems.push_back((place.empty() ? std::string("the document") : place) + ": " + what);
    } else {
        ++r.left_out;
    }
}

// A key as a JSON pointer writes it.
std::string pointer_token(const std::string& key) {
    std::string token;
    for (char c : key) {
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

// Every key of `object` must be one of `known`.
void check_keys(Reader& r, const Json& object, const std::string& place,
                std::initializer_list<const char*> known, const char* known_text) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* key : known)
            found = found || it.key() == key;
        if (!found)
            problem(r, place + "/" + pointer_token(it.key()),
                    std::string("not a key here; the keys are ") + known_text);
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool bytes_from_hex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_digit(hex[i]);
        int low = hex_digit(hex[i + 1]);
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
        problem(r, at, "missing");
        return;
    }
    if (!text->is_string()) {
        problem(r, at, "not a string");
        return;
    }
    std::string name = text->get<std::string>();
    auto bytes = object.find(bytes_key);
    if (bytes != object.end()) {
        std::string raw;
        if (!bytes->is_string() || !bytes_from_hex(bytes->get<std::string>(), raw)) {
            problem(r, place + "/" + bytes_key, "not a string of hex digits, two a byte");
            return;
        }
        if (raw.find('\0') == std::string::npos &&
            name_to_utf8(raw.c_str(), player ? kPlayerNameSize : kCategoryNameSize) != name) {
            problem(r, at,
                    "is not the text of " + bytes_key + ", which reads \"" +
                        name_to_utf8(raw.c_str(), player ? kPlayerNameSize : kCategoryNameSize) +
                        "\"");
            return;
        }
        name = raw;
    }
    NameCheck check = player ? check_player_name(name.data(), name.size())
                             : check_category_name(name.data(), name.size());
    if (check.fault != NameFault::None) {
        problem(r, at, name_fault_text(check, player));
        return;
    }
    std::memcpy(field, name.c_str(), name.size() + 1);
}

// A score: a whole number in the signed 32-bit range.
bool read_score(Reader& r, const Json& entry, const std::string& place, std::int32_t& score) {
    std::string at = place + "/score";
    auto value = entry.find("score");
    if (value == entry.end()) {
        problem(r, at, "missing");
        return false;
    }
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)) {
            score = static_cast<std::int32_t>(value->get<std::uint64_t>());
            return true;
        }
    } else if (value->is_number_integer()) {
        std::int64_t n = value->get<std::int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) {
            score = static_cast<std::int32_t>(n);
            return true;
        }
    } else {
        problem(r, at, value->is_number() ? "not a whole number" : "not a number");
        return false;
    }
    problem(r, at, value->dump() + " is out of the 32-bit range (-2147483648 to 2147483647)");
    return false;
}

void read_entries(Reader& r, const Json& entries, const std::string& place, Category& category) {
    if (!entries.is_array()) {
        problem(r, place, "not a list");
        return;
    }
    if (entries.empty()) problem(r, place, "no entries: a category holds at least one");
    if (entries.size() > static_cast<std::size_t>(kMaxEntries))
        problem(
            r, place,
            std::to_string(entries.size()) + " entries, more than " + std::to_string(kMaxEntries));
    std::size_t count = 0;
    bool have_previous = false;
    std::int32_t previous = 0;
    for (const Json& entry : entries) {
        std::string at = place + "/" + std::to_string(count);
        RankEntry kept = {};
        if (!entry.is_object()) {
            problem(r, at, "not an object");
        } else {
            check_keys(r, entry, at, {"player", "player_bytes", "score"},
                       "player, player_bytes and score");
            read_name(r, entry, at, "player", true, kept.player);
            std::int32_t score = 0;
            if (read_score(r, entry, at, score)) {
                if (have_previous && score > previous)
                    problem(r, at + "/score",
                            std::to_string(score) + " above the " + std::to_string(previous) +
                                " before it: entries go best first");
                previous = score;
                have_previous = true;
                kept.score = score;
            }
        }
        if (count < static_cast<std::size_t>(kMaxEntries)) category.entries[count] = kept;
        ++count;
    }
    category.entry_count = static_cast<std::int32_t>(std::min<std::size_t>(count, kMaxEntries));
}

void read_table(Reader& r, const Json& root, const char* key, RankTable& table) {
    std::string place = std::string("/") + key;
    auto list = root.find(key);
    if (list == root.end()) {
        problem(r, place, "missing");
        return;
    }
    if (!list->is_array()) {
        problem(r, place, "not a list");
        return;
    }
    if (list->size() > static_cast<std::size_t>(kMaxCategories))
        problem(r, place,
                std::to_string(list->size()) + " categories, more than " +
                    std::to_string(kMaxCategories));
    std::size_t count = 0;
    for (const Json& category : *list) {
        std::string at = place + "/" + std::to_string(count);
        Category scratch = {};
        Category& kept =
            count < static_cast<std::size_t>(kMaxCategories) ? table.categories[count] : scratch;
        kept = {};
        ++count;
        if (!category.is_object()) {
            problem(r, at, "not an object");
            continue;
        }
        check_keys(r, category, at, {"name", "name_bytes", "entries"},
                   "name, name_bytes and entries");
        read_name(r, category, at, "name", false, kept.name);
        auto entries = category.find("entries");
        if (entries == category.end()) {
            problem(r, at + "/entries", "missing");
            continue;
        }
        read_entries(r, *entries, at + "/entries", kept);
    }
    table.category_count = static_cast<std::int32_t>(std::min<std::size_t>(count, kMaxCategories));
}

// nlohmann's message without its "[json.exception...] " tag.
std::string parse_message(const char* what) {
    const char* end_of_tag = std::strchr(what, ']');
    return end_of_tag != nullptr && end_of_tag[1] == ' ' ? end_of_tag + 2 : what;
}

}  // namespace

std::string name_bytes_hex(const char* name) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
        hex.push_back(kDigits[*p >> 4]);
        hex.push_back(kDigits[*p & 0x0F]);
    }
    return hex;
}

bool ranking_from_json(const std::string& text, RankingState& state,
                       std::vector<std::string>& problems) {
    problems.clear();
    Json root;
    // The tool layer may catch: nlohmann reports where the text stops being
    // JSON only through its exception.
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        problems.push_back(" " + parse_message(error.what()));
        return false;
    }
    Reader r = {problems, 0};
    if (!root.is_object()) {
        problem(r, "", "not an object with the keys standard and non_standard");
        return false;
    }
    check_keys(r, root, "", {"standard", "non_standard"}, "standard and non_standard");
    read_table(r, root, "standard", state.standard);
    read_table(r, root, "non_standard", state.non_standard);
    if (r.left_out > 0) problems.push_back(" and " + std::to_string(r.left_out) + " more problems");
    return problems.empty();
}
