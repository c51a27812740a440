// Helpers shared by the unit tests: streams over strings, a captured trace,
// patterns in the files' own notation, a ranking state off the stack and the
// categories and results put in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/ranking_state.h"
#include "platform/text_stream.h"
#include "textfiles/field_patterns.h"

#ifdef __linux__
// Opens, but its first read fails with EIO: a read error that is no end of file.
constexpr const char* kUnreadableFile = "/proc/self/mem";
#endif

// A string of every byte of a literal, NULs included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A text stream over a copy of `bytes`.
class StringStream {
   public:
    explicit StringStream(std::string bytes)
        : bytes_(std::move(bytes)), reader_(std::make_unique<TextReader>()) {
        text_reader_over_memory(*reader_, bytes_.data(), bytes_.size());
    }
    TextReader& reader() { return *reader_; }

    // Every byte the stream has not delivered yet.
    std::string rest() {
        std::string out;
        for (int c = text_get(*reader_); c != kEndOfStream; c = text_get(*reader_)) {
            out.push_back(static_cast<char>(c));
        }
        return out;
    }

   private:
    std::string bytes_;
    std::unique_ptr<TextReader> reader_;
};

// A trace writer into memory; bytes past `capacity` are dropped.
class TraceCapture {
   public:
    explicit TraceCapture(std::size_t capacity = 1 << 20) : buffer_(capacity) {
        text_writer_init(writer_, buffer_.data(), buffer_.size(), nullptr);
    }
    TextWriter& writer() { return writer_; }
    std::string text() const {
        return std::string(reinterpret_cast<const char*>(buffer_.data()), writer_.length);
    }

   private:
    std::vector<unsigned char> buffer_;
    TextWriter writer_;
};

// A pattern written as the files' notation has it: the key, the byte 0xC7
// for the value, then the terminator if any.
class PatternOf {
   public:
    PatternOf(const std::string& notation, ScanMode mode)
        : key_(notation.substr(0, notation.find('\xC7'))) {
        std::size_t after = key_.size() + 1;
        int terminator =
            after < notation.size() ? static_cast<unsigned char>(notation[after]) : kNoTerminator;
        pattern_ = {Field::File, key_.c_str(), terminator, mode};
    }
    PatternOf(const PatternOf&) = delete;
    PatternOf& operator=(const PatternOf&) = delete;
    operator const FieldPattern&() const { return pattern_; }

   private:
    std::string key_;
    FieldPattern pattern_;
};

// The state a test works on: too large for the stack, so one per process.
inline RankingState& test_state() {
    static auto state = std::make_unique<RankingState>();
    return *state;
}

// One entry of a category that a test builds.
struct TestEntry {
    std::string player;
    std::int32_t score;
};

// Appends the category `name` holding `entries`, in the order given, behind
// the others in `table`.
inline Category& add_category(RankTable& table, const std::string& name,
                              const std::vector<TestEntry>& entries) {
    Category& category = table.categories[table.category_count++];
    copy_name(category.name, kCategoryNameSize, name.c_str());
    category.entry_count = 0;
    for (const TestEntry& entry : entries) {
        if (category.entry_count == kMaxEntries) {
            ADD_FAILURE() << "a category holds " << kMaxEntries << " entries at most";
            break;
        }
        RankEntry& slot = category.entries[category.entry_count++];
        copy_name(slot.player, kPlayerNameSize, entry.player.c_str());
        slot.score = entry.score;
    }
    return category;
}

// Entries named p0, p1, ... holding `scores`, in that order.
inline std::vector<TestEntry> numbered_entries(const std::vector<std::int32_t>& scores) {
    std::vector<TestEntry> entries;
    for (std::size_t i = 0; i < scores.size(); ++i)
        entries.push_back({"p" + std::to_string(i), scores[i]});
    return entries;
}

// Each category of `table` as a line: its name, then each player's, a space
// before each.
inline std::vector<std::string> names_of(const RankTable& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.category_count; ++i) {
        std::string line = table.categories[i].name;
        for (int j = 0; j < table.categories[i].entry_count; ++j)
            line += " " + std::string(table.categories[i].entries[j].player);
        out.push_back(line);
    }
    return out;
}

// The result of a game, as data/dump.s gives it.
inline GameResult game_result(const std::string& winner, std::int32_t score,
                              const std::string& category, TableKind kind) {
    GameResult result = {};
    copy_name(result.winner, kPlayerNameSize, winner.c_str());
    result.score = score;
    copy_name(result.category, kCategoryNameSize, category.c_str());
    result.kind = kind;
    return result;
}

// A file name of the running test's own, so that tests, and the two builds
// of a test file (one with the portable scan), may run side by side.
inline std::string test_file_name(const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name() + "_" + what;
#ifdef RANKING_PORTABLE_SCAN
    name += "_portable";
#endif
    return name + ".tmp";
}

// Writes `bytes` to the file at `path`, replacing what it held.
inline void write_bytes_to(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The bytes of the file at `path`; false when it does not open.
inline bool read_bytes_of(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes.clear();
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.append(chunk, n);
    std::fclose(f);
    return true;
}

// Writes `bytes` to test_file_name(what) and returns that name.
inline std::string write_test_file(const std::string& what, const std::string& bytes) {
    std::string path = test_file_name(what);
    write_bytes_to(path, bytes);
    return path;
}

// A file of the running test's own, open for writing and reading back, and
// removed when done. std::tmpfile() is not used: on Windows it makes its file
// in the drive's root, which a user may not write.
class ScratchFile {
   public:
    explicit ScratchFile(const std::string& what)
        : path_(test_file_name(what)), file_(std::fopen(path_.c_str(), "w+b")) {}
    ~ScratchFile() {
        if (file_ != nullptr) std::fclose(file_);
        std::remove(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    std::FILE* get() const { return file_; }

   private:
    std::string path_;
    std::FILE* file_;
};

// A directory for a test to plant, owner-only, and its removal; errors are
// the test's to see in what it checks next.
inline void make_directory(const std::string& path) {
#ifdef _WIN32
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0700);
#endif
}

inline void remove_directory(const std::string& path) {
#ifdef _WIN32
    _rmdir(path.c_str());
#else
    rmdir(path.c_str());
#endif
}
