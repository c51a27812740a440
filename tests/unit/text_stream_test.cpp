#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "test_support.h"

namespace {

struct ReadCase {
    const char* name;
    std::string input;
    std::string delivered;
};

const std::vector<ReadCase> kReadCases = {
    {"plain", "abc", "abc"},
    {"crlf_becomes_lf", "a\r\nb\r\n", "a\nb\n"},
    {"lone_cr_dropped", "a\rb\r", "ab"},
    {"only_crs", "\r\r\r", ""},
    {"mark_ends_stream",
     bytes("ab\x1A"
           "cd"),
     "ab"},
    {"mark_first",
     bytes("\x1A"
           "abc"),
     ""},
    {"cr_before_mark", bytes("a\r\x1A\n"), "a"},
    {"nul_and_high_bytes_kept", bytes("\0\xC7\xFF\n"), bytes("\0\xC7\xFF\n")},
    {"empty", "", ""},
};

TEST(TextReader, MemoryStreamAppliesTextMode) {
    for (const ReadCase& c : kReadCases) {
        StringStream stream(c.input);
        EXPECT_EQ(stream.rest(), c.delivered) << c.name;
        EXPECT_EQ(text_get(stream.reader()), kEndOfStream) << c.name;
        EXPECT_FALSE(text_reader_failed(stream.reader())) << c.name;
    }
}

std::string read_file_through_reader(const std::string& path, bool* failed = nullptr) {
    auto reader = std::make_unique<TextReader>();
    EXPECT_TRUE(text_reader_open(*reader, path.c_str()));
    std::string out;
    for (int c = text_get(*reader); c != kEndOfStream; c = text_get(*reader)) {
        out.push_back(static_cast<char>(c));
    }
    if (failed != nullptr) *failed = text_reader_failed(*reader);
    text_reader_close(*reader);
    return out;
}

TEST(TextReader, FileStreamAppliesTextModeAcrossChunks) {
    // A CR LF split by the chunk boundary, then a 0x1A far past it.
    std::string input(kReadChunkSize - 1, 'x');
    input += "\r\n";
    input += std::string(3 * kReadChunkSize, 'y');
    std::string expected =
        std::string(kReadChunkSize - 1, 'x') + "\n" + std::string(3 * kReadChunkSize, 'y');
    input +=
        "\x1A"
        "after the mark";

    std::string path = write_test_file("chunks", input);
    bool failed = true;
    EXPECT_EQ(read_file_through_reader(path, &failed), expected);
    EXPECT_FALSE(failed);
    std::remove(path.c_str());
}

TEST(TextReader, MissingFileOrDirectoryDoesNotOpen) {
    auto reader = std::make_unique<TextReader>();
    EXPECT_FALSE(text_reader_open(*reader, "no such file here"));
    EXPECT_FALSE(text_reader_open(*reader, "."));
}

#ifndef _WIN32
// Opening returns at once for what is no regular file; a link to a regular
// file opens as the file.
TEST(TextReader, OnlyRegularFilesOpen) {
    const std::string fifo_name = test_file_name("fifo");
    const std::string fifo_with_writer_name = test_file_name("fifo_writer");
    const std::string link_name = test_file_name("link");
    const char* fifo = fifo_name.c_str();
    const char* fifo_with_writer = fifo_with_writer_name.c_str();
    const char* link = link_name.c_str();
    std::string target = write_test_file("target", "abc");
    std::remove(fifo);
    std::remove(fifo_with_writer);
    std::remove(link);
    ASSERT_EQ(mkfifo(fifo, 0600), 0);
    ASSERT_EQ(mkfifo(fifo_with_writer, 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), link), 0);
    // A writer that has sent a whole file and keeps the FIFO open.
    int writer = open(fifo_with_writer, O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "NUMCATESTR=0&", 13), 13);

    struct Case {
        const char* path;
        OpenFailure failure;
    };
    const Case cases[] = {
        {fifo, OpenFailure::NotRegular},
        {fifo_with_writer, OpenFailure::NotRegular},
        {"/dev/zero", OpenFailure::NotRegular},
        {"/dev/null", OpenFailure::NotRegular},
        {".", OpenFailure::NotRegular},
        {"no such file here", OpenFailure::Missing},
        {"no such folder/file", OpenFailure::Missing},
    };
    auto reader = std::make_unique<TextReader>();
    for (const Case& c : cases) {
        EXPECT_FALSE(text_reader_open(*reader, c.path)) << c.path;
        EXPECT_EQ(reader->open_failure, c.failure) << c.path;
    }
    EXPECT_EQ(read_file_through_reader(link), "abc");

    close(writer);
    std::remove(fifo);
    std::remove(fifo_with_writer);
    std::remove(link);
    std::remove(target.c_str());
}
#endif

#ifdef __linux__
TEST(TextReader, ReadErrorEndsStreamAndIsRemembered) {
    auto reader = std::make_unique<TextReader>();
    ASSERT_TRUE(text_reader_open(*reader, kUnreadableFile));
    EXPECT_EQ(text_get(*reader), kEndOfStream);
    EXPECT_TRUE(text_reader_failed(*reader));
    EXPECT_EQ(text_get(*reader), kEndOfStream);
    text_reader_close(*reader);
}
#endif

TEST(TextReader, PushBackDeliversTheByteAgain) {
    StringStream stream("a\r\nb");
    TextReader& r = stream.reader();
    EXPECT_EQ(text_get(r), 'a');
    text_unget(r, 'a');
    EXPECT_EQ(text_get(r), 'a');
    EXPECT_EQ(text_get(r), '\n');
    text_unget(r, '\n');
    EXPECT_EQ(stream.rest(), "\nb");
    // Pushing back the end changes nothing, and a byte can be pushed back at the end.
    text_unget(r, kEndOfStream);
    EXPECT_EQ(text_get(r), kEndOfStream);
    text_unget(r, 'z');
    EXPECT_EQ(text_get(r), 'z');
    EXPECT_EQ(text_get(r), kEndOfStream);
}

TEST(TextWriter, LineFeedBecomesCrLf) {
    unsigned char buffer[32];
    TextWriter w;
    text_writer_init(w, buffer, sizeof buffer, nullptr);
    text_put_string(w, "a\nb\r\n");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), w.length), "a\r\nb\r\r\n");
    EXPECT_FALSE(w.failed);
}

TEST(TextWriter, FullMemoryWriterDropsAndFails) {
    unsigned char buffer[8] = {};
    buffer[4] = '#';
    TextWriter w;
    text_writer_init(w, buffer, 4, nullptr);
    text_put_string(w, "abc");
    text_put(w, '\n');  // needs two bytes, only one is left
    EXPECT_TRUE(w.failed);
    EXPECT_EQ(w.length, 3u);
    text_put_string(w, "zzzz");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_FALSE(text_writer_flush(w));
}

TEST(TextWriter, FileWriterFlushesWhenFull) {
    ScratchFile scratch("trace");
    std::FILE* f = scratch.get();
    ASSERT_NE(f, nullptr);
    unsigned char buffer[5];
    TextWriter w;
    text_writer_init(w, buffer, sizeof buffer, f);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        text_put_string(w, "ab\n");
        expected += "ab\r\n";
    }
    EXPECT_TRUE(text_writer_flush(w));
    std::rewind(f);
    std::string got(expected.size() + 1, '\0');
    got.resize(std::fread(&got[0], 1, got.size(), f));
    EXPECT_EQ(got, expected);
}

// text_put_field writes what text_put_string writes, in every room a memory
// writer may have left, and through a file writer that flushes. The bytes
// after the NUL are `filler`; a NUL or an LF falls on each side of every
// 16-byte block edge, in the last block that overlaps the one before, and in
// fields too short for a block; fields of 16 to 48 bytes take their blocks
// without a loop, longer ones with it.
TEST(TextWriter, FieldsAsStrings) {
    struct FieldCase {
        std::string text;
        std::size_t size;
        char filler;
    };
    const std::vector<FieldCase> cases = {
        {"Luis", 40, 'z'},
        {std::string(39, 'p'), 40, 'z'},
        {std::string(31, 'c'), 32, 'z'},
        {"a\nb\n", 40, 'z'},
        {"\n", 32, 'z'},
        {"", 40, 'z'},
        {"Luis", 40, '\n'},
        {std::string(15, 'e'), 40, '\n'},
        {std::string(16, 'e'), 40, '\n'},
        {std::string(17, 'e'), 40, '\n'},
        {std::string(15, 'e') + "\n", 40, 'z'},
        {std::string(16, 'e') + "\n", 40, 'z'},
        {std::string(25, 'e'), 40, '\n'},
        {std::string(30, 'e') + "\n", 40, 'z'},
        {std::string(38, 'e') + "\n", 40, 'z'},
        {std::string(15, 'f'), 16, 'z'},
        {std::string(14, 'f') + "\n", 16, 'z'},
        {"", 16, '\n'},
        {std::string(16, 'g'), 17, 'z'},
        {std::string(15, 'g') + "\n", 17, 'z'},
        {"abc", 8, '\n'},
        {"a\nb", 8, 'z'},
        {"", 1, 'z'},
        {std::string(47, 'h'), 48, '\n'},
        {std::string(32, 'h') + "\n", 48, 'z'},
        {std::string(48, 'i'), 49, 'z'},
        {std::string(33, 'i') + "\n", 49, 'z'},
    };
    for (const FieldCase& c : cases) {
        std::vector<char> field(c.size, c.filler);
        std::copy(c.text.begin(), c.text.end(), field.begin());
        field[c.text.size()] = '\0';
        for (std::size_t capacity = 0; capacity <= 2 * c.size + 2; ++capacity) {
            std::vector<unsigned char> want(capacity + 1, '#');
            std::vector<unsigned char> got(capacity + 1, '#');
            TextWriter w_want;
            TextWriter w_got;
            text_writer_init(w_want, want.data(), capacity, nullptr);
            text_writer_init(w_got, got.data(), capacity, nullptr);
            text_put_string(w_want, c.text.c_str());
            text_put_field(w_got, field.data(), field.size());
            EXPECT_EQ(std::string(got.begin(), got.begin() + static_cast<long>(w_got.length)),
                      std::string(want.begin(), want.begin() + static_cast<long>(w_want.length)))
                << c.text << " in " << capacity;
            EXPECT_EQ(w_got.failed, w_want.failed) << c.text << " in " << capacity;
            EXPECT_EQ(got[capacity], '#') << c.text << " in " << capacity;
        }
    }

    ScratchFile scratch("trace");
    std::FILE* f = scratch.get();
    ASSERT_NE(f, nullptr);
    unsigned char buffer[5];
    TextWriter w;
    text_writer_init(w, buffer, sizeof buffer, f);
    char field[8] = "ab\ncd";
    for (int i = 0; i < 10; ++i)
        text_put_field(w, field, sizeof field);
    EXPECT_TRUE(text_writer_flush(w));
    std::rewind(f);
    std::string got(100, '\0');
    got.resize(std::fread(&got[0], 1, got.size(), f));
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += "ab\r\ncd";
    EXPECT_EQ(got, expected);
}

// field_length_without_lf against strlen and memchr for every field size up
// to 64 and every place of the NUL, with no LF, an LF at every place before
// it, and LFs after it: the fields of 16 to 48 bytes take the marks of their
// first 32 bytes in one word and their last block apart, and the place where
// one hands over to the other must not show.
TEST(TextWriter, FieldLengthsAtEveryPlace) {
    for (std::size_t size = 1; size <= 64; ++size) {
        for (std::size_t nul = 0; nul < size; ++nul) {
            for (std::size_t lf = 0; lf <= nul + 1; ++lf) {
                // lf == nul: none; lf == nul + 1: every byte after the NUL.
                std::vector<char> field(size, 'k');
                if (lf < nul) field[lf] = '\n';
                if (lf == nul + 1)
                    std::fill(field.begin() + static_cast<long>(nul), field.end(), '\n');
                field[nul] = '\0';
                std::size_t length = std::strlen(field.data());
                std::size_t want =
                    std::memchr(field.data(), '\n', length) != nullptr ? size : length;
                ASSERT_EQ(field_length_without_lf(field.data(), size), want)
                    << size << " bytes, NUL at " << nul << ", LF at " << lf;
            }
        }
    }
}

}  // namespace
