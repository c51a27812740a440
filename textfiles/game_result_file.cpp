#include "textfiles/game_result_file.h"

#include <cstdint>
#include <thread>

#include "core/ranking_state.h"
#include "platform/clock.h"
#include "textfiles/field_scanner.h"

namespace {

constexpr std::size_t kValueBufferSize = 256;
constexpr char kScorePattern[] = "__ultimaPuntuacion=\xC7";
constexpr char kWinnerPattern[] = "__ultimoGanador=\xC7&";
constexpr char kGameTypePattern[] = "__tipoJuego=\xC7&";
constexpr char kCategoryPattern[] = "__categoriaJuego=\xC7&";
constexpr char kStandardGameType[] = "estandar";

// The pause polls the clock, yielding the processor between reads, and ends
// on the clock's tick: one to two seconds after it began. A clock that is set
// back restarts the count from its new reading rather than waiting it out.
void pause_before_retry() {
    std::int64_t start = clock_seconds();
    for (std::int64_t now = start; now < start + kRetryPauseSeconds; now = clock_seconds()) {
        if (now < start) start = now;
        std::this_thread::yield();
    }
}

// Replaces `bad` by "_" everywhere after the first byte.
void replace_after_first(char* name, char bad) {
    if (name[0] == '\0') return;
    for (char* p = name + 1; *p != '\0'; ++p) {
        if (*p == bad) *p = '_';
    }
}

// Reads a text value and keeps it as a name of `field_size`; false when the
// key is missing or the value empty.
bool read_name(TextReader& stream, const char* pattern, char* field, int field_size, char bad) {
    char buffer[kValueBufferSize];
    if (!read_text_field(stream, pattern, buffer, sizeof buffer) || buffer[0] == '\0') return false;
    copy_name(field, field_size, buffer);
    replace_after_first(field, bad);
    return true;
}

}  // namespace

bool open_with_retries(TextReader& stream, const char* path) {
    bool open = text_reader_open(stream, path);
    for (int retries = kOpenRetries; !open && retries > 0; --retries) {
        pause_before_retry();
        open = text_reader_open(stream, path);
    }
    return open;
}

bool read_game_result(TextReader& stream) {
    GameResult& result = ranking_state().result;
    std::int32_t score = 0;
    if (!read_int_field(stream, kScorePattern, score)) return false;
    result.score = score;
    if (!read_name(stream, kWinnerPattern, result.winner, kPlayerNameSize, '~')) return false;
    char game_type[kValueBufferSize];
    if (!read_text_field(stream, kGameTypePattern, game_type, sizeof game_type)) return false;
    result.kind = names_equal(game_type, kStandardGameType) ? Standard : NonStandard;
    if (!read_name(stream, kCategoryPattern, result.category, kCategoryNameSize, '$')) return false;
    return !text_reader_failed(stream);
}

bool load_game_result(const char* path) {
    TextReader stream;
    if (!open_with_retries(stream, path)) return false;
    bool ok = read_game_result(stream);
    text_reader_close(stream);
    return ok;
}
