// The date of each entry, as the history's lines give it: the line that
// entered the entry, where no later change took it out.
#include "app/entry_dates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The result lines of the cases carry kT1 to kT3, and `edit` writes kT4 on every line it makes. No
// case expects kT4, so an edit whose own time leaked into an entry's date would show as a
// mismatch. Times need not rise through a file: in the import case a result of kT2 follows an edit
// of kT4, and the place of the line decides.
constexpr const char* kT1 = "2026-12-21T10:01:00Z";
constexpr const char* kT2 = "2026-12-21T10:02:00Z";
constexpr const char* kT3 = "2026-12-21T10:03:00Z";
constexpr const char* kT4 = "2026-12-21T10:04:00Z";
constexpr const char* kUnknown = "";

// The rkg.s files the lines leave; only undo's look at them.
constexpr std::uint64_t kF1 = 0x1111;
// In the undo cases these name states of the file. A removal goes from kF1 to kF2 and its undo
// from kF2 back to kF1; that kF1 is also what the first result left, so the dates known after that
// result come back.
constexpr std::uint64_t kF2 = 0x2222;
constexpr std::uint64_t kF3 = 0x3333;
// A state that no line of the cases leaves behind. An undo that ends here leads to tables whose
// dates nobody knows, so every date is lost; a result that begins here only shows a change made
// outside the lines, and earlier dates stay.
constexpr std::uint64_t kOther = 0x9999;

// Goes through the program's own formatter, so the cases read lines as they are really written.
// The text must bring its own line end, because `files_of` joins the strings with nothing between
// them.
std::string text_of(const HistoryRecord& record) {
    auto line = std::make_unique<char[]>(kHistoryLineCapacity);
    std::size_t size = format_history_line(record, line.get(), kHistoryLineCapacity);
    // This check does not stop the test: a record that could not be formatted goes on as an empty
    // string, and the case's dates then fail as well.
    EXPECT_GT(size, 0u);
    return std::string(line.get(), size);
}

// Links a line to its neighbours: `before` is the state it started from, `after` the state it
// left. A `before` of 0 means that there was no file, so 0 cannot stand for a real state here.
// Both sizes are the same 30, which leaves the hash as the only thing that tells two states apart.
void chain(HistoryRecord& record, std::uint64_t before, std::uint64_t after) {
    record.has_before = before != 0;
    record.before_fnv1a64 = before;
    record.before_size = 30;
    record.fnv1a64 = after;
    record.size = 30;
}

// Filled by position in the cases, so the order of the fields matters. The usual result gives five
// values; one for the other table must also spell out `nullptr, 0` to reach `table`.
struct Result {
    const char* time;
    const char* category;
    const char* winner;
    std::int32_t score;
    int rank;
    const char* dropped = nullptr;  // the player who fell out, with `dropped_score`
    std::int32_t dropped_score = 0;
    TableKind table = TableKind::Standard;
};

// Makes the history line of one run. Cases without an undo leave out both hashes; such a line says
// that no file was there before and gives 0 as the state after.
std::string result(const Result& r, std::uint64_t before = 0, std::uint64_t after = 0) {
    HistoryRecord record = history_record(HistoryChange::Result, r.time, "ranking");
    record.result.table = r.table;
    copy_name(record.result.category, kCategoryNameSize, r.category);
    copy_name(record.result.winner, kPlayerNameSize, r.winner);
    record.result.score = r.score;
    record.result.rank = r.rank;
    // Rank 0 stands for a result that did not get into the table. The outcome is derived from the
    // rank so that the two cannot disagree in a case.
    record.result.outcome = r.rank > 0 ? InsertionOutcome::Enters : InsertionOutcome::BelowTen;
    // A drop is recorded with both name and score, since a player may hold several entries. In the
    // case where Zoe enters and Max falls out, the line says "Max", 20, and that is the entry
    // whose date must go.
    if (r.dropped != nullptr) {
        record.result.drops = true;
        copy_name(record.result.dropped.player, kPlayerNameSize, r.dropped);
        record.result.dropped.score = r.dropped_score;
    }
    chain(record, before, after);
    return text_of(record);
}

// What an edit touches follows from which fields are filled: a category with a rank removes one
// entry, a category with a player that player's entries there, and a player alone those in every
// category of `tables`. Fields left out stay empty or 0.
struct Edit {
    HistoryChange change;
    HistoryTables tables = HistoryTables::None;
    const char* category = "";
    const char* player = "";
    int rank = 0;
    const char* renamed_to = "";
    const char* by = "ranking-tool";
    const char* player_renamed_to = "";
};

std::string edit(const Edit& e, std::uint64_t before = 0, std::uint64_t after = 0) {
    std::string by = e.by;
    // The command line tool signs with its name and the word for the change, so the default gets
    // that word added. Any other signer, such as "library", is written as given.
    if (by == "ranking-tool") by += std::string(" ") + history_change_word(e.change);
    // `by` is a local string that lives until the function returns, so the pointer handed over
    // here is still good when `text_of` formats the record.
    HistoryRecord record = history_record(e.change, kT4, by.c_str());
    record.edit.tables = e.tables;
    copy_name(record.edit.category, kCategoryNameSize, e.category);
    copy_name(record.edit.player, kPlayerNameSize, e.player);
    copy_name(record.edit.renamed_to, kCategoryNameSize, e.renamed_to);
    copy_name(record.edit.player_renamed_to, kPlayerNameSize, e.player_renamed_to);
    record.edit.rank = e.rank;
    chain(record, before, after);
    return text_of(record);
}

// An entry of the tables as they are now, and the date it should get.
struct Dated {
    const char* category;
    const char* player;
    std::int32_t score;
    const char* date;
    TableKind table = TableKind::Standard;
};

// The last field has a default so that a case with one history file can end after its entries;
// only the case about rkg.s.history.1 fills it.
struct Case {
    const char* what;
    std::vector<std::string> lines;       // rkg.s.history, oldest first
    std::vector<Dated> entries;           // in file order, best first
    std::vector<std::string> older = {};  // rkg.s.history.1
};

HistoryFiles files_of(const Case& c) {
    HistoryFiles files;
    // No older lines means that the file is absent, not that it is there and empty. The current
    // file is always present, even if its lines should be none.
    files.older.found = c.older.empty() ? SideFile::Missing : SideFile::Regular;
    files.current.found = SideFile::Regular;
    files.missed = false;
    for (const std::string& line : c.older)
        files.older.bytes.insert(files.older.bytes.end(), line.begin(), line.end());
    for (const std::string& line : c.lines)
        files.current.bytes.insert(files.current.bytes.end(), line.begin(), line.end());
    return files;
}

// The tables holding `entries`: a category begins where its name changes.
void fill_state(const std::vector<Dated>& entries, RankingState& state) {
    // Clears what an earlier case put into the state, so that the first entry of each table finds
    // no category and starts one.
    reset_state(state);
    for (const Dated& d : entries) {
        RankTable& table = table_of(state, d.table);
        // Gives -1 for a table with no category yet, which is tested before the name is read. Only
        // the last category is compared, so the entries of one category must stand together within
        // their table; a name that came back later would be added a second time.
        int last = table.category_count - 1;
        if (last < 0 || std::strcmp(table.categories[last].name, d.category) != 0)
            add_category(table, d.category, {});
        Category& category = table.categories[table.category_count - 1];
        // Appends without sorting: the order in the case is the rank, and the scores are not
        // checked against it.
        RankEntry& entry = category.entries[category.entry_count++];
        copy_name(entry.player, kPlayerNameSize, d.player);
        entry.score = d.score;
    }
}

// Each entry is checked at its own rank: equal entries in order.
void expect_case(const Case& c) {
    RankingState& state = test_state();
    fill_state(c.entries, state);
    auto dates = std::make_unique<EntryDates>();
    date_entries(files_of(c), state, *dates);
    // One counter for each category of both tables, the non-standard ones after the standard ones.
    // With two entries "Ann", 50 in Facil the counter gives ranks 1 and 2, so each is checked
    // against its own date although name and score are equal.
    std::vector<int> next(2 * kMaxCategories, 0);
    for (const Dated& d : c.entries) {
        const RankTable& table = table_of(state, d.table);
        int slot = find_category(table, d.category);
        int t = d.table == TableKind::NonStandard ? 1 : 0;
        // Counted up before use, because ranks begin at 1. The slot is a valid index since
        // `fill_state` has just added every category named in the case.
        int rank = ++next[static_cast<std::size_t>(t * kMaxCategories + slot)];
        EXPECT_STREQ(entry_date(*dates, d.table, slot, rank), d.date)
            << c.what << ": " << d.category << " rank " << rank << " " << d.player;
    }
}

TEST(EntryDates, FollowResultsAndEditsThroughTheLines) {
    const TableKind kNon = TableKind::NonStandard;
    // The lines are replayed in order. For equal entries: Ann enters at rank 1 at kT1, then again
    // at rank 1 at kT2, which moves the first one to rank 2. When Bob enters at kT3 and "Ann", 50
    // falls out, the lower of the two goes, so kT2 is left and kT1 is gone.
    const Case cases[] = {
        {"an entry takes the time of the line that entered it",
         {result({kT1, "Facil", "Zoe", 150, 1}), result({kT2, "Facil", "Max", 20, 2})},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Max", 20, kT2}}},
        {"an entry no line entered has none",
         {result({kT1, "Facil", "Zoe", 150, 1})},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Ann", 90, kUnknown}}},
        {"a result not entered dates nothing",
         {result({kT1, "Facil", "Zoe", 150, 0})},
         {{"Facil", "Zoe", 150, kUnknown}}},
        {"each table its own",
         {result({kT1, "Facil", "Zoe", 150, 1, nullptr, 0, kNon})},
         {{"Facil", "Zoe", 150, kUnknown}, {"Facil", "Zoe", 150, kT1, kNon}}},
        {"categories match as a run matches them",
         {result({kT1, "FACIL", "Zoe", 150, 1})},
         {{"facil", "Zoe", 150, kT1}}},
        {"players match byte for byte",
         {result({kT1, "Facil", "zoe", 150, 1})},
         {{"Facil", "Zoe", 150, kUnknown}}},
        {"pushed out, then entered again: the later time",
         {result({kT1, "Facil", "Max", 20, 1}),
          result({kT2, "Facil", "Zoe", 150, 1, "Max", 20}),
          result({kT3, "Facil", "Max", 20, 2})},
         {{"Facil", "Zoe", 150, kT2}, {"Facil", "Max", 20, kT3}}},
        {"of equal entries the oldest falls out",
         {result({kT1, "Facil", "Ann", 50, 1}), result({kT2, "Facil", "Ann", 50, 1}),
          result({kT3, "Facil", "Bob", 90, 1, "Ann", 50})},
         {{"Facil", "Bob", 90, kT3}, {"Facil", "Ann", 50, kT2}}},
        {"equal entries keep their times in rank order",
         {result({kT1, "Facil", "Ann", 50, 1}), result({kT2, "Facil", "Ann", 50, 1})},
         {{"Facil", "Ann", 50, kT2}, {"Facil", "Ann", 50, kT1}}},
        {"removed by rank among equals",
         {result({kT1, "Facil", "Ann", 50, 1}), result({kT2, "Facil", "Ann", 50, 1}),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "", 1})},
         {{"Facil", "Ann", 50, kT1}}},
        {"a player removed and entered again",
         {result({kT1, "Facil", "Zoe", 150, 1}), result({kT1, "Dificil", "Zoe", 70, 1}),
          edit({HistoryChange::Remove, HistoryTables::Both, "", "Zoe"}),
          result({kT2, "Facil", "Zoe", 150, 1})},
         {{"Facil", "Zoe", 150, kT2}, {"Dificil", "Zoe", 70, kUnknown}}},
        {"a player removed from one category only",
         {result({kT1, "Facil", "Zoe", 150, 1}), result({kT1, "Dificil", "Zoe", 70, 1}),
          edit({HistoryChange::Remove, HistoryTables::Standard, "facil", "Zoe"})},
         {{"Facil", "Zoe", 150, kUnknown}, {"Dificil", "Zoe", 70, kT1}}},
        {"renamed: the date goes with the category",
         {result({kT1, "Facil", "Zoe", 150, 1}),
          edit({HistoryChange::Rename, HistoryTables::Standard, "facil", "", 0, "Easy"}),
          result({kT2, "Easy", "Max", 20, 2})},
         {{"Easy", "Zoe", 150, kT1}, {"Easy", "Max", 20, kT2}}},
        {"a player renamed keeps the dates, in scope only",
         {result({kT1, "Facil", "Zoe", 150, 1}), result({kT2, "Dificil", "Zoe", 70, 1}),
          edit({HistoryChange::Rename, HistoryTables::Standard, "facil", "Zoe", 0, "",
                "ranking-tool", "Zoey"})},
         {{"Facil", "Zoey", 150, kT1}, {"Dificil", "Zoe", 70, kT2}}},
        {"a category reset loses its dates, the others keep theirs",
         {result({kT1, "Facil", "Zoe", 150, 1}), result({kT1, "Dificil", "Ann", 70, 1}),
          edit({HistoryChange::Reset, HistoryTables::Standard, "Facil"})},
         {{"Facil", "Zoe", 150, kUnknown}, {"Dificil", "Ann", 70, kT1}}},
        {"a table reset loses its dates, the other table keeps its own",
         {result({kT1, "Facil", "Zoe", 150, 1}),
          result({kT1, "Facil", "Zoe", 150, 1, nullptr, 0, kNon}),
          edit({HistoryChange::Reset, HistoryTables::Standard})},
         {{"Facil", "Zoe", 150, kUnknown}, {"Facil", "Zoe", 150, kT1, kNon}}},
        {"import and init leave entries with no date",
         {result({kT1, "Facil", "Zoe", 150, 1}), edit({HistoryChange::Import}),
          result({kT2, "Dificil", "Ann", 70, 1}), edit({HistoryChange::Init}),
          result({kT3, "Arena", "Max", 20, 1})},
         {{"Facil", "Zoe", 150, kUnknown},
          {"Dificil", "Ann", 70, kUnknown},
          {"Arena", "Max", 20, kT3}}},
        {"merge, repair, start and stop keep the dates",
         {result({kT1, "Facil", "Zoe", 150, 1}), edit({HistoryChange::Merge}),
          edit({HistoryChange::Repair}), edit({HistoryChange::Stop}), edit({HistoryChange::Start})},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Ann", 90, kUnknown}}},
        {"undo puts the removed entry back with its date",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "Zoe"}, kF1, kF2),
          edit({HistoryChange::Undo}, kF2, kF1)},
         {{"Facil", "Zoe", 150, kT1}}},
        {"undo of an undo takes it out again",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "Zoe"}, kF1, kF2),
          edit({HistoryChange::Undo}, kF2, kF1), edit({HistoryChange::Undo}, kF1, kF2)},
         {{"Facil", "Zoe", 150, kUnknown}}},
        {"a third undo puts it back once more",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "Zoe"}, kF1, kF2),
          edit({HistoryChange::Undo}, kF2, kF1), edit({HistoryChange::Undo}, kF1, kF2),
          edit({HistoryChange::Undo}, kF2, kF1)},
         {{"Facil", "Zoe", 150, kT1}}},
        {"undo --force after results: the tables of before the edit",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "Zoe"}, kF1, kF2),
          result({kT2, "Facil", "Max", 20, 1}, kF2, kF3), edit({HistoryChange::Undo}, kF3, kF1)},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Max", 20, kUnknown}}},
        {"undo to a rkg.s.bak no line kept: nothing is known",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          result({kT2, "Facil", "Max", 20, 2}, kF1, kF2),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "Max"}, kF2, kF3),
          edit({HistoryChange::Undo}, kF3, kOther)},
         {{"Facil", "Zoe", 150, kUnknown}, {"Facil", "Max", 20, kUnknown}}},
        {"the library's edits keep rkg.s.bak too",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          edit({HistoryChange::Remove, HistoryTables::Standard, "Facil", "", 1, "", "library"},
               kF1, kF2),
          edit({HistoryChange::Undo}, kF2, kF1)},
         {{"Facil", "Zoe", 150, kT1}}},
        {"a change by hand in between: the entries still there keep their dates",
         {result({kT1, "Facil", "Zoe", 150, 1}, 0, kF1),
          result({kT2, "Facil", "Max", 20, 3}, kOther, kF2)},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Ann", 90, kUnknown}, {"Facil", "Max", 20, kT2}}},
        {"a torn last line is skipped",
         {result({kT1, "Facil", "Zoe", 150, 1}),
          [] {
              // The line is complete except for its last byte, so nothing but the missing line end
              // can make the reader skip it. It has to be the last of its case, or the next line
              // would run on from it.
              std::string torn = result({kT2, "Facil", "Max", 20, 2});
              torn.pop_back();
              return torn;
          }()},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Max", 20, kUnknown}}},
        {"a line that is not ours is skipped",
         {result({kT1, "Facil", "Zoe", 150, 1}), "{\"time\":\"then\"}\n",
          result({kT2, "Facil", "Max", 20, 2})},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Max", 20, kT2}}},
        {"the lines of rkg.s.history.1 come first",
         {result({kT2, "Facil", "Max", 20, 2})},
         {{"Facil", "Zoe", 150, kT1}, {"Facil", "Max", 20, kT2}},
         {result({kT1, "Facil", "Zoe", 150, 1})}},
        {"a line written by hand",
         {"{\"time\":\"2026-12-21T10:01:00Z\",\"by\":\"ranking\",\"change\":\"result\","
          "\"table\":\"non-standard\",\"category\":\"Arena\",\"winner\":\"Zoe\",\"score\":150,"
          "\"rank\":1,\"new_category\":true,"
          "\"ranking\":{\"fnv1a64\":\"0000000000001111\",\"size\":30}}\n"},
         {{"Arena", "Zoe", 150, kT1, kNon}}},
    };
    for (const Case& c : cases)
        expect_case(c);
}

TEST(EntryDates, NoneWithoutLines) {
    RankingState& state = test_state();
    reset_state(state);
    add_category(state.standard, "Facil", {{"Zoe", 150}});
    // Built by hand because `files_of` always marks the current file as present.
    HistoryFiles files;
    files.older.found = SideFile::Missing;
    files.current.found = SideFile::Missing;
    files.missed = false;
    EXPECT_FALSE(history_kept(files));
    auto dates = std::make_unique<EntryDates>();
    // Filled with a byte that is no terminator, so an empty date can only come from `date_entries`
    // having cleared the entry, not from memory that was zero already.
    std::memset(dates.get(), '?', sizeof *dates);
    date_entries(files, state, *dates);
    EXPECT_STREQ(entry_date(*dates, TableKind::Standard, 0, 1), "");
    // The file is there but holds no bytes: history counts as kept once the file exists, whether
    // or not it has lines.
    files.current.found = SideFile::Regular;
    EXPECT_TRUE(history_kept(files));
}

TEST(EntryDates, NoDateOutOfRange) {
    auto dates = std::make_unique<EntryDates>();
    std::memset(dates.get(), 'x', sizeof *dates);
    // References all the way down, so that the arrays themselves are changed. Every date becomes a
    // string of x's that ends in its own slot, and a lookup that strayed into a neighbour would
    // return text instead of nothing.
    for (auto& table : dates->time)
        for (auto& category : table)
            for (auto& time : category)
                time[kUtcTimeSize - 1] = '\0';
    EXPECT_STREQ(entry_date(*dates, TableKind::Standard, -1, 1), "");
    EXPECT_STREQ(entry_date(*dates, TableKind::Standard, kMaxCategories, 1), "");
    EXPECT_STREQ(entry_date(*dates, TableKind::NonStandard, 0, 0), "");
    EXPECT_STREQ(entry_date(*dates, TableKind::NonStandard, 0, kMaxEntries + 1), "");
    // The last category and last rank are still in range. This keeps the limits above honest: a
    // lookup that refused everything, or stopped one too early, would fail here.
    EXPECT_STRNE(entry_date(*dates, TableKind::NonStandard, kMaxCategories - 1, kMaxEntries), "");
}

}  // namespace
