// Times two commands run in turn, for the wall-time ratios of the
// whole-process benchmark.
//
//   time_pairs PAIRS FRESH TARGET OUTPUT -- A [ARG...] -- B [ARG...]
//
// Runs A and B PAIRS times each, one after the other, B first in every other
// pair, so that a change in the machine's load meets both alike. Before each
// run FRESH is copied over TARGET (untimed); each run's standard output goes
// to OUTPUT. Two pairs are run first and not counted. Prints one line per
// pair: the wall time of A and of B in microseconds, from the start of the
// process to the end of its wait. Exits 1 when a run fails.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace {

constexpr int kWarmupPairs = 2;

struct Command {
    char** argv;  // null-terminated
};

bool copy_file(const char* from, const char* to) {
    static char buffer[64 * 1024];
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    ssize_t n = 0;
    while (ok && (n = ::read(in, buffer, sizeof buffer)) > 0)
        ok = ::write(out, buffer, static_cast<std::size_t>(n)) == n;
    ::close(in);
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok && n == 0;
}

double now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One timed run; a negative time when it failed.
double run_once(const Command& command, const char* output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    double start = now_us();
    pid_t pid = 0;
    int error = posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv, environ);
    int status = 0;
    bool ok = error == 0 && waitpid(pid, &status, 0) == pid;
    double end = now_us();
    posix_spawn_file_actions_destroy(&actions);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return end - start;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8 || std::strcmp(argv[5], "--") != 0) {
        std::fprintf(stderr, "usage: time_pairs PAIRS FRESH TARGET OUTPUT -- A... -- B...\n");
        return 2;
    }
    int pairs = std::atoi(argv[1]);
    const char* fresh = argv[2];
    const char* target = argv[3];
    const char* output = argv[4];
    int second = 6;
    while (second < argc && std::strcmp(argv[second], "--") != 0)
        ++second;
    if (second >= argc - 1 || second == 6) {
        std::fprintf(stderr, "time_pairs: two commands are needed\n");
        return 2;
    }
    argv[second] = nullptr;
    Command commands[2] = {{argv + 6}, {argv + second + 1}};

    for (int pair = -kWarmupPairs; pair < pairs; ++pair) {
        double times[2] = {0, 0};
        int first = pair % 2 == 0 ? 0 : 1;
        for (int k = 0; k < 2; ++k) {
            int which = (first + k) % 2;
            if (!copy_file(fresh, target)) {
                std::fprintf(stderr, "time_pairs: cannot copy %s to %s\n", fresh, target);
                return 1;
            }
            times[which] = run_once(commands[which], output);
            if (times[which] < 0) {
                std::fprintf(stderr, "time_pairs: %s failed\n", commands[which].argv[0]);
                return 1;
            }
        }
        if (pair >= 0) std::printf("%.1f %.1f\n", times[0], times[1]);
    }
    return 0;
}
