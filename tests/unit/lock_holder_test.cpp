// The holder's note in the lock file: what it says, when it is believed (only
// while the lock is held), and that a lock file that cannot be written, or a
// directory at its name, leaves the lock working with no note.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "app/run_lock.h"
#include "platform/file_lock.h"

namespace {

std::int64_t g_wall = 0;

std::int64_t test_wall() {
    return g_wall;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ProcessFacts facts_of(const char* program, const char* host, std::int64_t pid) {
    ProcessFacts facts = {};
    facts.process_id = pid;
    std::snprintf(facts.program, sizeof facts.program, "%s", program);
    std::snprintf(facts.host, sizeof facts.host, "%s", host);
    return facts;
}

#ifdef _WIN32
bool is_lock_file(const wchar_t* path) {
    std::size_t length = std::wcslen(path);
    return length > 5 && std::wcscmp(path + length - 5, L".lock") == 0;
}

// A user who may read the lock file but not write it.
SystemCalls read_only_lock_file_calls() {
    SystemCalls calls = system_calls();
    calls.create_file = [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                           DWORD attributes) -> HANDLE {
        if (is_lock_file(path) && (access & GENERIC_WRITE) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return system_calls().create_file(path, access, share, disposition, attributes);
    };
    return calls;
}

void make_directory(const std::string& path) {
    _mkdir(path.c_str());
}

void remove_directory(const std::string& path) {
    _rmdir(path.c_str());
}
#else
bool is_lock_file(const char* path) {
    std::size_t length = std::strlen(path);
    return length > 5 && std::strcmp(path + length - 5, ".lock") == 0;
}

SystemCalls read_only_lock_file_calls() {
    SystemCalls calls = system_calls();
    calls.open = [](const char* path, int flags, mode_t mode) -> int {
        // An existing file still says so to O_EXCL first.
        if (is_lock_file(path) && (flags & O_EXCL) == 0 && (flags & O_ACCMODE) != O_RDONLY) {
            errno = EACCES;
            return -1;
        }
        return system_calls().open(path, flags, mode);
    };
    return calls;
}

void make_directory(const std::string& path) {
    mkdir(path.c_str(), 0700);
}

void remove_directory(const std::string& path) {
    rmdir(path.c_str());
}
#endif

class LockHolderTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // ctest runs each test in its own process, side by side: files each.
        name = std::string("lock_holder_test_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        lock_name = name + kLockSuffix;
        remove_all();
        write_all(name, "ranking");
    }
    void TearDown() override {
        file_lock_close(lock);
        remove_all();
    }
    void remove_all() {
        std::remove(name.c_str());
        std::remove(lock_name.c_str());
        remove_directory(lock_name);
    }
    void take(const char* holder) {
        OpenFailure failure;
        ASSERT_TRUE(take_run_lock(lock, name.c_str(), steady_wait_clock(), failure, 0, holder));
    }
    // describe_lock_holder at the wall time g_wall.
    bool describe(std::string& text) {
        return describe_lock_holder(Language::English, system_calls(), name.c_str(), test_wall,
                                    text);
    }
    std::string name;
    std::string lock_name;
    FileLock lock = closed_file_lock();
};

TEST(LockNote, NamesWhatHoldsIt) {
    struct Case {
        const char* holder;
        const char* program;
        const char* host;
        const char* note;
    };
    const Case kCases[] = {
        {nullptr, "ranking", "PC-07", "ranking\t4242\tPC-07\t100\n"},
        {nullptr, "", "PC-07", "ranking\t4242\tPC-07\t100\n"},
        {kLibraryHolder, "game", "PC-07", "library in game\t4242\tPC-07\t100\n"},
        {kLibraryHolder, "", "PC-07", "library\t4242\tPC-07\t100\n"},
        {"ranking-tool repair", "ranking-tool", "", "ranking-tool repair\t4242\t\t100\n"},
        // Nothing in a name can break the line or its fields.
        {"tab\there", "x", "new\nline", "tab?here\t4242\tnew?line\t100\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(lock_note_text(c.holder, facts_of(c.program, c.host, 4242), 100), c.note);
    }
    std::string long_name(1000, 'n');
    EXPECT_LE(lock_note_text(long_name.c_str(), facts_of("", long_name.c_str(), 1), 1).size(),
              kLockNoteCapacity);
}

TEST(LockNote, OnlyAWholeLineIsRead) {
    struct Case {
        const char* text;
        bool read;
        const char* words;  // at 112 s
    };
    const Case kCases[] = {
        {"ranking\t4242\tPC-07\t100\n", true, "ranking (pid 4242 on PC-07) for 12 s"},
        {"ranking\t4242\tPC-07\t100\nleft of a longer one", true,
         "ranking (pid 4242 on PC-07) for 12 s"},
        {"ranking-tool repair\t7\t\t100\n", true, "ranking-tool repair (pid 7) for 12 s"},
        // A clock of another host that runs ahead.
        {"ranking\t1\th\t500\n", true, "ranking (pid 1 on h) for 0 s"},
        {"ranking\t4242\tPC-07\t100", false, ""},
        {"", false, ""},
        {"ranking\t4242\tPC-07\n", false, ""},
        {"ranking\t4242\tPC-07\t100\textra\n", false, ""},
        {"\t4242\tPC-07\t100\n", false, ""},
        {"ranking\t-1\tPC-07\t100\n", false, ""},
        {"ranking\t42x\tPC-07\t100\n", false, ""},
        {"ranking\t4242\tPC-07\t99999999999999999999\n", false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        LockNote note;
        ASSERT_EQ(parse_lock_note(c.text, note), c.read);
        if (c.read) {
            EXPECT_EQ(lock_holder_words(Language::English, note, 112), c.words);
        }
    }
}

TEST_F(LockHolderTest, HolderIsNamedWhileItHolds) {
    take("ranking-tool repair");
    LockNote note;
    ASSERT_TRUE(parse_lock_note(read_all(lock_name), note));
    ProcessFacts self = this_process_facts();
    EXPECT_EQ(note.holder, "ranking-tool repair");
    EXPECT_EQ(note.process_id, self.process_id);
    EXPECT_EQ(note.host, self.host);
    g_wall = note.since + 12;
    std::string text;
    EXPECT_TRUE(describe(text));
    EXPECT_EQ(text, lock_holder_words(Language::English, note, note.since + 12));
    EXPECT_NE(text.find("ranking-tool repair (pid "), std::string::npos) << text;
    EXPECT_NE(text.find(") for 12 s"), std::string::npos) << text;
}

TEST_F(LockHolderTest, NoteReplacesALongerOneWhole) {
    write_all(lock_name, std::string(300, 'x') + "\n");
    take(nullptr);
    std::string bytes = read_all(lock_name);
    LockNote note;
    ASSERT_TRUE(parse_lock_note(bytes, note));
    EXPECT_EQ(bytes.find('\n'), bytes.size() - 1) << bytes;
}

// A note left by a holder that ended is not believed, and the look writes
// nothing.
TEST_F(LockHolderTest, NoteOfAnEndedHolderIsIgnored) {
    take(nullptr);
    file_lock_close(lock);
    std::string left = read_all(lock_name);
    ASSERT_FALSE(left.empty());
    std::string text = "unchanged";
    EXPECT_FALSE(describe(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(read_all(lock_name), left);
    // The look let go at once: the lock is free for the next.
    take(nullptr);
}

TEST_F(LockHolderTest, HolderWithoutANoteIsAnotherProcess) {
    write_all(lock_name, "not a note");
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(lock, name.c_str(), failure));
    ASSERT_EQ(file_lock_try(lock), LockTry::Taken);
    std::string text;
    EXPECT_TRUE(describe(text));
    EXPECT_EQ(text, "another process");
}

// A lock file that opens for reading alone is locked all the same, and left
// as it was.
TEST_F(LockHolderTest, ReadOnlyLockFileGetsNoNote) {
    write_all(lock_name, "");
    const SystemCalls calls = read_only_lock_file_calls();
    OpenFailure failure;
    ASSERT_TRUE(file_lock_open(calls, lock, name.c_str(), failure));
    ASSERT_EQ(file_lock_try(lock), LockTry::Taken);
    EXPECT_EQ(lock.state, LockState::HeldWithLockFile);
    std::string note = lock_note_text(nullptr, this_process_facts(), 1);
    file_lock_write_note(lock, note.data(), note.size());
    EXPECT_EQ(read_all(lock_name), "");
    std::string text;
    EXPECT_TRUE(describe(text));
    EXPECT_EQ(text, "another process");
    // The lock keeps the table it was opened through, which ends here.
    file_lock_close(lock);
}

// A directory at the lock file's name: the file itself is locked, nothing is
// written anywhere.
TEST_F(LockHolderTest, DirectoryAtLockFileGetsNoNote) {
    make_directory(lock_name);
    take(nullptr);
    EXPECT_EQ(lock.state, LockState::HeldFileAlone);
    EXPECT_EQ(read_all(name), "ranking");
    std::string text;
    EXPECT_TRUE(describe(text));
    EXPECT_EQ(text, "another process");
}

#ifndef _WIN32
// A holder in another process, named with its own process id.
TEST_F(LockHolderTest, HolderInAnotherProcessIsNamed) {
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        FileLock held;
        OpenFailure failure;
        char done = take_run_lock(held, name.c_str(), steady_wait_clock(), failure, 0,
                                  "ranking-tool history")
                        ? 'y'
                        : 'n';
        (void)write(ready[1], &done, 1);
        char byte;
        (void)read(release[0], &byte, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char done = 'n';
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    EXPECT_EQ(done, 'y');
    LockNote note;
    ASSERT_TRUE(parse_lock_note(read_all(lock_name), note));
    EXPECT_EQ(note.process_id, static_cast<std::int64_t>(child));
    g_wall = note.since;
    std::string text;
    EXPECT_TRUE(describe(text));
    EXPECT_EQ(text.rfind("ranking-tool history (pid " + std::to_string(child), 0), 0u) << text;
    close(release[1]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    // Once it ended, its note is a stale one.
    EXPECT_FALSE(describe(text));
}
#endif

}  // namespace
