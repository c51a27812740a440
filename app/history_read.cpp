#include "app/history_read.h"

#include "app/history.h"
#include "platform/target_path.h"

namespace {

bool read_one(const SystemCalls& calls, const char* ranking_path, const char* suffix,
              HistoryFile& file) {
    char path[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, suffix, path)) return false;
    file.found = read_side_file(calls, path, kLargestHistoryRead, file.bytes);
    if (file.found != SideFile::Regular) file.bytes.clear();
    return true;
}

}  // namespace

bool read_history_files(const SystemCalls& calls, const char* ranking_path, HistoryFiles& files) {
    files.missed = false;
    if (!read_one(calls, ranking_path, kHistoryOldSuffix, files.older) ||
        !read_one(calls, ranking_path, kHistorySuffix, files.current))
        return false;
    char missed[kPathCapacity];
    if (!path_beside_target(calls, ranking_path, kHistoryMissedSuffix, missed)) return false;
    files.missed = look_at_side_file(calls, missed) != SideFile::Missing;
    return true;
}

HistoryStep history_line_at(const HistoryFiles& files, const HistoryLinePlace& place,
                            HistoryRecord& record) {
    const HistoryFile& file = place.older ? files.older : files.current;
    if (place.offset + place.length > file.bytes.size()) return HistoryStep::NotOurs;
    return read_history_line(reinterpret_cast<const char*>(file.bytes.data() + place.offset),
                             place.length, record);
}
