// The floor of the whole-process benchmark: what a run of `ranking` cannot
// do without, in one process of its own. It reads rkg.s and data/dump.s,
// writes as many bytes as the trace holds to standard output without making
// them, writes the ranking it read to a temporary file, syncs that, renames
// it over rkg.s and syncs the folder.
//
//   process_floor TRACE_BYTES        (run where rkg.s is)
//
// Reads and writes go in pieces of 64 KiB, as the program's own buffers make
// them. Exits 0 when all of it worked.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kRankingCapacity = 4 * 1024 * 1024;
constexpr char kRanking[] = "rkg.s";
constexpr char kResult[] = "data/dump.s";
constexpr char kTemporary[] = "rkg.s.floor";

unsigned char g_ranking[kRankingCapacity];
unsigned char g_scratch[kPiece];

// Reads the whole file into `data`; the size read, or -1.
long read_file(const char* path, unsigned char* data, std::size_t capacity) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t size = 0;
    for (;;) {
        std::size_t room = capacity - size < kPiece ? capacity - size : kPiece;
        ssize_t n = ::read(fd, data + size, room);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
        if (size == capacity) break;
    }
    ::close(fd);
    return static_cast<long>(size);
}

// The result file is read and dropped, as the program drops what it skips.
bool read_and_drop(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = 0;
    while ((n = ::read(fd, g_scratch, sizeof g_scratch)) > 0) {
    }
    ::close(fd);
    return n == 0;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size < kPiece ? size : kPiece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// `count` bytes to standard output, taken over and over from `data`.
bool write_trace_bytes(const unsigned char* data, std::size_t size, std::size_t count) {
    while (count > 0) {
        std::size_t n = count < size ? count : size;
        if (!write_all(STDOUT_FILENO, data, n)) return false;
        count -= n;
    }
    return true;
}

bool replace_ranking(const unsigned char* data, std::size_t size) {
    int fd = ::open(kTemporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(kTemporary, kRanking) == 0;
    int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    ok = ::fsync(folder) == 0 && ok;
    ::close(folder);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: process_floor TRACE_BYTES\n");
        return 2;
    }
    auto trace_bytes = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    long size = read_file(kRanking, g_ranking, sizeof g_ranking);
    if (size <= 0 || !read_and_drop(kResult)) return 1;
    auto ranking_size = static_cast<std::size_t>(size);
    if (!write_trace_bytes(g_ranking, ranking_size, trace_bytes)) return 1;
    return replace_ranking(g_ranking, ranking_size) ? 0 : 1;
}
