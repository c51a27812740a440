// Reading the history beside rkg.s: "rkg.s.history.1" (the generation before
// the last rotation, when there) and "rkg.s.history", as one run of lines,
// oldest first. Every reader of the history reads it through here, so that
// each skips and tells the same lines: a torn last line (a write cut short),
// a line that is not one of ours, one too long to be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/side_file.h"
#include "platform/system_calls.h"
#include "textfiles/history_line.h"

// The most a reader takes of one file: a full file, and a last line past it.
constexpr std::uint64_t kLargestHistoryRead = 9 * 1024 * 1024;

struct HistoryFile {
    SideFile found;  // Regular when read; Missing when not there
    std::vector<unsigned char> bytes;
};

struct HistoryFiles {
    HistoryFile older;    // rkg.s.history.1
    HistoryFile current;  // rkg.s.history
    bool missed;          // rkg.s.history.missed: a line could not be written
};

// Reads both files beside the ranking at `ranking_path`, each as a side file
// (a link, a FIFO, a directory or a second name is not read: `found` says
// what is there). False when a name cannot be made.
bool read_history_files(const SystemCalls& calls, const char* ranking_path, HistoryFiles& files);

// Where a line is: which file, and its bytes there (its LF not counted).
struct HistoryLinePlace {
    bool older;
    std::size_t offset;
    std::size_t length;
};

// Calls `on_line(step, record, place)` for each line, oldest first: Line with
// its record, or NotOurs, TooLong or Torn (the record then empty). One
// record is reused for every call.
template <typename OnLine>
void for_each_history_line(const HistoryFiles& files, HistoryRecord& record, OnLine on_line) {
    for (const HistoryFile* file : {&files.older, &files.current}) {
        const unsigned char* data = file->bytes.data();
        std::size_t size = file->bytes.size();
        std::size_t offset = 0;
        for (;;) {
            std::size_t start = offset;
            HistoryStep step = next_history_line(data, size, offset, record);
            if (step == HistoryStep::End) break;
            std::size_t length = offset - start;
            if (step != HistoryStep::Torn && length > 0) --length;
            on_line(step, record, HistoryLinePlace{file == &files.older, start, length});
        }
    }
}

// The record of the line at `place`: Line or NotOurs.
HistoryStep history_line_at(const HistoryFiles& files, const HistoryLinePlace& place,
                            HistoryRecord& record);
