/* The C API's own tests, in C89, so that the header stays C.
 *
 *   capi_tests GROUP WORK_DIR [ARGUMENT]
 *
 * GROUP is one of the groups in main; WORK_DIR is a folder of the test's
 * own, which may still hold an earlier run's files. ARGUMENT is the example
 * game for `example`, the lock holder (tests/wine/hold_lock.cpp) for `lock`
 * and ranking.exe for `windows`. Each failed check prints a line; the exit
 * code is 1 then. */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200112L
#endif
#include <stdio.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include "ranking/ranking.h"

#ifdef _WIN32
/* A string literal and not a character, because join pastes it between two other literals to build
   its format. */
#define kSeparator "\\"
#else
#define kSeparator "/"
#endif

/* Counts the failed checks of the whole run; main turns it into the exit code. It is a plain int,
   so the code that runs on other threads must not use the CHECK macros: record_many counts in its
   own ThreadWork and leaves the reporting to the main thread. */
static int g_failures = 0;

/* The do/while (0) makes the macro a single statement, so that it also works as the body of an if
   without braces. A failed check is counted and the test goes on: a caller that needs the checked
   pointer afterwards has to test it again and return by itself. */
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #condition); \
            ++g_failures;                                                        \
        }                                                                        \
    } while (0)

/* The macros that wrap a helper pass __LINE__ from the place of use, so the line printed is that
   of the check in the test and not one inside the helper. */
#define CHECK_TEXT(got, expected) check_text(__LINE__, (got), (expected))
#define CHECK_STATUS(got, expected) check_status(__LINE__, (got), (expected))

/* A null `got` is a failure like any other and is printed as "(null)", so the results of the API
   can be passed in untested. `expected` has to be a real string; where null is the right answer,
   the tests compare with CHECK instead. */
static void check_text(int line, const char* got, const char* expected) {
    if (got != NULL && strcmp(got, expected) == 0) return;
    printf("%s:%d: got \"%s\", expected \"%s\"\n", __FILE__, line, got != NULL ? got : "(null)",
           expected);
    ++g_failures;
}

/* Prints the numbers with their texts. That works for a value that is no status too, such as the
   -1 of run_edit, since ranking_status_text has a text for unknown numbers, which test_version
   checks. */
static void check_status(int line, int got, int expected) {
    if (got == expected) return;
    printf("%s:%d: status %d (%s), expected %d (%s)\n", __FILE__, line, got,
           ranking_status_text(got), expected, ranking_status_text(expected));
    ++g_failures;
}

/* Whether `text` holds `part`. */
static int holds(const char* text, const char* part) {
    /* A null text holds nothing, so a missing message fails the check that uses this and does not
       reach strstr. */
    return text != NULL && strstr(text, part) != NULL;
}

/* Whether `text` names the directory DIR: as given, or (Windows) as its
 * full path, which is how the tool names a directory there. */
static int names_dir(const char* text, const char* dir) {
#ifdef _WIN32
    /* The full path is tried first; when it cannot be had or is not in the text, the comparison
       below with the directory as given still decides. */
    char full[4096];
    if (GetFullPathNameA(dir, sizeof full, full, NULL) > 0 && holds(text, full)) return 1;
#endif
    return holds(text, dir);
}

static int ends_with(const char* text, const char* end) {
    /* A null text counts as length 0 here and is ruled out again below, where an empty `end` would
       otherwise match it. The test n >= m comes before the strcmp, because text + n - m would
       point before the start of a text shorter than the ending. */
    size_t n = text != NULL ? strlen(text) : 0;
    size_t m = strlen(end);
    return text != NULL && n >= m && strcmp(text + n - m, end) == 0;
}

/* ---- files ------------------------------------------------------------ */

static void make_dir(const char* path) {
#ifdef _WIN32
    /* The result is ignored on both platforms: the directory may well be there from an earlier
       run, and that is no error. */
    _mkdir(path);
#else
    mkdir(path, 0777);
#endif
}

/* Removes a file or an empty directory, whichever is at `path`. */
static void remove_path(const char* path) {
    /* On POSIX systems remove() takes a file or an empty directory. The Windows one takes files,
       hence the _rmdir after it. That there is nothing at `path` is the usual case, so neither
       result is looked at. */
    remove(path);
#ifdef _WIN32
    _rmdir(path);
#endif
}

static void join(char* out, const char* dir, const char* name) {
    /* The precisions bound the result: 3000 bytes, a separator, 900 bytes and the NUL make 3902,
       which fits the 4096-byte buffers that the callers pass. A longer part is cut without notice.
       `out` must not be the same buffer as `dir` or `name`, since sprintf would read what it is
       writing. */
    sprintf(out, "%.3000s" kSeparator "%.900s", dir, name);
}

/* Binary mode keeps Windows from turning LF into CR LF, which matters because the tests compare
   files byte for byte. The size is passed apart from the text, and it may be 0: test_dates makes
   an empty history file this way. */
static void write_file(const char* path, const char* text, size_t size) {
    FILE* file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    CHECK(fwrite(text, 1, size, file) == size);
    fclose(file);
}

/* The bytes of the file at `path`, NUL-terminated, for free(); null when it
 * does not open. */
static char* read_file(FILE* file) {
    /* Takes over `file` and closes it whatever happens. The text is built in a block that doubles
       when it is full, so a file of any length can be read as long as there is memory. */
    size_t size = 0;
    size_t room = 4096;
    char* bytes = (char*)malloc(room);
    size_t got;
    /* One byte of the room is kept back for the NUL. The growth has to happen inside the loop, as
       soon as the block is full: with no room left, the next fread would be asked for 0 bytes,
       return 0 and look like the end of the file. The first block takes 4095 bytes, then the room
       becomes 8192. */
    while (bytes != NULL && (got = fread(bytes + size, 1, room - size - 1, file)) > 0) {
        size += got;
        if (room - size - 1 == 0) {
            char* larger = (char*)realloc(bytes, room * 2);
            /* realloc leaves the old block alone when it fails, so it is freed here. `bytes` is
               then null, which ends the loop, and the caller gets null after the file is closed. */
            if (larger == NULL) free(bytes);
            bytes = larger;
            room *= 2;
        }
    }
    fclose(file);
    if (bytes != NULL) bytes[size] = '\0';
    return bytes;
}

/* Null stands for a file that does not open, which check_file takes as "there is no file". The
   caller frees the text. */
static char* file_text(const char* path) {
    FILE* file = fopen(path, "rb");
    return file != NULL ? read_file(file) : NULL;
}

/* The file at `path` holds exactly `expected`; a null `expected`: there is
 * no file. */
#define CHECK_FILE(path, expected) check_file(__LINE__, (path), (expected))

/* The comparison is by strcmp, so it stops at a NUL byte in the file. Two nulls, no file wanted
   and none found, pass through both branches without a failure, and free takes the null at the
   end. */
static void check_file(int line, const char* path, const char* expected) {
    char* got = file_text(path);
    if (expected == NULL && got != NULL) {
        printf("%s:%d: %s exists, holding \"%.200s\"\n", __FILE__, line, path, got);
        ++g_failures;
    } else if (expected != NULL && (got == NULL || strcmp(got, expected) != 0)) {
        /* The texts are cut at 300 bytes, since the largest ranking of these tests would otherwise
           fill the output twice over. */
        printf("%s:%d: %s holds \"%.300s\",\n  expected \"%.300s\"\n", __FILE__, line, path,
               got != NULL ? got : "(no file)", expected);
        ++g_failures;
    }
    free(got);
}

/* What make_game clears before a test. A name missing here would let one run's file change the
   next: a leftover rkg.s.history, for instance, would turn dates on in the test that expects none.
   A new file beside rkg.s therefore needs a line here too. */
static const char* const kGameFiles[] = {
    "rkg.s",         "rkg.s.lock",    "rkg.s.pending",   "rkg.s.bak",
    "rkg.s.edited",  "rkg.s.broken",  "rkg.s.entering",  "rkg.s.entered",
    "rkg.s.undoing", "rkg.s.history", "rkg.s.history.1", "rkg.s.history.missed",
};

/* A game directory DIR = WORK/NAME with nothing of an earlier run in it,
 * and an rkg.s holding `text` unless that is null. */
static void make_game(char* dir, const char* work, const char* name, const char* text) {
    char path[4096];
    size_t i;
    /* `dir` is an output: the caller's buffer gets the path and is used afterwards to open the
       game. A second call with the same name wipes the game and writes it anew, which some tests
       do while a handle on it is open, to play a ranking that was repaired meanwhile. */
    join(dir, work, name);
    make_dir(dir);
    /* remove_path and not remove, because some tests put a directory at rkg.s, rkg.s.pending or
       rkg.s.bak, and a run that stopped early may have left it. */
    for (i = 0; i < sizeof kGameFiles / sizeof kGameFiles[0]; ++i) {
        join(path, dir, kGameFiles[i]);
        remove_path(path);
    }
    /* Without a text the directory stays without rkg.s, the starting point of the tests for a
       missing ranking. */
    if (text == NULL) return;
    join(path, dir, "rkg.s");
    write_file(path, text, strlen(text));
}

/* The file NAME of DIR holds `expected` (null: there is none). */
#define CHECK_GAME_FILE(dir, name, expected) check_game_file(__LINE__, (dir), (name), (expected))

/* Builds the path and hands the caller's line on, so that a failure is reported at the check in
   the test. */
static void check_game_file(int line, const char* dir, const char* name, const char* expected) {
    char path[4096];
    join(path, dir, name);
    check_file(line, path, expected);
}

/* ---- the handle ------------------------------------------------------- */

static const char kExample[] =
    "NUMCATESTR=2&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&"
    "RDES0=Dificil$Eva~-5&ZZ=dfg";
/* The shortest ranking the tests expect to load: both counts 0, so no REST or RDES part follows
   them. In a game that starts from it, the first new category of a table gets index 0. */
static const char kEmptyRanking[] = "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg";

/* For the tests that need a working handle. A failed open still leaves a handle, which carries the
   message; it is printed, the handle is closed, and the caller gets null and is expected to
   return. A handle that is returned belongs to the caller. */
static ranking* open_ok(const char* dir) {
    ranking* handle = NULL;
    int status = ranking_open(dir, &handle);
    CHECK_STATUS(status, RANKING_OK);
    CHECK(handle != NULL);
    if (status != RANKING_OK) printf("  ranking_open: %s\n", ranking_error_message(handle));
    if (status == RANKING_OK) return handle;
    ranking_close(handle);
    return NULL;
}

/* The handle's last error: its status, file (unless null), byte, and
 * message (equal to `message`, or only not empty when that is null). */
#define CHECK_ERROR(handle, status, file, byte, message) \
    check_error(__LINE__, (handle), (status), (file), (byte), (message))

/* Reads the whole last error through the public calls and checks its parts one by one, so one
   wrong error can count as several failures. `byte` is compared in every case, with 0 for an error
   that points at no byte. `file` and `message` may be null where a test leaves the exact text
   open. */
static void check_error(int line, const ranking* handle, int status, const char* file,
                        unsigned long byte, const char* message) {
    const char* said = ranking_error_message(handle);
    const char* named = ranking_error_file(handle);
    check_status(line, ranking_error_status(handle), status);
    /* A null `file` skips this comparison, but the name still has to be one of the list below. The
       empty name in that list is for errors that concern no file and for success. */
    if (file != NULL) check_text(line, named, file);
    /* The header's files, and no other. */
    if (named == NULL || (strcmp(named, "rkg.s") != 0 && strcmp(named, "result") != 0 &&
                          strcmp(named, "rkg.s.pending") != 0 && strcmp(named, "rkg.s.bak") != 0 &&
                          named[0] != '\0')) {
        printf("%s:%d: error file \"%s\" is none of the header's\n", __FILE__, line,
               named != NULL ? named : "(null)");
        ++g_failures;
    }
    /* The cast gives the value the type that %lu expects, whatever integer type the header
       returns. */
    if ((unsigned long)ranking_error_byte(handle) != byte) {
        printf("%s:%d: error byte %lu, expected %lu\n", __FILE__, line,
               (unsigned long)ranking_error_byte(handle), byte);
        ++g_failures;
    }
    /* After a success the caller passes "" as the message, which demands an empty text; null
       demands a text that is not empty. The two must not be mixed up. */
    if (message != NULL) {
        check_text(line, said, message);
    } else if (said == NULL || said[0] == '\0') {
        printf("%s:%d: no error message\n", __FILE__, line);
        ++g_failures;
    }
}

/* After a call that succeeded: RANKING_OK and empty texts. */
#define CHECK_NO_ERROR(handle) check_no_error(__LINE__, (handle))

/* The path is checked apart from the rest, because check_error does not look at it. */
static void check_no_error(int line, const ranking* handle) {
    check_error(line, handle, RANKING_OK, "", 0, "");
    check_text(line, ranking_error_path(handle), "");
}

/* The error path is DIR's rkg.s. */
#define CHECK_ERROR_PATH(handle, dir, name) check_error_path(__LINE__, (handle), (dir), (name))

/* A null `name` means that the path must be the game directory itself, as when that directory does
   not exist; otherwise it is the file `name` in it. */
static void check_error_path(int line, const ranking* handle, const char* dir, const char* name) {
    char path[4096];
    if (name != NULL)
        join(path, dir, name);
    else
        strcpy(path, dir);
    check_text(line, ranking_error_path(handle), path);
}

/* Where the handle says the last result went. */
#define CHECK_PLACEMENT(handle, outcome, table, category, rank, dropped) \
    check_placement(__LINE__, (handle), (outcome), (table), (category), (rank), (dropped))
/* The values the placement calls give when there is no placement: -1 for the outcome, table and
   category, 0 for the rank and for the dropped flag. Outcome, table and category need -1 because 0
   is a real value for them. */
#define CHECK_NO_PLACEMENT(handle) CHECK_PLACEMENT((handle), -1, -1, -1, 0, 0)

/* All five values are read before any is compared, so that a mismatch prints the complete
   placement beside the expected one on one line. The null pointers ask for the dropped flag alone;
   tests that care for the player and score fetch them separately. */
static void check_placement(int line, const ranking* handle, int outcome, int table, int category,
                            int rank, int dropped) {
    int got_outcome = ranking_placement_outcome(handle);
    int got_table = ranking_placement_table(handle);
    int got_category = ranking_placement_category(handle);
    int got_rank = ranking_placement_rank(handle);
    int got_dropped = ranking_placement_dropped(handle, NULL, NULL);
    if (got_outcome == outcome && got_table == table && got_category == category &&
        got_rank == rank && got_dropped == dropped)
        return;
    printf(
        "%s:%d: placement outcome %d table %d category %d rank %d dropped %d, expected "
        "%d %d %d %d %d\n",
        __FILE__, line, got_outcome, got_table, got_category, got_rank, got_dropped, outcome, table,
        category, rank, dropped);
    ++g_failures;
}

/* Whether two handles hold the same tables; the first difference is told. */
static int same_tables(const ranking* a, const ranking* b) {
    /* Walks both handles in step through the public calls, so what is compared is what a user of
       the API would see. The loop over the tables relies on the two table constants being 0 and 1,
       which test_version pins down. */
    int table;
    int category;
    int rank;
    for (table = RANKING_STANDARD; table <= RANKING_NON_STANDARD; ++table) {
        int count = ranking_category_count(a, table);
        if (count != ranking_category_count(b, table)) {
            printf("  table %d: %d categories, and %d\n", table, count,
                   ranking_category_count(b, table));
            return 0;
        }
        for (category = 0; category < count; ++category) {
            /* The names are tested for null before strcmp gets them, and the number of entries is
               compared before the loop over the ranks, so that the loop can use the count of `a`
               for both handles. */
            const char* name_a = ranking_category_name(a, table, category);
            const char* name_b = ranking_category_name(b, table, category);
            int entries = ranking_entry_count(a, table, category);
            if (name_a == NULL || name_b == NULL || strcmp(name_a, name_b) != 0 ||
                entries != ranking_entry_count(b, table, category)) {
                printf("  table %d category %d: \"%s\" of %d entries, and \"%s\" of %d\n", table,
                       category, name_a != NULL ? name_a : "(null)", entries,
                       name_b != NULL ? name_b : "(null)", ranking_entry_count(b, table, category));
                return 0;
            }
            for (rank = 1; rank <= entries; ++rank) {
                const char* player_a = NULL;
                const char* player_b = NULL;
                int32_t score_a = 0;
                int32_t score_b = 0;
                /* The order of the conditions matters: both calls must have succeeded before their
                   player pointers, null until then, are passed to strcmp. */
                if (ranking_entry(a, table, category, rank, &player_a, &score_a) != RANKING_OK ||
                    ranking_entry(b, table, category, rank, &player_b, &score_b) != RANKING_OK ||
                    strcmp(player_a, player_b) != 0 || score_a != score_b) {
                    printf("  table %d category %d rank %d: \"%s\" %ld, and \"%s\" %ld\n", table,
                           category, rank, player_a != NULL ? player_a : "(null)", (long)score_a,
                           player_b != NULL ? player_b : "(null)", (long)score_b);
                    return 0;
                }
            }
        }
    }
    return 1;
}

/* The handle holds the tables that a fresh open of DIR loads. */
#define CHECK_TABLES_OF(handle, dir) check_tables_of(__LINE__, (handle), (dir))

/* Guards against a handle that drifts from the disk: after a record or an edit, the tables in
   memory must be those that a new handle loads from rkg.s. Used after refused work too, where it
   shows that neither side changed. `fresh` is closed on every path, also when its open failed. */
static void check_tables_of(int line, const ranking* handle, const char* dir) {
    ranking* fresh = NULL;
    int status = ranking_open(dir, &fresh);
    if (status != RANKING_OK) {
        printf("%s:%d: %s does not open again: %s\n", __FILE__, line, dir,
               ranking_error_message(fresh));
        ++g_failures;
    } else if (!same_tables(handle, fresh)) {
        printf("%s:%d: the handle does not hold the tables of %s\n", __FILE__, line, dir);
        ++g_failures;
    }
    ranking_close(fresh);
}

/* The player and score at a rank, through ranking_entry. */
#define CHECK_ENTRY(handle, table, category, rank, player, score) \
    check_entry(__LINE__, (handle), (table), (category), (rank), (player), (score))

static void check_entry(int line, const ranking* handle, int table, int category, int rank,
                        const char* player, int32_t score) {
    /* Null and 0 are what remains if the call fails, so a failing entry is reported by its status
       and then by its player, without reading an unset variable. */
    const char* got_player = NULL;
    int32_t got_score = 0;
    check_status(line, ranking_entry(handle, table, category, rank, &got_player, &got_score),
                 RANKING_OK);
    check_text(line, got_player, player);
    if (got_score != score) {
        printf("%s:%d: score %ld, expected %ld\n", __FILE__, line, (long)got_score, (long)score);
        ++g_failures;
    }
}

/* The index of a category that must be there; -1 when it is not. */
static int category_index(const ranking* handle, int table, const char* name) {
    /* The status is folded into the -1. The callers may pass that index on without a test: the
       reading calls answer an index of -1 with -1, null or a status, so a missing category shows
       up as a failed check and not as a crash. */
    int category = -1;
    if (ranking_find_category(handle, table, name, &category) != RANKING_OK) return -1;
    return category;
}

/* The line rkg.s.pending keeps for a result. */
static void pending_line(char* line, const char* winner, long score, const char* game_type,
                         const char* category) {
    /* The caller passes the texts as they are stored, already cleaned, and the game type as
       "estandar" or "otro". With each text cut at 100 bytes, the line stays below the 512 bytes of
       the smallest buffer used for it. The LF at the end is part of the line in the file. */
    sprintf(line,
            "__ultimaPuntuacion=%ld&__ultimoGanador=%.100s&__tipoJuego=%.100s&"
            "__categoriaJuego=%.100s&\n",
            score, winner, game_type, category);
}

/* ---- time, threads and processes -------------------------------------- */

static void sleep_ms(int milliseconds) {
#ifdef _WIN32
    Sleep((DWORD)milliseconds);
#else
    struct timespec pause;
    /* nanosleep wants less than a full second in tv_nsec, hence the split: 300 ms gives 0 s and
       300000000 ns, 1500 ms gives 1 s and 500000000 ns. */
    pause.tv_sec = milliseconds / 1000;
    pause.tv_nsec = (long)(milliseconds % 1000) * 1000000L;
    nanosleep(&pause, NULL);
#endif
}

static double now_ms(void) {
#ifdef _WIN32
    /* This counter moves in steps of some 10 to 16 ms, one reason why the bounds on measured waits
       have to be loose. */
    return (double)GetTickCount();
#else
    struct timespec now;
    /* The monotonic clock does not jump when the system time is set. Its zero is arbitrary, so
       just the difference of two readings means something. */
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
#endif
}

/* One signature for both platforms; thread_entry adapts it to what the system's thread call wants. */
typedef void (*ThreadBody)(void* argument);

/* The new thread reads `body` and `argument` through a pointer to this struct, so the struct has
   to stay in place until join_thread returns. The tests keep it on the stack of the function that
   also joins. */
struct Thread {
    ThreadBody body;
    void* argument;
#ifdef _WIN32
    HANDLE handle;
#else
    pthread_t thread;
#endif
};

#ifdef _WIN32
/* _beginthreadex demands this return type and calling convention; the 0 returned is the thread's
   exit code, which nothing reads. */
static unsigned __stdcall thread_entry(void* thread) {
    ((struct Thread*)thread)->body(((struct Thread*)thread)->argument);
    return 0;
}
#else
static void* thread_entry(void* thread) {
    ((struct Thread*)thread)->body(((struct Thread*)thread)->argument);
    return NULL;
}
#endif

static void start_thread(struct Thread* thread, ThreadBody body, void* argument) {
    /* Both fields are set before the thread is started, because it may run, and read them, before
       the start call has returned. */
    thread->body = body;
    thread->argument = argument;
#ifdef _WIN32
    /* _beginthreadex returns 0 on failure, unlike _beginthread with its -1, and leaves the handle
       to the caller; join_thread closes it. */
    thread->handle = (HANDLE)_beginthreadex(NULL, 0, thread_entry, thread, 0, NULL);
    CHECK(thread->handle != 0);
#else
    CHECK(pthread_create(&thread->thread, NULL, thread_entry, thread) == 0);
#endif
}

static void join_thread(struct Thread* thread) {
#ifdef _WIN32
    /* Waits without a limit, so a body that does not end hangs the test. After the return, the
       data of the thread can be read without a lock. */
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
#else
    pthread_join(thread->thread, NULL);
#endif
}

/* Another process holding a ranking's lock as a run does
 * (tests/wine/hold_lock.cpp), until `release` exists. */
struct Holder {
    /* The two paths are the signals between the processes. The holder creates `ready` once it has
       the lock, and this side creates `release` to let it go. They lie in the work directory and
       not in the game, so the checks of the game's files do not see them. */
    char ready[4096];
    char release[4096];
#ifdef _WIN32
    intptr_t process;
#else
    pid_t process;
#endif
};

/* Tells whether the path can be opened for reading, which is enough for the signal files: they are
   made to be found and their contents do not matter. */
static int file_exists(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file != NULL) fclose(file);
    return file != NULL;
}

/* Starts HOLD_LOCK on DIR's rkg.s and waits until it holds the lock. */
static int start_holder(struct Holder* holder, const char* program, const char* dir,
                        const char* work) {
    char path[4096];
    int waited;
    join(path, dir, "rkg.s");
    join(holder->ready, work, "holder_ready");
    join(holder->release, work, "holder_release");
    /* Signals of an earlier run are removed before the process starts. An old `ready` would end
       the wait below before the lock is held, and an old `release` would tell the new holder to
       let go at once. */
    remove(holder->ready);
    remove(holder->release);
    /* What is buffered here is written out first, so that it stands before anything the new
       process prints. */
    fflush(stdout);
#ifdef _WIN32
    /* The program is named twice, as the file to run and as its argument 0. The cast on the
       closing NULL is needed in a variable argument list, where a plain NULL may be passed as an
       int. */
    holder->process = _spawnl(_P_NOWAIT, program, program, path, holder->ready, holder->release,
                              (const char*)NULL);
    CHECK(holder->process != -1);
    if (holder->process == -1) return 0;
#else
    holder->process = fork();
    /* The child's branch. When execl works it does not return; when it fails, _exit leaves without
       flushing the copied stdio buffers or running exit handlers. The parent does not see the 127
       right away: no `ready` appears, and its wait below runs out. */
    if (holder->process == 0) {
        execl(program, program, path, holder->ready, holder->release, (char*)NULL);
        _exit(127);
    }
    CHECK(holder->process > 0);
    if (holder->process <= 0) return 0;
#endif
    /* Looks every 10 ms, for 6000 rounds or about a minute at most. That is far more than the
       start needs, so a slow machine does not fail the test, while a program that does not start
       cannot hang it. */
    for (waited = 0; waited < 60000 && !file_exists(holder->ready); waited += 10)
        sleep_ms(10);
    CHECK(file_exists(holder->ready));
    /* The caller needs the answer besides the failed check: without a held lock its expectations
       of RANKING_BUSY make no sense, and it returns. */
    return file_exists(holder->ready);
}

static void release_holder(struct Holder* holder) {
    /* That the file exists is the whole signal, so it is closed empty. A second call does no harm:
       end_holder repeats the one that release_later already made. */
    FILE* release = fopen(holder->release, "wb");
    if (release != NULL) fclose(release);
}

static void end_holder(struct Holder* holder) {
    int status = 0;
    /* The release must come before the wait, or a holder that nobody has let go yet would keep
       this process waiting for ever. The exit code 0 is demanded as well, so a holder that failed
       in some way is noticed. */
    release_holder(holder);
#ifdef _WIN32
    CHECK(_cwait(&status, holder->process, _WAIT_CHILD) != -1);
    CHECK(status == 0);
#else
    CHECK(waitpid(holder->process, &status, 0) == holder->process);
    CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

/* ---- version ---------------------------------------------------------- */

static void test_version(void) {
    char text[64];
    int i;
    int j;
    /* The function reports the version built into the library, the macro that of the header. A
       test linked with a library of another version stops here before it misleads anyone. */
    CHECK(ranking_version_number() == RANKING_VERSION_NUMBER);
    /* Two digits each for the minor version and the patch: a version 2.1.0, for example, gives 2 *
       10000 + 1 * 100 + 0 = 20100. */
    CHECK(RANKING_VERSION_NUMBER ==
          RANKING_VERSION_MAJOR * 10000 + RANKING_VERSION_MINOR * 100 + RANKING_VERSION_PATCH);
    sprintf(text, "%d.%d.%d", RANKING_VERSION_MAJOR, RANKING_VERSION_MINOR, RANKING_VERSION_PATCH);
    CHECK_TEXT(RANKING_VERSION_STRING, text);
    /* ranking_entry_date came with 2.1. */
    CHECK(RANKING_VERSION_MAJOR == 2);
    CHECK(RANKING_VERSION_MINOR >= 1);
    /* The constants are part of the interface: 2.x never renumbers them. */
    {
        /* Pairs of a constant and the number it must keep. Programs built with an older header
           have these numbers compiled in, so a changed value would give them a wrong meaning
           without any error. */
        static const int kValues[][2] = {{RANKING_OK, 0},
                                         {RANKING_FILE_MISSING, 1},
                                         {RANKING_NOT_READABLE, 2},
                                         {RANKING_REFUSED, 3},
                                         {RANKING_BUSY, 4},
                                         {RANKING_SAVE_FAILED, 5},
                                         {RANKING_BAD_ARGUMENT, 6},
                                         {RANKING_OUT_OF_MEMORY, 7},
                                         {RANKING_NOT_KEPT, 8},
                                         {RANKING_NOT_FOUND, 9},
                                         {RANKING_EDIT_REFUSED, 10},
                                         {RANKING_STANDARD, 0},
                                         {RANKING_NON_STANDARD, 1},
                                         {RANKING_BOTH_TABLES, 2},
                                         {RANKING_ENTERED, 0},
                                         {RANKING_NEW_CATEGORY, 1},
                                         {RANKING_BELOW_TEN, 2},
                                         {RANKING_NO_ROOM, 3},
                                         {RANKING_DEFAULT_LOCK_WAIT, 30000}};
        for (i = 0; i < (int)(sizeof kValues / sizeof kValues[0]); ++i)
            CHECK(kValues[i][0] == kValues[i][1]);
    }
    CHECK_TEXT(ranking_status_text(RANKING_OK), "ok");
    CHECK_TEXT(ranking_status_text(RANKING_FILE_MISSING), "rkg.s not found");
    /* Every status has a text of its own; an unknown one has one too. */
    for (i = RANKING_OK; i <= RANKING_EDIT_REFUSED; ++i) {
        CHECK(ranking_status_text(i) != NULL && ranking_status_text(i)[0] != '\0');
        CHECK(strcmp(ranking_status_text(i), "unknown status") != 0);
        /* Compares each text with those before it, so two statuses that share a text are found.
           The loop relies on the statuses running without a gap from RANKING_OK to
           RANKING_EDIT_REFUSED, 0 to 10; a status added after that needs the new bound here and in
           the two checks below. */
        for (j = RANKING_OK; j < i; ++j)
            CHECK(strcmp(ranking_status_text(i), ranking_status_text(j)) != 0);
    }
    CHECK_TEXT(ranking_status_text(RANKING_EDIT_REFUSED + 1), "unknown status");
    CHECK_TEXT(ranking_status_text(-1), "unknown status");
    /* The handle an open without memory leaves. */
    CHECK_STATUS(ranking_error_status(NULL), RANKING_OUT_OF_MEMORY);
    CHECK_TEXT(ranking_error_message(NULL), "out of memory");
    CHECK_TEXT(ranking_error_file(NULL), "");
    CHECK(ranking_error_byte(NULL) == 0);
    CHECK_TEXT(ranking_error_path(NULL), "");
}

/* ---- reading ---------------------------------------------------------- */

/* Calls on a null handle or out of range: a status, -1 or null, never a
 * crash; the player and score asked for are left alone. */
static void check_out_of_range(const ranking* handle) {
    /* Besides plain nonsense, RANKING_BOTH_TABLES is listed: it is a value of the interface, but
       it fits just the removal of a player, and a call that reads one table must refuse it. */
    static const int kBadTables[] = {-1, RANKING_BOTH_TABLES, 3, 1000};
    /* Marks that no call would produce by itself. They are compared at the end, after all the
       refused calls, to show that none of them wrote to its out-pointers. */
    const char* player = "untouched";
    int32_t score = 77;
    int category = 55;
    size_t i;
    for (i = 0; i < sizeof kBadTables / sizeof kBadTables[0]; ++i) {
        int table = kBadTables[i];
        CHECK(ranking_category_count(handle, table) == -1);
        CHECK(ranking_category_name(handle, table, 0) == NULL);
        CHECK(ranking_entry_count(handle, table, 0) == -1);
        CHECK_STATUS(ranking_entry(handle, table, 0, 1, &player, &score), RANKING_BAD_ARGUMENT);
        CHECK_STATUS(ranking_find_category(handle, table, "Facil", &category),
                     RANKING_BAD_ARGUMENT);
    }
    /* The indexes suit the example ranking, with two standard categories and one non-standard: 2
       and 1 are the first ones past the end. The handle passed in has to hold that ranking. */
    CHECK(ranking_category_name(handle, RANKING_STANDARD, 2) == NULL);
    CHECK(ranking_category_name(handle, RANKING_STANDARD, -1) == NULL);
    CHECK(ranking_entry_count(handle, RANKING_NON_STANDARD, 1) == -1);
    CHECK(ranking_entry_count(handle, RANKING_NON_STANDARD, -1) == -1);
    /* A rank or category that is not there is not found; the table is bad. */
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 0, &player, &score), RANKING_NOT_FOUND);
    /* Facil has two entries, so rank 3 is the first that is missing. Ranks count from 1, which
       makes 0 wrong as well, while categories count from 0. */
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 3, &player, &score), RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, -1, &player, &score),
                 RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 2, 1, &player, &score), RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, -1, 1, &player, &score),
                 RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 2, 1, NULL, NULL), RANKING_NOT_FOUND);
    CHECK_TEXT(player, "untouched");
    CHECK(score == 77);
    /* No category by that name, or no name to look for. */
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, "Dificil", &category),
                 RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, NULL, &category),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, "Facil", NULL),
                 RANKING_BAD_ARGUMENT);
    /* An empty name can be seen as a bad argument or as a name that is not found; the test accepts
       either and demands just that it is no success. */
    CHECK(ranking_find_category(handle, RANKING_NON_STANDARD, "", &category) != RANKING_OK);
    CHECK(category == 55);
}

static void test_example(const char* example_dir) {
    /* Nothing is written here: the directory is an example kept with the sources and not one that
       make_game builds. Its rkg.s must hold what kExample holds, since the names, scores and
       indexes below are spelled out. */
    ranking* handle = open_ok(example_dir);
    const char* player = NULL;
    int32_t score = 0;
    /* A value that is no valid index, so a call that reports success without storing anything is
       caught. */
    int category = -5;
    if (handle == NULL) return;
    CHECK_NO_ERROR(handle);
    CHECK_NO_PLACEMENT(handle);
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 2);
    CHECK(ranking_category_count(handle, RANKING_NON_STANDARD) == 1);
    CHECK_TEXT(ranking_category_name(handle, RANKING_STANDARD, 0), "Facil");
    CHECK_TEXT(ranking_category_name(handle, RANKING_STANDARD, 1), "Nivel 1");
    CHECK_TEXT(ranking_category_name(handle, RANKING_NON_STANDARD, 0), "Dificil");
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 0) == 2);
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 1) == 1);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 1, "Luis", 120);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 2, "Ana", 95);
    CHECK_ENTRY(handle, RANKING_STANDARD, 1, 1, "Eva", 300);
    CHECK_ENTRY(handle, RANKING_NON_STANDARD, 0, 1, "Eva", -5);
    /* Either out-pointer may be null. */
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 2, &player, NULL), RANKING_OK);
    CHECK_TEXT(player, "Ana");
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 1, NULL, &score), RANKING_OK);
    CHECK(score == 120);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 1, NULL, NULL), RANKING_OK);

    /* Found as a result's category is found. */
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, "NIVEL 1", &category), RANKING_OK);
    CHECK(category == 1);
    /* The name goes through the same cleaning as a result's category: it is cut at the "&" to
       "facil" and then compared without regard to case, which gives Facil at index 0. */
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, "facil&x", &category), RANKING_OK);
    CHECK(category == 0);
    CHECK_STATUS(ranking_find_category(handle, RANKING_NON_STANDARD, "dificil", &category),
                 RANKING_OK);
    CHECK(category == 0);
    check_out_of_range(handle);
    /* None of it is work that sets the last error. */
    CHECK_NO_ERROR(handle);
    ranking_close(handle);
    /* Closing null is allowed, as free allows it; many tests here rely on that after an open that
       failed. */
    ranking_close(NULL);
}

/* The largest ranking: both tables full, every name at its longest. */
#define kCategories 1024
/* With 1024 categories in each of the two tables, this makes 2 * 1024 * 10 = 20480 entries in the
   largest file. */
#define kEntries 10

static void category_name(char* name, int table, int category) {
    /* The letter keeps the tables apart and the four digits keep the categories apart, at the same
       length for every index. Category 7 of the non-standard table begins with N0007. */
    sprintf(name, "%c%04d_category_name_of_31_byte", table == 0 ? 'S' : 'N', category);
}

static void player_name(char* name, int category, int rank) {
    /* Built from the category and rank alone, so a table or row mixed up in loading shows as a
       wrong name. The same players stand in both tables, while the category names differ. */
    sprintf(name, "player_%04d_%02d_of_thirty_nine_bytes__", category, rank);
}

static int32_t score_at(int category, int rank) {
    /* Falls by 1 with each rank and by 1000 with each category, so the ranks of a category are in
       descending order and no two categories share a score. Category 7 at rank 3 has 2000000000 -
       7000 - 3 = 1999992997, which still fits an int32_t. */
    return (int32_t)(2000000000L - (long)category * 1000L - rank);
}

static void write_largest(const char* path) {
    static const char* const kCountKeys[2] = {"NUMCATESTR", "NUMCATDESR"};
    static const char* const kIndexKeys[2] = {"REST", "RDES"};
    FILE* file = fopen(path, "wb");
    char name[64];
    int table;
    int category;
    int rank;
    CHECK(file != NULL);
    if (file == NULL) return;
    for (table = 0; table < 2; ++table) {
        /* For each table its count comes first, then its categories with an index that starts
           again at 0, each closed by a "&". The last "&" is also the one before the closing ZZ
           part. */
        fprintf(file, "%s=%d&", kCountKeys[table], kCategories);
        for (category = 0; category < kCategories; ++category) {
            category_name(name, table, category);
            fprintf(file, "%s%d=%s", kIndexKeys[table], category, name);
            for (rank = 1; rank <= kEntries; ++rank) {
                /* The buffer may be reused here, because the category's name has already been
                   written to the file. */
                player_name(name, category, rank);
                fprintf(file, "$%s~%ld", name, (long)score_at(category, rank));
            }
            fputc('&', file);
        }
    }
    fputs("ZZ=dfg", file);
    fclose(file);
}

static void test_largest(const char* work) {
    char dir[4096];
    char path[4096];
    char name[64];
    char full_category[64];
    char* before;
    ranking* handle;
    const char* dropped_player = NULL;
    int32_t dropped_score = 0;
    int table;
    int category;
    int rank;
    make_game(dir, work, "largest", NULL);
    join(path, dir, "rkg.s");
    write_largest(path);
    /* The bytes as written, kept for the comparison after a record that changes no table. */
    before = file_text(path);
    handle = open_ok(dir);
    if (handle == NULL || before == NULL) return;
    for (table = 0; table < 2; ++table) {
        CHECK(ranking_category_count(handle, table) == kCategories);
        for (category = 0; category < kCategories; ++category) {
            category_name(name, table, category);
            CHECK_TEXT(ranking_category_name(handle, table, category), name);
            CHECK(ranking_entry_count(handle, table, category) == kEntries);
            for (rank = 1; rank <= kEntries; ++rank) {
                player_name(name, category, rank);
                CHECK_ENTRY(handle, table, category, rank, name, score_at(category, rank));
            }
        }
    }
    CHECK(ranking_category_name(handle, RANKING_STANDARD, kCategories) == NULL);
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, kEntries + 1, NULL, NULL),
                 RANKING_NOT_FOUND);

    /* A full table takes no new category: no room, no category. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", 5, "estandar", "no such category"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_NO_ROOM, RANKING_STANDARD, -1, 0, 0);
    /* A full ten keeps out a low score, in a category that is there. */
    category_name(full_category, 1, 7);
    /* The tenth score of category 7 is 1999992990, far above the 5 offered. Unlike the case
       before, the category exists, and its index is told although the result stays out. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", 5, "libre", full_category), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_BELOW_TEN, RANKING_NON_STANDARD, 7, 0, 0);
    CHECK(ranking_placement_dropped(handle, &dropped_player, &dropped_score) == 0);
    /* and lets in a high one, the tenth dropping out. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", score_at(7, 3), "libre", full_category),
                 RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_NON_STANDARD, 7, 3, 1);
    CHECK(ranking_placement_dropped(handle, &dropped_player, &dropped_score) == 1);
    player_name(name, 7, 10);
    CHECK_TEXT(dropped_player, name);
    CHECK(dropped_score == score_at(7, 10));
    /* Each out-pointer is tried alone, after its variable is cleared, so that a value left from
       the call before cannot pass the check. */
    dropped_player = NULL;
    CHECK(ranking_placement_dropped(handle, &dropped_player, NULL) == 1);
    CHECK_TEXT(dropped_player, name);
    dropped_score = 0;
    CHECK(ranking_placement_dropped(handle, NULL, &dropped_score) == 1);
    CHECK(dropped_score == score_at(7, 10));

    /* Not entered: rkg.s is rewritten all the same, to the same bytes. */
    CHECK_STATUS(ranking_record(handle, "Zoe", 5, "estandar", "no such category"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_NO_ROOM, RANKING_STANDARD, -1, 0, 0);
    CHECK_FILE(path, before);
    /* The largest file is rewritten whole, and the handle holds it. */
    CHECK_STATUS(ranking_record(handle, "Zoe", score_at(7, 3), "libre", full_category), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_NON_STANDARD, 7, 3, 1);
    CHECK(ranking_placement_dropped(handle, &dropped_player, &dropped_score) == 1);
    player_name(name, 7, 10);
    CHECK_TEXT(dropped_player, name);
    CHECK_ENTRY(handle, RANKING_NON_STANDARD, 7, 3, "Zoe", score_at(7, 3));
    player_name(name, 7, 9);
    /* The entries from rank 3 on have moved down, so the old ninth is now the tenth and the old
       tenth is gone. */
    CHECK_ENTRY(handle, RANKING_NON_STANDARD, 7, 10, name, score_at(7, 9));
    CHECK(ranking_entry_count(handle, RANKING_NON_STANDARD, 1023) == kEntries);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
    free(before);
}

/* ---- predicting and recording ----------------------------------------- */

static const char kPredictRanking[] =
    "NUMCATESTR=3&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&"
    "REST2=Diez$J1~100$J2~90$J3~80$J4~70$J5~60$J6~50$J7~40$J8~30$J9~20$J10~10&"
    "NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg";

/* One result offered to kPredictRanking and the placement it must get. `rank` and `dropped` are 0
   for a result that does not enter, while `category_index` is given in each case, since the
   category is found or made even then. */
struct PlaceCase {
    const char* what;
    int32_t score;
    const char* game_type;
    const char* category;
    int outcome;
    int table;
    int category_index;
    int rank;
    int dropped;
};

/* A prediction leaves the tables alone, so each case meets the same ranking and none builds on
   another. The game type must match as a whole: "estandar2" goes to the non-standard table. As an
   example of the order, 95 in Facil comes after Luis with 120 and before Ana with 95, at rank 2.
   The last case must be one that drops nobody, as the check after the loop counts on it. */
static const struct PlaceCase kPlaceCases[] = {
    {"above every lower score, category found ignoring case", 150, "estandar", "FACIL",
     RANKING_ENTERED, RANKING_STANDARD, 0, 1, 0},
    {"between two scores", 100, "estandar", "facil", RANKING_ENTERED, RANKING_STANDARD, 0, 2, 0},
    {"above an equal score", 95, "estandar", "facil", RANKING_ENTERED, RANKING_STANDARD, 0, 2, 0},
    {"at the end", -7, "estandar", "facil", RANKING_ENTERED, RANKING_STANDARD, 0, 3, 0},
    {"the game type in any case", 1, "ESTANDAR", "Nivel 1", RANKING_ENTERED, RANKING_STANDARD, 1, 2,
     0},
    {"any other game type: the non-standard table", 1, "estandar2", "dificil", RANKING_ENTERED,
     RANKING_NON_STANDARD, 0, 1, 0},
    {"a new category at the end of its table", 1, "libre", "Nuevo", RANKING_NEW_CATEGORY,
     RANKING_NON_STANDARD, 1, 1, 0},
    {"into a full ten, the tenth dropping out", 150, "estandar", "diez", RANKING_ENTERED,
     RANKING_STANDARD, 2, 1, 1},
    {"equal to the tenth of a full ten", 10, "estandar", "DIEZ", RANKING_ENTERED, RANKING_STANDARD,
     2, 10, 1},
    {"below a full ten: the category is told", 5, "estandar", "Diez", RANKING_BELOW_TEN,
     RANKING_STANDARD, 2, 0, 0},
};

static void test_predict(const char* work) {
    char dir[4096];
    ranking* handle;
    const char* dropped_player = NULL;
    int32_t dropped_score = 0;
    size_t i;
    make_game(dir, work, "predict", kPredictRanking);
    handle = open_ok(dir);
    if (handle == NULL) return;
    for (i = 0; i < sizeof kPlaceCases / sizeof kPlaceCases[0]; ++i) {
        const struct PlaceCase* c = &kPlaceCases[i];
        /* Names the case before it runs, so that the failures printed after it can be told apart:
           they all carry the same line number. */
        printf("predict: %s\n", c->what);
        CHECK_STATUS(ranking_predict(handle, "Zoe", c->score, c->game_type, c->category),
                     RANKING_OK);
        CHECK_NO_ERROR(handle);
        CHECK_PLACEMENT(handle, c->outcome, c->table, c->category_index, c->rank, c->dropped);
    }
    /* Still the placement of the last case of the loop, which lies below a full ten: nothing
       dropped. The call after it then shows a drop, with the player and score of the old tenth. */
    CHECK(ranking_placement_dropped(handle, &dropped_player, &dropped_score) == 0);
    CHECK_STATUS(ranking_predict(handle, "Zoe", 150, "estandar", "diez"), RANKING_OK);
    CHECK(ranking_placement_dropped(handle, &dropped_player, &dropped_score) == 1);
    CHECK_TEXT(dropped_player, "J10");
    CHECK(dropped_score == 10);
    /* Predicting changes nothing, in the handle or on disk. */
    CHECK_TABLES_OF(handle, dir);
    CHECK_GAME_FILE(dir, "rkg.s", kPredictRanking);
    /* A prediction leaves no lock file behind either; recording is what works on the file under
       the lock. */
    CHECK_GAME_FILE(dir, "rkg.s.lock", NULL);

    /* A result it cannot take, told as "result"; then no placement. */
    CHECK_STATUS(ranking_predict(handle, "", 1, "estandar", "facil"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "result", 0,
                "the winner is empty (its first byte is a NUL)");
    CHECK_TEXT(ranking_error_path(handle), "");
    CHECK_NO_PLACEMENT(handle);
    /* Cleaning empties this category: the CR is dropped, and the byte \032, which is 0x1A, ends
       the text. What is left is refused like a category that was empty from the start, and the
       message is the same. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", 1, "estandar", "\r\032"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "result", 0,
                "the category is empty (its first byte is a NUL)");
    /* A null text is refused as well, but the file and the message of that error are left open; it
       just has to say something. */
    CHECK_STATUS(ranking_predict(handle, NULL, 1, "estandar", "facil"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK_STATUS(ranking_predict(handle, "Zoe", 1, NULL, "facil"), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_predict(handle, "Zoe", 1, "estandar", NULL), RANKING_BAD_ARGUMENT);
    CHECK_NO_PLACEMENT(handle);
    /* The next success clears the error. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", 1, "estandar", "facil"), RANKING_OK);
    CHECK_NO_ERROR(handle);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_STANDARD, 0, 3, 0);
    ranking_close(handle);

    /* A handle whose open failed predicts into two empty tables. */
    make_game(dir, work, "predict_missing", NULL);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    /* The open failed, yet its handle can be used: both its tables are empty, so the category is
       new and gets index 0. "otro" is not "estandar", hence the non-standard table. */
    CHECK_STATUS(ranking_predict(handle, "Zoe", 1, "otro", "facil"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_NEW_CATEGORY, RANKING_NON_STANDARD, 0, 1, 0);
    CHECK_NO_ERROR(handle);
    ranking_close(handle);
}

/* What the program keeps of a result's texts, as it keeps data/dump.s's. */
struct CleanCase {
    const char* what;
    const char* winner;
    const char* category;
    const char* stored_winner;
    const char* stored_category;
};

/* The fields keep 39 bytes of a winner and 31 of a category. In a winner "~" is replaced and in a
   category "$", since these end the respective name in rkg.s; the first byte is left as it is. The
   literals around "and" are split because a hex escape would take the "a" after it as a further
   digit. Each stored category has to be new, ignoring case, as test_record expects its index to
   equal the case's. */
static const struct CleanCase kCleanCases[] = {
    {"cut to their fields", "0123456789012345678901234567890123456789XYZ",
     "abcdefghijklmnopqrstuvwxyz0123456789", "012345678901234567890123456789012345678",
     "abcdefghijklmnopqrstuvwxyz01234"},
    {"separators after the first byte replaced", "~A~B$", "$C$D~", "~A_B$", "$C_D~"},
    {"CR dropped as text mode drops it", "An\rna", "Ni\r\nvel", "Anna", "Ni\nvel"},
    {"cut at the first & after the first byte", "&Ana&Eva", "Fa&cil", "&Ana", "Fa"},
    {"ended by a 0x1A", "Ana\032Eva", "Facil", "Ana", "Facil"},
    {"bytes from 0x80 as they are", "Jos\xe9",
     "\xc3\x91"
     "and\xfa",
     "Jos\xe9",
     "\xc3\x91"
     "and\xfa"},
};

/* The placement of a record is its prediction; the stored entry is there
 * after it, in the handle and in rkg.s. */
static void check_record_as_predicted(ranking* handle, const char* dir) {
    int three;
    int i;
    for (i = 0; i < 12; ++i) {
        int outcome;
        int table;
        int category;
        int rank;
        int dropped;
        int32_t dropped_score = -1;
        /* The scores run 0, 1, 2 and again, so equal scores and ranks in the middle both occur.
           The first ten rounds fill the category with four 0s, three 1s and three 2s; the last
           two, with 1 and 2, each push a 0 out. */
        int32_t score = (int32_t)(i % 3);
        CHECK_STATUS(ranking_predict(handle, "Eva", score, "estandar", "Tres"), RANKING_OK);
        /* The prediction is copied out, because ranking_record replaces the placement in the
           handle. */
        outcome = ranking_placement_outcome(handle);
        table = ranking_placement_table(handle);
        category = ranking_placement_category(handle);
        rank = ranking_placement_rank(handle);
        dropped = ranking_placement_dropped(handle, NULL, &dropped_score);
        CHECK_STATUS(ranking_record(handle, "Eva", score, "estandar", "Tres"), RANKING_OK);
        CHECK_PLACEMENT(handle, outcome, table, category, rank, dropped);
        if (dropped) {
            /* Starts at -2 where the predicted score started at -1: if neither call stored a
               score, the two would still differ and the check would fail. */
            int32_t recorded = -2;
            ranking_placement_dropped(handle, NULL, &recorded);
            CHECK(recorded == dropped_score);
        }
        if (rank > 0) CHECK_ENTRY(handle, table, category, rank, "Eva", score);
        CHECK_TABLES_OF(handle, dir);
    }
    three = category_index(handle, RANKING_STANDARD, "tres");
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, three) == 10);
    /* What remains after twelve rounds is four 2s, four 1s and two 0s, so the best is 2 and the
       tenth is 0. */
    CHECK_ENTRY(handle, RANKING_STANDARD, three, 1, "Eva", 2);
    CHECK_ENTRY(handle, RANKING_STANDARD, three, 10, "Eva", 0);
}

/* A handle whose open failed still records, loading rkg.s afresh. */
static void check_record_after_failed_open(const char* work) {
    char dir[4096];
    char line[512];
    ranking* handle = NULL;
    /* A count of -1 makes the file well formed to look at but impossible to load, so the open is
       refused and not reported as a missing or unreadable file. */
    static const char kRefused[] = "NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg";
    /* Refused, then fixed: entered, and the handle holds the tables. */
    make_game(dir, work, "fixed", kRefused);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK(handle != NULL);
    /* After the refusal the handle answers like one on an empty ranking, with counts of 0 and not
       the -1 of a bad argument. */
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 0);
    CHECK(ranking_category_count(handle, RANKING_NON_STANDARD) == 0);
    /* The file is replaced behind the handle's back. The record that follows can just succeed if
       it reads rkg.s again and does not rely on the empty tables or the error it has kept. */
    make_game(dir, work, "fixed", kExample);
    CHECK_STATUS(ranking_record(handle, "Zoe", 130, "estandar", "facil"), RANKING_OK);
    CHECK_NO_ERROR(handle);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_STANDARD, 0, 1, 0);
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 2);
    CHECK_TABLES_OF(handle, dir);
    CHECK_GAME_FILE(dir, "rkg.s",
                    "NUMCATESTR=2&REST0=Facil$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&"
                    "NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg");
    CHECK_GAME_FILE(dir, "rkg.s.pending", NULL);
    ranking_close(handle);
    /* Still refused: kept in rkg.s.pending, as a run keeps it. */
    make_game(dir, work, "still_refused", kRefused);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK_STATUS(ranking_record(handle, "Zoe", 130, "estandar", "facil"), RANKING_REFUSED);
    CHECK_NO_PLACEMENT(handle);
    pending_line(line, "Zoe", 130, "estandar", "facil");
    CHECK_GAME_FILE(dir, "rkg.s.pending", line);
    /* The refused file is left byte for byte as it was, for someone to repair it; the result waits
       in rkg.s.pending. */
    CHECK_GAME_FILE(dir, "rkg.s", kRefused);
    ranking_close(handle);
    /* Missing, then made: entered. */
    make_game(dir, work, "made", NULL);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    make_game(dir, work, "made", kEmptyRanking);
    CHECK_STATUS(ranking_record(handle, "Zoe", 130, "libre", "Copa"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_NEW_CATEGORY, RANKING_NON_STANDARD, 0, 1, 0);
    /* The result made its category in the non-standard table, so the second count becomes 1 and an
       RDES0 part appears, while the standard table keeps its 0. */
    CHECK_GAME_FILE(dir, "rkg.s", "NUMCATESTR=0&NUMCATDESR=1&RDES0=Copa$Zoe~130&ZZ=dfg");
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
}

static void test_record(const char* work) {
    char dir[4096];
    ranking* handle;
    ranking* other;
    size_t i;
    make_game(dir, work, "record", kEmptyRanking);
    handle = open_ok(dir);
    if (handle == NULL) return;
    for (i = 0; i < sizeof kCleanCases / sizeof kCleanCases[0]; ++i) {
        const struct CleanCase* c = &kCleanCases[i];
        int category;
        printf("record: %s\n", c->what);
        /* The case's number serves as the score, so an entry read back from the wrong case is
           noticed. */
        CHECK_STATUS(ranking_record(handle, c->winner, (int32_t)i, "libre", c->category),
                     RANKING_OK);
        CHECK_NO_ERROR(handle);
        category = ranking_placement_category(handle);
        /* Each case must add one category at the end of the non-standard table, so its index is i.
           That holds because the ranking starts empty and the cases go to no other table. */
        CHECK_PLACEMENT(handle, RANKING_NEW_CATEGORY, RANKING_NON_STANDARD, (int)i, 1, 0);
        CHECK_TEXT(ranking_category_name(handle, RANKING_NON_STANDARD, category),
                   c->stored_category);
        CHECK_ENTRY(handle, RANKING_NON_STANDARD, category, 1, c->stored_winner, (int32_t)i);
        CHECK_TABLES_OF(handle, dir);
    }
    check_record_as_predicted(handle, dir);

    /* rkg.s is loaded afresh: another handle's record is kept. */
    other = open_ok(dir);
    if (other != NULL) {
        /* Tres, from the records before, is standard category 0, so Otra becomes 1. `handle` has
           not seen it when it records Max: it finds the category by reading the file again, and
           400 takes rank 2 below Ida's 500. */
        CHECK_STATUS(ranking_record(other, "Ida", 500, "estandar", "Otra"), RANKING_OK);
        CHECK_STATUS(ranking_record(handle, "Max", 400, "estandar", "otra"), RANKING_OK);
        CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_STANDARD, 1, 2, 0);
        CHECK_ENTRY(handle, RANKING_STANDARD, 1, 1, "Ida", 500);
        CHECK_TABLES_OF(handle, dir);
        ranking_close(other);
    }
    ranking_close(handle);
    check_record_after_failed_open(work);
}

/* ---- failures --------------------------------------------------------- */

/* A null handle: a status, -1, 0 or null from every call. */
static void check_null_handle(void) {
    /* As in check_out_of_range, marks that must still be there after all the refused calls. */
    const char* player = "untouched";
    int32_t score = 77;
    int category = 55;
    CHECK(ranking_category_count(NULL, RANKING_STANDARD) == -1);
    CHECK(ranking_category_name(NULL, RANKING_STANDARD, 0) == NULL);
    CHECK_STATUS(ranking_find_category(NULL, RANKING_STANDARD, "Facil", &category),
                 RANKING_BAD_ARGUMENT);
    CHECK(ranking_entry_count(NULL, RANKING_STANDARD, 0) == -1);
    CHECK_STATUS(ranking_entry(NULL, RANKING_STANDARD, 0, 1, &player, &score),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_predict(NULL, "Ana", 1, "estandar", "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_record(NULL, "Ana", 1, "estandar", "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_set_lock_wait(NULL, 0), RANKING_BAD_ARGUMENT);
    /* The placement calls take null as well and answer as a handle without a placement does. */
    CHECK_NO_PLACEMENT(NULL);
    CHECK(ranking_placement_dropped(NULL, &player, &score) == 0);
    CHECK_STATUS(ranking_remove_entry(NULL, RANKING_STANDARD, "Facil", 1), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_remove_player(NULL, RANKING_BOTH_TABLES, NULL, "Ana"),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_rename_category(NULL, RANKING_STANDARD, "Facil", "X"),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_category(NULL, RANKING_STANDARD, "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_table(NULL, RANKING_STANDARD), RANKING_BAD_ARGUMENT);
    CHECK_TEXT(player, "untouched");
    CHECK(score == 77 && category == 55);
    ranking_close(NULL);
}

/* No directory, no rkg.s, rkg.s a directory: a handle all the same, and a
 * record on it says the same. */
static void check_unopened(const char* work) {
    char dir[4096];
    char path[4096];
    ranking* handle = NULL;

    join(dir, work, "no_such_directory");
    /* Something at that name would spoil the case, so it is removed first; make_game cannot be
       used, as it creates the directory. */
    remove_path(dir);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    CHECK(handle != NULL);
    CHECK_ERROR(handle, RANKING_FILE_MISSING, "rkg.s", 0, NULL);
    CHECK(names_dir(ranking_error_message(handle), dir));
    /* With no directory there is no file to blame, so the path is the directory itself, although
       the error's file is still "rkg.s". */
    CHECK_ERROR_PATH(handle, dir, NULL);
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 0);
    CHECK(ranking_category_count(handle, RANKING_NON_STANDARD) == 0);
    CHECK_NO_PLACEMENT(handle);
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_FILE_MISSING);
    CHECK_ERROR_PATH(handle, dir, NULL);
    /* The failed record must not have created the directory on its way. */
    CHECK(!file_exists(dir));
    ranking_close(handle);

    make_game(dir, work, "empty", NULL);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    CHECK(handle != NULL);
    CHECK_ERROR(handle, RANKING_FILE_MISSING, "rkg.s", 0, NULL);
    CHECK(names_dir(ranking_error_message(handle), dir));
    /* Looser than the check for the missing directory above: the path has to contain the game
       directory, and what follows it is left open. */
    CHECK(holds(ranking_error_path(handle), dir));
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_FILE_MISSING);
    CHECK_ERROR(handle, RANKING_FILE_MISSING, "rkg.s", 0, NULL);
    CHECK(names_dir(ranking_error_message(handle), dir));
    /* Nothing made: no lock file, no pending, no rkg.s. */
    CHECK_GAME_FILE(dir, "rkg.s.lock", NULL);
    CHECK_GAME_FILE(dir, "rkg.s.pending", NULL);
    CHECK_GAME_FILE(dir, "rkg.s", NULL);
    ranking_close(handle);

    make_game(dir, work, "directory", NULL);
    join(path, dir, "rkg.s");
    make_dir(path);
    /* Something is there by that name, so the ranking is not missing but cannot be read, and the
       two must be told apart. The record gives the same answer as the open. */
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_NOT_READABLE);
    CHECK_ERROR(handle, RANKING_NOT_READABLE, "rkg.s", 0, NULL);
    CHECK_ERROR_PATH(handle, dir, "rkg.s");
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_NOT_READABLE);
    CHECK_ERROR(handle, RANKING_NOT_READABLE, "rkg.s", 0, NULL);
    ranking_close(handle);
    remove_path(path);
}

/* Refused for its second count. Counted from 1, "NUMCATESTR=0&" takes bytes 1 to 13 and
   "NUMCATDESR=" bytes 14 to 24, so the -1 begins at byte 25, the position that the errors must
   name. */
static const char kRefusedRanking[] = "NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg";
static const char kRefusal[] =
    "the non-standard table's category count -1 is out of range (0 to 1024)";

/* Bad arguments, each told and none writing anything; the last error is
 * the last work's, whatever the calls that only read say. */
static void check_bad_arguments(const char* work) {
    char dir[4096];
    /* The variable's own address is a pointer that is not null and surely no ranking. Finding
       another value in it after the failing open shows that the open has stored a handle there,
       and that null was not just left over. */
    ranking* handle = (ranking*)&handle;
    int category = 0;
    CHECK_STATUS(ranking_open(".", NULL), RANKING_BAD_ARGUMENT);
    /* Without a directory there is still a handle, which is how the caller gets at the message; it
       has to be closed like any other. */
    CHECK_STATUS(ranking_open(NULL, &handle), RANKING_BAD_ARGUMENT);
    CHECK(handle != NULL && handle != (ranking*)&handle);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 0);
    /* The handle belongs to no directory, so a record on it cannot work. Which status it gives is
       left open. */
    CHECK(ranking_record(handle, "Ana", 1, "estandar", "Facil") != RANKING_OK);
    ranking_close(handle);

    make_game(dir, work, "arguments", kExample);
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK_STATUS(ranking_record(handle, NULL, 1, "estandar", "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK_STATUS(ranking_record(handle, "Ana", 1, NULL, "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", NULL), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK_STATUS(ranking_record(handle, "", 1, "estandar", "Facil"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "result", 0,
                "the winner is empty (its first byte is a NUL)");
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "\r"), RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "result", 0,
                "the category is empty (its first byte is a NUL)");
    CHECK_TEXT(ranking_error_path(handle), "");
    CHECK_NO_PLACEMENT(handle);
    /* Reading, and setting the wait, leave the last error as it is. */
    CHECK_STATUS(ranking_entry(handle, RANKING_STANDARD, 0, 9, NULL, NULL), RANKING_NOT_FOUND);
    CHECK_STATUS(ranking_find_category(handle, RANKING_STANDARD, "nada", &category),
                 RANKING_NOT_FOUND);
    /* 7 is no table at all. The calls around it fail in different ways, and the error left by the
       last record must outlast them all. */
    CHECK(ranking_category_count(handle, 7) == -1);
    CHECK_STATUS(ranking_set_lock_wait(handle, -1), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_set_lock_wait(handle, 0), RANKING_OK);
    CHECK_STATUS(ranking_set_lock_wait(handle, RANKING_DEFAULT_LOCK_WAIT), RANKING_OK);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "result", 0,
                "the category is empty (its first byte is a NUL)");
    /* None of them wrote anything, and the next work that succeeds clears
     * the error. */
    CHECK_GAME_FILE(dir, "rkg.s", kExample);
    CHECK_GAME_FILE(dir, "rkg.s.pending", NULL);
    CHECK_GAME_FILE(dir, "rkg.s.lock", NULL);
    CHECK_TABLES_OF(handle, dir);
    CHECK_STATUS(ranking_predict(handle, "Ana", 1, "estandar", "Facil"), RANKING_OK);
    CHECK_NO_ERROR(handle);
    ranking_close(handle);
}

static void test_failures(const char* work) {
    char dir[4096];
    ranking* handle = NULL;
    check_null_handle();
    check_unopened(work);

    /* Refused, in the words of ranking-tool check, at the byte it names. */
    make_game(dir, work, "refused", kRefusedRanking);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK_ERROR(handle, RANKING_REFUSED, "rkg.s", 25, kRefusal);
    CHECK_ERROR_PATH(handle, dir, "rkg.s");
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_REFUSED);
    /* The record reads the file again and has to arrive at the same refusal, at the same byte and
       in the same words as the open. */
    CHECK_ERROR(handle, RANKING_REFUSED, "rkg.s", 25, kRefusal);
    CHECK_ERROR_PATH(handle, dir, "rkg.s");
    ranking_close(handle);
    /* A 0x1A ends the file for the program: what follows is not read. */
    make_game(dir, work, "unended", "NUMCATESTR=1&REST0=Facil$Ana~1&NUMCATDESR=0&ZZ=dfg\032xx");
    /* The two bytes after the end mark would spoil the file if they were read. The octal escape
       takes three digits at most, so they are separate characters in the literal. */
    handle = open_ok(dir);
    if (handle != NULL) CHECK_ENTRY(handle, RANKING_STANDARD, 0, 1, "Ana", 1);
    ranking_close(handle);

    check_bad_arguments(work);
}

/* ---- pending ---------------------------------------------------------- */

/* The size of the file at `path`; -1 when there is none. */
static long file_size(const char* path) {
    /* Counts the bytes by reading them. The -1 for a missing file keeps it apart from an empty
       one, whose size is 0. */
    FILE* file = fopen(path, "rb");
    long size = 0;
    if (file == NULL) return -1;
    while (getc(file) != EOF)
        ++size;
    fclose(file);
    return size;
}

/* A result that cannot be entered is kept in rkg.s.pending, and said to be
 * refused; one that cannot be kept either is said to be lost, after what
 * kept it from the ranking. */
static void test_pending(const char* work) {
    char dir[4096];
    char path[4096];
    char line[512];
    char lines[1024];
    ranking* handle = NULL;
    FILE* file;
    long records;
    long full_size;

    /* The game type kept as the table's: "estandar" or "otro". */
    make_game(dir, work, "kept", kRefusedRanking);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    /* Given in capitals, the game type is still the standard one and is kept in the pending line
       as "estandar", the spelling that pending_line is given below. */
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "ESTANDAR", "Facil"), RANKING_REFUSED);
    CHECK_ERROR(handle, RANKING_REFUSED, "rkg.s", 25, kRefusal);
    CHECK_NO_PLACEMENT(handle);
    pending_line(lines, "Ana", 1, "estandar", "Facil");
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);
    CHECK_STATUS(ranking_record(handle, "Eva~x", -3, "libre", "Co$pa&y"), RANKING_REFUSED);
    /* What cleaning makes of the texts: the "~" of the winner and the "$" of the category become
       "_", the category ends at its "&", and "libre" is kept as "otro", which stands for the
       non-standard table. */
    pending_line(line, "Eva_x", -3, "otro", "Co_pa");
    /* The second result is added after the first, so the file must hold both lines in the order
       they were recorded. */
    strcat(lines, line);
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);
    CHECK_GAME_FILE(dir, "rkg.s", kRefusedRanking);
    ranking_close(handle);

    /* Full: no room for one more record below 1 MiB. */
    make_game(dir, work, "full", kRefusedRanking);
    join(path, dir, "rkg.s.pending");
    pending_line(line, "Ana", 1, "estandar", "Facil");
    file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    /* Adds whole lines as long as one more fits in 1048576 bytes. This line has 86 bytes, so 12192
       of them make 1048512 and leave 64 free: too few for the same result once more, which is what
       the test records next. */
    for (records = 0; (records + 1) * (long)strlen(line) <= 1048576L; ++records)
        fputs(line, file);
    fclose(file);
    full_size = file_size(path);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_NOT_KEPT);
    /* The file and the byte still tell what kept the result out of the ranking. The path, checked
       further down, is that of the pending file, where the second failure happened. */
    CHECK_ERROR(handle, RANKING_NOT_KEPT, "rkg.s", 25, NULL);
    CHECK(strncmp(ranking_error_message(handle), kRefusal, strlen(kRefusal)) == 0);
    CHECK(ends_with(ranking_error_message(handle),
                    "; rkg.s.pending is full (1048576 bytes): the result is lost"));
    /* The message is printed when its end is wrong, because the checks above print just their own
       source text. */
    if (!ends_with(ranking_error_message(handle), "lost"))
        printf("  message: %s\n", ranking_error_message(handle));
    CHECK_ERROR_PATH(handle, dir, "rkg.s.pending");
    CHECK_NO_PLACEMENT(handle);
    /* The refused line must not be written in part either, or the file would end in half a record. */
    CHECK(file_size(path) == full_size);
    ranking_close(handle);

    /* Not writable: a directory at its name. */
    make_game(dir, work, "unwritable", kRefusedRanking);
    join(path, dir, "rkg.s.pending");
    make_dir(path);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_NOT_KEPT);
    CHECK(strncmp(ranking_error_message(handle), kRefusal, strlen(kRefusal)) == 0);
    CHECK(ends_with(ranking_error_message(handle),
                    "; rkg.s.pending cannot be written: the result is lost"));
    CHECK_ERROR_PATH(handle, dir, "rkg.s.pending");
    ranking_close(handle);
    remove_path(path);

    /* A missing rkg.s keeps nothing, and loses nothing it could keep. */
    make_game(dir, work, "missing", NULL);
    join(path, dir, "rkg.s.pending");
    make_dir(path);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    /* A missing ranking is reported as such, not as a result that could not be kept. The directory
       at rkg.s.pending would make any attempt to write there fail, so the status also shows that
       none decided the outcome. */
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_FILE_MISSING);
    ranking_close(handle);
    remove_path(path);
}

/* ---- edits ------------------------------------------------------------ */

static const char kEditRanking[] =
    "NUMCATESTR=3&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&"
    "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg";

/* Selects the API call in run_edit. A new kind needs a case there too. */
enum EditKind { kRemoveEntry, kRemovePlayer, kRename, kResetCategory, kResetTable };

/* One edit of kEditRanking and its outcome. The kind decides which arguments count: a rank for an
   entry, a text for a player or a rename, neither for a reset. The unused ones are 0 or null in
   the table below. */
struct EditCase {
    const char* what;
    enum EditKind kind;
    int table;
    const char* category;
    int rank;
    const char* text; /* the player, or the new name */
    int status;
    /* Null also goes with success: renaming a category to the name it already has returns
       RANKING_OK but saves nothing, so there is no backup either. */
    const char* after;   /* rkg.s saved, or null: left as it was */
    const char* message; /* why it does not apply */
};

/* Each as ranking-tool does it (tests/tool/cases, the same names). */
static const struct EditCase kEditCases[] = {
    {"remove_rank_moves_up", kRemoveEntry, RANKING_STANDARD, "facil", 1, NULL, RANKING_OK,
     "NUMCATESTR=3&REST0=Facil$Luis~120$Ana~95&REST1=Medio$Ana~80&REST2=Dificil$Eva~60$Ana~40&"
     "NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"remove_rank_last_of_category", kRemoveEntry, RANKING_STANDARD, "MEDIO", 1, NULL, RANKING_OK,
     "NUMCATESTR=2&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Dificil$Eva~60$Ana~40&NUMCATDESR=1&"
     "RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"remove_rank_replaces_backup", kRemoveEntry, RANKING_NON_STANDARD, "Torneo", 2, NULL,
     RANKING_OK,
     "NUMCATESTR=3&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&"
     "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7&ZZ=dfg",
     NULL},
    {"remove_no_such_category", kRemoveEntry, RANKING_STANDARD, "Nada", 1, NULL, RANKING_NOT_FOUND,
     NULL, "there is no category Nada in the standard table"},
    {"remove_no_such_rank", kRemoveEntry, RANKING_STANDARD, "Facil", 4, NULL, RANKING_NOT_FOUND,
     NULL, "Facil in the standard table has 3 entries: there is no rank 4"},
    {"remove_player_in_table", kRemovePlayer, RANKING_NON_STANDARD, NULL, 0, "Ana", RANKING_OK,
     "NUMCATESTR=3&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&"
     "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Zoe~5&ZZ=dfg",
     NULL},
    {"remove_player_everywhere", kRemovePlayer, RANKING_BOTH_TABLES, NULL, 0, "Ana", RANKING_OK,
     "NUMCATESTR=2&REST0=Facil$Zoe~150$Luis~120&REST1=Dificil$Eva~60&NUMCATDESR=1&"
     "RDES0=Torneo$Zoe~5&ZZ=dfg",
     NULL},
    {"remove_player_in_category", kRemovePlayer, RANKING_STANDARD, "dificil", 0, "Ana", RANKING_OK,
     "NUMCATESTR=3&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&REST2=Dificil$Eva~60&"
     "NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"remove_player_exact_bytes", kRemovePlayer, RANKING_BOTH_TABLES, NULL, 0, "ana",
     RANKING_NOT_FOUND, NULL, "there is no entry of ana in either table"},
    {"rename_category", kRename, RANKING_STANDARD, "medio", 0, "Normal & co", RANKING_OK,
     "NUMCATESTR=3&REST0=Facil$Zoe~150$Luis~120$Ana~95&REST1=Normal & co$Ana~80&"
     "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"rename_letter_case", kRename, RANKING_STANDARD, "facil", 0, "FACIL", RANKING_OK,
     "NUMCATESTR=3&REST0=FACIL$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&"
     "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"rename_same_name", kRename, RANKING_STANDARD, "Facil", 0, "Facil", RANKING_OK, NULL, NULL},
    {"rename_with_dollar", kRename, RANKING_STANDARD, "medio", 0, "$5", RANKING_EDIT_REFUSED, NULL,
     "the new name \"$5\": holds a \"$\", which ends a category's name in rkg.s"},
    {"rename_empty", kRename, RANKING_STANDARD, "medio", 0, "", RANKING_EDIT_REFUSED, NULL,
     "the new name \"\": empty"},
    {"rename_too_long", kRename, RANKING_STANDARD, "medio", 0, "A category name of 32 bytes long",
     RANKING_EDIT_REFUSED, NULL,
     "the new name \"A category name of 32 bytes long\": 32 bytes, more than 31"},
    {"rename_to_other_category", kRename, RANKING_STANDARD, "medio", 0, "DIFICIL",
     RANKING_EDIT_REFUSED, NULL, "Dificil is already a category of the standard table"},
    {"rename_no_such_category", kRename, RANKING_NON_STANDARD, "medio", 0, "X", RANKING_NOT_FOUND,
     NULL, "there is no category medio in the non-standard table"},
    {"reset_category", kResetCategory, RANKING_STANDARD, "facil", 0, NULL, RANKING_OK,
     "NUMCATESTR=2&REST0=Medio$Ana~80&REST1=Dificil$Eva~60$Ana~40&NUMCATDESR=1&"
     "RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg",
     NULL},
    {"reset_no_such_category", kResetCategory, RANKING_NON_STANDARD, "Facil", 0, NULL,
     RANKING_NOT_FOUND, NULL, "there is no category Facil in the non-standard table"},
    {"reset_table", kResetTable, RANKING_STANDARD, NULL, 0, NULL, RANKING_OK,
     "NUMCATESTR=0&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg", NULL},
};

/* Turns the data of a case into the call it stands for and returns the call's status unchanged. */
static int run_edit(ranking* handle, const struct EditCase* c) {
    switch (c->kind) {
        case kRemoveEntry:
            return ranking_remove_entry(handle, c->table, c->category, c->rank);
        case kRemovePlayer:
            return ranking_remove_player(handle, c->table, c->category, c->text);
        case kRename:
            return ranking_rename_category(handle, c->table, c->category, c->text);
        case kResetCategory:
            return ranking_reset_category(handle, c->table, c->category);
        case kResetTable:
            return ranking_reset_table(handle, c->table);
    }
    /* No status has this value, so a kind without a case above fails its check. */
    return -1;
}

/* One edit on a fresh copy of kEditRanking: saved with the old bytes in
 * rkg.s.bak and the handle holding the new tables, or refused with nothing
 * written and the handle as it was. */
static void check_edit(const char* work, const struct EditCase* c) {
    char dir[4096];
    ranking* handle;
    int status;
    printf("edit: %s\n", c->what);
    /* Every case starts from the same file in the same directory, so the order of the cases does
       not matter and a backup from the one before is gone. */
    make_game(dir, work, "edit", kEditRanking);
    handle = open_ok(dir);
    if (handle == NULL) return;
    status = run_edit(handle, c);
    CHECK_STATUS(status, c->status);
    if (c->status == RANKING_OK) {
        CHECK_NO_ERROR(handle);
    } else {
        /* A refused edit names rkg.s without a byte: the file is sound, but what the edit asks for
           is not in it or cannot be done. */
        CHECK_ERROR(handle, c->status, "rkg.s", 0, c->message);
        CHECK_ERROR_PATH(handle, dir, "rkg.s");
    }
    CHECK_GAME_FILE(dir, "rkg.s", c->after != NULL ? c->after : kEditRanking);
    /* The backup goes with the saving. When `after` is null, rkg.s was not replaced and there must
       be no rkg.s.bak; otherwise it holds the bytes from before the edit. */
    CHECK_GAME_FILE(dir, "rkg.s.bak", c->after != NULL ? kEditRanking : NULL);
    CHECK_GAME_FILE(dir, "rkg.s.pending", NULL);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
}

/* Arguments no edit takes: nothing written, the handle as it was. */
static void check_edit_arguments(const char* work) {
    char dir[4096];
    ranking* handle;
    make_game(dir, work, "edit_arguments", kEditRanking);
    handle = open_ok(dir);
    if (handle == NULL) return;
    /* Both tables at once is accepted for the removal of a player; an entry, a category and a
       reset each need one table, and the calls below try them all. */
    CHECK_STATUS(ranking_remove_entry(handle, RANKING_BOTH_TABLES, "Facil", 1),
                 RANKING_BAD_ARGUMENT);
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, NULL, 0, NULL);
    CHECK_STATUS(ranking_remove_entry(handle, -1, "Facil", 1), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_remove_entry(handle, RANKING_STANDARD, NULL, 1), RANKING_BAD_ARGUMENT);
    /* The rank 0 or -1 may be called a bad argument or a rank that is not there; the test asks
       just that the edit does not succeed. */
    CHECK(ranking_remove_entry(handle, RANKING_STANDARD, "Facil", 0) != RANKING_OK);
    CHECK(ranking_remove_entry(handle, RANKING_STANDARD, "Facil", -1) != RANKING_OK);
    CHECK_STATUS(ranking_remove_player(handle, 3, NULL, "Ana"), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_remove_player(handle, RANKING_BOTH_TABLES, NULL, NULL),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_rename_category(handle, RANKING_BOTH_TABLES, "Facil", "X"),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_rename_category(handle, RANKING_STANDARD, NULL, "X"),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_rename_category(handle, RANKING_STANDARD, "Facil", NULL),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_category(handle, RANKING_BOTH_TABLES, "Facil"),
                 RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_category(handle, RANKING_STANDARD, NULL), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_table(handle, RANKING_BOTH_TABLES), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_reset_table(handle, -1), RANKING_BAD_ARGUMENT);
    /* The last of the refused calls decides the error. Its file is empty, unlike the "rkg.s" of an
       edit that does not apply, because the file was not the trouble. */
    CHECK_ERROR(handle, RANKING_BAD_ARGUMENT, "", 0, NULL);
    CHECK_TEXT(ranking_error_path(handle), "");
    CHECK_GAME_FILE(dir, "rkg.s", kEditRanking);
    CHECK_GAME_FILE(dir, "rkg.s.bak", NULL);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
}

static void test_edits(const char* work) {
    char dir[4096];
    char path[4096];
    ranking* handle;
    ranking* other;
    size_t i;
    for (i = 0; i < sizeof kEditCases / sizeof kEditCases[0]; ++i)
        check_edit(work, &kEditCases[i]);
    check_edit_arguments(work);

    /* An empty table has nothing to reset. */
    make_game(dir, work, "edit_empty", kEmptyRanking);
    handle = open_ok(dir);
    if (handle == NULL) return;
    /* Resetting a table that has no category is an error and not a silent success, and it makes no
       backup. */
    CHECK_STATUS(ranking_reset_table(handle, RANKING_STANDARD), RANKING_NOT_FOUND);
    CHECK_ERROR(handle, RANKING_NOT_FOUND, NULL, 0, "the standard table has no category");
    CHECK_GAME_FILE(dir, "rkg.s.bak", NULL);
    ranking_close(handle);

    /* rkg.s is read afresh: what another handle entered since is kept;
     * each edit keeps the bytes it replaced. */
    make_game(dir, work, "edit_afresh", kEditRanking);
    handle = open_ok(dir);
    other = open_ok(dir);
    if (handle == NULL || other == NULL) return;
    CHECK_STATUS(ranking_record(other, "Ida", 200, "estandar", "facil"), RANKING_OK);
    /* In the handle's own, older tables rank 2 of Facil is Luis. In the file it is Zoe, since Ida
       has come in at the top. The rank is applied to the file as it is now, so Zoe goes and Luis
       stays, as the checks below show. */
    CHECK_STATUS(ranking_remove_entry(handle, RANKING_STANDARD, "Facil", 2), RANKING_OK);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 1, "Ida", 200);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 2, "Luis", 120);
    CHECK_TABLES_OF(handle, dir);
    /* The backup is the file just before this edit, with Ida in it, and not the one that the
       handle had loaded. */
    CHECK_GAME_FILE(dir, "rkg.s.bak",
                    "NUMCATESTR=3&REST0=Facil$Ida~200$Zoe~150$Luis~120$Ana~95&REST1=Medio$Ana~80&"
                    "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg");
    CHECK_STATUS(ranking_reset_table(handle, RANKING_NON_STANDARD), RANKING_OK);
    CHECK_GAME_FILE(dir, "rkg.s",
                    "NUMCATESTR=3&REST0=Facil$Ida~200$Luis~120$Ana~95&REST1=Medio$Ana~80&"
                    "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=0&ZZ=dfg");
    /* One backup is kept, and the second edit has replaced it: Zoe is gone from Facil here
       already, and Torneo, which that edit removed, is still there. */
    CHECK_GAME_FILE(dir, "rkg.s.bak",
                    "NUMCATESTR=3&REST0=Facil$Ida~200$Luis~120$Ana~95&REST1=Medio$Ana~80&"
                    "REST2=Dificil$Eva~60$Ana~40&NUMCATDESR=1&RDES0=Torneo$Ana~7$Zoe~5&ZZ=dfg");
    CHECK_TABLES_OF(handle, dir);
    ranking_close(other);
    ranking_close(handle);

    /* No rkg.s, or one refused: nothing to edit, nothing written. */
    make_game(dir, work, "edit_missing", NULL);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    CHECK_STATUS(ranking_remove_player(handle, RANKING_BOTH_TABLES, NULL, "Zoe"),
                 RANKING_FILE_MISSING);
    CHECK_ERROR(handle, RANKING_FILE_MISSING, "rkg.s", 0, NULL);
    CHECK(names_dir(ranking_error_message(handle), dir));
    CHECK_GAME_FILE(dir, "rkg.s", NULL);
    CHECK_GAME_FILE(dir, "rkg.s.bak", NULL);
    ranking_close(handle);
    make_game(dir, work, "edit_refused", kRefusedRanking);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_REFUSED);
    CHECK_STATUS(ranking_reset_table(handle, RANKING_STANDARD), RANKING_REFUSED);
    CHECK_ERROR(handle, RANKING_REFUSED, "rkg.s", 25, kRefusal);
    CHECK_GAME_FILE(dir, "rkg.s", kRefusedRanking);
    CHECK_GAME_FILE(dir, "rkg.s.bak", NULL);
    /* An edit that cannot be done is not kept for later, in contrast to a result. */
    CHECK_GAME_FILE(dir, "rkg.s.pending", NULL);
    ranking_close(handle);

    /* A directory at rkg.s.bak: the old ranking has nowhere to go. */
    make_game(dir, work, "edit_no_backup", kEditRanking);
    join(path, dir, "rkg.s.bak");
    make_dir(path);
    handle = open_ok(dir);
    if (handle == NULL) return;
    /* The old ranking has to be put away before the new one takes its place. As that fails, the
       edit is given up, with rkg.s and the tables in the handle both as they were. */
    CHECK_STATUS(ranking_reset_table(handle, RANKING_STANDARD), RANKING_SAVE_FAILED);
    CHECK_ERROR(handle, RANKING_SAVE_FAILED, NULL, 0, NULL);
    CHECK_GAME_FILE(dir, "rkg.s", kEditRanking);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
    remove_path(path);
}

/* ---- dates ------------------------------------------------------------ */

/* The date ranking_entry_date gives, checked against `expected` (null: it
 * gives none). */
#define CHECK_DATE(handle, table, category, rank, expected) \
    check_date(__LINE__, (handle), (table), (category), (rank), (expected))

static void check_date(int line, const ranking* handle, int table, int category, int rank,
                       const char* expected) {
    /* The start value is neither null nor a date. A call that returns RANKING_OK without storing
       anything therefore fails in both branches. An entry without a known date is a success with a
       null date, not an error. */
    const char* date = "untouched";
    check_status(line, ranking_entry_date(handle, table, category, rank, &date), RANKING_OK);
    if (expected != NULL) {
        check_text(line, date, expected);
    } else if (date != NULL) {
        printf("%s:%d: date \"%s\", expected none\n", __FILE__, line, date);
        ++g_failures;
    }
}

/* The "time" of the last line of DIR's history, into `stamp` (21 bytes);
 * "" when there is none. */
static void last_history_time(const char* dir, char* stamp) {
    /* The text before a time. It has 9 characters, and the stamp is the 20 characters after it, so
       the quote that closes it is at offset 29 from the start of the match. */
    static const char kKey[] = "{\"time\":\"";
    char path[4096];
    char* text;
    const char* line;
    const char* next;
    stamp[0] = '\0';
    join(path, dir, "rkg.s.history");
    text = file_text(path);
    /* Without a history there is no stamp to find, and `stamp` stays empty. With a history, a
       missing stamp is a failure, which the check at the end reports. */
    if (text == NULL) return;
    line = NULL;
    /* Goes from match to match and keeps the last one. Moving on by one character is enough, since
       the key cannot overlap itself. */
    for (next = text; (next = strstr(next, kKey)) != NULL; ++next)
        line = next;
    /* The length is tested first, so that the character at offset 29 can be read. The quote there
       makes sure that the stamp is 20 characters long and not the beginning of something longer. */
    if (line != NULL && strlen(line) > sizeof kKey - 1 + 20 && line[sizeof kKey - 1 + 20] == '"')
        sprintf(stamp, "%.20s", line + sizeof kKey - 1);
    CHECK(stamp[0] != '\0');
    free(text);
}

/* Records a result that must enter at `rank` of the standard table's
 * category `category`; `stamp` gets its line's time. */
static void record_dated(ranking* handle, const char* dir, const char* winner, int32_t score,
                         const char* category, int rank, char* stamp) {
    /* The stamp is taken from the last line of the history, so it has to be read right after the
       record, before another one adds its line. */
    CHECK_STATUS(ranking_record(handle, winner, score, "estandar", category), RANKING_OK);
    CHECK(ranking_placement_rank(handle) == rank);
    last_history_time(dir, stamp);
}

/* Out of range and bad arguments: each its status, *date and the last
 * error left as they were. */
static void check_date_arguments(ranking* handle) {
    static const struct {
        int table;
        int category;
        int rank;
        int status;
    } kCases[] = {
        {RANKING_STANDARD, -1, 1, RANKING_NOT_FOUND},
        {RANKING_STANDARD, 2, 1, RANKING_NOT_FOUND}, /* two categories */
        {RANKING_STANDARD, 0, 0, RANKING_NOT_FOUND},
        {RANKING_STANDARD, 0, 3, RANKING_NOT_FOUND}, /* two entries */
        {RANKING_NON_STANDARD, 0, 2, RANKING_NOT_FOUND},
        {RANKING_NON_STANDARD, 1, 1, RANKING_NOT_FOUND},
        {RANKING_BOTH_TABLES, 0, 1, RANKING_BAD_ARGUMENT},
        {-1, 0, 1, RANKING_BAD_ARGUMENT},
    };
    const char* date = "untouched";
    size_t i;
    /* An edit that fails on purpose, to put a known error into the handle. The check at the end
       finds it unchanged, which shows that asking for dates does not touch the last error. */
    CHECK_STATUS(ranking_remove_entry(handle, RANKING_STANDARD, "nada", 1), RANKING_NOT_FOUND);
    for (i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        /* The categories and ranks are chosen for the example ranking, just past its ends, so the
           handle has to hold it unchanged. */
        CHECK_STATUS(
            ranking_entry_date(handle, kCases[i].table, kCases[i].category, kCases[i].rank, &date),
            kCases[i].status);
        CHECK_TEXT(date, "untouched");
    }
    CHECK_STATUS(ranking_entry_date(NULL, RANKING_STANDARD, 0, 1, &date), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_entry_date(handle, RANKING_STANDARD, 0, 1, NULL), RANKING_BAD_ARGUMENT);
    CHECK_TEXT(date, "untouched");
    CHECK_ERROR(handle, RANKING_NOT_FOUND, "rkg.s", 0, NULL);
}

/* No history kept: no date, and none made by a record. */
static void check_dates_without_history(const char* work) {
    char dir[4096];
    ranking* handle;
    make_game(dir, work, "dates_none", kExample);
    handle = open_ok(dir);
    if (handle == NULL) return;
    check_date_arguments(handle);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, NULL);
    CHECK_DATE(handle, RANKING_NON_STANDARD, 0, 1, NULL);
    /* The record succeeds, and still the entry has no date and no history file appears: a history
       is kept where the file is already there, and a record does not start one. */
    CHECK_STATUS(ranking_record(handle, "Zoe", 130, "estandar", "Facil"), RANKING_OK);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, NULL);
    CHECK_GAME_FILE(dir, "rkg.s.history", NULL);
    ranking_close(handle);
}

static void test_dates(const char* work) {
    char dir[4096];
    char path[4096];
    char zoe[32];
    char eva[32];
    char max[32];
    ranking* handle;
    ranking* other;
    int category;
    check_dates_without_history(work);

    /* The history kept from here on: the entries before it have no date. */
    make_game(dir, work, "dates_kept", kExample);
    join(path, dir, "rkg.s.history");
    /* An empty file is what turns the history on for this game. It has to be there before the
       first record whose date is checked. */
    write_file(path, "", 0);
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, NULL);
    /* Each record's entry has its line's stamp, also where the dates were
     * read before it; the entries it moved down keep theirs. */
    record_dated(handle, dir, "Zoe", 130, "Facil", 1, zoe);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, zoe);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 2, NULL);
    /* 125 fits between 130 and 120. Zoe's date has to stay at rank 1 and Luis, now third, must not
       take over a date from the ranks he has passed. */
    record_dated(handle, dir, "Eva", 125, "facil", 2, eva);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, zoe);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 2, eva);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 3, NULL);
    CHECK_DATE(handle, RANKING_STANDARD, 1, 1, NULL);
    /* A new category's only entry. */
    record_dated(handle, dir, "Max", 10, "Arena", 1, max);
    category = ranking_placement_category(handle);
    /* The example has two standard categories, so the new one is the third, at index 2, which the
       checks below use as a number. */
    CHECK(category == 2);
    CHECK_DATE(handle, RANKING_STANDARD, category, 1, max);

    /* Another handle reads the same dates from the files. */
    other = open_ok(dir);
    if (other != NULL) {
        CHECK_DATE(other, RANKING_STANDARD, 0, 1, zoe);
        CHECK_DATE(other, RANKING_STANDARD, 0, 2, eva);
        CHECK_DATE(other, RANKING_STANDARD, 2, 1, max);
        CHECK_DATE(other, RANKING_NON_STANDARD, 0, 1, NULL);
        ranking_close(other);
    }

    /* An edit: the entries that move up keep their dates, the entries of a
     * renamed category too. */
    CHECK_STATUS(ranking_remove_entry(handle, RANKING_STANDARD, "Facil", 1), RANKING_OK);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 1, "Eva", 125);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 1, eva);
    CHECK_DATE(handle, RANKING_STANDARD, 0, 2, NULL);
    CHECK_STATUS(ranking_rename_category(handle, RANKING_STANDARD, "Arena", "Coliseo"), RANKING_OK);
    /* The history knows this entry under the name Arena, so its date has to be carried over to the
       new name. */
    CHECK_DATE(handle, RANKING_STANDARD, 2, 1, max);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
}

/* ---- the lock --------------------------------------------------------- */

static void release_later(void* holder) {
    /* Runs beside the main thread, which by then should be waiting for the lock in ranking_record.
       Without the pause the lock could be free before the record asks for it, and no waiting would
       be tested. */
    sleep_ms(300);
    release_holder((struct Holder*)holder);
}

/* The note as it stands in rkg.s.lock, four fields divided by tabs. The busy message is expected
   to repeat the first three; the text it has after "for " is not compared. */
static const char kHolderNote[] = "ranking\t4242\tPC-07\t1797848100\n";

/* The busy message names the holder that its note names. */
#define CHECK_NAMES_HOLDER(handle) check_names_holder(__LINE__, (handle))

static void check_names_holder(int line, const ranking* handle) {
    const char* said = ranking_error_message(handle);
    if (said != NULL && strstr(said, ": ranking (pid 4242 on PC-07) for ") != NULL) return;
    printf("%s:%d: the busy message \"%s\" does not name the holder\n", __FILE__, line,
           said != NULL ? said : "(null)");
    ++g_failures;
}

/* While another process holds the lock: no wait, a short wait, and a wait
 * that the holder's letting go ends. Only loose bounds on the time: enough
 * to tell a wait from none, and from the default 30 s. */
static void test_lock(const char* work, const char* hold_lock) {
    char dir[4096];
    char lock_path[4096];
    char lines[1024];
    char line[512];
    ranking* handle;
    struct Holder holder;
    struct Thread releaser;
    double start;
    double waited;

    make_game(dir, work, "held", kEmptyRanking);
    /* Opened before the lock is taken by the other process, so the tests below concern the locking
       of a record and of an edit and not that of an open. */
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK_STATUS(ranking_set_lock_wait(handle, -1), RANKING_BAD_ARGUMENT);
    CHECK_STATUS(ranking_set_lock_wait(handle, INT32_MIN), RANKING_BAD_ARGUMENT);
    /* The holder's note, as a run leaves it; the holder itself writes none. */
    join(lock_path, dir, "rkg.s.lock");
    /* Written before the holder starts, so the note is in the file while the lock is held on it. */
    write_file(lock_path, kHolderNote, strlen(kHolderNote));
    if (!start_holder(&holder, hold_lock, dir, work)) {
        ranking_close(handle);
        return;
    }

    CHECK_STATUS(ranking_set_lock_wait(handle, 0), RANKING_OK);
    start = now_ms();
    /* The first record with a wait of 0. It has to come back busy, and its result is not lost: the
       checks that follow find it in rkg.s.pending and rkg.s unchanged. */
    CHECK_STATUS(ranking_record(handle, "Ana", 1, "estandar", "Facil"), RANKING_BUSY);
    waited = now_ms() - start;
    printf("no wait: busy after %.0f ms\n", waited);
    /* Far below the default wait of 30 seconds, yet generous to a slow machine: it shows that the
       wait of 0 was used. */
    CHECK(waited < 5000);
    CHECK_ERROR(handle, RANKING_BUSY, "rkg.s", 0, NULL);
    CHECK_NAMES_HOLDER(handle);
    CHECK_ERROR_PATH(handle, dir, "rkg.s");
    CHECK_NO_PLACEMENT(handle);
    pending_line(lines, "Ana", 1, "estandar", "Facil");
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);
    CHECK_GAME_FILE(dir, "rkg.s", kEmptyRanking);

    CHECK_STATUS(ranking_set_lock_wait(handle, 200), RANKING_OK);
    start = now_ms();
    CHECK_STATUS(ranking_record(handle, "Eva", 2, "libre", "Copa"), RANKING_BUSY);
    waited = now_ms() - start;
    printf("200 ms wait: busy after %.0f ms\n", waited);
    /* The lower bound is 150 and not 200, to leave room for coarse clocks, and it still shows that
       the call did wait. */
    CHECK(waited >= 150 && waited < 5000);
    pending_line(line, "Eva", 2, "otro", "Copa");
    /* The busy results pile up: the second line must follow the first, and the same two lines are
       expected to the end of this test. */
    strcat(lines, line);
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);

    /* An edit keeps nothing: busy, nothing written. */
    CHECK_STATUS(ranking_set_lock_wait(handle, 0), RANKING_OK);
    /* The edit is refused in the same way as a record, but it adds nothing to the pending lines. */
    CHECK_STATUS(ranking_reset_table(handle, RANKING_STANDARD), RANKING_BUSY);
    CHECK_ERROR(handle, RANKING_BUSY, "rkg.s", 0, NULL);
    CHECK_GAME_FILE(dir, "rkg.s.bak", NULL);
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);
    CHECK_GAME_FILE(dir, "rkg.s", kEmptyRanking);

    /* Let go during the wait: taken, and the result entered. */
    CHECK_STATUS(ranking_set_lock_wait(handle, RANKING_DEFAULT_LOCK_WAIT), RANKING_OK);
    /* Started before the clock and the record, because the main thread is blocked in
       ranking_record until the other one lets the holder go. */
    start_thread(&releaser, release_later, &holder);
    start = now_ms();
    CHECK_STATUS(ranking_record(handle, "Ida", 3, "estandar", "Facil"), RANKING_OK);
    waited = now_ms() - start;
    /* The thread is joined first: it uses `holder`, which lives on this stack. After that,
       end_holder repeats the release and collects the process. */
    join_thread(&releaser);
    end_holder(&holder);
    printf("released during the wait: entered after %.0f ms\n", waited);
    CHECK_NO_ERROR(handle);
    CHECK_PLACEMENT(handle, RANKING_NEW_CATEGORY, RANKING_STANDARD, 0, 1, 0);
    CHECK_GAME_FILE(dir, "rkg.s", "NUMCATESTR=1&REST0=Facil$Ida~3&NUMCATDESR=0&ZZ=dfg");
    /* The record that got through leaves the two waiting results alone and enters just its own. */
    CHECK_GAME_FILE(dir, "rkg.s.pending", lines);
    CHECK_TABLES_OF(handle, dir);
    ranking_close(handle);
}

/* ---- threads ---------------------------------------------------------- */

#define kThreadRecords 12

/* One thread's task and its result. `failures` is written by that thread alone and read after the
   join, so it needs no lock; the threads must not count in g_failures. */
struct ThreadWork {
    char dir[4096];
    const char* category;
    int failures;
};

/* Records into its category through a handle of its own, and reads that
 * handle back after each. */
static void record_many(void* argument) {
    struct ThreadWork* work = (struct ThreadWork*)argument;
    ranking* handle = NULL;
    int i;
    /* A failed open is counted once. It may still leave a handle, and then the loop goes on and
       counts what fails with it. */
    if (ranking_open(work->dir, &handle) != RANKING_OK) ++work->failures;
    for (i = 0; i < kThreadRecords && handle != NULL; ++i) {
        int32_t score = -1;
        /* The scores rise from 0 to 11, and each thread has a category of its own, so each record
           beats those before it and must come first, also when the other thread records into the
           same file. */
        if (ranking_record(handle, "T", i, "estandar", work->category) != RANKING_OK ||
            ranking_placement_rank(handle) != 1) {
            ++work->failures;
            continue;
        }
        /* The category's index is taken from the placement, as it depends on which thread made its
           category first when both share a ranking. */
        if (ranking_entry(handle, RANKING_STANDARD, ranking_placement_category(handle), 1, NULL,
                          &score) != RANKING_OK ||
            score != i)
            ++work->failures;
    }
    ranking_close(handle);
}

static void run_two_threads(struct ThreadWork* works) {
    struct Thread threads[2];
    int i;
    /* Both threads are started before either is joined; otherwise they would run one after the
       other and test nothing about each other. */
    for (i = 0; i < 2; ++i)
        start_thread(&threads[i], record_many, &works[i]);
    for (i = 0; i < 2; ++i)
        join_thread(&threads[i]);
    CHECK(works[0].failures == 0 && works[1].failures == 0);
}

/* DIR's standard table holds `count` categories, among them `own` holding
 * the last ten records of a thread. */
static void check_records_of(const char* dir, int count, const char* own) {
    ranking* handle = open_ok(dir);
    int category;
    if (handle == NULL) return;
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == count);
    category = category_index(handle, RANKING_STANDARD, own);
    /* Twelve records went into a category that holds ten, so the scores 0 and 1 have dropped out.
       The best is 12 - 1 = 11 and the tenth is 12 - 10 = 2. */
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, category) == 10);
    CHECK_ENTRY(handle, RANKING_STANDARD, category, 1, "T", kThreadRecords - 1);
    CHECK_ENTRY(handle, RANKING_STANDARD, category, 10, "T", kThreadRecords - 10);
    ranking_close(handle);
}

static void test_threads(const char* work) {
    static struct ThreadWork works[2];
    ranking* handle;
    /* Two rankings, one thread each. */
    make_game(works[0].dir, work, "thread_a", kExample);
    make_game(works[1].dir, work, "thread_b", kEmptyRanking);
    works[0].category = "A";
    works[1].category = "B";
    works[0].failures = works[1].failures = 0;
    run_two_threads(works);
    /* The two categories of the example and the thread's own make 3; the empty ranking beside it
       ends with 1. */
    check_records_of(works[0].dir, 3, "A");
    check_records_of(works[1].dir, 1, "B");
    handle = open_ok(works[0].dir);
    /* The category of the second thread must not turn up in the first ranking, as it would if the
       library shared tables between handles. */
    if (handle != NULL) CHECK(category_index(handle, RANKING_STANDARD, "B") == -1);
    ranking_close(handle);
    /* One ranking, two threads: the lock keeps every record of both. */
    make_game(works[0].dir, work, "thread_shared", kEmptyRanking);
    /* Both threads now work on the same directory, with the categories A and B as before. If one
       wrote back tables that it had read before the other's record, an entry or a whole category
       would be missing below. */
    strcpy(works[1].dir, works[0].dir);
    works[0].failures = works[1].failures = 0;
    run_two_threads(works);
    check_records_of(works[0].dir, 2, "A");
    check_records_of(works[0].dir, 2, "B");
}

/* ---- Windows: names beyond the code page ------------------------------ */

#ifdef _WIN32
/* UTF-16, written out: C89 has no \u. "juego ñ" and "Gra Łódź 日本". */
static const wchar_t kNameWithN[] = {'j', 'u', 'e', 'g', 'o', ' ', 0x00F1, 0};
/* Polish letters and Japanese characters in one name, which no single older code page can write,
   so a conversion through the code page on the way would damage it. */
static const wchar_t kNamePolishJapanese[] = {'G', 'r',    'a', ' ',    0x0141, 0x00F3,
                                              'd', 0x017A, ' ', 0x65E5, 0x672C, 0};

/* Nothing limits the lengths here: `out` must have room for both parts, the separator and the NUL. */
static void wide_join(wchar_t* out, const wchar_t* dir, const wchar_t* name) {
    wcscpy(out, dir);
    wcscat(out, L"\\");
    wcscat(out, name);
}

static void to_utf8(const wchar_t* text, char* out, int size) {
    /* When the conversion fails, for instance because `out` is too small, the text is made empty,
       so that the caller does not work with an unfinished one. */
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL) == 0) out[0] = '\0';
}

static void write_wide_file(const wchar_t* path, const char* text) {
    /* The wide version of fopen, since these names cannot be passed through the code page that
       fopen uses. */
    FILE* file = _wfopen(path, L"wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    fputs(text, file);
    fclose(file);
}

static char* wide_file_text(const wchar_t* path) {
    FILE* file = _wfopen(path, L"rb");
    return file != NULL ? read_file(file) : NULL;
}

/* A fresh game directory BASE\NAME whose rkg.s is kExample. */
static void make_wide_game(wchar_t* dir, const wchar_t* base, const wchar_t* name) {
    static const wchar_t* const kNames[] = {L"rkg.s", L"rkg.s.lock", L"rkg.s.pending",
                                            L"data\\dump.s"};
    wchar_t path[2048];
    size_t i;
    /* _wmkdir makes one level at a time, so the base has to be made before the game directory in
       it. That either may already exist is ignored. */
    _wmkdir(base);
    wide_join(dir, base, name);
    _wmkdir(dir);
    for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
        wide_join(path, dir, kNames[i]);
        _wremove(path);
    }
    wide_join(path, dir, L"rkg.s");
    write_wide_file(path, kExample);
}

/* Runs PROGRAM in DIR, as a game starts ranking.exe there; its exit code. */
static long run_in(const char* program, const wchar_t* dir) {
    wchar_t wide_program[1024];
    /* Has room for the longest program path, 1023 characters, with two quotes and the NUL. It is
       an array and not a literal because CreateProcessW may write to its command line. */
    wchar_t command[1100];
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    /* If the exit code cannot be read, this value stays and does not pass for success. */
    DWORD code = 99;
    /* The program's path comes from the command line of the test and is therefore in the code
       page, unlike the directory, which is UTF-16 already. */
    if (MultiByteToWideChar(CP_ACP, 0, program, -1, wide_program, 1024) == 0) return -1;
    /* The quotes keep a path with spaces together as one argument. */
    wcscpy(command, L"\"");
    wcscat(command, wide_program);
    wcscat(command, L"\"");
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(wide_program, command, NULL, NULL, FALSE, 0, NULL, dir, &startup, &process))
        return -1;
    /* Waits two minutes at most. A program that still runs then reports STILL_ACTIVE, 259, as its
       exit code, which is not 0 and so fails the caller's check. */
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &code);
    /* Both handles of the new process belong to the caller; the process itself does not need them
       open. */
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (long)code;
}

/* kExample after both results: in Facil, 140 stands before 130, and both before Luis with 120. The
   library and the program must both arrive at these bytes. */
static const char kExampleAfterTwo[] =
    "NUMCATESTR=2&REST0=Facil$Eva~140$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&"
    "NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg";

/* Records Zoe 130 through the UTF-8 name, Eva 140 through the UTF-16 one. */
static void record_both_ways(const wchar_t* dir) {
    char utf8[4096];
    char missing[4096];
    wchar_t path[2048];
    ranking* handle = NULL;
    char* text;
    to_utf8(dir, utf8, sizeof utf8);
    handle = open_ok(utf8);
    if (handle == NULL) return;
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 2);
    CHECK_STATUS(ranking_record(handle, "Zoe", 130, "estandar", "facil"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_STANDARD, 0, 1, 0);
    ranking_close(handle);
    handle = NULL;
    /* Opens the same folder by its UTF-16 name. Finding Zoe there shows that the UTF-8 name led to
       the same file and not to a folder with a garbled name. */
    CHECK_STATUS(ranking_open_w(dir, &handle), RANKING_OK);
    CHECK_ENTRY(handle, RANKING_STANDARD, 0, 1, "Zoe", 130);
    CHECK_STATUS(ranking_record(handle, "Eva", 140, "estandar", "facil"), RANKING_OK);
    CHECK_PLACEMENT(handle, RANKING_ENTERED, RANKING_STANDARD, 0, 1, 0);
    ranking_close(handle);
    wide_join(path, dir, L"rkg.s");
    text = wide_file_text(path);
    CHECK_TEXT(text, kExampleAfterTwo);
    free(text);
    /* The error path comes back in UTF-8. */
    wide_join(path, dir, L"none");
    /* The folder does not exist, so the open fails and the path of the error is the folder itself,
       to be compared with the name converted here. */
    CHECK_STATUS(ranking_open_w(path, &handle), RANKING_FILE_MISSING);
    to_utf8(path, missing, sizeof missing);
    CHECK_ERROR_PATH(handle, missing, NULL);
    ranking_close(handle);
}

/* ranking.exe, run in a folder of the same name on the same two results. */
static void run_program_twice(const char* program, const wchar_t* dir) {
    /* The same two results as in record_both_ways, in the form in which a game leaves them in
       data\dump.s. */
    static const char* const kResults[] = {
        "__ultimaPuntuacion=130&__ultimoGanador=Zoe&__tipoJuego=estandar&__categoriaJuego=facil&",
        "__ultimaPuntuacion=140&__ultimoGanador=Eva&__tipoJuego=estandar&__categoriaJuego=facil&",
    };
    wchar_t path[2048];
    int i;
    wide_join(path, dir, L"data");
    /* make_wide_game does not create this folder, so it is made here before the file in it is
       written. */
    _wmkdir(path);
    wide_join(path, dir, L"data\\dump.s");
    for (i = 0; i < 2; ++i) {
        /* Each round replaces the dump before the program runs, so the two results are entered one
           after the other. */
        write_wide_file(path, kResults[i]);
        CHECK(run_in(program, dir) == 0);
    }
}

static void test_windows(const char* work, const char* program) {
    static const wchar_t* const kNames[] = {kNameWithN, kNamePolishJapanese};
    wchar_t wide_work[1024];
    wchar_t base[2048];
    wchar_t api_dir[2048];
    wchar_t program_dir[2048];
    wchar_t path[2048];
    size_t i;
    CHECK(MultiByteToWideChar(CP_ACP, 0, work, -1, wide_work, 1024) != 0);
    for (i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
        char* by_library;
        char* by_program;
        /* Two bases under the work directory, so that both games can have the same name and still
           be separate folders. */
        wide_join(base, wide_work, L"library");
        make_wide_game(api_dir, base, kNames[i]);
        record_both_ways(api_dir);
        wide_join(base, wide_work, L"program");
        make_wide_game(program_dir, base, kNames[i]);
        run_program_twice(program, program_dir);
        wide_join(path, api_dir, L"rkg.s");
        by_library = wide_file_text(path);
        wide_join(path, program_dir, L"rkg.s");
        by_program = wide_file_text(path);
        /* Compares what the library wrote with what the program wrote. The check after it ties
           both to the expected text, as they could otherwise be equal and wrong. */
        CHECK(by_library != NULL && by_program != NULL && strcmp(by_library, by_program) == 0);
        if (by_program != NULL) CHECK_TEXT(by_program, kExampleAfterTwo);
        free(by_library);
        free(by_program);
    }
}
#endif

/* ---- the language of the texts -------------------------------------------- */

/* The texts of a missing game directory's open, and of two statuses. */
static void check_words(const char* work, const char* ok, const char* missing,
                        const char* no_directory) {
    char dir[4096];
    ranking* handle = NULL;
    /* This directory must not exist; nothing in these tests creates it. The message about it is
       put together anew at each open, so it shows the language in force at that moment. */
    join(dir, work, "no-such-game");
    CHECK_TEXT(ranking_status_text(RANKING_OK), ok);
    CHECK_TEXT(ranking_status_text(RANKING_FILE_MISSING), missing);
    CHECK_STATUS(ranking_open(dir, &handle), RANKING_FILE_MISSING);
    /* A part of the message is enough here: the directory that it names is checked by itself,
       since Windows may give it as a full path. */
    CHECK(holds(ranking_error_message(handle), no_directory));
    CHECK(names_dir(ranking_error_message(handle), dir));
    ranking_close(handle);
}

/* A file given for the game directory is named as a file. */
static void check_file_for_directory(const char* work) {
    char path[4096];
    ranking* handle = NULL;
    join(path, work, "rkg.s");
    /* Two counts of 13 bytes each, 26 in all. The file is a real one, but its path is then passed
       where the game directory belongs. */
    write_file(path, "NUMCATESTR=0&NUMCATDESR=0&", 26);
    CHECK_STATUS(ranking_open(path, &handle), RANKING_FILE_MISSING);
    CHECK(holds(ranking_error_message(handle), " is a file, not a directory; give the game directory"));
    ranking_close(handle);
}

#ifdef _WIN32
/* Spanish when the thread's UI language is; 0 when it cannot be made so. */
static int ask_for_spanish(void) {
    /* The call can report success without effect, so the thread's language is read back
       afterwards, and just its primary part is compared. */
    LANGID spanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);
    /* Wine takes the call but keeps the user's language. */
    return SetThreadUILanguage(spanish) == spanish &&
           PRIMARYLANGID(GetThreadUILanguage()) == LANG_SPANISH;
}
#else
/* Spanish as a program asks for it: its LC_MESSAGES locale, or LANGUAGE
 * beside a C.UTF-8 one where no Spanish locale is installed. The library
 * must leave both as they are. */
static int ask_for_spanish(void) {
    const char* spanish[] = {"es_ES.UTF-8", "es_ES.utf8", "es_MX.UTF-8", "es_AR.UTF-8"};
    size_t i;
    /* The first of these locales that is installed is enough: the test needs Spanish texts, not
       those of a certain country. */
    for (i = 0; i < sizeof spanish / sizeof spanish[0]; ++i) {
        if (setlocale(LC_MESSAGES, spanish[i]) != NULL) return 1;
    }
    if (setlocale(LC_MESSAGES, "C.UTF-8") == NULL) return 0;
    /* setenv is a POSIX function and no part of C89; the _POSIX_C_SOURCE set before the includes
       makes its declaration visible. */
    return setenv("LANGUAGE", "es", 1) == 0;
}
#endif

/* English until the program asks for another language, whatever the
 * environment says; Spanish once it asks. Exits 77 where the machine has
 * no way to ask for Spanish. */
static void test_language(const char* work) {
#ifndef _WIN32
    char locale[256] = "";
#endif
    const char* language;
    /* Comes before any call of setlocale: a C program starts in the "C" locale whatever its
       environment says, so the texts must be the English ones. */
    check_words(work, "ok", "rkg.s not found", "not found: there is no directory ");
    check_file_for_directory(work);
    if (!ask_for_spanish()) {
        printf("skipped: no Spanish locale, nor C.UTF-8, on this machine\n");
        /* 77 is the exit code by which test runners such as Automake's know a skipped test. It
           leaves the program from here, past the summary in main. */
        exit(77);
    }
#ifndef _WIN32
    /* The name is copied, because the string that setlocale returns may be overwritten by a later
       call, also by one inside the library. */
    sprintf(locale, "%.250s", setlocale(LC_MESSAGES, NULL));
#endif
    /* The pointer itself is kept and compared at the end: it shows whether the library has put
       another value for LANGUAGE into the environment. */
    language = getenv("LANGUAGE");
    check_words(work, "correcto", "no se encuentra rkg.s", "no se encuentra: no existe la carpeta ");
    CHECK_TEXT(ranking_status_text(RANKING_BUSY),
               "ocupado: otra ejecución tiene el bloqueo rkg.s.lock");
#ifndef _WIN32
    /* Asking with NULL changes nothing. The name has to be the one copied above, so the library
       has not switched the program's locale to get its texts. */
    CHECK_TEXT(setlocale(LC_MESSAGES, NULL), locale);
#endif
    CHECK(getenv("LANGUAGE") == language);
}

int main(int argc, char** argv) {
    /* Missing arguments get defaults that can be used without a test: an empty group matches none
       of the names below, and the work directory is then the current one. */
    const char* group = argc > 1 ? argv[1] : "";
    const char* work = argc > 2 ? argv[2] : ".";
    const char* argument = argc > 3 ? argv[3] : NULL;
    if (strcmp(group, "version") == 0)
        test_version();
    else if (strcmp(group, "example") == 0 && argument != NULL)
        test_example(argument);
    else if (strcmp(group, "largest") == 0)
        test_largest(work);
    else if (strcmp(group, "predict") == 0)
        test_predict(work);
    else if (strcmp(group, "record") == 0)
        test_record(work);
    else if (strcmp(group, "failures") == 0)
        test_failures(work);
    else if (strcmp(group, "pending") == 0)
        test_pending(work);
    else if (strcmp(group, "edits") == 0)
        test_edits(work);
    else if (strcmp(group, "dates") == 0)
        test_dates(work);
    else if (strcmp(group, "lock") == 0 && argument != NULL)
        test_lock(work, argument);
    else if (strcmp(group, "threads") == 0)
        test_threads(work);
    else if (strcmp(group, "language") == 0)
        test_language(work);
#ifdef _WIN32
    else if (strcmp(group, "windows") == 0 && argument != NULL)
        test_windows(work, argument);
#endif
    else {
        /* Also reached when a group that needs the third argument is called without it. The code 2
           keeps a wrong call apart from the 1 of failed checks. */
        printf("unknown group \"%s\", or its argument missing\n", group);
        return 2;
    }
    printf("%s: %d failed check(s)\n", group, g_failures);
    return g_failures == 0 ? 0 : 1;
}
