/* The C API's own tests, in C89, so that the header stays C.
 *
 *   capi_tests GROUP WORK_DIR [EXAMPLE_DIR]
 *
 * GROUP is one of the groups below; WORK_DIR is an empty folder of the
 * test's own. Each failed check prints a line; the exit code is 1 then. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sys/stat.h>
#endif

#include "ranking/ranking.h"

static int g_failures = 0;

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #condition); \
            ++g_failures;                                                        \
        }                                                                        \
    } while (0)

#define CHECK_TEXT(got, expected) check_text(__LINE__, (got), (expected))

static void check_text(int line, const char* got, const char* expected) {
    if (got != NULL && strcmp(got, expected) == 0) return;
    printf("%s:%d: got \"%s\", expected \"%s\"\n", __FILE__, line, got != NULL ? got : "(null)",
           expected);
    ++g_failures;
}

/* ---- files ------------------------------------------------------------ */

static void make_dir(const char* path) {
#ifdef _WIN32
    _mkdir(path);
#else
    mkdir(path, 0777);
#endif
}

static void join(char* out, const char* dir, const char* name) {
    sprintf(out, "%.3000s/%.900s", dir, name);
}

static void write_file(const char* path, const char* text, size_t size) {
    FILE* file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    CHECK(fwrite(text, 1, size, file) == size);
    fclose(file);
}

/* A fresh game directory WORK/NAME whose rkg.s holds `text`. */
static void make_game(char* dir, const char* work, const char* name, const char* text) {
    char path[4096];
    join(dir, work, name);
    make_dir(dir);
    join(path, dir, "rkg.s");
    write_file(path, text, strlen(text));
}

static const char kExample[] =
    "NUMCATESTR=2&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&"
    "RDES0=Dificil$Eva~-5&ZZ=dfg";

static ranking* open_ok(const char* dir) {
    ranking* handle = NULL;
    ranking_diagnostic diag;
    ranking_status status = ranking_open(dir, &handle, &diag);
    CHECK(status == RANKING_OK);
    if (status != RANKING_OK) printf("  ranking_open: %s\n", diag.message);
    return handle;
}

static ranking_result result_of(const char* winner, int32_t score, const char* game_type,
                                const char* category) {
    ranking_result result;
    result.winner = winner;
    result.score = score;
    result.game_type = game_type;
    result.category = category;
    return result;
}

/* ---- version ---------------------------------------------------------- */

static void test_version(void) {
    int i;
    int j;
    CHECK(ranking_version_number() == RANKING_VERSION_NUMBER);
    CHECK(RANKING_VERSION_NUMBER ==
          RANKING_VERSION_MAJOR * 10000 + RANKING_VERSION_MINOR * 100 + RANKING_VERSION_PATCH);
    CHECK(RANKING_VERSION_MAJOR == 1);
    CHECK_TEXT(ranking_status_text(RANKING_OK), "ok");
    /* Every status has a text of its own; an unknown one has one too. */
    CHECK_TEXT(ranking_status_text(RANKING_NOT_KEPT), "the result could not be kept");
    for (i = RANKING_OK; i <= RANKING_NOT_KEPT; ++i) {
        for (j = RANKING_OK; j < i; ++j)
            CHECK(strcmp(ranking_status_text((ranking_status)i),
                         ranking_status_text((ranking_status)j)) != 0);
    }
    CHECK(ranking_status_text((ranking_status)99) != NULL);
}

/* ---- reading ---------------------------------------------------------- */

static void test_example(const char* example_dir) {
    ranking* handle = open_ok(example_dir);
    if (handle == NULL) return;
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 2);
    CHECK(ranking_category_count(handle, RANKING_NON_STANDARD) == 1);
    CHECK_TEXT(ranking_category_name(handle, RANKING_STANDARD, 0), "Facil");
    CHECK_TEXT(ranking_category_name(handle, RANKING_STANDARD, 1), "Nivel 1");
    CHECK_TEXT(ranking_category_name(handle, RANKING_NON_STANDARD, 0), "Dificil");
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 0) == 2);
    CHECK_TEXT(ranking_entry_player(handle, RANKING_STANDARD, 0, 1), "Luis");
    CHECK(ranking_entry_score(handle, RANKING_STANDARD, 0, 1) == 120);
    CHECK_TEXT(ranking_entry_player(handle, RANKING_STANDARD, 0, 2), "Ana");
    CHECK(ranking_entry_score(handle, RANKING_STANDARD, 0, 2) == 95);
    CHECK_TEXT(ranking_entry_player(handle, RANKING_NON_STANDARD, 0, 1), "Eva");
    CHECK(ranking_entry_score(handle, RANKING_NON_STANDARD, 0, 1) == -5);

    /* Found as a result's category is found. */
    CHECK(ranking_find_category(handle, RANKING_STANDARD, "NIVEL 1") == 1);
    CHECK(ranking_find_category(handle, RANKING_STANDARD, "facil&x") == 0);
    CHECK(ranking_find_category(handle, RANKING_STANDARD, "Dificil") == -1);
    CHECK(ranking_find_category(handle, RANKING_NON_STANDARD, "dificil") == 0);
    CHECK(ranking_find_category(handle, RANKING_NON_STANDARD, "") == -1);
    CHECK(ranking_find_category(handle, RANKING_NON_STANDARD, NULL) == -1);

    /* Out of range: null, -1 or 0, never a crash. */
    CHECK(ranking_category_count(handle, (ranking_table)2) == -1);
    CHECK(ranking_category_count(NULL, RANKING_STANDARD) == -1);
    CHECK(ranking_category_name(handle, RANKING_STANDARD, 2) == NULL);
    CHECK(ranking_category_name(handle, RANKING_STANDARD, -1) == NULL);
    CHECK(ranking_category_name(handle, (ranking_table)-1, 0) == NULL);
    CHECK(ranking_entry_count(handle, RANKING_NON_STANDARD, 1) == -1);
    CHECK(ranking_entry_player(handle, RANKING_STANDARD, 0, 0) == NULL);
    CHECK(ranking_entry_player(handle, RANKING_STANDARD, 0, 3) == NULL);
    CHECK(ranking_entry_score(handle, RANKING_STANDARD, 0, 3) == 0);
    CHECK(ranking_entry_score(NULL, RANKING_STANDARD, 0, 1) == 0);
    ranking_close(handle);
    ranking_close(NULL);
}

/* The largest ranking: both tables full, every name at its longest. */
#define kCategories 1024
#define kEntries 10

static void category_name(char* name, int table, int category) {
    sprintf(name, "%c%04d_category_name_of_31_byte", table == 0 ? 'S' : 'N', category);
}

static void player_name(char* name, int category, int rank) {
    sprintf(name, "player_%04d_%02d_of_thirty_nine_bytes__", category, rank);
}

static int32_t score_at(int category, int rank) {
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
        fprintf(file, "%s=%d&", kCountKeys[table], kCategories);
        for (category = 0; category < kCategories; ++category) {
            category_name(name, table, category);
            fprintf(file, "%s%d=%s", kIndexKeys[table], category, name);
            for (rank = 1; rank <= kEntries; ++rank) {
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
    ranking* handle;
    ranking_placement placement;
    ranking_result result;
    int table;
    int category;
    int rank;
    join(dir, work, "largest");
    make_dir(dir);
    join(path, dir, "rkg.s");
    write_largest(path);
    handle = open_ok(dir);
    if (handle == NULL) return;
    for (table = 0; table < 2; ++table) {
        ranking_table kind = (ranking_table)table;
        CHECK(ranking_category_count(handle, kind) == kCategories);
        for (category = 0; category < kCategories; ++category) {
            category_name(name, table, category);
            CHECK_TEXT(ranking_category_name(handle, kind, category), name);
            CHECK(ranking_entry_count(handle, kind, category) == kEntries);
            for (rank = 1; rank <= kEntries; ++rank) {
                player_name(name, category, rank);
                CHECK_TEXT(ranking_entry_player(handle, kind, category, rank), name);
                CHECK(ranking_entry_score(handle, kind, category, rank) ==
                      score_at(category, rank));
            }
        }
    }
    CHECK(ranking_category_name(handle, RANKING_STANDARD, kCategories) == NULL);

    /* A full table takes no new category; a full ten keeps out a low score
     * and lets in a high one, the tenth dropping out. */
    result = result_of("Zoe", 5, "estandar", "no such category");
    CHECK(ranking_predict(handle, &result, &placement) == RANKING_OK);
    CHECK(placement.rank == 0 && placement.category == -1 && placement.new_category == 0);
    category_name(full_category, 1, 7);
    result = result_of("Zoe", 5, "libre", full_category);
    CHECK(ranking_predict(handle, &result, &placement) == RANKING_OK);
    CHECK(placement.table == RANKING_NON_STANDARD && placement.rank == 0 &&
          placement.category == -1 && placement.dropped == 0);
    result.score = score_at(7, 3);
    CHECK(ranking_predict(handle, &result, &placement) == RANKING_OK);
    CHECK(placement.category == 7 && placement.rank == 3 && placement.dropped == 1);
    player_name(name, 7, 10);
    CHECK_TEXT(placement.dropped_player, name);
    CHECK(placement.dropped_score == score_at(7, 10));
    ranking_close(handle);

    /* The largest file is rewritten whole. */
    CHECK(ranking_record(dir, &result, &placement, NULL) == RANKING_OK);
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK_TEXT(ranking_entry_player(handle, RANKING_NON_STANDARD, 7, 3), "Zoe");
    CHECK(ranking_entry_count(handle, RANKING_NON_STANDARD, 1023) == kEntries);
    ranking_close(handle);
}

/* ---- predicting and recording ----------------------------------------- */

struct PlaceCase {
    const char* what;
    const char* winner;
    int32_t score;
    const char* game_type;
    const char* category;
    ranking_table table;
    int category_index;
    int rank;
    int new_category;
};

static const struct PlaceCase kPlaceCases[] = {
    {"above every lower score, category found ignoring case", "Zoe", 150, "estandar", "FACIL",
     RANKING_STANDARD, 0, 1, 0},
    {"between two scores", "Zoe", 100, "estandar", "facil", RANKING_STANDARD, 0, 2, 0},
    {"above an equal score", "Zoe", 95, "estandar", "facil", RANKING_STANDARD, 0, 2, 0},
    {"at the end", "Zoe", -7, "estandar", "facil", RANKING_STANDARD, 0, 3, 0},
    {"the game type in any case", "Zoe", 1, "ESTANDAR", "Nivel 1", RANKING_STANDARD, 1, 2, 0},
    {"any other game type: the non-standard table", "Zoe", 1, "estandar2", "dificil",
     RANKING_NON_STANDARD, 0, 1, 0},
    {"a new category at the end of its table", "Zoe", 1, "libre", "Nuevo", RANKING_NON_STANDARD, 1,
     1, 1},
};

static void test_predict(const char* work) {
    char dir[4096];
    ranking* handle;
    ranking_placement placement;
    ranking_result result;
    size_t i;
    make_game(dir, work, "predict", kExample);
    handle = open_ok(dir);
    if (handle == NULL) return;
    for (i = 0; i < sizeof kPlaceCases / sizeof kPlaceCases[0]; ++i) {
        const struct PlaceCase* c = &kPlaceCases[i];
        result = result_of(c->winner, c->score, c->game_type, c->category);
        CHECK(ranking_predict(handle, &result, &placement) == RANKING_OK);
        if (placement.table != c->table || placement.category != c->category_index ||
            placement.rank != c->rank || placement.new_category != c->new_category ||
            placement.dropped != 0) {
            printf("predict \"%s\": table %d category %d rank %d new %d dropped %d\n", c->what,
                   (int)placement.table, placement.category, placement.rank, placement.new_category,
                   placement.dropped);
            ++g_failures;
        }
    }
    /* Predicting changes nothing. */
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 0) == 2);
    CHECK(ranking_category_count(handle, RANKING_NON_STANDARD) == 1);
    result = result_of("", 1, "estandar", "facil");
    CHECK(ranking_predict(handle, &result, &placement) == RANKING_BAD_ARGUMENT);
    CHECK(ranking_predict(handle, NULL, &placement) == RANKING_BAD_ARGUMENT);
    CHECK(ranking_predict(NULL, &result, &placement) == RANKING_BAD_ARGUMENT);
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

static void test_record(const char* work) {
    char dir[4096];
    ranking* handle;
    ranking_placement placement;
    ranking_placement predicted;
    ranking_result result;
    ranking_diagnostic diag;
    size_t i;
    make_game(dir, work, "record", "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg");
    for (i = 0; i < sizeof kCleanCases / sizeof kCleanCases[0]; ++i) {
        const struct CleanCase* c = &kCleanCases[i];
        int category;
        result = result_of(c->winner, (int32_t)i, "libre", c->category);
        CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_OK);
        CHECK(diag.status == RANKING_OK && diag.message[0] == '\0');
        category = placement.category;
        handle = open_ok(dir);
        if (handle == NULL) return;
        printf("%s\n", c->what);
        CHECK(placement.table == RANKING_NON_STANDARD && placement.rank == 1);
        CHECK_TEXT(ranking_category_name(handle, RANKING_NON_STANDARD, category),
                   c->stored_category);
        CHECK_TEXT(ranking_entry_player(handle, RANKING_NON_STANDARD, category, 1),
                   c->stored_winner);
        ranking_close(handle);
    }

    /* The placement of a record is the one predicted; the stored entry is
     * there after it. */
    for (i = 0; i < 12; ++i) {
        result = result_of("Eva", (int32_t)(i % 3), "estandar", "Tres");
        handle = open_ok(dir);
        if (handle == NULL) return;
        CHECK(ranking_predict(handle, &result, &predicted) == RANKING_OK);
        ranking_close(handle);
        CHECK(ranking_record(dir, &result, &placement, NULL) == RANKING_OK);
        CHECK(memcmp(&placement, &predicted, sizeof placement) == 0 ||
              (placement.rank == predicted.rank && placement.category == predicted.category &&
               placement.dropped == predicted.dropped &&
               strcmp(placement.dropped_player, predicted.dropped_player) == 0));
    }
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 0) == 10);
    CHECK(ranking_entry_score(handle, RANKING_STANDARD, 0, 1) == 2);
    CHECK(ranking_entry_score(handle, RANKING_STANDARD, 0, 10) == 0);
    ranking_close(handle);
}

/* ---- failures --------------------------------------------------------- */

static void check_diag(const ranking_diagnostic* diag, ranking_status status, const char* file,
                       unsigned long byte, const char* message) {
    CHECK(diag->status == status);
    CHECK_TEXT(diag->file, file);
    CHECK((unsigned long)diag->byte == byte);
    CHECK_TEXT(diag->message, message);
}

static void test_failures(const char* work) {
    char dir[4096];
    char path[4096];
    ranking* handle = (ranking*)&handle;
    ranking_diagnostic diag;
    ranking_placement placement;
    ranking_result result = result_of("Ana", 1, "estandar", "Facil");

    /* No rkg.s. */
    join(dir, work, "empty");
    make_dir(dir);
    CHECK(ranking_open(dir, &handle, &diag) == RANKING_FILE_MISSING);
    CHECK(handle == NULL);
    check_diag(&diag, RANKING_FILE_MISSING, "rkg.s", 0, "not found");
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_FILE_MISSING);
    check_diag(&diag, RANKING_FILE_MISSING, "rkg.s", 0, "not found");
    join(path, dir, "rkg.s.lock");
    CHECK(fopen(path, "rb") == NULL);

    /* rkg.s a directory. */
    join(dir, work, "directory");
    make_dir(dir);
    join(path, dir, "rkg.s");
    make_dir(path);
    CHECK(ranking_open(dir, &handle, &diag) == RANKING_NOT_READABLE);
    CHECK(diag.status == RANKING_NOT_READABLE);
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_NOT_READABLE);

    /* Refused, in the words of ranking-tool check. */
    make_game(dir, work, "refused", "NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg");
    CHECK(ranking_open(dir, &handle, &diag) == RANKING_REFUSED);
    check_diag(&diag, RANKING_REFUSED, "rkg.s", 25,
               "the non-standard table's category count -1 is out of range (0 to 1024)");
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_REFUSED);
    check_diag(&diag, RANKING_REFUSED, "rkg.s", 25,
               "the non-standard table's category count -1 is out of range (0 to 1024)");
    make_game(dir, work, "unended", "NUMCATESTR=1&REST0=Facil$Ana~1&NUMCATDESR=0&ZZ=dfg\032xx");
    CHECK(ranking_open(dir, &handle, &diag) == RANKING_OK);
    ranking_close(handle);

    /* Bad arguments, each told. */
    make_game(dir, work, "arguments", kExample);
    CHECK(ranking_open(NULL, &handle, &diag) == RANKING_BAD_ARGUMENT);
    CHECK(diag.status == RANKING_BAD_ARGUMENT && diag.message[0] != '\0');
    CHECK(ranking_open(dir, NULL, &diag) == RANKING_BAD_ARGUMENT);
    CHECK(ranking_record(NULL, &result, &placement, &diag) == RANKING_BAD_ARGUMENT);
    CHECK(ranking_record(dir, NULL, &placement, &diag) == RANKING_BAD_ARGUMENT);
    CHECK(ranking_record(dir, &result, NULL, &diag) == RANKING_BAD_ARGUMENT);
    result.game_type = NULL;
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_BAD_ARGUMENT);
    result = result_of("", 1, "estandar", "Facil");
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_BAD_ARGUMENT);
    check_diag(&diag, RANKING_BAD_ARGUMENT, "result", 0,
               "the winner is empty (its first byte is a NUL)");
    result = result_of("Ana", 1, "estandar", "\r");
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_BAD_ARGUMENT);
    check_diag(&diag, RANKING_BAD_ARGUMENT, "result", 0,
               "the category is empty (its first byte is a NUL)");
    /* None of them wrote anything. */
    handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, 0) == 2);
    ranking_close(handle);
    /* A null diagnostic is allowed. */
    CHECK(ranking_open(NULL, &handle, NULL) == RANKING_BAD_ARGUMENT);
}

/* ---- pending ---------------------------------------------------------- */

/* The size of the file at `path`; -1 when there is none. */
static long file_size(const char* path) {
    FILE* file = fopen(path, "rb");
    long size = 0;
    if (file == NULL) return -1;
    while (getc(file) != EOF)
        ++size;
    fclose(file);
    return size;
}

/* Whether `text` ends in `end`. */
static int ends_with(const char* text, const char* end) {
    size_t n = strlen(text);
    size_t m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

static const char kRefusedRanking[] = "NUMCATESTR=0&NUMCATDESR=-1&ZZ=dfg";
static const char kRefusal[] =
    "the non-standard table's category count -1 is out of range (0 to 1024)";
static const char kRecord[] =
    "__ultimaPuntuacion=1&__ultimoGanador=Ana&__tipoJuego=estandar&__categoriaJuego=Facil&\n";

/* A result that cannot be entered is kept in rkg.s.pending, and said to be
 * refused; one that cannot be kept either is said to be lost, after what
 * kept it from the ranking. */
static void test_pending(const char* work) {
    char dir[4096];
    char path[4096];
    ranking_diagnostic diag;
    ranking_placement placement;
    ranking_result result = result_of("Ana", 1, "estandar", "Facil");
    FILE* file;
    long records;
    long full_size;

    make_game(dir, work, "kept", kRefusedRanking);
    join(path, dir, "rkg.s.pending");
    remove(path); /* from an earlier run of the test */
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_REFUSED);
    check_diag(&diag, RANKING_REFUSED, "rkg.s", 25, kRefusal);
    CHECK(file_size(path) == (long)strlen(kRecord));

    /* Full: no room for one more record below 1 MiB. */
    make_game(dir, work, "full", kRefusedRanking);
    join(path, dir, "rkg.s.pending");
    file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    for (records = 0; (records + 1) * (long)strlen(kRecord) <= 1048576L; ++records)
        fputs(kRecord, file);
    fclose(file);
    full_size = file_size(path);
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_NOT_KEPT);
    CHECK(diag.status == RANKING_NOT_KEPT && strcmp(diag.file, "rkg.s") == 0 && diag.byte == 25);
    CHECK(strncmp(diag.message, kRefusal, strlen(kRefusal)) == 0);
    CHECK(ends_with(diag.message, "; rkg.s.pending is full (1048576 bytes): the result is lost"));
    if (!ends_with(diag.message, "lost")) printf("  message: %s\n", diag.message);
    CHECK(file_size(path) == full_size);
    CHECK(ranking_record(dir, &result, &placement, NULL) == RANKING_NOT_KEPT);

    /* Not writable: a directory at its name. */
    make_game(dir, work, "unwritable", kRefusedRanking);
    join(path, dir, "rkg.s.pending");
    make_dir(path);
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_NOT_KEPT);
    CHECK(strncmp(diag.message, kRefusal, strlen(kRefusal)) == 0);
    CHECK(ends_with(diag.message, "; rkg.s.pending cannot be written: the result is lost"));

    /* A missing rkg.s keeps nothing, and loses nothing it could keep. */
    join(dir, work, "missing");
    make_dir(dir);
    join(path, dir, "rkg.s.pending");
    make_dir(path);
    CHECK(ranking_record(dir, &result, &placement, &diag) == RANKING_FILE_MISSING);
}

/* ---- threads ---------------------------------------------------------- */

#define kThreadRecords 12

struct ThreadWork {
    char dir[4096];
    const char* category;
    int failures;
};

/* Records into its category and reads its own handle back after each. */
static void record_many(struct ThreadWork* work) {
    int i;
    for (i = 0; i < kThreadRecords; ++i) {
        ranking_result result = result_of("T", i, "estandar", work->category);
        ranking_placement placement;
        ranking* handle = NULL;
        if (ranking_record(work->dir, &result, &placement, NULL) != RANKING_OK ||
            placement.rank != 1)
            ++work->failures;
        if (ranking_open(work->dir, &handle, NULL) != RANKING_OK) {
            ++work->failures;
            continue;
        }
        if (ranking_entry_score(handle, RANKING_STANDARD, placement.category, 1) != i)
            ++work->failures;
        ranking_close(handle);
    }
}

#ifdef _WIN32
static unsigned __stdcall thread_main(void* work) {
    record_many((struct ThreadWork*)work);
    return 0;
}
#else
static void* thread_main(void* work) {
    record_many((struct ThreadWork*)work);
    return NULL;
}
#endif

static void run_two_threads(struct ThreadWork* works) {
#ifdef _WIN32
    HANDLE threads[2];
    int i;
    for (i = 0; i < 2; ++i)
        threads[i] = (HANDLE)_beginthreadex(NULL, 0, thread_main, &works[i], 0, NULL);
    for (i = 0; i < 2; ++i) {
        WaitForSingleObject(threads[i], INFINITE);
        CloseHandle(threads[i]);
    }
#else
    pthread_t threads[2];
    int i;
    for (i = 0; i < 2; ++i)
        CHECK(pthread_create(&threads[i], NULL, thread_main, &works[i]) == 0);
    for (i = 0; i < 2; ++i)
        pthread_join(threads[i], NULL);
#endif
}

/* DIR's standard table holds `count` categories, the last one `own` with ten
 * entries, and none named `other`: the records of one thread, none of the
 * other's. */
static void check_own_records(const char* dir, int count, const char* own, const char* other) {
    ranking* handle = open_ok(dir);
    if (handle == NULL) return;
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == count);
    CHECK(ranking_find_category(handle, RANKING_STANDARD, own) == count - 1);
    CHECK(ranking_entry_count(handle, RANKING_STANDARD, count - 1) == 10);
    CHECK(ranking_find_category(handle, RANKING_STANDARD, other) == -1);
    ranking_close(handle);
}

static void test_threads(const char* work) {
    static struct ThreadWork works[2];
    ranking* handle;
    int i;
    /* Two rankings, one thread each. */
    make_game(works[0].dir, work, "thread_a", kExample);
    make_game(works[1].dir, work, "thread_b", "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg");
    works[0].category = "A";
    works[1].category = "B";
    works[0].failures = works[1].failures = 0;
    run_two_threads(works);
    CHECK(works[0].failures == 0 && works[1].failures == 0);
    check_own_records(works[0].dir, 3, "A", "B");
    check_own_records(works[1].dir, 1, "B", "A");
    /* One ranking, two threads: the lock keeps every record. */
    make_game(works[0].dir, work, "thread_shared", "NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg");
    strcpy(works[1].dir, works[0].dir);
    works[0].failures = works[1].failures = 0;
    run_two_threads(works);
    CHECK(works[0].failures == 0 && works[1].failures == 0);
    handle = open_ok(works[0].dir);
    if (handle == NULL) return;
    CHECK(ranking_category_count(handle, RANKING_STANDARD) == 2);
    for (i = 0; i < 2; ++i)
        CHECK(ranking_entry_count(handle, RANKING_STANDARD, i) == 10);
    ranking_close(handle);
}

int main(int argc, char** argv) {
    const char* group = argc > 1 ? argv[1] : "";
    const char* work = argc > 2 ? argv[2] : ".";
    if (strcmp(group, "version") == 0)
        test_version();
    else if (strcmp(group, "example") == 0 && argc > 3)
        test_example(argv[3]);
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
    else if (strcmp(group, "threads") == 0)
        test_threads(work);
    else {
        printf("unknown group \"%s\"\n", group);
        return 2;
    }
    printf("%s: %d failed check(s)\n", group, g_failures);
    return g_failures == 0 ? 0 : 1;
}
