#include "app/result_wait.h"

#include <cstdint>
#include <thread>

#include "textfiles/game_result_file.h"

namespace {

// The pause polls the clock, yielding the processor between reads, and ends
// on the clock's tick: one to two seconds after it began. A clock that is set
// back restarts the count from its new reading rather than waiting it out.
void pause_before_retry(ClockSource clock) {
    std::int64_t start = clock();
    for (std::int64_t now = start; now < start + kRetryPauseSeconds; now = clock()) {
        if (now < start) start = now;
        std::this_thread::yield();
    }
}

}  // namespace

bool open_with_retries(TextReader& stream, const char* path, ClockSource clock) {
    bool open = text_reader_open(stream, path);
    for (int retries = kOpenRetries; !open && retries > 0; --retries) {
        pause_before_retry(clock);
        open = text_reader_open(stream, path);
    }
    return open;
}

bool load_game_result(const char* path, GameResult& result, TextWriter& trace, LoadRefusal& refusal,
                      ClockSource clock) {
    TextReader stream;
    if (!open_with_retries(stream, path, clock)) {
        refusal = open_refusal(stream.open_failure);
        return false;
    }
    bool ok = read_game_result(stream, result, trace, refusal);
    text_reader_close(stream);
    return ok;
}
