/*
 * Tests the text records that keep results not yet entered: their format, reading them back,
 * appending them to a file and claiming that file. The first tests build records in memory and
 * split the joined bytes again; the later ones work on real files, with a racing thread, with
 * links and other items at the file's name, and with system calls that fail. Those fault tests
 * steer one call table through the globals g_calls, g_fail_at and g_room, and g_wrote reports back
 * whether a write was tried. A test therefore sets them before an append and puts the limits back
 * before the next one.
 */
#include "app/pending_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_append.h"
#include "platform/system_calls.h"
#include "test_support.h"
#include "textfiles/game_result_file.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

GameResult result_of(const char* winner, std::int32_t score, const char* category, TableKind kind) {
    GameResult result = {};
    copy_name(result.winner, kPlayerNameSize, winner);
    copy_name(result.category, kCategoryNameSize, category);
    result.score = score;
    result.kind = kind;
    return result;
}

// Uses the size that the formatter returns and not a terminator, so the string holds exactly the
// bytes that would go to the file, the closing line feed included.
std::string record_of(const GameResult& result, const char* game_type) {
    unsigned char out[kMaxRecordSize];
    std::size_t size = format_pending_record(result, game_type, out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), size);
}

// The reader moves `offset` on past what it took, and the loop ends when it returns false. Cut
// records are collected too, with `whole` false, so callers can check where the damage lies.
std::vector<PendingRecord> records_in(const std::string& bytes) {
    std::vector<PendingRecord> records;
    std::size_t offset = 0;
    PendingRecord record;
    while (next_pending_record(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                               offset, record))
        records.push_back(record);
    return records;
}

// Tells a missing file, "(none)", from an empty one, "". The binary mode matters on Windows, where
// text mode would turn "\r\n" into "\n" and hide a difference.
std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(none)";
    // `c` stays an int until it was compared with EOF; as a char, a byte 0xFF could pass for the
    // end of the file.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        bytes.push_back(static_cast<char>(c));
    std::fclose(f);
    return bytes;
}

// The table kind has no field of its own in the text. Only the game type is written, just as it
// was given, and a line feed follows the last "&".
TEST(PendingRecord, IsTheResultFileText) {
    GameResult r = result_of("Ana Maria", 340, "Nivel 1", TableKind::Standard);
    EXPECT_EQ(record_of(r, "estandar"),
              "__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&__tipoJuego=estandar&"
              "__categoriaJuego=Nivel 1&\n");
}

// Whatever a result may hold comes back the same: the widest names, a
// negative score, a line feed or an "&" in a name, a game type as it was.
TEST(PendingRecord, ReadsBackAsTheSameResult) {
    // The first winner has 39 letters and its category 31. The other names begin with or hold the
    // characters "&", "~", "$" and "_" and line feeds, which a reader could take for separators.
    const GameResult results[] = {
        result_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm", INT32_MIN,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", TableKind::NonStandard),
        result_of("&Ana\nMaria", 0, "~Nivel\n1", TableKind::Standard),
        result_of("~Eva_", INT32_MAX, "$x_", TableKind::NonStandard),
    };
    // The kind read back can come only from these texts, so they must agree with the kinds above:
    // "ESTANDAR" gives Standard whatever its case, while "estandar2" gives NonStandard because the
    // whole word has to match.
    const char* types[] = {"Torneo Rapido", "ESTANDAR", "estandar2"};
    std::string file;
    for (std::size_t i = 0; i < 3; ++i)
        file += record_of(results[i], types[i]);
    std::vector<PendingRecord> records = records_in(file);
    // An assertion and not an expectation, since the loop below indexes three records and would
    // run past the end of a shorter vector.
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(records[i].whole) << "record " << i;
        EXPECT_STREQ(records[i].result.winner, results[i].winner) << "record " << i;
        EXPECT_STREQ(records[i].result.category, results[i].category) << "record " << i;
        EXPECT_EQ(records[i].result.score, results[i].score) << "record " << i;
        EXPECT_EQ(records[i].result.kind, results[i].kind) << "record " << i;
    }
}

TEST(PendingRecord, ACutRecordIsNotWholeAndCostsNoOther) {
    // Two good records stand among three damaged ones: one cut inside a key, one with "x" where
    // the next key belongs, and one that stops at the end of the file.
    std::string good = record_of(result_of("Ana", 5, "A", TableKind::Standard), "estandar");
    std::string file = good + "__ultimaPuntuacion=9&__ultimoGan\n" + good +
                       "__ultimaPuntuacion=1&__ultimoGanador=Eva&x\n" + good.substr(0, 30);
    std::vector<PendingRecord> records = records_in(file);
    ASSERT_EQ(records.size(), 5u);
    std::vector<bool> whole;
    for (const PendingRecord& r : records)
        whole.push_back(r.whole);
    EXPECT_EQ(whole, (std::vector<bool>{true, false, true, false, false}));
    // The damaged record starts at the byte after the first record's line feed, so nothing between
    // the two is skipped.
    EXPECT_EQ(records[1].start, good.size());
    // The last piece has no line feed. "__ultimaPuntuacion=5&" takes 21 of its 30 bytes and
    // "__ultimoG" the other 9, and its length counts just what is there.
    EXPECT_EQ(records[4].length, 30u);
}

// A record ends where its bytes first read whole, so that a head torn by a
// crash costs no record but its own; names hold line feeds, and a value's
// first byte may be an "&".
TEST(PendingRecord, ATornHeadNeverHidesTheWholeRecordBeforeIt) {
    // `lf` has a line feed in its winner, its category and its game type, so a reader that split
    // at line feeds would break it into pieces.
    std::string r1 = record_of(result_of("Ana", 1, "A", TableKind::Standard), "estandar");
    std::string r3 = record_of(result_of("Eva", 3, "C", TableKind::Standard), "estandar");
    std::string lf = record_of(result_of("Li\nne", 2, "&\n", TableKind::NonStandard), "otro\nmas");
    struct Case {
        std::string file;
        std::vector<const char*> winners;  // of each record; null for one cut short
    };
    // The fifth case drops the "&" that closes the category: a reader that looked for the next "&"
    // would run into r3 and lose Eva. The "\r\n" case shows that a carriage return before the line
    // feed does not spoil a record. Junk with several line feeds, even 5000 of them, counts as one
    // cut record up to the next whole one.
    const Case cases[] = {
        {r1 + "__ult\n" + r3, {"Ana", nullptr, "Eva"}},
        {r1 + "__ultimaPuntuacion=9&__ultimoGanador=An\n" + r3, {"Ana", nullptr, "Eva"}},
        {r1 + "__ultimaPuntuacion=9&__ultimoGanador=An\n\n" + r3, {"Ana", nullptr, "Eva"}},
        {r1 + "__ultimaPuntuacion=9&__ultimoGanador=A&__tipoJuego=e&\n" + r3,
         {"Ana", nullptr, "Eva"}},
        {r1 + r1.substr(0, r1.size() - 2) + "\n" + r3, {"Ana", nullptr, "Eva"}},
        {lf + r3 + lf, {"Li\nne", "Eva", "Li\nne"}},
        // Cut right after the category's first byte, an "&".
        {r1 + lf.substr(0, lf.size() - 3) + "\n" + lf, {"Ana", nullptr, "Li\nne"}},
        {r1.substr(0, r1.size() - 1) + "\r\n" + r3, {"Ana", "Eva"}},
        {r1 + "junk\n\n&\n" + r3 + "__ult", {"Ana", nullptr, "Eva", nullptr}},
        {std::string(5000, '\n') + r3, {nullptr, "Eva"}},
    };
    for (const Case& c : cases) {
        std::vector<PendingRecord> records = records_in(c.file);
        ASSERT_EQ(records.size(), c.winners.size()) << "case of " << c.file.size() << " bytes";
        // `next` is where the following record must start. With the check after the loop it shows
        // that the records cover the file without a gap or an overlap, whole and cut ones alike.
        std::size_t next = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].start, next) << "case " << c.file.size() << " bytes, record " << i;
            next = static_cast<std::size_t>(records[i].start + records[i].length);
            // Stops here when the two disagree, because the names compared below mean something
            // only for a whole record.
            ASSERT_EQ(records[i].whole, c.winners[i] != nullptr)
                << "case " << c.file.size() << " bytes, record " << i;
            if (c.winners[i] != nullptr) {
                EXPECT_STREQ(records[i].result.winner, c.winners[i])
                    << "case " << c.file.size() << " bytes, record " << i;
            }
        }
        EXPECT_EQ(next, c.file.size()) << "case of " << c.file.size() << " bytes";
    }
    // Alone in the file, `lf` must still be one record: the category's first "&" is part of its
    // value, and only the "&" after the line feed closes it.
    std::vector<PendingRecord> records = records_in(lf);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].result.category, "&\n");
    EXPECT_EQ(records[0].length, lf.size());
}

TEST(AppendRecord, AppendsStartsAfterACutRecordAndKeepsTheLimit) {
    // The file is written only to get its path and is removed at once, so the first append has to
    // create it.
    std::string path = write_test_file("pending", "");
    std::remove(path.c_str());
    const unsigned char a[] = {'a', '\n'};
    EXPECT_EQ(append_record(path.c_str(), a, 2, 100, '\n'), AppendOutcome::Appended);
    EXPECT_EQ(read_file(path), "a\n");
    write_test_file("pending", "cut");
    // "cut" does not end in the record end '\n', so the append puts one before its own bytes.
    // Without it the new record would be glued to the torn one.
    EXPECT_EQ(append_record(path.c_str(), a, 2, 100, '\n'), AppendOutcome::Appended);
    EXPECT_EQ(read_file(path), "cut\na\n");
    // The file has 6 bytes by now and the record 2 more, 8 in all, which is over the limit of 7. A
    // refused append must not leave a part of the record behind.
    EXPECT_EQ(append_record(path.c_str(), a, 2, 7, '\n'), AppendOutcome::TooLarge);
    EXPECT_EQ(read_file(path), "cut\na\n");
    std::remove(path.c_str());
}

}  // namespace

namespace {

// The run's quiet read of a result file follows the result reader's rules.
TEST(ReadResultQuietly, ReadsAsTheResultReader) {
    // The list mixes files to be read with damaged ones: a null character in the winner, no
    // closing "&", keys in the wrong order, and nothing at all. No expected values are given, as
    // the result reader's own answer is the measure.
    const std::string files[] = {
        "__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&__tipoJuego=estandar&"
        "__categoriaJuego=Nivel 1&",
        "x__ultimaPuntuacion=12x4&__ultimoGanador=~Ana~Maria~de~los~Angeles~Garcia~Lopez~XYZ&"
        "__tipoJuego=ESTANDAR&__categoriaJuego=$Nivel$uno$de$los$muy$dificiles$&",
        "__ultimaPuntuacion=-99999999999&__ultimoGanador=&x&__tipoJuego=torneo&"
        "__categoriaJuego=C\r\nD&",
        bytes("__ultimaPuntuacion=5&__ultimoGanador=\0&__tipoJuego=e&__categoriaJuego=c&"),
        "__ultimaPuntuacion=5&__ultimoGanador=Ana&__tipoJuego=e&__categoriaJuego=c",
        "__ultimoGanador=Ana&__ultimaPuntuacion=5&__tipoJuego=e&__categoriaJuego=c&",
        "",
    };
    int n = 0;
    for (const std::string& file : files) {
        std::string path = write_test_file("result" + std::to_string(n++), file);
        GameResult quiet = {};
        char game_type[kGameTypeSize];
        bool quiet_ok = read_result_quietly(path.c_str(), quiet, game_type);
        StringStream stream(file);
        TraceCapture trace;
        LoadRefusal refusal = kNoRefusal;
        GameResult loud = {};
        bool loud_ok = read_game_result(stream.reader(), loud, trace.writer(), refusal);
        // Removed before the assertions, since a failing ASSERT leaves the test at once and the
        // file would stay.
        std::remove(path.c_str());
        ASSERT_EQ(quiet_ok, loud_ok) << "file of " << file.size() << " bytes";
        // Both refused the file, so there are no values to compare.
        if (!loud_ok) continue;
        EXPECT_EQ(quiet.score, loud.score) << "file of " << file.size() << " bytes";
        EXPECT_STREQ(quiet.winner, loud.winner) << "file of " << file.size() << " bytes";
        EXPECT_STREQ(quiet.category, loud.category) << "file of " << file.size() << " bytes";
        EXPECT_EQ(quiet.kind, loud.kind) << "file of " << file.size() << " bytes";
    }
}

}  // namespace

namespace {

// Appends racing claims: every record ends up in exactly one claimed file or
// in the file left at the end, none lost and none twice.
TEST(ClaimFile, LosesNoAppendThatRacesIt) {
    std::string path = test_file_name("racing");
    std::string claimed = test_file_name("claimed");
    std::remove(path.c_str());
    constexpr int kRecords = 300;
    std::atomic<bool> done(false);
    // The thread uses `path` and `done` by reference, so it has to be joined before this test's
    // locals go away.
    std::thread appender([&path, &done] {
        for (int i = 0; i < kRecords; ++i) {
            std::string record = std::to_string(i) + "\n";
            EXPECT_EQ(
                append_record(path.c_str(), reinterpret_cast<const unsigned char*>(record.data()),
                              record.size(), kMaxPendingSize, '\n'),
                AppendOutcome::Appended);
        }
        // Set after the last append has returned, so the claiming loop goes on for as long as
        // records may still come.
        done = true;
    });
    std::string seen;
    int claims = 0;
    while (!done) {
        if (claim_file(path.c_str(), claimed.c_str())) {
            ++claims;
            // The bytes are collected before the claimed file is removed; from then on `seen` is
            // the only place that has these records.
            seen += read_file(claimed);
            std::remove(claimed.c_str());
        }
        // A repair claims once; a claim on every append would starve the appender.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    appender.join();
    // Picks up what was appended after the loop's last claim. It comes after the join, when no
    // append can follow it.
    if (claim_file(path.c_str(), claimed.c_str())) seen += read_file(claimed);
    std::remove(claimed.c_str());
    std::vector<int> count(kRecords, 0);
    std::size_t start = 0;
    // Splits at line feeds and counts each number: in "12\n13\n" the first turn takes bytes 0 to 1
    // as 12 and sets `start` to 3, the second takes 13.
    for (std::size_t lf = seen.find('\n'); lf != std::string::npos; lf = seen.find('\n', start)) {
        ++count[static_cast<std::size_t>(std::stoi(seen.substr(start, lf - start)))];
        start = lf + 1;
    }
    // Fails when bytes remain after the last line feed, which would mean a record was claimed half
    // written.
    EXPECT_EQ(start, seen.size());
    // A lost record would have a count of 0 and a doubled one a count of 2, so 300 ones rule out
    // both.
    EXPECT_EQ(std::count(count.begin(), count.end(), 1), kRecords);
    // With fewer than two claims during the appends there was hardly a race, and the checks above
    // would prove little.
    EXPECT_GT(claims, 1);
}

}  // namespace

namespace {

enum class Planted { LinkToFile, DanglingLink, Fifo, Directory, HardLink };

// These names also become part of the test names, where GoogleTest accepts only letters, digits
// and underscores.
const char* name_of(Planted planted) {
    switch (planted) {
        case Planted::LinkToFile:
            return "LinkToFile";
        case Planted::DanglingLink:
            return "DanglingLink";
        case Planted::Fifo:
            return "Fifo";
        case Planted::Directory:
            return "Directory";
        case Planted::HardLink:
            return "HardLink";
    }
    return "?";
}

// GoogleTest finds this through the argument's namespace and uses it to print the parameter in its
// messages, so it must stay in the same namespace as the enum.
void PrintTo(Planted planted, std::ostream* out) {
    *out << name_of(planted);
}

// What someone else may plant at the pending file's name, to have a run
// write where it must not. On Windows a link needs a right that a test may
// lack: those cases are skipped there when it cannot be made.
const Planted kPlanted[] = {
    Planted::LinkToFile, Planted::DanglingLink, Planted::Directory, Planted::HardLink,
#ifndef _WIN32
    Planted::Fifo,
#endif
};

// The test puts an item at `path`, where the append will look, and keeps apart from it the
// `victim` that a link leads to. `claimed` is the name a claim would move the file to.
class PlantedAtTheName : public ::testing::TestWithParam<Planted> {
   protected:
    void SetUp() override {
        victim = test_file_name("victim");
        // The name of a parameterised suite has a slash in it, which would otherwise be taken for
        // a folder in the path.
        std::replace(victim.begin(), victim.end(), '/', '_');
        path = victim + ".pending";
        claimed = path + ".claimed";
        clear();
    }
    void TearDown() override { clear(); }
    void clear() {
        std::remove(claimed.c_str());
        std::remove(path.c_str());
        // The name may hold a file, a link or a directory, depending on the parameter, so both
        // ways of removal are tried and the one that does not fit just fails.
        remove_directory(path);
        std::remove(victim.c_str());
    }
    // False when the system would not make it.
    bool plant() {
        switch (GetParam()) {
            case Planted::LinkToFile:
                write_test_file_at(victim, kVictim);
                return make_link(victim, path);
            case Planted::DanglingLink:
                // The victim is not written here, so the link leads nowhere. An open that follows
                // it and may create files would make the victim.
                return make_link(victim, path);
            case Planted::Fifo:
#ifndef _WIN32
                // A plain open of a FIFO for writing waits until someone reads from it, so an
                // append that did not guard against this would hang the test here.
                return mkfifo(path.c_str(), 0600) == 0;
#else
                return false;
#endif
            case Planted::Directory:
                make_directory(path);
                return true;
            case Planted::HardLink:
                // A hard link is the same file under a second name and not a link by its type.
                // Bytes written at `path` would show up in the victim all the same.
                write_test_file_at(victim, kVictim);
#ifdef _WIN32
                return CreateHardLinkA(path.c_str(), victim.c_str(), nullptr) != 0;
#else
                return link(victim.c_str(), path.c_str()) == 0;
#endif
        }
        return false;
    }
    // The ASSERT needs a function that returns void, and it leaves only this function: the caller
    // goes on after a failure.
    static void write_test_file_at(const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static bool make_link(const std::string& target, const std::string& name) {
#ifdef _WIN32
        // Wine says yes and makes nothing; Windows without developer mode
        // wants a right that tests seldom have.
        const DWORD kUnprivileged = 0x2;
        if (!CreateSymbolicLinkA(name.c_str(), target.c_str(), kUnprivileged)) return false;
        // Asks for the attributes of the name itself, so a link counts as made only when the
        // system also shows it as a reparse point.
        DWORD attributes = GetFileAttributesA(name.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
        return symlink(target.c_str(), name.c_str()) == 0;
#endif
    }
    // The victim as it was: "(none)" where there was none.
    std::string victim_before() const {
        return GetParam() == Planted::LinkToFile || GetParam() == Planted::HardLink ? kVictim
                                                                                    : "(none)";
    }
    static constexpr const char* kVictim = "export PATH=.\n";
    std::string victim;
    std::string path;
    std::string claimed;
};

TEST_P(PlantedAtTheName, IsNeitherWrittenNorClaimed) {
    if (!plant()) GTEST_SKIP() << "the system cannot make a " << name_of(GetParam());
    // The line feed inside the winner puts the rest of it on a line of its own, so the record
    // would change what a line-based victim file means.
    const std::string line = "__ultimaPuntuacion=1&__ultimoGanador=x\nrm -rf ~&\n";
    EXPECT_EQ(append_record(path.c_str(), reinterpret_cast<const unsigned char*>(line.data()),
                            line.size(), kMaxPendingSize, '\n'),
              AppendOutcome::Failed);
    EXPECT_EQ(read_file(victim), victim_before());
    // The claim must refuse as well: the item is still there after the failed append. Both the
    // claimed name and the victim are then looked at again, as a move or a copy would show there.
    EXPECT_FALSE(claim_file(path.c_str(), claimed.c_str()));
    EXPECT_EQ(read_file(claimed), "(none)");
    EXPECT_EQ(read_file(victim), victim_before());
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedAtTheName, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<Planted>& planted) {
                             return std::string(name_of(planted.param));
                         });

}  // namespace

namespace {

// The append with each of its system calls failing in turn, through a
// table whose N-th call fails, and with a disk that takes only so many
// bytes more: whatever it reports, the file is what it was or holds the
// record whole after it, and the next append starts right after the last
// whole byte.
int g_calls = 0;
int g_fail_at = 0;      // 0: none
long long g_room = -1;  // bytes the disk still takes; -1: no end
bool g_wrote = false;   // a write was tried

// Counts first and compares then, so the first call is number 1 and a g_fail_at of 0 never
// matches. With 3, calls 1 and 2 go through, the third fails and the later ones work again, which
// lets the append's own clean-up run.
bool hit() {
    return ++g_calls == g_fail_at;
}

const SystemCalls& real() {
    return system_calls();
}

// Sets the error code that a caller may look at after the failure, then returns the value that
// stands for failure. On Windows both the system's last error and errno are set.
template <typename T>
T fault(T value) {
#ifdef _WIN32
    SetLastError(ERROR_GEN_FAILURE);
#endif
    errno = EIO;
    return value;
}

// How many of `wanted` bytes the disk takes now.
std::size_t room_for(std::size_t wanted) {
    // With 10 bytes of room and 88 wanted the answer is 10; a negative room means no limit and
    // must not reach the cast below, which would make it a huge number.
    if (g_room < 0) return wanted;
    return std::min(wanted, static_cast<std::size_t>(g_room));
}

// A failing call does nothing, except a close, which closes all the same.
#define FAILING(member, value)                                                            \
    calls.member = [](auto... a) {                                                        \
        return hit() ? fault(decltype(real().member(a...))(value)) : real().member(a...); \
    }
// The real close runs in any case, so no descriptor or handle leaks over the many turns. The error
// is set after it, as the real call might otherwise overwrite the code.
#define CLOSING(member, value)                                    \
    calls.member = [](auto item) {                                \
        bool failing = hit();                                     \
        auto result = real().member(item);                        \
        return failing ? fault(decltype(result)(value)) : result; \
    }

// Starts from a copy of the real table, so a member not replaced here works as usual and is not
// counted. The lambdas capture nothing and read the globals at the time of the call.
SystemCalls failing_calls() {
    SystemCalls calls = real();
#ifdef _WIN32
    FAILING(create_file, INVALID_HANDLE_VALUE);
    CLOSING(close_handle, FALSE);
    FAILING(get_file_type, FILE_TYPE_UNKNOWN);
    FAILING(get_file_information, FALSE);
    FAILING(get_file_size, FALSE);
    FAILING(set_file_pointer, FALSE);
    FAILING(set_end_of_file, FALSE);
    FAILING(read_file, FALSE);
    FAILING(flush_file_buffers, FALSE);
    FAILING(move_file, FALSE);
    FAILING(lock_file, FALSE);
    FAILING(unlock_file, FALSE);
    FAILING(delete_file, FALSE);
    // Three outcomes: the chosen call fails before anything is written, a disk without room fails
    // with the disk-full error, and a disk with some room takes a part and reports success with
    // the smaller count. The append has to notice that short count itself.
    calls.write_file = [](HANDLE file, const void* data, DWORD size, DWORD* written) -> BOOL {
        if (hit()) return fault(FALSE);
        g_wrote = true;
        DWORD taken = static_cast<DWORD>(room_for(size));
        if (taken == 0 && size > 0) {
            *written = 0;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        BOOL ok = real().write_file(file, data, taken, written);
        if (ok && g_room >= 0) g_room -= *written;
        return ok;
    };
#else
    FAILING(open, -1);
    CLOSING(close, -1);
    FAILING(stat, -1);
    FAILING(lstat, -1);
    FAILING(fstat, -1);
    FAILING(fcntl_int, -1);
    FAILING(fcntl_lock, -1);
    FAILING(flock, -1);
    FAILING(pread, -1);
    FAILING(fsync, -1);
    FAILING(ftruncate, -1);
    FAILING(rename, -1);
    FAILING(unlink, -1);
    // With room for 1 byte, a write of 88 returns 1 and uses up the room, and a further write gets
    // ENOSPC. The room goes down by what was really written, and a write of no bytes does not fail
    // for lack of room.
    calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
        if (hit()) return fault(ssize_t{-1});
        g_wrote = true;
        std::size_t taken = room_for(size);
        if (taken == 0 && size > 0) {
            errno = ENOSPC;
            return -1;
        }
        ssize_t written = real().write(fd, data, taken);
        if (written > 0 && g_room >= 0) g_room -= written;
        return written;
    };
#endif
    return calls;
}

// One constant table serves all the fault tests; what it does is changed only through the globals.
const SystemCalls kFailing = failing_calls();

// Ends in the same '\n' that append() passes as the record end, so a further append needs no
// separator after it.
const std::string kRecord =
    "__ultimaPuntuacion=150&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=facil&\n";

struct Seed {
    const char* name;
    const char* bytes;      // null: no file
    const char* separator;  // what goes before the record
};

// The three states an append can meet: no file, a file that ends in a whole record, and one that
// was torn. Only the last lacks its final line feed and so needs a separator.
const Seed kSeeds[] = {
    {"Missing", nullptr, ""},
    {"Whole", "__ultimaPuntuacion=1&__ultimoGanador=Eva&__tipoJuego=otro&__categoriaJuego=B&\n",
     ""},
    {"Cut", "__ultimaPuntuacion=1&__ultimoGan", "\n"},
};

void PrintTo(const Seed& seed, std::ostream* out) {
    *out << seed.name;
}

class AppendFaults : public ::testing::TestWithParam<Seed> {
   protected:
    void SetUp() override {
        path = test_file_name("pending");
        std::replace(path.begin(), path.end(), '/', '_');
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }
    // Puts the starting state back before each try, since the try before it left records in the
    // file.
    void seed() {
        std::remove(path.c_str());
        if (GetParam().bytes != nullptr) write_test_file_at(path, GetParam().bytes);
    }
    static void write_test_file_at(const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    AppendOutcome append(const SystemCalls& calls) {
        return append_record(calls, path.c_str(),
                             reinterpret_cast<const unsigned char*>(kRecord.data()), kRecord.size(),
                             kMaxPendingSize, '\n');
    }
    // The file after an append that reported `outcome`, and after one more
    // with every call real.
    void expect_told_truth(AppendOutcome outcome, const std::string& what) {
        // Call it right after the append under test: it reads g_wrote as that append left it. Its
        // own append uses the real table, which does not touch the counters.
        std::string old = GetParam().bytes != nullptr ? GetParam().bytes : "";
        std::string appended = old + GetParam().separator + kRecord;
        std::string now = read_file(path);
        // A failed call need not fail the append. When it reports success all the same, the record
        // must be there in full.
        if (outcome == AppendOutcome::Appended) {
            EXPECT_EQ(now, appended) << what;
        } else if (GetParam().bytes != nullptr) {
            EXPECT_EQ(now, old) << what << ", reported as failed";
        } else if (g_wrote) {
            // The append created this file and tried to write to it, so after a failure it must
            // have removed it again; a part of a record may not stay.
            EXPECT_EQ(now, "(none)") << what << ", reported as failed";
        } else {
            // Made by the open before the call that failed: it may stay, empty.
            EXPECT_TRUE(now == "(none)" || now.empty()) << what << ": '" << now << "'";
        }
        // Shows that the failure left nothing in the way of later appends. For the "Cut" seed a
        // failed append leaves the torn end in place, so this one must add the separator; after a
        // success one more record simply follows.
        ASSERT_EQ(append(real()), AppendOutcome::Appended) << what;
        EXPECT_EQ(read_file(path),
                  outcome == AppendOutcome::Appended ? appended + kRecord : appended)
            << what << "; then the next append";
    }
    std::string path;
};

// A good append through the table counts the calls. Then the n-th call fails for each n up to that
// count; the calls before it run as in the good append, so the n-th is reached.
TEST_P(AppendFaults, EveryFailedCallLeavesTheFileAsItWas) {
    seed();
    g_calls = 0;
    g_fail_at = 0;
    ASSERT_EQ(append(kFailing), AppendOutcome::Appended);
    int total = g_calls;
    // Guards the loop below: if the append did not go through the table, the count would stay at 0
    // and the test would pass without trying anything.
    ASSERT_GT(total, 5);
    for (int n = 1; n <= total; ++n) {
        seed();
        g_calls = 0;
        g_fail_at = n;
        g_wrote = false;
        AppendOutcome outcome = append(kFailing);
        g_fail_at = 0;
        expect_told_truth(outcome, "call " + std::to_string(n) + " of " + std::to_string(total));
    }
}

TEST_P(AppendFaults, AFullDiskLeavesTheFileAsItWas) {
    // What has to fit is the separator and the record: 88 bytes for "Missing" and "Whole", 89 for
    // "Cut". The rooms tried for 88 are 0, 1, 44 and 87, so even the largest is one byte short and
    // the append must fail.
    long long whole = static_cast<long long>(std::strlen(GetParam().separator) + kRecord.size());
    for (long long room : {0LL, 1LL, whole / 2, whole - 1}) {
        seed();
        g_room = room;
        g_wrote = false;
        AppendOutcome outcome = append(kFailing);
        // Lifts the limit before the checks, so that no later append through this table is held to
        // it.
        g_room = -1;
        EXPECT_EQ(outcome, AppendOutcome::Failed) << room;
        expect_told_truth(outcome, "room for " + std::to_string(room) + " bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, AppendFaults, ::testing::ValuesIn(kSeeds),
                         [](const ::testing::TestParamInfo<Seed>& seed) {
                             return std::string(seed.param.name);
                         });

}  // namespace

#ifdef _WIN32
namespace {

// Run by tests/faults/pending_link_wine.sh on a link the host system made,
// to learn whether this system shows it as a link at all.
TEST(HostLink, DISABLED_IsShownAsALink) {
    // The DISABLED_ prefix keeps the test out of a normal run, as it needs the variable to name an
    // existing link. GoogleTest runs it only when disabled tests are asked for.
    const char* name = std::getenv("RANKING_HOST_LINK");
    ASSERT_NE(name, nullptr);
    DWORD attributes = GetFileAttributesA(name);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        << name << " has attributes " << attributes;
}

}  // namespace
#endif
