#include "app/pending_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_append.h"
#include "test_support.h"
#include "textfiles/game_result_file.h"

namespace {

GameResult result_of(const char* winner, std::int32_t score, const char* category, TableKind kind) {
    GameResult result = {};
    copy_name(result.winner, kPlayerNameSize, winner);
    copy_name(result.category, kCategoryNameSize, category);
    result.score = score;
    result.kind = kind;
    return result;
}

std::string record_of(const GameResult& result, const char* game_type) {
    unsigned char out[kMaxRecordSize];
    std::size_t size = format_pending_record(result, game_type, out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), size);
}

std::vector<PendingRecord> records_in(const std::string& bytes) {
    std::vector<PendingRecord> records;
    std::size_t offset = 0;
    PendingRecord record;
    while (next_pending_record(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                               offset, record))
        records.push_back(record);
    return records;
}

std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(none)";
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        bytes.push_back(static_cast<char>(c));
    std::fclose(f);
    return bytes;
}

TEST(PendingRecord, IsTheResultFileText) {
    GameResult r = result_of("Ana Maria", 340, "Nivel 1", TableKind::Standard);
    EXPECT_EQ(record_of(r, "estandar"),
              "__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&__tipoJuego=estandar&"
              "__categoriaJuego=Nivel 1&\n");
}

// Whatever a result may hold comes back the same: the widest names, a
// negative score, a line feed or an "&" in a name, a game type as it was.
TEST(PendingRecord, ReadsBackAsTheSameResult) {
    const GameResult results[] = {
        result_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm", INT32_MIN,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", TableKind::NonStandard),
        result_of("&Ana\nMaria", 0, "~Nivel\n1", TableKind::Standard),
        result_of("~Eva_", INT32_MAX, "$x_", TableKind::NonStandard),
    };
    const char* types[] = {"Torneo Rapido", "ESTANDAR", "estandar2"};
    std::string file;
    for (std::size_t i = 0; i < 3; ++i)
        file += record_of(results[i], types[i]);
    std::vector<PendingRecord> records = records_in(file);
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(records[i].whole);
        EXPECT_STREQ(records[i].result.winner, results[i].winner);
        EXPECT_STREQ(records[i].result.category, results[i].category);
        EXPECT_EQ(records[i].result.score, results[i].score);
        EXPECT_EQ(records[i].result.kind, results[i].kind);
    }
}

TEST(PendingRecord, ACutRecordIsNotWholeAndCostsNoOther) {
    std::string good = record_of(result_of("Ana", 5, "A", TableKind::Standard), "estandar");
    std::string file = good + "__ultimaPuntuacion=9&__ultimoGan\n" + good +
                       "__ultimaPuntuacion=1&__ultimoGanador=Eva&x\n" + good.substr(0, 30);
    std::vector<PendingRecord> records = records_in(file);
    ASSERT_EQ(records.size(), 5u);
    std::vector<bool> whole;
    for (const PendingRecord& r : records)
        whole.push_back(r.whole);
    EXPECT_EQ(whole, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(records[1].start, good.size());
    EXPECT_EQ(records[4].length, 30u);
}

TEST(AppendRecord, AppendsStartsAfterACutRecordAndKeepsTheLimit) {
    std::string path = write_test_file("pending", "");
    std::remove(path.c_str());
    const unsigned char a[] = {'a', '\n'};
    EXPECT_EQ(append_record(path.c_str(), a, 2, 100, '\n'), AppendOutcome::Appended);
    EXPECT_EQ(read_file(path), "a\n");
    write_test_file("pending", "cut");
    EXPECT_EQ(append_record(path.c_str(), a, 2, 100, '\n'), AppendOutcome::Appended);
    EXPECT_EQ(read_file(path), "cut\na\n");
    EXPECT_EQ(append_record(path.c_str(), a, 2, 7, '\n'), AppendOutcome::TooLarge);
    EXPECT_EQ(read_file(path), "cut\na\n");
    std::remove(path.c_str());
}

}  // namespace

namespace {

// The run's quiet read of a result file follows the result reader's rules.
TEST(ReadResultQuietly, ReadsAsTheResultReader) {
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
        SCOPED_TRACE(file);
        std::string path = write_test_file("result" + std::to_string(n++), file);
        GameResult quiet = {};
        char game_type[kGameTypeSize];
        bool quiet_ok = read_result_quietly(path.c_str(), quiet, game_type);
        StringStream stream(file);
        TraceCapture trace;
        LoadRefusal refusal = kNoRefusal;
        GameResult loud = {};
        bool loud_ok = read_game_result(stream.reader(), loud, trace.writer(), refusal);
        std::remove(path.c_str());
        ASSERT_EQ(quiet_ok, loud_ok);
        if (!loud_ok) continue;
        EXPECT_EQ(quiet.score, loud.score);
        EXPECT_STREQ(quiet.winner, loud.winner);
        EXPECT_STREQ(quiet.category, loud.category);
        EXPECT_EQ(quiet.kind, loud.kind);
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
    std::thread appender([&path, &done] {
        for (int i = 0; i < kRecords; ++i) {
            std::string record = std::to_string(i) + "\n";
            EXPECT_EQ(
                append_record(path.c_str(), reinterpret_cast<const unsigned char*>(record.data()),
                              record.size(), kMaxPendingSize, '\n'),
                AppendOutcome::Appended);
        }
        done = true;
    });
    std::string seen;
    int claims = 0;
    while (!done) {
        if (claim_file(path.c_str(), claimed.c_str())) {
            ++claims;
            seen += read_file(claimed);
            std::remove(claimed.c_str());
        }
        // A repair claims once; a claim on every append would starve the appender.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    appender.join();
    if (claim_file(path.c_str(), claimed.c_str())) seen += read_file(claimed);
    std::remove(claimed.c_str());
    std::vector<int> count(kRecords, 0);
    std::size_t start = 0;
    for (std::size_t lf = seen.find('\n'); lf != std::string::npos; lf = seen.find('\n', start)) {
        ++count[static_cast<std::size_t>(std::stoi(seen.substr(start, lf - start)))];
        start = lf + 1;
    }
    EXPECT_EQ(start, seen.size());
    EXPECT_EQ(std::count(count.begin(), count.end(), 1), kRecords);
    EXPECT_GT(claims, 1);
}

}  // namespace
