// Micro-benchmarks of the hot paths: the field scanner per byte and per
// short field, loading (traced and not) and saving the largest ranking, and
// the trace writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/largest_ranking.h"
#include "core/ranking_state.h"
#include "platform/text_stream.h"
#include "textfiles/field_scanner.h"
#include "textfiles/ranking_file.h"

namespace {

constexpr std::size_t kScanInputSize = 4 * 1024 * 1024;
// Every examined byte becomes at most 7 trace bytes, plus the value line.
constexpr std::size_t kTraceBytesPerInputByte = 7;
constexpr std::size_t kTraceSlack = 64 * 1024;
constexpr FieldPattern kKeyPattern = {Field::File, "KEY=", '&', ScanMode::Text};
constexpr std::size_t kPlayerNameLength = 39;
constexpr std::size_t kNameCount = 20480;  // the entries of the largest ranking

// The one trace every benchmark writes into.
TextWriter g_trace;
RankingState g_state;
LoadRefusal g_refusal;

// Holds the trace of one iteration; reset before each so it never fills.
std::vector<unsigned char>& trace_buffer(std::size_t input_size) {
    static std::vector<unsigned char> buffer;
    std::size_t need = input_size * kTraceBytesPerInputByte + kTraceSlack;
    if (buffer.size() < need) buffer.resize(need);
    return buffer;
}

void restart_trace(std::vector<unsigned char>& buffer) {
    text_writer_init(g_trace, buffer.data(), buffer.size(), nullptr);
}

// Places `head`, then `middle` copies of `fill`, then `tail`, in one vector
// sized up front.
std::vector<char> make_input(const char* head, std::size_t middle, char fill, const char* tail) {
    std::size_t head_size = std::strlen(head);
    std::size_t tail_size = std::strlen(tail);
    std::vector<char> input(head_size + middle + tail_size, fill);
    std::memcpy(input.data(), head, head_size);
    std::memcpy(input.data() + head_size + middle, tail, tail_size);
    return input;
}

// `filler` bytes the scan passes over (state Seeking), then the key.
std::vector<char> scan_input_seeking(std::size_t filler) {
    return make_input("", filler, 'x', "KEY=value&");
}

// The key first, then a value of `length` bytes (state Value), then its end.
std::vector<char> scan_input_value(std::size_t length) {
    return make_input("KEY=", length, 'v', "&");
}

void run_scan(benchmark::State& state, const std::vector<char>& input) {
    std::vector<unsigned char>& trace = trace_buffer(input.size());
    static TextReader reader;
    char value[256];
    for (auto _ : state) {
        restart_trace(trace);
        text_reader_over_memory(reader, input.data(), input.size());
        bool found = scan_field(reader, kKeyPattern, value, sizeof value, g_trace);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(g_trace.length);
    }
    if (g_trace.failed) state.SkipWithError("trace buffer too small");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

void bench_scan_field_seeking(benchmark::State& state) {
    run_scan(state, scan_input_seeking(kScanInputSize));
}
BENCHMARK(bench_scan_field_seeking)->Unit(benchmark::kMillisecond);

void bench_scan_field_value(benchmark::State& state) {
    run_scan(state, scan_input_value(kScanInputSize));
}
BENCHMARK(bench_scan_field_value)->Unit(benchmark::kMillisecond);

// Many short fields, as a ranking holds them: `count` player names of 39
// bytes, each ended by its '~'. The cost of a call shows here, not in the
// long runs above.
std::vector<char> scan_input_names(std::size_t count) {
    std::string name(kPlayerNameLength, 'n');
    std::vector<char> input;
    input.reserve(count * (kPlayerNameLength + 1));
    for (std::size_t i = 0; i < count; ++i) {
        input.insert(input.end(), name.begin(), name.end());
        input.push_back('~');
    }
    return input;
}

void bench_scan_field_names(benchmark::State& state) {
    const std::vector<char> input = scan_input_names(kNameCount);
    // Each call adds its value line to the records: room for twice the input.
    std::vector<unsigned char>& trace = trace_buffer(2 * input.size());
    static TextReader reader;
    char value[1024];
    for (auto _ : state) {
        restart_trace(trace);
        text_reader_over_memory(reader, input.data(), input.size());
        for (std::size_t i = 0; i < kNameCount; ++i) {
            bool found = scan_field(reader, kPlayerNamePattern, value, sizeof value, g_trace);
            benchmark::DoNotOptimize(found);
        }
        benchmark::DoNotOptimize(g_trace.length);
    }
    if (g_trace.failed) state.SkipWithError("trace buffer too small");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kNameCount));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(bench_scan_field_names)->Unit(benchmark::kMillisecond);

// The largest ranking's text, made once.
const std::vector<char>& largest_ranking() {
    static std::vector<char> text = [] {
        std::vector<char> bytes(kLargestRankingCapacity);
        bytes.resize(format_largest_ranking(bytes.data(), bytes.size()));
        return bytes;
    }();
    return text;
}

bool load_largest(TextReader& reader) {
    const std::vector<char>& text = largest_ranking();
    reset_state(g_state);
    text_reader_over_memory(reader, text.data(), text.size());
    return read_ranking(reader, g_state, g_trace, g_refusal);
}

void bench_read_ranking(benchmark::State& state) {
    const std::vector<char>& text = largest_ranking();
    std::vector<unsigned char>& trace = trace_buffer(text.size());
    static TextReader reader;
    for (auto _ : state) {
        restart_trace(trace);
        bool ok = load_largest(reader);
        if (!ok) state.SkipWithError("the largest ranking did not load");
        benchmark::DoNotOptimize(g_trace.length);
    }
    if (g_trace.failed) state.SkipWithError("trace buffer too small");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(bench_read_ranking)->Unit(benchmark::kMillisecond);

// The library's load of the same text, with no trace.
void bench_load_ranking_bytes(benchmark::State& state) {
    const std::vector<char>& text = largest_ranking();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (auto _ : state) {
        if (!load_ranking_bytes(bytes, text.size(), g_state, g_refusal))
            state.SkipWithError("the largest ranking did not load");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(bench_load_ranking_bytes)->Unit(benchmark::kMillisecond);

void bench_write_ranking(benchmark::State& state) {
    static TextReader reader;
    static unsigned char image[kMaxRankingFileSize];
    std::vector<unsigned char>& trace = trace_buffer(largest_ranking().size());
    restart_trace(trace);
    if (!load_largest(reader)) {
        state.SkipWithError("the largest ranking did not load");
        return;
    }
    std::size_t written = 0;
    for (auto _ : state) {
        TextWriter out;
        text_writer_init(out, image, sizeof image, nullptr);
        write_ranking(out, g_state);
        written = out.length;
        benchmark::DoNotOptimize(image);
    }
    if (written != largest_ranking().size()) state.SkipWithError("the saved ranking differs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(written));
}
BENCHMARK(bench_write_ranking)->Unit(benchmark::kMillisecond);

// Trace-like bytes, put one at a time as the scanner's trace does.
void put_trace_bytes(TextWriter& out, std::size_t count) {
    static const unsigned char kPiece[] = "(0,x),";
    for (std::size_t i = 0; i < count; ++i)
        text_put(out, kPiece[i % (sizeof kPiece - 1)]);
}

void bench_trace_to_buffer(benchmark::State& state) {
    std::vector<unsigned char>& trace = trace_buffer(kScanInputSize);
    for (auto _ : state) {
        restart_trace(trace);
        put_trace_bytes(g_trace, kScanInputSize);
        benchmark::DoNotOptimize(g_trace.length);
    }
    if (g_trace.failed) state.SkipWithError("trace buffer too small");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kScanInputSize));
}
BENCHMARK(bench_trace_to_buffer)->Unit(benchmark::kMillisecond);

// Through the trace's own 64 KiB buffering to a temporary file, rewound each
// time so the file stays small.
void bench_trace_to_file(benchmark::State& state) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    static unsigned char buffer[64 * 1024];
    bool ok = true;
    for (auto _ : state) {
        std::rewind(file);
        TextWriter out;
        text_writer_init(out, buffer, sizeof buffer, file);
        put_trace_bytes(out, kScanInputSize);
        ok = text_writer_flush(out) && ok;
    }
    std::fclose(file);
    if (!ok) state.SkipWithError("a write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kScanInputSize));
}
BENCHMARK(bench_trace_to_file)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
