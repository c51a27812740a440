// The end of a game, in C++: enter the result into the ranking and read the
// ranking back. CreateProcessW on Windows, posix_spawn elsewhere.
//
//   game_end GAME_DIR RANKING [RANKING_TOOL] [WINNER SCORE GAME_TYPE CATEGORY]
//
// GAME_DIR holds rkg.s and data/; RANKING is the `ranking` program (on
// Windows ranking.exe, usually in GAME_DIR itself), RANKING_TOOL
// `ranking-tool`, whose `show --json` output is printed. Without a result on
// the command line a sample one is entered. Exits 0 when the result was
// entered, 1 when the run changed nothing, 2 when a program could not be
// started. docs/integration.md says why each step is done the way it is.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWinnerBytes = 39;
constexpr std::size_t kCategoryBytes = 31;
constexpr std::size_t kGameTypeBytes = 200;
// The longest a run takes: 30 s for the lock, 4 s for the result file.
constexpr int kRunTimeoutSeconds = 60;

// `text` (UTF-8) as a value of data/dump.s: no "&" (it would end the value),
// no control character, never empty, and cut at a character boundary, not in
// the middle of one as the program would.
std::string field_value(std::string text, std::size_t max_bytes) {
    for (char& c : text) {
        if (c == '&') c = '+';
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    if (text.empty()) text = "?";
    if (text.size() > max_bytes) {
        std::size_t end = max_bytes;
        // Back to the first byte of the character that does not fit.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return text;
}

struct GameResult {
    std::string winner;
    long long score;
    std::string game_type;
    std::string category;
};

// Written whole before the run starts: the keys in this order, each value
// ended by "&".
bool write_result(const fs::path& game_dir, const GameResult& result) {
    std::error_code error;
    fs::create_directories(game_dir / "data", error);
    long long score = result.score;
    if (score > 2147483647LL) score = 2147483647LL;
    if (score < -2147483648LL) score = -2147483648LL;
    std::ofstream out(game_dir / "data" / "dump.s", std::ios::binary | std::ios::trunc);
    out << "__ultimaPuntuacion=" << score
        << "&__ultimoGanador=" << field_value(result.winner, kWinnerBytes)
        << "&__tipoJuego=" << field_value(result.game_type, kGameTypeBytes)
        << "&__categoriaJuego=" << field_value(result.category, kCategoryBytes) << "&";
    out.close();
    return !out.fail();
}

// How a started program ended.
enum class Outcome { Success, Failure, TimedOut, NotStarted };

#ifdef _WIN32

HANDLE open_null(DWORD access) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       OPEN_EXISTING, 0, nullptr);
}

// Starts `program` in `dir` with its standard output on `out` and the rest
// on the null device. The handles are inheritable, and so is every other
// inheritable handle of the game: a game that has such handles limits them
// with PROC_THREAD_ATTRIBUTE_HANDLE_LIST.
bool start(const fs::path& program, const fs::path& dir, const std::wstring& arguments, HANDLE out,
           PROCESS_INFORMATION& process) {
    HANDLE null_in = open_null(GENERIC_READ);
    HANDLE null_err = open_null(GENERIC_WRITE);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in;
    startup.hStdOutput = out;
    startup.hStdError = null_err;
    std::wstring command = L"\"" + program.wstring() + L"\"" + arguments;
    // CREATE_NO_WINDOW: the console tool opens no console window over the game.
    BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, dir.c_str(), &startup, &process);
    CloseHandle(null_in);
    CloseHandle(null_err);
    if (started) CloseHandle(process.hThread);
    return started != 0;
}

Outcome wait_for(HANDLE process) {
    DWORD waited = WaitForSingleObject(process, kRunTimeoutSeconds * 1000);
    if (waited != WAIT_OBJECT_0) {
        // Safe at any point: rkg.s stays whole, and the lock goes with it.
        TerminateProcess(process, 1);
        CloseHandle(process);
        return Outcome::TimedOut;
    }
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // Exit -1 reads 0xFFFFFFFF: all that counts is 0 or not.
    return code == 0 ? Outcome::Success : Outcome::Failure;
}

// The trace goes to the null device: a pipe that nobody reads would stop
// the run once the trace fills it.
Outcome run_ranking(const fs::path& program, const fs::path& game_dir) {
    HANDLE null_out = open_null(GENERIC_WRITE);
    PROCESS_INFORMATION process;
    bool started = start(program, game_dir, L"", null_out, process);
    CloseHandle(null_out);
    return started ? wait_for(process.hProcess) : Outcome::NotStarted;
}

// Reads the tool's output to its end before waiting for it to exit.
Outcome read_ranking(const fs::path& tool, const fs::path& game_dir, std::string& json) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reader;
    HANDLE writer;
    if (!CreatePipe(&reader, &writer, &inherited, 0)) return Outcome::NotStarted;
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION process;
    bool started = start(tool, game_dir, L" show --json", writer, process);
    CloseHandle(writer);
    if (!started) {
        CloseHandle(reader);
        return Outcome::NotStarted;
    }
    char buffer[4096];
    DWORD got;
    while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0)
        json.append(buffer, got);
    CloseHandle(reader);
    return wait_for(process.hProcess);
}

#else

// Starts `program` in `dir` with its standard output on `out` (-1: the null
// device) and the rest on the null device. It inherits every descriptor of
// the game not marked close-on-exec.
bool start(const fs::path& program, const fs::path& dir, std::vector<std::string> arguments,
           int out, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // POSIX.1-2024 names it posix_spawn_file_actions_addchdir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::string path = program.string();
    std::vector<char*> argv = {path.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0;
}

Outcome wait_for(pid_t pid) {
    int status = 0;
    for (int tenths = 0; tenths < kRunTimeoutSeconds * 10; ++tenths) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Exit -1 reads 255: all that counts is 0 or not.
            bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return success ? Outcome::Success : Outcome::Failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Safe at any point: rkg.s stays whole, and the lock goes with it.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return Outcome::TimedOut;
}

// The trace goes to the null device: a pipe that nobody reads would stop
// the run once the trace fills it.
Outcome run_ranking(const fs::path& program, const fs::path& game_dir) {
    pid_t pid;
    if (!start(program, game_dir, {}, -1, pid)) return Outcome::NotStarted;
    return wait_for(pid);
}

// Reads the tool's output to its end before waiting for it to exit.
Outcome read_ranking(const fs::path& tool, const fs::path& game_dir, std::string& json) {
    int ends[2];
    if (pipe(ends) != 0) return Outcome::NotStarted;
    // Only the tool's standard output may hold the pipe open.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    pid_t pid;
    bool started = start(tool, game_dir, {"show", "--json"}, ends[1], pid);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return Outcome::NotStarted;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
        json.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    return wait_for(pid);
}

#endif

int end_of_game(const fs::path& game_dir, const fs::path& ranking, const fs::path& tool,
                const GameResult& result) {
    if (!write_result(game_dir, result)) {
        std::printf("data/dump.s could not be written\n");
        return 1;
    }
    Outcome outcome = run_ranking(fs::absolute(ranking), game_dir);
    // A second run on the same data/dump.s would enter the result again.
    std::error_code error;
    fs::remove(game_dir / "data" / "dump.s", error);
    switch (outcome) {
        case Outcome::NotStarted:
            std::printf("ranking could not be started\n");
            return 2;
        case Outcome::TimedOut:
            std::printf("ranking did not end in time\n");
            return 1;
        case Outcome::Failure:
            std::printf(
                "ranking changed nothing (rkg.s missing or refused, or another run kept the "
                "lock)\n");
            return 1;
        case Outcome::Success:
            std::printf("ranking entered the result\n");
            break;
    }
    if (tool.empty()) return 0;
    // Parse it with any JSON library: docs/ranking.schema.json describes it.
    std::string json;
    if (read_ranking(fs::absolute(tool), game_dir, json) != Outcome::Success) {
        std::printf("ranking-tool could not read the ranking\n");
        return 1;
    }
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}

// The arguments after the program's name: paths as the system gives them,
// names in UTF-8.
int game_end(const std::vector<fs::path>& paths, const std::vector<std::string>& names) {
    std::size_t count = paths.size();
    if (count != 2 && count != 3 && count != 6 && count != 7) {
        std::fprintf(stderr,
                     "usage: game_end GAME_DIR RANKING [RANKING_TOOL] "
                     "[WINNER SCORE GAME_TYPE CATEGORY]\n");
        return 2;
    }
    fs::path tool = count == 3 || count == 7 ? paths[2] : fs::path();
    GameResult result = {"Ana Maria", 150, "estandar", "Facil"};
    if (count >= 6) {
        result = {names[count - 4], std::strtoll(names[count - 3].c_str(), nullptr, 10),
                  names[count - 2], names[count - 1]};
    }
    return end_of_game(fs::absolute(paths[0]), paths[1], tool, result);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // The tool's output is passed on byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<fs::path> paths;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        paths.emplace_back(argv[i]);
        int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string name(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, name.data(), size, nullptr, nullptr);
        name.resize(name.size() - 1);
        names.push_back(name);
    }
    return game_end(paths, names);
}
#else
int main(int argc, char** argv) {
    std::vector<fs::path> paths;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        paths.emplace_back(argv[i]);
        names.emplace_back(argv[i]);
    }
    return game_end(paths, names);
}
#endif
