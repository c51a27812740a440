// A reader that holds rkg.s open for a moment (the game showing its table, a
// tool's show, a library's open) delays a save, never fails it: on Windows no
// move can replace a file that is open, so the save tries the move again.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_replace.h"
#include "platform/system_calls.h"
#include "platform/text_stream.h"
#include "test_support.h"

namespace {

#ifdef _WIN32
TextReader* g_reader = nullptr;
int g_moves = 0;
bool g_first_move_failed = false;

// The real move; after the first, which the open reader bars, the reader
// lets go.
BOOL move_then_let_go(const wchar_t* from, const wchar_t* to, DWORD flags) {
    BOOL moved = system_calls().move_file(from, to, flags);
    if (++g_moves == 1) {
        DWORD error = GetLastError();
        g_first_move_failed = moved == 0;
        text_reader_close(*g_reader);
        SetLastError(error);
    }
    return moved;
}
#endif

TEST(ReaderAndSave, AFileReadForAMomentIsSavedOverOnceLetGo) {
    std::string path = write_test_file("ranking", "old bytes");
    TextReader reader;
    ASSERT_TRUE(text_reader_open(reader, path.c_str()));
    EXPECT_EQ(text_get(reader), 'o');
    SystemCalls calls = system_calls();
#ifdef _WIN32
    g_reader = &reader;
    g_moves = 0;
    calls.move_file = move_then_let_go;
#endif
    const std::string saved = "new bytes";
    EXPECT_TRUE(replace_file_contents(
        calls, path.c_str(), reinterpret_cast<const unsigned char*>(saved.data()), saved.size()));
#ifdef _WIN32
    EXPECT_TRUE(g_first_move_failed) << "the open reader did not bar the first move";
    EXPECT_EQ(g_moves, 2);
#else
    text_reader_close(reader);
#endif
    std::string bytes;
    ASSERT_TRUE(read_bytes_of(path, bytes));
    EXPECT_EQ(bytes, saved);
    std::remove(path.c_str());
}

}  // namespace
